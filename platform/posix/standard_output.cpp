#include "platform/posix/standard_output.h"

#include "platform/posix/descriptor_io.h"

namespace velmorique {

char* StandardOutput::storage() {
    storage_.resize(blockSize);
    return storage_.data();
}

DeviceCondition StandardOutput::flush(OutputBlock& block) {
    if (failure_ == DeviceCondition::none && block.used != block.begin)
        failure_ = writeAll(1, block.begin, static_cast<std::size_t>(block.used - block.begin), signals_);
    block.used = block.begin;
    return failure_;
}

}  // namespace velmorique
