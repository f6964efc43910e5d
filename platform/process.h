#pragma once
// The process the program runs as: its command-line tail, the signals that end it, and the
// one short pause it makes.
#include <optional>
#include <string>

namespace velmorique {

using Bytes = std::string;

class Process {
public:
    // The command-line tail as the PC keeps it at offset 81h: the bytes up to its CR.
    virtual Bytes commandTail() = 0;
    // A request from outside to end the run (SIGTERM, SIGHUP and the like), once one came.
    virtual std::optional<int> terminationSignal() = 0;
    // The moment before "Press any key to return to system".
    virtual void shortDelay() = 0;

protected:
    ~Process() = default;
};

}  // namespace velmorique
