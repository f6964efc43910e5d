#pragma once
// The console's input as the PC's keyboard. Records are read only for a key the program
// asks for, one key at a time, so what it never needs stays in the console's queue for the
// next program, as keys stay in the PC's keyboard buffer. Every key is shown to the keyboard
// watch first; the keys it passes on wait in a buffer of the PC's fifteen. The console's
// input mode is set so that keys come as records (Ctrl+C too, where the console allows) and
// size changes are reported, and is given back as found.
#include <windows.h>

#include "platform/shared/key_buffer.h"
#include "platform/windows/key_records.h"

namespace velmorique {

class ConsoleKeys {
public:
    // input: the console's input buffer, or INVALID_HANDLE_VALUE for none.
    explicit ConsoleKeys(HANDLE input);
    ~ConsoleKeys() { giveBack(); }
    ConsoleKeys(const ConsoleKeys&) = delete;
    ConsoleKeys& operator=(const ConsoleKeys&) = delete;

    bool present() const { return input_ != INVALID_HANDLE_VALUE; }
    HANDLE handle() const { return input_; }  // signalled while records wait
    bool recordsWaiting() const;
    void giveBack();  // the input mode as found

    void setWatch(KeyWatch* watch) { buffer_.setWatch(watch); }
    void deliverControlKey(ControlKey key);
    // Reads records until one gives a key (to the watch, at least), none is left, or the
    // buffer is full.
    void fetchKey();
    // For a console that only the watch reads (standard input is redirected): a bounded
    // number of records, every key shown to the watch; no one reads the rest.
    void fetchForWatch();
    bool keyWaiting() const { return buffer_.keyWaiting(); }
    bool full() const { return buffer_.full(); }
    BiosKey takeKey() { return buffer_.take(); }
    void discard();     // the keys typed ahead, read or not
    bool takeResize();  // a record said the buffer changed size, since the last call

private:
    enum class Read : uint8_t { none, noKey, key };
    // Reads one record, if one waits, and hands on the keys it means.
    Read readRecord(bool keep);

    HANDLE input_;
    DWORD foundMode_ = 0;
    bool modeSet_ = false;
    bool resized_ = false;
    KeyRecordTranslator translator_;
    KeyBuffer buffer_;
};

}  // namespace velmorique
