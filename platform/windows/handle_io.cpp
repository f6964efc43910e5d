/*
 * Reads and writes raw bytes through system handles and turns failures into device conditions,
 * keeping the error code beside them for the report. Standard output and the printer both write
 * through writeAll, which loops until all is accepted or something stops it. HandleInput settles
 * in its constructor whether it reads ahead in blocks or byte by byte, and both ways pass a failed
 * read to afterFailedRead. Calls that may block run inside a BlockingIo scope, so a control event
 * can end them.
 */
#include "platform/windows/handle_io.h"

#include <algorithm>

#include "platform/windows/control_events.h"
#include "platform/windows/device_errors.h"

namespace velmorique {

namespace {

// WriteFile counts in a DWORD, so a longer view goes out in pieces of at most 1 GiB and the cast
// cannot truncate.
constexpr DWORD largestWrite = 1 << 30;

// A blocking read or write that a control event may cut short.
class BlockingIo {
public:
    explicit BlockingIo(ControlEvents& events) : events_(events) { events_.beginBlockingIo(); }
    ~BlockingIo() { events_.endBlockingIo(); }
    BlockingIo(const BlockingIo&) = delete;
    BlockingIo& operator=(const BlockingIo&) = delete;

private:
    ControlEvents& events_;
};

bool cutShortByAnEvent(ControlEvents& events) { return events.interruptPending() || events.termination(); }

}  // namespace

IoResult writeAll(HANDLE handle, std::string_view bytes, ControlEvents& events) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), largestWrite));
        BOOL done;
        {
            BlockingIo blocking(events);
            done = WriteFile(handle, bytes.data(), chunk, &written, nullptr);
        }
        // A short write is no failure: if 4 of 10 bytes are accepted, the next turn sends the
        // other 6.
        if (done && written > 0) {
            bytes.remove_prefix(written);
            continue;
        }
        const uint32_t error = done ? win32::handleDiskFull : GetLastError();  // accepted nothing: a full disk
        // An abort counts as a stop only when an event explains it; error 0 then marks it as
        // having no system reason. Any other abort is retried with the bytes still left.
        if (error == win32::operationAborted && cutShortByAnEvent(events)) return {DeviceCondition::other, 0};
        if (error == win32::operationAborted) continue;
        return {conditionOfError(error), error};
    }
    return {};
}

std::wstring errorText(uint32_t error) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length > 0 && text ? std::wstring(text, length) : L"error " + std::to_wstring(error);
    // FormatMessageW allocated this buffer itself; the message already holds a copy.
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n' || message.back() == L' '))
        message.pop_back();
    return message;
}

HandleInput::HandleInput(HANDLE handle, bool console, ControlEvents& events) : handle_(handle), events_(events) {
    if (console || GetFileType(handle) != FILE_TYPE_DISK) return;
    LARGE_INTEGER at{};
    if (!SetFilePointerEx(handle, LARGE_INTEGER{}, &at, FILE_CURRENT)) return;
    // The handle may arrive partly read, so offsets count from its current position, not from 0.
    readAheadFrom(at.QuadPart);
}

void HandleInput::giveBackUnconsumed() {
    if (!seekable()) return;
    LARGE_INTEGER at{};
    // Reading ahead moves the file pointer past what was used: with a start at 100 and 10 bytes
    // consumed, it goes back to 110.
    at.QuadPart = block().consumedOffset();
    SetFilePointerEx(handle_, at, nullptr, FILE_BEGIN);
}

ReadResult HandleInput::afterFailedRead() {
    const uint32_t error = GetLastError();
    if (endsInput(error)) return {ReadResult::Kind::endOfInput};
    if (error == win32::operationAborted) return {ReadResult::Kind::interrupted};
    // Only a real failure is recorded; the end of input and an interruption leave error_ as it
    // was.
    error_ = error;
    return {ReadResult::Kind::failure, 0, conditionOfError(error)};
}

ReadResult HandleInput::fill() {
    char* const into = block().nextBlock();
    DWORD got = 0;
    if (!ReadFile(handle_, into, static_cast<DWORD>(ReadAheadBlock::blockSize), &got, nullptr)) {
        block().filled(0);
        return afterFailedRead();
    }
    block().filled(got);
    // Kind::byte only says here that the block has data; the result carries no byte value.
    return {got == 0 ? ReadResult::Kind::endOfInput : ReadResult::Kind::byte};
}

ReadResult HandleInput::readOneByte() {
    uint8_t byte = 0;
    DWORD got = 0;
    BOOL done;
    {
        BlockingIo blocking(events_);
        done = ReadFile(handle_, &byte, 1, &got, nullptr);
    }
    if (!done) return afterFailedRead();
    if (got == 0) return {ReadResult::Kind::endOfInput};
    return {ReadResult::Kind::byte, byte};
}

DeviceCondition HandleOutput::write(std::string_view bytes) {
    result_ = writeAll(handle_, bytes, events_);
    return result_.condition;
}

Printer::~Printer() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
}

namespace {

HANDLE openExisting(const wchar_t* name) {
    return CreateFileW(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A device (CON, NUL, PRN, LPT1, a printer share) or a pipe is written as it is, which a
// device such as the console allows only with write access; a file is appended to, and
// made when missing.
HANDLE openPrinterPath(const std::wstring& path) {
    const HANDLE existing = openExisting(path.c_str());
    if (existing != INVALID_HANDLE_VALUE) {
        if (GetFileType(existing) != FILE_TYPE_DISK) return existing;
        CloseHandle(existing);
    }
    // An existing disk file is reopened because the first handle would write from offset 0. With
    // append access alone, each write lands at the end.
    return CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

void Printer::open() {
    // Set before the attempt, so a failed open is not repeated: later bytes get the same
    // openError_.
    tried_ = true;
    // PRN is a device that exists or not.
    handle_ = path_ && !path_->empty() ? openPrinterPath(*path_) : openExisting(L"PRN");
    if (handle_ == INVALID_HANDLE_VALUE) openError_ = GetLastError();
}

DeviceOutcome Printer::print(uint8_t byte) {
    if (!tried_) open();
    if (handle_ == INVALID_HANDLE_VALUE) return {DeviceCondition::characterDeviceNotReady, openError_};
    const IoResult written = writeAll(handle_, std::string_view(reinterpret_cast<const char*>(&byte), 1), events_);
    return {written.condition, written.error};
}

std::wstring Printer::name() const { return L"printer " + (path_ && !path_->empty() ? *path_ : std::wstring(L"PRN")); }

}  // namespace velmorique
