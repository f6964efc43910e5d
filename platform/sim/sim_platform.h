#pragma once
// An in-memory PC for tests: a cell grid with its adapter, the BIOS key buffer behind a
// scripted keyboard, scripted standard handles and printer, a DOS version, and every other
// PC service, each observable.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/shared/cell_grid.h"
#include "platform/shared/key_buffer.h"

namespace velmorique {

// Thrown when the program waits for input that the script does not hold: in a real run
// that would wait forever.
struct SimInputExhausted {};

// A scripted write target: bytes written, and an optional failure at a given byte.
struct SimDevice final : OutputSink {
    Bytes bytes;
    std::optional<std::size_t> failAt;  // the write of byte number failAt fails
    DeviceCondition failure = DeviceCondition::other;

    DeviceCondition write(uint8_t byte);
    DeviceCondition write(std::string_view some) override;
};

class SimPlatform final : public Process, public StandardHandles, public Screen, public Keyboard, public PcServices {
public:
    SimPlatform();

    // The machine as the program sees it.
    Platform platform() { return {*this, *this, *this, *this, *this, attention_, *outputBlock_}; }
    Attention& attention() { return attention_; }

    // Setup.
    DosVersion version{5, 0};
    Bytes tail;  // the command-line tail as at offset 81h
    bool inputIsConsole = true;
    bool outputIsConsole = true;
    Bytes input;  // redirected standard input
    std::optional<std::size_t> inputFailAt;
    bool inputBuffered = true;  // a file read ahead; false: a pipe
    DeviceCondition inputFailure = DeviceCondition::other;
    SimDevice output;  // redirected standard output, or the console's own bytes
    SimDevice printer;
    uint8_t model = machineModel::at;
    bool enhanced = true;

    void setDisplay(AdapterClass adapter, uint8_t mode, uint8_t rows, uint8_t columns, bool textMode = true,
                    bool monochrome = false);
    void setCursor(uint8_t row, uint8_t column) { grid_.placeCursor(row, column); }
    void setCursorShapeAtStart(CursorShape shape) { grid_.setCursorShape(shape); }
    // Redirected output is handed over a byte at a time unless a test asks for larger
    // blocks, so a failure injected at any byte shows exactly there. Before the run only.
    void setOutputBlockSize(std::size_t size) { outputBlock_ = std::make_unique<OutputBlock>(size); }

    // The keyboard script. A press is delivered when the program waits, or at the
    // given check point (pump) count; typeAhead() keys are in the BIOS buffer at start.
    void press(KeyPress press, std::optional<BiosKey> bios, std::optional<int> atPump = std::nullopt);
    void type(std::string_view text);               // ordinary keys, delivered one per wait
    void typeAhead(std::string_view text);          // already in the buffer at start
    void key(uint8_t character, uint8_t scanCode);  // a BIOS pair, delivered at a wait
    void ctrlBreak(std::optional<int> atPump = std::nullopt);
    void ctrlNumLock(std::optional<int> atPump = std::nullopt);
    void ctrlPrintScreen(std::optional<int> atPump = std::nullopt);
    void terminate(int signal, std::optional<int> atPump = std::nullopt);
    void resize(uint8_t rows, uint8_t columns, std::optional<int> atPump = std::nullopt);

    // Observation.
    Cell cell(uint8_t row, uint8_t column) const;
    std::string rowText(uint8_t row) const;       // characters, trailing blanks cut
    std::vector<std::string> screenText() const;  // every row, trailing blanks cut
    uint8_t rows() const { return grid_.rows(); }
    uint8_t columns() const { return grid_.columns(); }
    uint8_t cursorRow() const { return grid_.cursor().row; }
    uint8_t cursorColumn() const { return grid_.cursor().column; }
    CursorShape cursorShape() const { return grid_.cursor().shape; }
    uint8_t mode() const { return mode_; }
    uint8_t border() const { return border_; }
    bool paletteLoaded() const { return paletteLoaded_; }
    int beeps() const { return beeps_; }
    bool insertState() const { return insertState_; }
    bool breakCheckingOn() const { return breakChecking_; }
    bool ctrlCHandlerReplaced() const { return ctrlCReplaced_; }
    bool watchInstalled() const { return watch_ != nullptr; }
    int waits() const { return waits_; }
    int flushes() const { return flushes_; }
    std::size_t inputConsumed() const { return inputPos_ + static_cast<std::size_t>(view_.next - viewFrom_); }
    std::size_t keysLeft() const { return script_.size() + buffer_.size() + typedAhead_.size(); }
    std::vector<CursorShape> shapesShownWhileWaiting;
    struct Indicators {
        bool paused;
        bool printerEcho;
        bool operator==(const Indicators&) const = default;
    };
    std::vector<Indicators> indicatorsShown;  // each time one changed

