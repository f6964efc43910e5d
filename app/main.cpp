// velmorique: shows the sixteen low-order bits of a number.
#include <langinfo.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/last_resort.h"
#include "platform/posix/posix_platform.h"
#include "program/program.h"

namespace {

// The locale's codeset matters only to a terminal (glyphs out, keys in) and to arguments
// beyond ASCII; a run without either starts without loading the locale.
bool codesetMatters(bool terminal, int argc, char** argv) {
    if (terminal) return true;
    return std::any_of(argv + 1, argv + argc, [](const char* argument) {
        return std::any_of(argument, argument + std::strlen(argument),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    });
}

bool codesetIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

// A size from LINES or COLUMNS: a whole number of 1 to 9999, else the fallback.
int sizeFromEnvironment(const char* name, int fallback) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0' || std::strlen(value) > 4) return fallback;
    int size = 0;
    for (const char* c = value; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return fallback;
        size = size * 10 + (*c - '0');
    }
    return size > 0 ? size : fallback;
}

bool variableSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

velmorique::PosixOptions optionsFrom(const velmorique::StandardHandleKinds& handles, int argc, char** argv) {
    velmorique::PosixOptions options;
    options.inputIsTerminal = handles.inputIsTerminal;
    options.outputIsTerminal = handles.outputIsTerminal;
    options.inputIsRegularFile = handles.inputIsRegularFile;
    options.arguments.assign(argv + 1, argv + argc);
    options.utf8 = codesetMatters(options.inputIsTerminal || options.outputIsTerminal, argc, argv) && codesetIsUtf8();
    options.colour = !variableSet("NO_COLOR");
    const char* term = std::getenv("TERM");
    options.teletype = term != nullptr && std::strcmp(term, "dumb") == 0;
    options.sizeWhereNoneIsReported = {sizeFromEnvironment("LINES", 25), sizeFromEnvironment("COLUMNS", 80)};
    if (const char* printer = std::getenv("VELMORIQUE_PRINTER")) options.printerPath = printer;
    options.terminalType = term != nullptr ? term : "";
    for (auto [name, place] : {std::pair{"TERMINFO", &options.terminfoPlaces.terminfo},
                               std::pair{"TERMINFO_DIRS", &options.terminfoPlaces.terminfoDirs},
                               std::pair{"HOME", &options.terminfoPlaces.home}})
        if (const char* value = std::getenv(name)) *place = value;
    return options;
}

void say(const char* text) { [[maybe_unused]] auto ignored = write(2, text, std::strlen(text)); }

// The memory reserve as a mapping of its own that nothing touches: the heap would write its
// bookkeeping into the block it hands out, a page fault at every start for memory that is
// almost never used. Given back it is unmapped, as the heap gives back a block that large.
// It holds address space, which is what a limit on it (ulimit -v) counts; the commit charge
// it is kept out of is only ever enforced where the system never overcommits, and there the
// system charges it anyway. Charging it costs a short run about half a percent.
#ifdef MAP_NORESERVE
constexpr int reserveFlags = MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE;
#else
constexpr int reserveFlags = MAP_PRIVATE | MAP_ANONYMOUS;
#endif
void* mapReserve(std::size_t size) {
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, reserveFlags, -1, 0);
    return mapped == MAP_FAILED ? nullptr : mapped;
}
void unmapReserve(void* memory, std::size_t size) { munmap(memory, size); }
constexpr velmorique::lastResort::Memory mappedReserve{mapReserve, unmapReserve};

int run(int argc, char** argv) {
    const velmorique::StandardHandleKinds handles = velmorique::standardHandleKinds();
    // Refused before a byte is read or written, as cat refuses it: the file stays as it was.
    if (handles.inputFileIsOutput) {
        say(("velmorique: " + velmorique::standardInputName() + ": input file is output file\n").c_str());
        return 255;
    }
    velmorique::Attention attention;
    velmorique::OutputBlock outputBlock(velmorique::PosixPlatform::outputBlockSize);
    velmorique::PosixPlatform posix(optionsFrom(handles, argc, argv), attention, outputBlock);
    const int status = velmorique::Program(posix.platform()).run();
    return posix.finish(status);  // the terminal given back, and a signal's end taken
}

// Whether the build checks for leaks as the process exits, which only the C library's exit
// runs.
constexpr bool leaksCheckedAtExit() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

// By the time the run returns everything is given back: the terminal, the input's offset,
// the output handed over, the failure's line written. Nothing goes through stdio and no
// static object has a destructor that matters, so the C library's exit would only fault in
// the pages of its handlers.
[[noreturn]] void endProcess(int status) {
    if constexpr (leaksCheckedAtExit()) std::exit(status);
    _exit(status);
}

}  // namespace

int main(int argc, char** argv) {
    endProcess(velmorique::runWithLastResort([&] { return run(argc, argv); }, say, "\n", mappedReserve));
}
