#pragma once
// Whether two sets of terminal settings are the same, field by field (a termios may hold
// padding that no copy keeps). Async-signal-safe, for the fatal-signal handler too.
#include <termios.h>

namespace velmorique {

inline bool sameSettings(const termios& a, const termios& b) {
    if (a.c_iflag != b.c_iflag || a.c_oflag != b.c_oflag || a.c_cflag != b.c_cflag || a.c_lflag != b.c_lflag)
        return false;
    for (unsigned i = 0; i < NCCS; ++i)
        if (a.c_cc[i] != b.c_cc[i]) return false;
    return true;
}

}  // namespace velmorique
