#pragma once
// The check point's one word: what may be waiting for it, one bit per source. The back
// end raises its bits when a signal, a key or a resize may be pending; run control raises
// its own when the keyboard watch has set a request. Only the check point clears the word,
// and then looks at every source. The word is lock-free, so a signal handler may raise it.
#include <atomic>

namespace velmorique {

class Attention {
public:
    static constexpr unsigned signal = 1;   // a signal arrived
    static constexpr unsigned input = 2;    // keys, a resize or another event may be waiting
    static constexpr unsigned request = 4;  // the keyboard watch set a request

    bool any() const { return word_.load(std::memory_order_relaxed) != 0; }
    bool has(unsigned bits) const { return (word_.load(std::memory_order_relaxed) & bits) != 0; }
    void raise(unsigned bits) { word_.fetch_or(bits, std::memory_order_relaxed); }
    void clear() { word_.store(0, std::memory_order_relaxed); }

private:
    static_assert(std::atomic<unsigned>::is_always_lock_free);
    std::atomic<unsigned> word_{0};
};

}  // namespace velmorique
