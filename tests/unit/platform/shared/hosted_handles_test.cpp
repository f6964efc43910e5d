/*
 * Tests the standard handles of a hosted back end with fakes for input, output, printer, console
 * and the naming of failures. The fakes append to one shared event list, so a test can check the
 * order of steps across devices. Redirected output collects in a block and reaches the sink when
 * the block is full, when it is flushed, or before a read that may wait; console output goes out
 * raw at once. Failures return to the caller as conditions, and at most one of them is named to
 * the user.
 */
#include "platform/shared/hosted_handles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace velmorique;

namespace {

using Events = std::vector<std::string>;

// The event of a failure named. Built a piece at a time: g++ 12 in Release sees a false
// overlap in a chain of concatenations.
std::string named(HostedDevice device, SystemError error) {
    std::string event = "named ";
    event += std::to_string(static_cast<int>(device));
    event += ' ';
    event += std::to_string(error);
    return event;
}  // what happened, in order: "flush", "write", "read", ...

// Standard input: its bytes, whether a read may block, a failure at every read.
struct FakeInput final : RedirectedInput {
    explicit FakeInput(Events& e) : events(e) {}
    Events& events;
    std::string_view bytes;
    bool pipe = true;
    DeviceOutcome failure;
    ReadResult read() override {
        events.push_back("read");
        // A failure comes before the bytes are looked at, so it uses up no input.
        if (failure.condition != DeviceCondition::none) return {ReadResult::Kind::failure, 0, failure.condition};
        if (bytes.empty()) return {ReadResult::Kind::endOfInput};
        const auto byte = static_cast<uint8_t>(bytes[0]);
        bytes.remove_prefix(1);
        return {ReadResult::Kind::byte, byte};
    }
    ReadAhead& readAhead() override { return nothingReadAhead; }
    ReadAhead nothingReadAhead;
    // This answer decides whether the handles pass on pending output before they read.
    bool readMayWait() const override { return pipe; }
    SystemError failedWith() const override { return failure.error; }
};

// Standard output: what the sink was handed; a failure of every write once set.
struct FakeOutput final : RedirectedOutput {
    explicit FakeOutput(Events& e) : events(e) {}
    Events& events;
    std::string written;
    DeviceOutcome failure;
    DeviceCondition write(std::string_view bytes) override {
        events.push_back("write");
        // The attempt is in the events even when it fails, but none of its bytes are kept.
        if (failure.condition != DeviceCondition::none) return failure.condition;
        written += bytes;
        return DeviceCondition::none;
    }
    SystemError failedWith() const override { return failure.error; }
};

// Records no event of its own, so a printer failure shows in the list only through the words
// spoken about it.
struct FakePrinter final : PrinterDevice {
    DeviceOutcome outcome;
    DeviceOutcome print(uint8_t) override { return outcome; }
};

// Serves as both the raw output and the screen. Only flush is an event; raw bytes go to their own
// string, so a test can tell the two apart.
struct FakeConsole final : RawConsoleOutput, Screen {
    explicit FakeConsole(Events& e) : events(e) {}
    Events& events;
    std::string raws;
    void raw(std::string_view bytes) override { raws += bytes; }
    ScreenSize size() override { return {25, 80}; }
    CursorPosition cursorAtStart() override { return {1, 1}; }
    void writeCells(uint8_t, uint8_t, const uint8_t*, std::size_t, uint8_t) override {}
    void scrollUp(uint8_t, uint8_t, uint8_t) override {}
    void placeCursor(uint8_t, uint8_t) override {}
    void setCursorShape(CursorShape) override {}
    std::optional<ScreenSize> takeResize() override { return std::nullopt; }
    void flush() override { events.push_back("flush"); }
};

// The back end's words: error 32 is its reader gone; a failure without an error is named
// only where it says so.
struct FakeWords final : FailureWords {
    explicit FakeWords(Events& e) : events(e) {}
    Events& events;
    bool nameFailuresWithoutError = false;
    bool failureWithoutError(HostedDevice, DeviceCondition) override {
        // Recorded whatever the answer is, so the list shows each time the question was put.
        events.push_back("cut short");
        return nameFailuresWithoutError;
    }
    bool readerWentAway(SystemError error) const override { return error == 32; }
    void nameFailure(HostedDevice device, SystemError error) override { events.push_back(named(device, error)); }
};

// Wires one set of handles to the fakes. The order of the members matters: events comes first
// because the fakes bind references to it, and handles comes last because it is built from all the
// others. The block holds just 8 bytes, so that a short string can fill it.
struct Hosted {
    explicit Hosted(bool outputIsConsole = false)
        : handles({false, outputIsConsole, input, output, printer, console, console, block, words}) {}
    Events events;
    FakeInput input{events};
    FakeOutput output{events};
    FakePrinter printer;
    FakeConsole console{events};
    FakeWords words{events};
    OutputBlock block{8};
    HostedHandles handles;
};

}  // namespace

