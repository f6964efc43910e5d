/*
 * Queues keys in a ring, where deliver() appends and take() removes the oldest.
 */
#include "platform/shared/key_buffer.h"

namespace velmorique {

bool KeyBuffer::deliver(const PcKey& key, bool keep) {
    if (watch_ && watch_->onKeyPress(key.press)) return true;
    if (!key.bios || !keep || full()) return false;
    // With first_ 13 and four keys waiting, the new one wraps to slot 2.
    keys_[(first_ + count_) % capacity] = *key.bios;
    ++count_;
    return false;
}

BiosKey KeyBuffer::take() {
    const BiosKey key = keys_[first_];
    first_ = (first_ + 1) % capacity;
    --count_;
    return key;
}

}  // namespace velmorique