    // Process.
    Bytes commandTail() override { return tail; }
    std::optional<int> terminationSignal() override { return termination_; }
    void shortDelay() override {}

    // Standard handles.
    bool isConsole(int handle) override { return handle == 0 ? inputIsConsole : outputIsConsole; }
    ReadResult readStandardInput() override;
    ReadAhead& readAhead() override;
    DeviceCondition writeOutputDevice(std::string_view bytes) override;
    DeviceCondition flushStandardOutput() override { return outputBlock_->handOver(output); }
    DeviceCondition writePrinter(uint8_t byte) override { return printer.write(byte); }

    // Screen.
    ScreenSize size() override { return {grid_.rows(), grid_.columns()}; }
    CursorPosition cursorAtStart() override { return {grid_.cursor().row, grid_.cursor().column}; }
    void writeCells(uint8_t row, uint8_t column, const uint8_t* chars, std::size_t count, uint8_t attribute) override;
    void scrollUp(uint8_t top, uint8_t bottom, uint8_t attribute) override;
    void placeCursor(uint8_t row, uint8_t column) override { grid_.placeCursor(row, column); }
    void setCursorShape(CursorShape shape) override { grid_.setCursorShape(shape); }
    std::optional<ScreenSize> takeResize() override;
    void flush() override { ++flushes_; }

    // Keyboard.
    bool keyWaiting() override;
    BiosKey readKey() override { return buffer_.take(); }
    void discardTypeahead() override;
    void setKeyWatch(KeyWatch* watch) override;
    void pumpInput() override;
    void waitForInput() override;
    void showIndicators(bool paused, bool printerEcho) override { indicatorsShown.push_back({paused, printerEcho}); }

    // The PC's own services.
    DosVersion dosVersion() override { return version; }
    bool breakChecking() override { return breakChecking_; }
    void setBreakChecking(bool on) override { breakChecking_ = on; }
    void replaceCtrlCHandler() override { ctrlCReplaced_ = true; }
    void restoreCtrlCHandler() override { ctrlCReplaced_ = false; }
    DisplayState displayState() override;
    void setVideoMode(uint8_t mode) override;
    void selectPage(uint8_t page) override { page_ = page; }
    void loadStandardPalette() override { paletteLoaded_ = true; }
    void setBorder(uint8_t colour) override { border_ = colour; }
    bool enhancedKeyboard() override { return enhanced; }
    uint8_t modelByte() override { return model; }
    void setInsertState(bool on) override { insertState_ = on; }

private:
    struct Event {
        enum class Kind { key, terminate, resize } kind = Kind::key;
        PcKey key;
        std::optional<int> atPump;
        int signal = 0;
        ScreenSize size{0, 0};
    };
    void deliver(const Event& event);
    void enqueue(const Event& event);
    void checkInside(int row, int column) const;

    Attention attention_;
    std::unique_ptr<OutputBlock> outputBlock_;
    AdapterClass adapter_ = AdapterClass::vga;
    uint8_t mode_ = 3;
    bool textMode_ = true;
    bool monochrome_ = false;
    uint8_t page_ = 0;
    CellGrid grid_{25, 80};
    uint8_t border_ = 0;
    bool paletteLoaded_ = false;
    int beeps_ = 0;
    bool insertState_ = false;
    bool breakChecking_ = true;
    bool ctrlCReplaced_ = false;
    KeyWatch* watch_ = nullptr;
    KeyBuffer buffer_;
    std::deque<BiosKey> typedAhead_;  // typed before the start, beyond the buffer's room
    std::deque<Event> script_;
    std::optional<int> termination_;
    std::optional<ScreenSize> resize_;
    int pumps_ = 0;
    int waits_ = 0;
    int flushes_ = 0;
    // The input consumed by reads and by the views handed out before the last one; that one
    // has consumed from viewFrom_ to its next. Counted as offsets, so a test may change the
    // input between runs.
    std::size_t inputPos_ = 0;
    ReadAhead view_;
    const char* viewFrom_ = nullptr;
    void takeConsumedFromView() {
        inputPos_ = inputConsumed();
        view_ = {};
        viewFrom_ = nullptr;
    }
};

}  // namespace velmorique
