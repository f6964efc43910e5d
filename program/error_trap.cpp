/*
 * Internal errors, and errors raised inside the handler, are not trapped.
 */
#include "program/error_trap.h"

#include "foundation/errors.h"

namespace velmorique {

bool TrapState::takes(uint16_t n) const {
    return switchedOn && handlerInstalled && !inHandler && n < error::firstInternal;
}

}  // namespace velmorique
