// Arbitrary bytes as a compiled terminfo entry: no entry or a sound one, and what it teaches
// the key decoder never breaks the decoding of what follows.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/posix/key_decoder.h"
#include "platform/posix/terminfo.h"

using namespace velmorique;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto entry = Terminfo::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!entry) return 0;
    KeyDecoder decoder(true);
    for (const auto& [capability, bytes] : entry->strings()) {
        if (bytes.size() > size) __builtin_trap();  // a string is never longer than the file
        decoder.learn(capability, bytes);
        for (const char c : bytes) decoder.feed(static_cast<uint8_t>(c));
        decoder.timeout();
    }
    decoder.feed('5');
    const auto keys = decoder.takeKeys();
    if (keys.empty() || keys.back().bios != BiosKey{'5', 0x06}) __builtin_trap();
    return 0;
}
