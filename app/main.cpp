// velmorique: shows the sixteen low-order bits of a number.
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/posix/posix_platform.h"
#include "program/program.h"

namespace {

// The locale's codeset matters only to a terminal (glyphs out, keys in) and to arguments
// beyond ASCII; a run without either starts without loading the locale.
bool codesetMatters(int argc, char** argv) {
    if (isatty(0) == 1 || isatty(1) == 1) return true;
    return std::any_of(argv + 1, argv + argc, [](const char* argument) {
        return std::any_of(argument, argument + std::strlen(argument),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    });
}

bool codesetIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

}  // namespace

int main(int argc, char** argv) {
    velmorique::PosixOptions options;
    options.arguments.assign(argv + 1, argv + argc);
    options.utf8 = codesetMatters(argc, argv) && codesetIsUtf8();
    const char* noColour = std::getenv("NO_COLOR");
    options.colour = noColour == nullptr || noColour[0] == '\0';
    if (const char* printer = std::getenv("VELMORIQUE_PRINTER")) options.printerPath = printer;
    velmorique::Attention attention;
    velmorique::OutputBlock outputBlock(velmorique::PosixPlatform::outputBlockSize);
    velmorique::PosixPlatform posix(std::move(options), attention, outputBlock);
    const int status = velmorique::Program(posix.platform()).run();
    return posix.finish(status);  // the terminal given back, and a signal's end taken
}
