// console_state_probe FILE PROGRAM [ARGUMENTS...]: runs the program in this console and
// appends to FILE the console's state, as the console API reports it, once before and once
// after; its exit status is the program's. A Ctrl+C or Ctrl+Break meant for the program
// does not end the probe.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

bool writeState(const wchar_t* path) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD inputMode = 0, outputMode = 0;
    CONSOLE_CURSOR_INFO cursor{};
    CONSOLE_SCREEN_BUFFER_INFO screen{};
    if (!GetConsoleMode(input, &inputMode) || !GetConsoleMode(output, &outputMode) ||
        !GetConsoleCursorInfo(output, &cursor) || !GetConsoleScreenBufferInfo(output, &screen))
        return false;
    FILE* file = _wfopen(path, L"a");
    if (!file) return false;
    std::fprintf(file, "input mode %lx, output mode %lx, cursor %lu%s, attribute %x, code pages %u %u\n", inputMode,
                 outputMode, cursor.dwSize, cursor.bVisible ? "" : " hidden", screen.wAttributes, GetConsoleCP(),
                 GetConsoleOutputCP());
    return std::fclose(file) == 0;
}

BOOL WINAPI stayOn(DWORD) { return TRUE; }

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments || count < 3) return 120;
    std::wstring command;
    for (int i = 2; i < count; ++i) command += (i > 2 ? L" \"" : L"\"") + std::wstring(arguments[i]) + L"\"";
    SetConsoleCtrlHandler(stayOn, TRUE);
    if (!writeState(arguments[1])) return 121;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return 122;
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    if (!writeState(arguments[1])) return 123;
    return static_cast<int>(status);
}
