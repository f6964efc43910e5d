#pragma once
// The console's control events: Ctrl+C and Ctrl+Break as a console reports them apart from
// the key records, and the closing of the console window, the logoff and the shutdown,
// which end the run. The handler runs on a thread of its own; it only counts, sets the
// wake event, raises the attention word and cuts short the main thread's blocking read or
// write of a pipe. One instance at a time: the handler's state is the process's.
#include <windows.h>

#include <optional>

#include "foundation/attention.h"
#include "platform/windows/key_records.h"

namespace velmorique {

class ControlEvents {
public:
    explicit ControlEvents(Attention& attention);
    ~ControlEvents() { restore(); }
    ControlEvents(const ControlEvents&) = delete;
    ControlEvents& operator=(const ControlEvents&) = delete;

    void restore();  // the handler removed

    HANDLE wakeEvent() const { return wake_; }  // signalled once an event has arrived
    // The Ctrl+C and Ctrl+Break presses reported since the last call, oldest first.
    std::optional<ControlKey> takeKey();
    // The first event that ends the run, as the Unix signal that means the same: the
    // window closed or the user logged off (a hang-up, 1), the system shutting down (15).
    std::optional<int> termination() const;
    bool interruptPending() const;  // a Ctrl+C or Ctrl+Break not taken yet

    // Around a read or write of a pipe or device that may block: an event meanwhile cuts
    // it short (the console's own calls are never cut).
    void beginBlockingIo();
    void endBlockingIo();

private:
    HANDLE wake_ = nullptr;
    HANDLE mainThread_ = nullptr;
    bool installed_ = false;
};

}  // namespace velmorique
