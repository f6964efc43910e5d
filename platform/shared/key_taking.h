#pragma once
// When a hosted keyboard (a terminal's, a console's) takes the next key from its host, the
// rule every such back end keeps around its key buffer. A termination request and a break
// that the host reported apart from its keys (a signal, a control event) are taken between
// keys, so that a flood of keys cannot keep the program from them. Nor is a key taken past
// one that made a request of the keyboard watch (Ctrl+P, Ctrl+S) before its check point:
// keys typed faster than the program takes them would be handled first, and the printer
// echo must begin with the key after Ctrl+P.
#include "foundation/attention.h"

namespace velmorique {

class KeyTaking {
public:
    explicit KeyTaking(const Attention& attention) : attention_(attention) {}

    // A break went to the watch: its check point comes before any key.
    void breakDelivered() { breakDelivered_ = true; }
    void checkpointTaken() { breakDelivered_ = false; }

    // Keyboard::keyWaiting: whether a key waits in the buffer (buffered()), fetching from
    // the host (fetch()) only where the rule allows; never while the run is ending.
    template <class Buffered, class Fetch>
    bool keyWaiting(bool ending, Buffered buffered, Fetch fetch) const {
        if (ending || breakDelivered_) return false;
        if (!buffered() && !attention_.has(Attention::request)) fetch();
        return buffered();
    }

private:
    const Attention& attention_;
    bool breakDelivered_ = false;
};

}  // namespace velmorique
