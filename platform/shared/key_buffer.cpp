#include "platform/shared/key_buffer.h"

namespace velmorique {

void KeyBuffer::deliver(const PcKey& key, bool keep) {
    if (watch_ && watch_->onKeyPress(key.press)) return;
    if (!key.bios || !keep || full()) return;
    keys_[(first_ + count_) % capacity] = *key.bios;
    ++count_;
}

BiosKey KeyBuffer::take() {
    const BiosKey key = keys_[first_];
    first_ = (first_ + 1) % capacity;
    --count_;
    return key;
}

}  // namespace velmorique
