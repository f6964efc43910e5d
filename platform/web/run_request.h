#pragma once
// What one run of the program on the page gets: its command tail, the screen's width and,
// for a batch run, the bytes of standard input.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace velmorique {

struct RunRequest {
    Bytes commandTail;  // code page 437
    uint8_t columns = 80;
    // With it, standard input is these bytes and standard output is shown as text.
    std::optional<Bytes> standardInput;
};

// The page's query string, with or without its '?': "?1000", "?args=1000&columns=40".
// The parts named args= or columns= are settings, their values form-encoded (a '+' is a
// blank); everything else, '&' and '+' kept, is the command tail as written, so that
// "?&HFF" and "?+5" read as they look.
RunRequest requestFromQuery(std::string_view query);

// The page's text area as standard input: its lines, each ended with CR LF (the last one
// too, so a line typed without Enter still counts), in code page 437.
Bytes standardInputFromText(std::string_view utf8);

}  // namespace velmorique
