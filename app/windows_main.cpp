// velmorique.exe: shows the sixteen low-order bits of a number, in a Windows console.
#include <windows.h>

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

}  // namespace

int main() {
    velmorique::WindowsOptions options;
    const auto noColour = environmentVariable(L"NO_COLOR");
    options.colour = !noColour || noColour->empty();
    options.printerPath = environmentVariable(L"VELMORIQUE_PRINTER");
    velmorique::Attention attention;
    velmorique::OutputBlock outputBlock(velmorique::WindowsPlatform::outputBlockSize);
    velmorique::WindowsPlatform windows(std::move(options), attention, outputBlock);
    const int status = velmorique::Program(windows.platform()).run();
    return windows.finish(status);  // the console given back, and a control event's end taken
}
