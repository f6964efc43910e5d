#pragma once
// What the line editor needs from run control, without depending on the converter.

namespace velmorique {

class RunHooks {
public:
    virtual void checkpoint() = 0;
    [[noreturn]] virtual void endOnBreak() = 0;

protected:
    ~RunHooks() = default;
};

}  // namespace velmorique
