// velmorique: shows the sixteen low-order bits of a number.
#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "platform/posix/posix_platform.h"
#include "program/program.h"

int main(int argc, char** argv) {
    std::setlocale(LC_CTYPE, "");
    velmorique::PosixOptions options;
    options.arguments.assign(argv + 1, argv + argc);
    options.utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    const char* noColour = std::getenv("NO_COLOR");
    options.colour = noColour == nullptr || noColour[0] == '\0';
    if (const char* printer = std::getenv("VELMORIQUE_PRINTER")) options.printerPath = printer;
    velmorique::PosixPlatform platform(std::move(options));
    const int status = velmorique::Program(platform).run();
    return platform.finish(status);  // the terminal given back, and a signal's end taken
}
