// velmorique.exe: shows the sixteen low-order bits of a number, in a Windows console.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/last_resort.h"
#include "platform/windows/windows_platform.h"
#include "program/program.h"

namespace {

// An unset variable gives no value, but one set to nothing gives an empty string: the size asked
// for first counts the terminating null, so it is then 1, not 0.
std::optional<std::wstring> environmentVariable(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return std::nullopt;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    // The second call returns the length without the null: "AB" gives size 3, then length 2. A
    // length of size or more means the value grew between the calls; it is then taken as empty.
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
    // Destruction runs in reverse order, so the platform goes before the attention and output
    // block it was handed.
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

}  // namespace

int main() { return velmorique::runWithLastResort(run, say, "\r\n"); }
