#pragma once
// What the program cannot handle itself (memory running out, above all) ends it as its other
// unhandled errors do: the terminal or console given back on the way out, one line, status 255.
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <new>

namespace velmorique {

namespace lastResort {

// Memory held back from the start. Once the heap is exhausted even the exception that says
// so, and the way out (the screen given back, the output written), need some: the
// new-handler gives this back and then reports the failure. A new-handler is process-wide, as a
// signal or control handler is, so this is the process's one piece of state of that kind.
inline constexpr std::size_t reserveSize = 256 * 1024;

// Where the reserve is taken from and given back to: the heap, unless main() names a place
// that holds it for less.
struct Memory {
    void* (*take)(std::size_t size);
    void (*giveBack)(void* memory, std::size_t size);
};
inline constexpr Memory fromTheHeap{[](std::size_t size) { return std::malloc(size); },
                                    [](void* memory, std::size_t) { std::free(memory); }};

struct Reserve {
    void* held = nullptr;
    void (*giveBack)(void* memory, std::size_t size) = nullptr;
};

inline Reserve& reserve() {
    static Reserve held;
    return held;
}

inline void onMemoryExhausted() {
    std::set_new_handler(nullptr);  // from here on a failing allocation throws by itself
    Reserve& r = reserve();
    r.giveBack(r.held, reserveSize);
    r.held = nullptr;
    throw std::bad_alloc();
}

}  // namespace lastResort

// Runs run() and gives its status; say(text) writes a text where the one line goes, and
// lineEnd ends that line; memory is where the reserve comes from.
template <class Run, class Say>
int runWithLastResort(Run run, Say say, const char* lineEnd,
                      const lastResort::Memory& memory = lastResort::fromTheHeap) {
    lastResort::reserve() = {memory.take(lastResort::reserveSize), memory.giveBack};
    if (lastResort::reserve().held == nullptr) {
        say("velmorique: out of memory");
        say(lineEnd);
        return 255;
    }
    std::set_new_handler(lastResort::onMemoryExhausted);
    try {
        return run();
    } catch (const std::bad_alloc&) {
        say("velmorique: out of memory");
    } catch (const std::exception& failure) {
        say("velmorique: ");
        say(failure.what());
    }
    say(lineEnd);
    return 255;
}

}  // namespace velmorique