TEST(HostedHandles, AReadThatMayWaitHandsOverWhatWasWrittenFirst) {
    struct Case {
        bool pipe;
        std::vector<std::string> events;
    };
    // With a pipe the screen is flushed, the block written out and only then the input read, so a
    // partner waiting for the output can answer. With a file the read can't wait, and the output
    // stays in the block.
    for (const Case& c : {Case{true, {"flush", "write", "read"}}, Case{false, {"read"}}}) {
        Hosted h;
        h.input.pipe = c.pipe;
        h.input.bytes = "7";
        EXPECT_EQ(h.handles.writeOutputDevice("5\r\n"), DeviceCondition::none);
        EXPECT_EQ(h.handles.readStandardInput().byte, '7');
        EXPECT_EQ(h.events, c.events) << "pipe " << c.pipe;
        EXPECT_EQ(h.output.written, c.pipe ? "5\r\n" : "");
    }
}

TEST(HostedHandles, AFailedOutputIsTheReadsAnswerBeforeAnyByteIsRead) {
    Hosted h;
    h.input.bytes = "7";
    h.output.failure = {DeviceCondition::writeFault, 28};
    // The write itself reports nothing, as one byte only goes into the block of 8. The fault shows
    // when the read below hands the block over.
    h.handles.writeOutputDevice("5");
    const ReadResult got = h.handles.readStandardInput();
    EXPECT_EQ(got.kind, ReadResult::Kind::failure);
    EXPECT_EQ(got.condition, DeviceCondition::writeFault);
    EXPECT_EQ(h.input.bytes, "7");  // nothing of the input taken
    // There is no "read" event: the input device was never asked.
    EXPECT_EQ(h.events, (std::vector<std::string>{"flush", "write", named(HostedDevice::standardOutput, 28)}));
}

TEST(HostedHandles, OutputGoesThroughTheBlockWhenRedirectedAndRawToTheConsole) {
    Hosted redirected;
    // Nine bytes: the first eight fill the block and go out, and the "9" stays behind until the
    // flush.
    redirected.handles.writeOutputDevice("123456789");  // a block of 8 handed over when full
    EXPECT_EQ(redirected.output.written, "12345678");
    EXPECT_EQ(redirected.handles.flushStandardOutput(), DeviceCondition::none);
    EXPECT_EQ(redirected.output.written, "123456789");
    EXPECT_EQ(redirected.console.raws, "");

    Hosted console(true);
    EXPECT_EQ(console.handles.writeOutputDevice("\a"), DeviceCondition::none);
    EXPECT_EQ(console.handles.flushStandardOutput(), DeviceCondition::none);
    EXPECT_EQ(console.console.raws, "\a");
    EXPECT_EQ(console.output.written, "");
    // Neither the raw write nor the flush of standard output causes a screen flush or a write to
    // the sink.
    EXPECT_TRUE(console.events.empty());
}

// A failure with error 0 doesn't take the place of the first failure when the back end has no
// reason for it, so the printer's error 5 is still named. After that the input's error 6 is
// silent. The caller gets the condition each time all the same.
TEST(HostedHandles, OnlyTheFirstFailureWithAReasonIsNamed) {
    Hosted h;
    h.printer.outcome = {DeviceCondition::characterDeviceNotReady, 0};  // cut short: no reason
    EXPECT_EQ(h.handles.writePrinter('x'), DeviceCondition::characterDeviceNotReady);
    h.printer.outcome = {DeviceCondition::writeFault, 5};
    EXPECT_EQ(h.handles.writePrinter('x'), DeviceCondition::writeFault);
    h.input.failure = {DeviceCondition::driveNotReady, 6};
    h.input.pipe = false;
    EXPECT_EQ(h.handles.readStandardInput().condition, DeviceCondition::driveNotReady);
    EXPECT_EQ(h.events, (std::vector<std::string>{"cut short", named(HostedDevice::printer, 5), "read"}));
}

TEST(HostedHandles, AFailureWithoutAnErrorIsNamedWhereTheBackEndGivesItAReason) {
    Hosted h;
    h.words.nameFailuresWithoutError = true;  // a printer that no setting names
    h.printer.outcome = {DeviceCondition::characterDeviceNotReady, 0};
    h.handles.writePrinter('x');
    h.handles.writePrinter('x');
    // The first failure is asked about and named with error 0. The second is asked about again but
    // not named, because a name was already given.
    EXPECT_EQ(h.events, (std::vector<std::string>{"cut short", named(HostedDevice::printer, 0), "cut short"}));
}

// A reader that went away counts as the first failure although nothing is said about it. It
// therefore silences the printer's error 5 and the input's error 9 that follow.
TEST(HostedHandles, AReaderThatWentAwayIsNamedNotAtAllAndStaysTheFirstFailure) {
    Hosted h;
    h.output.failure = {DeviceCondition::writeFault, 32};
    EXPECT_EQ(h.handles.writeOutputDevice("5"), DeviceCondition::none);  // still in the block
    EXPECT_EQ(h.handles.flushStandardOutput(), DeviceCondition::writeFault);
    // Answered from the failure kept from the first flush, without another try at the sink; the
    // single "write" event below shows it.
    EXPECT_EQ(h.handles.flushStandardOutput(), DeviceCondition::writeFault);  // the first failure stays
    h.printer.outcome = {DeviceCondition::writeFault, 5};
    h.handles.writePrinter('x');
    // A failure reported from outside the handles falls under the same rule as one they meet
    // themselves.
    h.handles.noteFailure(HostedDevice::standardInput, {DeviceCondition::other, 9});
    EXPECT_EQ(h.events, (std::vector<std::string>{"write"}));  // one hand-over, no name
}
