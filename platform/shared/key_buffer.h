#pragma once
// What a key press means to the PC, as every back end delivers it, and the PC's keyboard
// buffer behind the keyboard watch: the watch sees each key first; what it passes on waits
// in a buffer of fifteen. A back end delivers a key only while there is room, so what does
// not fit waits in the back end's own queue (the terminal's, the browser's, the console's).
#include <array>
#include <cstddef>
#include <optional>

#include "platform/keyboard.h"

namespace velmorique {

struct PcKey {
    KeyPress press;
    std::optional<BiosKey> bios;  // what reaches the buffer when the watch passes it on
    bool operator==(const PcKey&) const = default;
};

class KeyBuffer {
public:
    static constexpr std::size_t capacity = 15;

    void setWatch(KeyWatch* watch) { watch_ = watch; }
    bool full() const { return count_ == capacity; }
    bool keyWaiting() const { return count_ > 0; }
    std::size_t size() const { return count_; }

    // Shows the key to the watch, then keeps what the watch passes on. With keep false the
    // watch alone sees it (a keyboard the program does not read). Only while not full().
    // Whether the watch swallowed it: a request it made is taken at the next check point.
    bool deliver(const PcKey& key, bool keep = true);
    BiosKey take();  // only when keyWaiting()
    void clear() { first_ = count_ = 0; }

private:
    std::array<BiosKey, capacity> keys_{};
    std::size_t first_ = 0;
    std::size_t count_ = 0;
    KeyWatch* watch_ = nullptr;
};

}  // namespace velmorique
