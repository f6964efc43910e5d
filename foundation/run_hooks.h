#pragma once
// What the console and the formatter need from run control: the check point and the end
// on break, without depending on the program layer.
#include "foundation/attention.h"

namespace velmorique {

class RunHooks {
public:
    // Precedes every step: carries out what the attention word asks for.
    void checkpoint() {
        if (waiting()) [[unlikely]] {
            takeCheckpoint();
        }
    }
    // Whether the next check point has anything to do: a step that keeps its working values
    // outside the records brings them up to date first.
    bool waiting() const { return attention_.any(); }
    // Between the bytes of a redirected entry, where no key is awaited: a signal is still
    // taken at once, so an entry that never ends cannot keep the program from ending.
    void signalPoint() {
        if (attention_.has(Attention::signal)) [[unlikely]] {
            takeCheckpoint();
        }
    }
    [[noreturn]] virtual void endOnBreak() = 0;

protected:
    explicit RunHooks(const Attention& attention) : attention_(attention) {}
    ~RunHooks() = default;
    // The check point's work, when the attention word says something may be waiting.
    virtual void takeCheckpoint() = 0;

private:
    const Attention& attention_;
};

}  // namespace velmorique
