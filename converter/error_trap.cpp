/*
 * Lets an error through to the handler only below the internal numbers.
 */
#include "converter/error_trap.h"

#include "converter/errors.h"

namespace velmorique {

bool TrapState::takes(uint16_t n) const {
    return switchedOn && handlerInstalled && !inHandler && n < error::firstInternal;
}

}  // namespace velmorique
