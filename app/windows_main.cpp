// velmorique.exe: shows the sixteen low-order bits of a number, in a Windows console.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "platform/windows/windows_platform.h"
#include "program/program.h"

namespace {

std::optional<std::wstring> environmentVariable(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

velmorique::WindowsOptions optionsFromEnvironment() {
    velmorique::WindowsOptions options;
    const auto noColour = environmentVariable(L"NO_COLOR");
    options.colour = !noColour || noColour->empty();
    options.printerPath = environmentVariable(L"VELMORIQUE_PRINTER");
    return options;
}

int run() {
    velmorique::Attention attention;
    velmorique::OutputBlock outputBlock(velmorique::WindowsPlatform::outputBlockSize);
    velmorique::WindowsPlatform windows(optionsFromEnvironment(), attention, outputBlock);
    const int status = velmorique::Program(windows.platform()).run();
    return windows.finish(status);  // the console given back, and a control event's end taken
}

void say(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written, nullptr);
}

// Memory held back from the start. Once the heap is exhausted even the exception that says
// so, and the way out (the console given back, the output written), need some: the
// new-handler frees this and then reports the failure. A new-handler is process-wide, as a
// control handler is, so this is the process's one piece of state of that kind.
constexpr std::size_t reserveSize = 256 * 1024;
void* memoryReserve = nullptr;

void onMemoryExhausted() {
    std::set_new_handler(nullptr);  // from here on a failing allocation throws by itself
    std::free(memoryReserve);
    memoryReserve = nullptr;
    throw std::bad_alloc();
}

}  // namespace

// What the program cannot handle itself (memory running out, above all) ends it as its other
// unhandled errors do: the console given back on the way out, one line, status 255.
int main() {
    memoryReserve = std::malloc(reserveSize);
    if (memoryReserve == nullptr) {
        say("velmorique: out of memory\r\n");
        return 255;
    }
    std::set_new_handler(onMemoryExhausted);
    try {
        return run();
    } catch (const std::bad_alloc&) {
        say("velmorique: out of memory\r\n");
    } catch (const std::exception& failure) {
        say("velmorique: ");
        say(failure.what());
        say("\r\n");
    }
    return 255;
}
