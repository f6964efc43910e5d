#include "platform/windows/windows_platform.h"

#include "platform/windows/command_line.h"
#include "platform/windows/device_errors.h"

namespace velmorique {

namespace {

constexpr int interruptSignal = 2;

static_assert(win32::accessDenied == ERROR_ACCESS_DENIED && win32::writeProtect == ERROR_WRITE_PROTECT);
static_assert(win32::badUnit == ERROR_BAD_UNIT && win32::notReady == ERROR_NOT_READY);
static_assert(win32::notDosDisk == ERROR_NOT_DOS_DISK && win32::outOfPaper == ERROR_OUT_OF_PAPER);
static_assert(win32::writeFault == ERROR_WRITE_FAULT && win32::sharingViolation == ERROR_SHARING_VIOLATION);
static_assert(win32::lockViolation == ERROR_LOCK_VIOLATION && win32::wrongDisk == ERROR_WRONG_DISK);
static_assert(win32::handleEof == ERROR_HANDLE_EOF && win32::handleDiskFull == ERROR_HANDLE_DISK_FULL);
static_assert(win32::devNotExist == ERROR_DEV_NOT_EXIST && win32::brokenPipe == ERROR_BROKEN_PIPE);
static_assert(win32::semTimeout == ERROR_SEM_TIMEOUT && win32::operationAborted == ERROR_OPERATION_ABORTED);
static_assert(win32::noData == ERROR_NO_DATA && win32::pipeNotConnected == ERROR_PIPE_NOT_CONNECTED);
static_assert(win32::timeout == ERROR_TIMEOUT && win32::unrecognizedMedia == ERROR_UNRECOGNIZED_MEDIA);

bool isConsoleHandle(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

StandardHandleSet standardHandles() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    return {input, output, isConsoleHandle(input), isConsoleHandle(output)};
}

HANDLE openConsole(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       0, nullptr);
}

// The line on standard error: to a console as its characters, elsewhere in the console's
// code page, as the system's own tools write it.
void writeError(const std::wstring& line) {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    if (isConsoleHandle(error)) {
        WriteConsoleW(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        return;
    }
    const UINT codePage = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : CP_OEMCP;
    const int size =
        WideCharToMultiByte(codePage, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(codePage, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size, nullptr, nullptr);
    WriteFile(error, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

WindowsPlatform::WindowsPlatform(WindowsOptions options, Attention& attention, OutputBlock& outputBlock)
    : attention_(attention),
      block_(outputBlock),
      std_(standardHandles()),
      consoleOutput_(std_.outputIsConsole || !std_.inputIsConsole ? INVALID_HANDLE_VALUE : openConsole(L"CONOUT$")),
      consoleInput_(std_.inputIsConsole ? INVALID_HANDLE_VALUE : openConsole(L"CONIN$")),
      events_(attention),
      screen_(std_.outputIsConsole ? std_.output : consoleOutput_, options.colour),
      keys_(std_.inputIsConsole ? std_.input : consoleInput_),
      output_(std_.output, events_),
      input_(std_.input, std_.inputIsConsole, events_),
      printer_(std::move(options.printerPath), events_),
      handles_(
          {std_.inputIsConsole, std_.outputIsConsole, input_, output_, printer_, screen_, screen_, outputBlock, *this}),
      keyTaking_(attention) {
    // Keys typed before the start are for whoever reads them: the watch does not drain
    // them away when the program itself never reads a key.
    watchOnlyKeyboard_ = !std_.inputIsConsole && keys_.present() && !keys_.recordsWaiting();
    if (keys_.present()) attention_.raise(Attention::input);
}

WindowsPlatform::~WindowsPlatform() {
    giveBack();
    if (consoleOutput_ != INVALID_HANDLE_VALUE) CloseHandle(consoleOutput_);
    if (consoleInput_ != INVALID_HANDLE_VALUE) CloseHandle(consoleInput_);
}

void WindowsPlatform::giveBack() {
    if (givenBack_) return;
    givenBack_ = true;
    if (!std_.outputIsConsole) handles_.flushStandardOutput();
    screen_.giveBack();
    keys_.giveBack();
    input_.giveBackUnconsumed();
    events_.restore();
    reportFailure();
}

int WindowsPlatform::finish(int programStatus) {
    takeEvents();
    giveBack();
    return termination_ ? 128 + *termination_ : programStatus;
}

Bytes WindowsPlatform::commandTail() {
    const wchar_t* line = GetCommandLineW();
    return commandTailOf(line ? std::u16string_view(reinterpret_cast<const char16_t*>(line)) : std::u16string_view());
}

void WindowsPlatform::takeEvents() {
    while (const auto key = events_.takeKey()) {
        keys_.deliverControlKey(*key);
        keyTaking_.breakDelivered();
    }
    if (!termination_) termination_ = events_.termination();
}

std::optional<int> WindowsPlatform::terminationSignal() {
    takeEvents();
    return termination_;
}

void WindowsPlatform::noteResize() {
    if (keys_.takeResize()) screen_.noteResize();
}

void WindowsPlatform::fetchKeys() {
    if (!keys_.present()) return;
    if (watchOnlyKeyboard_)
        keys_.fetchForWatch();
    else
        keys_.fetchKey();
    noteResize();
}

void WindowsPlatform::pumpInput() {
    keyTaking_.checkpointTaken();  // this check point services a break delivered
    takeEvents();
    // Only a keyboard that the watch alone reads is drained between steps, and at most once
    // a clock tick, since every look at the console is a call to it; the program's own keys
    // are read when it asks for one.
    if (watchOnlyKeyboard_ && watchLookDue()) fetchKeys();
    if (watchOnlyKeyboard_ || termination_) attention_.raise(Attention::input);
}

bool WindowsPlatform::watchLookDue() {
    const ULONGLONG now = GetTickCount64();
    if (now == lastWatchLook_) return false;
    lastWatchLook_ = now;
    return true;
}

void WindowsPlatform::waitForInput() {
    // A full key buffer leaves the console's records where they are until there is room.
    const bool keys = keys_.present() && !keys_.full();
    const HANDLE handles[2] = {events_.wakeEvent(), keys_.handle()};
    WaitForMultipleObjects(keys ? 2 : 1, handles, FALSE, INFINITE);
    takeEvents();
    if (keys) fetchKeys();
    // A console that reports no change of its window's size still shows it at a wake-up.
    screen_.noteResize();
    attention_.raise(Attention::input);
}

bool WindowsPlatform::keyWaiting() {
    takeEvents();
    // The console hands over at once all that was typed meanwhile (a beep under wine takes
    // a while): the rule keeps the keys after a watch request for after its check point.
    return keyTaking_.keyWaiting(
        termination_.has_value(), [&] { return keys_.keyWaiting(); }, [&] { fetchKeys(); });
}

// A write that Ctrl+C cut short while it waited for a stalled pipe ends the run, as the
// interrupt does at a shell; one that the end of the run cut short has no reason of its own.
bool WindowsPlatform::failureWithoutError(HostedDevice, DeviceCondition) {
    if (!termination_ && events_.interruptPending()) termination_ = interruptSignal;
    attention_.raise(Attention::signal);
    return false;
}

bool WindowsPlatform::readerWentAway(SystemError error) const { return velmorique::readerWentAway(error); }

void WindowsPlatform::nameFailure(HostedDevice device, SystemError error) {
    const std::wstring name = device == HostedDevice::printer         ? printer_.name()
                              : device == HostedDevice::standardInput ? L"standard input"
                                                                      : L"standard output";
    failureReport_ = L"velmorique: " + name + L": " + errorText(error) + L"\r\n";
}

void WindowsPlatform::reportFailure() const {
    if (!failureReport_.empty()) writeError(failureReport_);
}

}  // namespace velmorique
