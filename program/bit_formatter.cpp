/*
 * Lays out value's low sixteen bits locally, then stores the finished line.
 */
#include "program/bit_formatter.h"

#include "program/laid_out_line.h"

namespace velmorique {

void formatBits(ProgramState& s) {
    char line[17];
    layOutLine(s.value, line);
    storeFinishedLine(s, line);
}

}  // namespace velmorique
