#include "platform/windows/console_keys.h"

namespace velmorique {

namespace {

constexpr std::size_t recordsForWatchAtOnce = 64;  // a flood waits in the console, not in memory

static_assert(vk::cancel == VK_CANCEL && vk::back == VK_BACK && vk::tab == VK_TAB && vk::enter == VK_RETURN);
static_assert(vk::shift == VK_SHIFT && vk::control == VK_CONTROL && vk::menu == VK_MENU && vk::pause == VK_PAUSE);
static_assert(vk::capsLock == VK_CAPITAL && vk::escape == VK_ESCAPE && vk::pageUp == VK_PRIOR);
static_assert(vk::pageDown == VK_NEXT && vk::end == VK_END && vk::home == VK_HOME && vk::left == VK_LEFT);
static_assert(vk::up == VK_UP && vk::right == VK_RIGHT && vk::down == VK_DOWN && vk::snapshot == VK_SNAPSHOT);
static_assert(vk::insert == VK_INSERT && vk::del == VK_DELETE && vk::f1 == VK_F1 && vk::f12 == VK_F12);
static_assert(vk::numLock == VK_NUMLOCK && vk::scrollLock == VK_SCROLL);
static_assert(controlKey::rightAlt == RIGHT_ALT_PRESSED && controlKey::leftAlt == LEFT_ALT_PRESSED);
static_assert(controlKey::rightCtrl == RIGHT_CTRL_PRESSED && controlKey::leftCtrl == LEFT_CTRL_PRESSED);
static_assert(controlKey::shift == SHIFT_PRESSED && controlKey::enhancedKey == ENHANCED_KEY);

// Keys as records, Ctrl+C among them; no line editing, echo, mouse or terminal sequences of
// the console's own; size changes reported. The console's extended flags (quick edit,
// insert) stay as the user set them.
DWORD keyMode(DWORD found) {
    constexpr DWORD virtualTerminalInput = 0x0200;
    const DWORD off =
        ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT | virtualTerminalInput;
    return (found & ~off) | ENABLE_WINDOW_INPUT;
}

KeyRecord keyRecordOf(const KEY_EVENT_RECORD& k) {
    return {k.bKeyDown != 0,
            k.wRepeatCount,
            k.wVirtualKeyCode,
            k.wVirtualScanCode,
            static_cast<char16_t>(k.uChar.UnicodeChar),
            static_cast<uint32_t>(k.dwControlKeyState)};
}

}  // namespace

ConsoleKeys::ConsoleKeys(HANDLE input) : input_(input) {
    if (!present()) return;
    if (!GetConsoleMode(input_, &foundMode_)) {
        input_ = INVALID_HANDLE_VALUE;
        return;
    }
    modeSet_ = SetConsoleMode(input_, keyMode(foundMode_)) != 0;
}

void ConsoleKeys::giveBack() {
    if (modeSet_) SetConsoleMode(input_, foundMode_);
    modeSet_ = false;
}

bool ConsoleKeys::recordsWaiting() const {
    DWORD waiting = 0;
    return present() && GetNumberOfConsoleInputEvents(input_, &waiting) && waiting > 0;
}

void ConsoleKeys::deliverControlKey(ControlKey key) {
    for (const PcKey& k : translator_.controlEvent(key))
        if (!buffer_.full()) buffer_.deliver(k);
}

ConsoleKeys::Read ConsoleKeys::readRecord(bool keep) {
    if (!recordsWaiting()) return Read::none;
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!ReadConsoleInputW(input_, &record, 1, &read) || read == 0) return Read::none;
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) resized_ = true;
    if (record.EventType != KEY_EVENT) return Read::noKey;
    const std::vector<PcKey> keys = translator_.translate(keyRecordOf(record.Event.KeyEvent));
    for (const PcKey& key : keys)
        if (!buffer_.full()) buffer_.deliver(key, keep);
    return keys.empty() ? Read::noKey : Read::key;
}

// One key at a time, even one the watch swallows: the check point acts on it (a pause
// begins) before the next key is judged.
void ConsoleKeys::fetchKey() {
    while (!buffer_.full()) {
        const Read read = readRecord(true);
        if (read != Read::noKey) return;
    }
}

void ConsoleKeys::fetchForWatch() {
    for (std::size_t i = 0; i < recordsForWatchAtOnce; ++i)
        if (readRecord(false) == Read::none) return;
}

void ConsoleKeys::discard() {
    buffer_.clear();
    if (present()) FlushConsoleInputBuffer(input_);  // typed ahead and not read yet: gone too, as on the PC
}

bool ConsoleKeys::takeResize() {
    const bool resized = resized_;
    resized_ = false;
    return resized;
}

}  // namespace velmorique
