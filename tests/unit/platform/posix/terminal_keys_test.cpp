#include "platform/posix/terminal_keys.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "program/run_control.h"

using namespace velmorique;

namespace {

// The keyboard watch and the check point of run control, reduced to the pause: the watch
// judges each key as the program's does, the check point takes its requests.
class PauseWatch final : public KeyWatch {
public:
    bool onKeyPress(const KeyPress& press) override {
        const WatchDecision d = judgeKeyPress(press, paused);
        pauseRequested |= d.requestPause;
        return d.swallow;
    }
    void checkpoint(TerminalKeys& keys) {
        keys.checkpointTaken();
        if (pauseRequested) paused = !paused;
        pauseRequested = false;
    }
    bool paused = false;
    bool pauseRequested = false;
};

class TerminalKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe(fds_), 0);
        keys_.attach(fds_[0]);
        keys_.setWatch(&watch_);
    }
    void TearDown() override {
        close(fds_[0]);
        close(fds_[1]);
    }
    void type(std::string_view bytes) {
        ASSERT_EQ(write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What the editor's key wait does between check points: asks for keys until none comes.
    std::string keysTaken() {
        std::string taken;
        for (int i = 0; i < 8; ++i) {
            keys_.noteWoken();
            keys_.fetch();
            while (keys_.keyWaiting()) taken += static_cast<char>(keys_.takeKey().character);
        }
        return taken;
    }

    int fds_[2] = {-1, -1};
    TerminalKeys keys_{true};
    PauseWatch watch_;
};

}  // namespace

TEST_F(TerminalKeysTest, TheKeyAfterAPauseRequestEndsThePauseHoweverTheBytesCome) {
    for (const std::string& bytes : {std::string("\x13x5"), std::string("\x1b[115;5ux5")}) {
        type(bytes);  // pause, a key, and the next entry's 5, in one read
        EXPECT_EQ(keysTaken(), "") << "the key behind the request waits for its check point";
        EXPECT_TRUE(watch_.pauseRequested);
        watch_.checkpoint(keys_);
        ASSERT_TRUE(watch_.paused);
        EXPECT_EQ(keysTaken(), "") << "x ends the pause and is swallowed";
        watch_.checkpoint(keys_);
        EXPECT_FALSE(watch_.paused);
        EXPECT_EQ(keysTaken(), "5");
        watch_.checkpoint(keys_);
    }
}

TEST_F(TerminalKeysTest, KeysDecodedTogetherAreDeliveredInOrderAsTheBufferMakesRoom) {
    type("\x1b[12\r" + std::string(20, '7'));  // a sequence cut short: its unknown key, then CR
    std::string taken;
    for (int round = 0; round < 4; ++round) {
        keys_.noteWoken();
        for (int i = 0; i < 30; ++i) keys_.fetch();  // fills the buffer; the rest waits its turn
        while (keys_.keyWaiting()) taken += static_cast<char>(keys_.takeKey().character);
    }
    EXPECT_EQ(taken, std::string(1, '\0') + "\r" + std::string(20, '7'));
}
