/*
 * Checks how KeyDecoder turns the bytes a terminal sends into PC keys, cursor reports or nothing.
 * Bytes are fed one at a time, a timeout may then settle an unfinished sequence, and the finished
 * keys are taken out and compared. The helpers use a new decoder for each string, so the table
 * cases cannot affect one another. Tests that hold their own decoder depend on order: an awaited
 * cursor report, the interrupt character or a learned string is set up before the bytes it
 * concerns.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform//posix/key_decoder.h"
#include "platform/scan_codes.h"

using namespace velmorique;

namespace {
// Without the timeout, bytes of an unfinished sequence stay inside the decoder and vanish with it,
// so an empty result can mean "still waiting".
std::vector<PcKey> decode(std::string_view bytes, bool thenTimeout = false) {
    KeyDecoder d(true);
    // The cast keeps bytes such as the 0xC3 that opens "é" in the range 128 to 255 where char is
    // signed.
    for (char c : bytes) d.feed(static_cast<uint8_t>(c));
    if (thenTimeout) d.timeout();
    return d.takeKeys();
}
BiosKey biosOf(std::string_view bytes, bool thenTimeout = false) {
    const auto keys = decode(bytes, thenTimeout);
    // The pair 0xAA, 0xAA is expected by no case, so no key, several keys or a key without a BIOS
    // code all fail the comparison.
    return keys.size() == 1 && keys[0].bios ? *keys[0].bios : BiosKey{0xAA, 0xAA};
}
}  // namespace

TEST(KeyDecoder, SequencesToPcKeys) {
    struct Case {
        std::string bytes;
        BiosKey key;
    };
    // A pair is the character and the scan code. 0xE0 in place of the character marks the grey
    // cursor and editing keys, and 0 marks function keys and other keys without a character.
    // Several spellings lead to one key: Home comes as ESC [H, ESC OH, ESC [1~ and ESC [7~. The
    // modifier after the semicolon matters as well: 5 is Ctrl and has PC codes for some keys,
    // while the Shift and Alt forms here give the unknown key 0, 0xFF.
    const Case cases[] = {
        {"a", {'a', 0x1E}},        {"\r", {0x0D, 0x1C}},      {"\x7f", {0x08, 0x0E}},    {"\x08", {0x08, 0x0E}},
        {"\t", {0x09, 0x0F}},      {"\x1b[A", {0xE0, 0x48}},  {"\x1bOB", {0xE0, 0x50}},  {"\x1b[C", {0xE0, 0x4D}},
        {"\x1b[D", {0xE0, 0x4B}},  {"\x1b[H", {0xE0, 0x47}},  {"\x1b[F", {0xE0, 0x4F}},  {"\x1bOH", {0xE0, 0x47}},
        {"\x1b[1~", {0xE0, 0x47}}, {"\x1b[4~", {0xE0, 0x4F}}, {"\x1b[7~", {0xE0, 0x47}}, {"\x1b[8~", {0xE0, 0x4F}},
        {"\x1b[2~", {0xE0, 0x52}}, {"\x1b[3~", {0xE0, 0x53}}, {"\x1b[5~", {0xE0, 0x49}}, {"\x1b[6~", {0xE0, 0x51}},
        {"\x1bOP", {0, 0x3B}},     {"\x1bOS", {0, 0x3E}},     {"\x1b[15~", {0, 0x3F}},   {"\x1b[21~", {0, 0x44}},
        {"\x1b[23~", {0, 0x85}},   {"\x1b[24~", {0, 0x86}},   {"\x1b[1;5D", {0, 0x73}},  {"\x1b[1;5C", {0, 0x74}},
        {"\x1b[1;5H", {0, 0x77}},  {"\x1b[1;5F", {0, 0x75}},  {"\x1b[6;5~", {0, 0x76}},  {"\x1b[Z", {0, 0xFF}},
        {"\x1b[1;2P", {0, 0xFF}},  {"\x1b[1;3A", {0, 0xFF}},  {"\x1bx", {0, 0xFF}},      {"\x1b[99~", {0, 0xFF}},
        {"é", {0x82, 0}},          {"⌂", {0x7F, 0}},          {"☺", {0x01, 0}},          {"€", {0, 0xFF}},
        {"\x10", {0, 0x72}},
    };
    // The first byte is left out of the message because it is often a raw escape. No case is
    // empty, so substr(1) cannot throw.
    for (const Case& c : cases) EXPECT_EQ(biosOf(c.bytes), c.key) << c.bytes.substr(1);
}

TEST(KeyDecoder, LoneEscapeNeedsTheTimeout) {
    // An escape may be the start of a longer sequence, so on its own it yields nothing until the
    // timeout decides that it was the Esc key.
    EXPECT_TRUE(decode("\x1b").empty());
    EXPECT_EQ(biosOf("\x1b", true), (BiosKey{0x1B, 0x01}));
    EXPECT_EQ(biosOf("\x1b[", true), (BiosKey{0, 0xFF}));  // a partial sequence is dropped with a beep
}

TEST(KeyDecoder, SplitSequencesAndWatchKeys) {
    KeyDecoder d(true);
    d.feed(0x1B);
    d.feed('[');
    // Taking the keys in the middle of a sequence returns nothing and must not discard the two
    // bytes already read; the D that follows still completes Left.
    EXPECT_TRUE(d.takeKeys().empty());
    d.feed('D');
    const auto keys = d.takeKeys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(*keys[0].bios, (BiosKey{0xE0, 0x4B}));

    const auto pause = decode("\x13");  // Ctrl+S: Ctrl+Num Lock, nothing for the key buffer
    ASSERT_EQ(pause.size(), 1u);
    EXPECT_EQ(pause[0].press.makeCode, scan::numLock);
    EXPECT_TRUE(pause[0].press.ctrl);
    // A key without a BIOS code exists only as a press, so helpers that look at the BIOS code
    // alone would not show it.
    EXPECT_FALSE(pause[0].bios.has_value());
    const auto printer = decode("\x10");
    // Ctrl+P has both sides: this press, and the BIOS pair 0, 0x72 expected in the first table.
    EXPECT_EQ(printer[0].press.makeCode, scan::printScreen);
}

TEST(KeyDecoder, CursorReportOnlyWhileAwaited) {
    KeyDecoder d(true);
    // ESC [row;columnR has the same shape as a modified F3, so the decoder must be told beforehand
    // that a report is due.
    d.expectCursorReport();
    for (char c : std::string("x\x1b[12;40R")) d.feed(static_cast<uint8_t>(c));
    const auto report = d.takeCursorReport();
    ASSERT_TRUE(report.has_value());
    EXPECT_EQ(report->row, 12);
    EXPECT_EQ(report->column, 40);
    EXPECT_EQ(d.takeKeys().size(), 1u);                                       // the key before it is kept
    for (char c : std::string("\x1b[1;2R")) d.feed(static_cast<uint8_t>(c));  // Shift+F3 later
    // The first report used up the request, so the same shape is now a key and no report is
    // stored.
    EXPECT_FALSE(d.takeCursorReport().has_value());
    EXPECT_EQ(d.takeKeys().size(), 1u);
}

namespace {
// Stands for input that was recognised as a key or sequence but has no PC equivalent.
constexpr BiosKey unknownKey{0, 0xFF};
std::vector<BiosKey> biosKeys(std::string_view bytes, bool thenTimeout = false) {
    std::vector<BiosKey> keys;
    // Keys without a BIOS code are dropped here, so a list from this helper cannot prove that no
    // key came at all. Tests of such keys look at the press instead.
    for (const PcKey& key : decode(bytes, thenTimeout))
        if (key.bios) keys.push_back(*key.bios);
    return keys;
}
}  // namespace

TEST(KeyDecoder, ForeignSequencesAreConsumedWhole) {
    struct Case {
        std::string bytes;
        std::vector<BiosKey> keys;
    };
    // The "5" after a sequence shows where the decoder stopped. If it stopped early, the rest of
    // the sequence would appear as typed characters; if late, the 5 would be missing. Some
    // literals are split because a \x escape takes in the hex digits that follow: joined to the 5,
    // "\x90" would be read as \x905.
    const Case cases[] = {
        {"\x1b[[A", {{0, 0x3B}}},  // the Linux console's F1
        {"\x1b[[E", {{0, 0x3F}}},  // and F5
        {"\x1b[[Z", {unknownKey}},
        {"\x1b[M !\"5", {unknownKey, {'5', 0x06}}},  // an old mouse report: three bytes of any value
        {"\x1b[M\xff\x80\x90"
         "5",
         {unknownKey, {'5', 0x06}}},
        {"\x1b[<0;12;5M5", {unknownKey, {'5', 0x06}}},                        // an SGR mouse report
        {"\x1bO2P", {unknownKey}},                                            // a modified SS3 key
        {"\x1b[" + std::string(100, '1') + "~5", {unknownKey, {'5', 0x06}}},  // over-long, then its final byte
        {"\x1b[12\r", {unknownKey, {0x0D, 0x1C}}},  // cut by a control: it acts after the one beep
    };
    for (const Case& c : cases) EXPECT_EQ(biosKeys(c.bytes), c.keys) << c.bytes.substr(1);
    // A hundred digits without a final byte still make one unknown key once the timeout ends them,
    // not one for each digit.
    EXPECT_EQ(biosKeys("\x1b[" + std::string(100, '1'), true),
              std::vector<BiosKey>{unknownKey});  // no final byte at all
}

TEST(KeyDecoder, TypedGlyphsAreCharactersAndMalformedUtf8IsOneUnknownKey) {
    struct Case {
        std::string bytes;
        std::vector<BiosKey> keys;
    };
    // Scan code 0 separates a typed glyph from the key that shares its character: "♪" is 0x0D, 0
    // while Enter is 0x0D, 0x1C, and "←" is 0x1B, 0 while Esc is 0x1B, 0x01. A malformed sequence
    // gives one unknown key for all its bytes, so the three bytes of a surrogate do not become
    // three keys.
    const Case cases[] = {
        {"♥", {{0x03, 0}}},
        {"♪", {{0x0D, 0}}},
        {"←", {{0x1B, 0}}},
        {"◘", {{0x08, 0}}},
        {"‼", {{0x13, 0}}},
        {"α", {{0xE0, 0}}},
        {"≡", {{0xF0, 0}}},
        {"é", {{0x82, 0}}},                  // never an extended key's prefix
        {"\xC0\x8D", {unknownKey}},          // an overlong CR
        {"\xE0\x80\x8D", {unknownKey}},      // and a longer one
        {"\xED\xA0\x80", {unknownKey}},      // a surrogate
        {"\xF4\x90\x80\x80", {unknownKey}},  // above U+10FFFF
        {"\xF5\x80\x80\x80", {unknownKey}},
        {"\x80", {unknownKey}},  // a stray continuation byte
        {"\xC3"
         "a",
         {unknownKey, {'a', 0x1E}}},  // cut short by a plain byte, which counts
    };
    for (const Case& c : cases) EXPECT_EQ(biosKeys(c.bytes), c.keys) << c.bytes;
    // "‼" has the character 0x13, the same number as Ctrl+S, so a decoder that went by the
    // character alone would take it for the pause key.
    for (const PcKey& key : decode("♥‼⌂")) {  // no glyph is a watch key
        EXPECT_FALSE(key.press.ctrl);
        EXPECT_NE(key.press.makeCode, scan::numLock);
    }
}

TEST(KeyDecoder, ACursorReportIsTakenHoweverLateItComes) {
    KeyDecoder d(true);
    d.expectCursorReport();
    d.feed('x');
    // An ordinary key, and taking it out, must leave the request for a report standing.
    EXPECT_EQ(d.takeKeys().size(), 1u);
    for (char c : std::string("\x1b[5;3R")) d.feed(static_cast<uint8_t>(c));  // long after the request
    // The report goes to takeCursorReport alone and leaves nothing in the key list.
    EXPECT_TRUE(d.takeKeys().empty());
    ASSERT_TRUE(d.takeCursorReport().has_value());
    for (char c : std::string("\x1b[5;3R")) d.feed(static_cast<uint8_t>(c));  // a second one is a key
    EXPECT_EQ(d.takeKeys().size(), 1u);
}

TEST(KeyDecoder, TheTerminalsStringsAndRepliesAreNoKeys) {
    struct Case {
        std::string bytes;
        std::vector<BiosKey> keys;
    };
    // Unlike foreign key sequences, these must yield nothing, not even an unknown key, because
    // nobody pressed anything. The lone 5 shows that the string was consumed up to its terminator
    // and no further.
    const Case cases[] = {
        {"\x1b]11;rgb:1c1c/1c1c/1c1c\x1b\\"
         "5",
         {{'5', 0x06}}},  // OSC, ended by ST
        {"\x1b]0;title\x07"
         "5",
         {{'5', 0x06}}},  // and by BEL
        {"\x1bP1$r0m\x1b\\"
         "5",
         {{'5', 0x06}}},  // DCS
        {"\x1b_x\x1b\\"
         "5",
         {{'5', 0x06}}},  // APC
        {"\x1b^x\x1b\\"
         "5",
         {{'5', 0x06}}},  // PM
        {"\x1bXx\x1b\\"
         "5",
         {{'5', 0x06}}},                   // SOS
        {"\x1b]x\x1b[A", {{0xE0, 0x48}}},  // an Esc other than ST ends the string and starts a key
        {"\x1b[?62;22c"
         "5",
         {{'5', 0x06}}},  // device attributes
        {"\x1b[>1;95;0c"
         "5",
         {{'5', 0x06}}},
        {"\x1b[?1;2$y"
         "5",
         {{'5', 0x06}}},  // a mode report
    };
    for (const Case& c : cases) EXPECT_EQ(biosKeys(c.bytes), c.keys) << c.bytes.substr(1, 20);
    // Without its terminator a string stops being one: what comes long after it is keys again.
    const std::vector<BiosKey> after = biosKeys("\x1b]" + std::string(100000, 'x') + "5");
    // back() below needs a key to be there, so an empty list has to stop the test here.
    ASSERT_FALSE(after.empty());
    // 100,000 letters go in, so fewer than 50,000 keys means that more than half were swallowed as
    // string content. The loose bound leaves the decoder's exact limit open.
    EXPECT_LT(after.size(), 50000u);
    // The last key is the 5, so normal reading has resumed by then.
    EXPECT_EQ(after.back(), (BiosKey{'5', 0x06}));
    // An unfinished ESC [ sequence gives an unknown key at the timeout, but an unfinished string
    // stays silent.
    EXPECT_TRUE(biosKeys("\x1b]0;cut short", true).empty());  // a partial string that times out: nothing
}

TEST(KeyDecoder, ALoneEscWaitsBrieflyAndASequenceUnderWayLong) {
    KeyDecoder d(true);
    // A new decoder holds no partial input, so there is nothing to wait for.
    EXPECT_FALSE(d.pending());
    d.feed(0x1B);
    const auto lone = d.wait();
    d.feed('[');
    const auto underWay = d.wait();
    EXPECT_GT(lone.count(), 100);  // longer than a slow link's gap
    EXPECT_LE(lone.count(), 200);  // and short enough for the Esc key to act at once
    // After ESC [ more bytes are almost certain to follow, so waiting longer costs the user
    // nothing, while a lone escape delays a real key.
    EXPECT_GE(underWay.count(), 5 * lone.count());
    // This byte finishes the sequence and brings the decoder back to its start, so the next escape
    // begins afresh and its wait is measured on its own.
    d.feed(']');  // ESC [ ] is no key
    d.feed(0x1B);
    d.feed(']');
    EXPECT_EQ(d.wait(), underWay);  // a string under way waits long too
}

namespace {

// The bytes of each terminal for one key, in the mode the program runs it: the keypad in
// transmit mode where terminfo describes it (xterm, rxvt, st, screen and tmux all switch),
// and as found where no entry is installed. "" where the terminal has no such key.
enum Column { xterm, xtermTransmit, rxvt, st, stTransmit, linuxConsole, screen, tmux, columns };
// The names follow the order of Column, whose last enumerator is the count. A terminal added there
// needs a name at the same position, or the entry is a null pointer.
constexpr const char* columnNames[columns] = {
    "xterm", "xterm keypad transmit", "rxvt-unicode", "st", "st keypad transmit", "Linux console", "screen", "tmux"};

struct TerminalRow {
    const char* key;
    BiosKey pc;
    // Indexed by Column. A row with too few strings still compiles; the rest are empty and are
    // skipped as keys the terminal lacks.
    std::array<std::string, columns> bytes;
};

// Writes the escape byte as ESC so that a failure message is readable: the bytes 1B 5B 41 show as
// ESC[A.
std::string describe(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes) shown += c == 0x1B ? std::string("ESC") : std::string(1, c);
    return shown;
}

}  // namespace

TEST(KeyDecoder, EveryTerminalsBytesForEveryKeyOfTheKeyTable) {
    constexpr BiosKey unknown{0, 0xFF};
    const std::string e = "\x1b";
    // The columns differ most for rxvt and st. In rxvt the last byte carries the modifier: "^" for
    // Ctrl, "$" for Shift, "@" for both, and lower-case letters on the arrows. Without keypad
    // transmit, st sends sequences of its own for editing keys, such as ESC [4h for Ins and ESC [P
    // for Del. The decoder is not told which terminal is in use, so these forms have to work side
    // by side.
    const TerminalRow rows[] = {
        {"Up", {0xE0, 0x48}, {e + "[A", e + "OA", e + "[A", e + "[A", e + "OA", e + "[A", e + "OA", e + "OA"}},
        {"Down", {0xE0, 0x50}, {e + "[B", e + "OB", e + "[B", e + "[B", e + "OB", e + "[B", e + "OB", e + "OB"}},
        {"Right", {0xE0, 0x4D}, {e + "[C", e + "OC", e + "[C", e + "[C", e + "OC", e + "[C", e + "OC", e + "OC"}},
        {"Left", {0xE0, 0x4B}, {e + "[D", e + "OD", e + "[D", e + "[D", e + "OD", e + "[D", e + "OD", e + "OD"}},
        {"Home", {0xE0, 0x47}, {e + "[H", e + "OH", e + "[7~", e + "[H", e + "[1~", e + "[1~", e + "[1~", e + "[1~"}},
        {"End", {0xE0, 0x4F}, {e + "[F", e + "OF", e + "[8~", e + "[4~", e + "[4~", e + "[4~", e + "[4~", e + "[4~"}},
        {"Ins", {0xE0, 0x52}, {e + "[2~", e + "[2~", e + "[2~", e + "[4h", e + "[2~", e + "[2~", e + "[2~", e + "[2~"}},
        {"Del", {0xE0, 0x53}, {e + "[3~", e + "[3~", e + "[3~", e + "[P", e + "[3~", e + "[3~", e + "[3~", e + "[3~"}},
        {"PgUp",
         {0xE0, 0x49},
         {e + "[5~", e + "[5~", e + "[5~", e + "[5~", e + "[5~", e + "[5~", e + "[5~", e + "[5~"}},
        {"PgDn",
         {0xE0, 0x51},
         {e + "[6~", e + "[6~", e + "[6~", e + "[6~", e + "[6~", e + "[6~", e + "[6~", e + "[6~"}},
        {"F1", {0, 0x3B}, {e + "OP", e + "OP", e + "[11~", e + "OP", e + "OP", e + "[[A", e + "OP", e + "OP"}},
        {"F2", {0, 0x3C}, {e + "OQ", e + "OQ", e + "[12~", e + "OQ", e + "OQ", e + "[[B", e + "OQ", e + "OQ"}},
        {"F3", {0, 0x3D}, {e + "OR", e + "OR", e + "[13~", e + "OR", e + "OR", e + "[[C", e + "OR", e + "OR"}},
        {"F4", {0, 0x3E}, {e + "OS", e + "OS", e + "[14~", e + "OS", e + "OS", e + "[[D", e + "OS", e + "OS"}},
        {"F5",
         {0, 0x3F},
         {e + "[15~", e + "[15~", e + "[15~", e + "[15~", e + "[15~", e + "[[E", e + "[15~", e + "[15~"}},
        {"F6",
         {0, 0x40},
         {e + "[17~", e + "[17~", e + "[17~", e + "[17~", e + "[17~", e + "[17~", e + "[17~", e + "[17~"}},
        {"F10",
         {0, 0x44},
         {e + "[21~", e + "[21~", e + "[21~", e + "[21~", e + "[21~", e + "[21~", e + "[21~", e + "[21~"}},
        {"F11",
         {0, 0x85},
         {e + "[23~", e + "[23~", e + "[23~", e + "[23~", e + "[23~", e + "[23~", e + "[23~", e + "[23~"}},
        {"F12",
         {0, 0x86},
         {e + "[24~", e + "[24~", e + "[24~", e + "[24~", e + "[24~", e + "[24~", e + "[24~", e + "[24~"}},
        {"Ctrl+Left",
         {0, 0x73},
         {e + "[1;5D", e + "[1;5D", e + "Od", e + "[1;5D", e + "[1;5D", "", e + "[1;5D", e + "[1;5D"}},
        {"Ctrl+Right",
         {0, 0x74},
         {e + "[1;5C", e + "[1;5C", e + "Oc", e + "[1;5C", e + "[1;5C", "", e + "[1;5C", e + "[1;5C"}},
        {"Ctrl+Home", {0, 0x77}, {e + "[1;5H", e + "[1;5H", e + "[7^", "", "", "", e + "[1;5H", e + "[1;5H"}},
        {"Ctrl+End",
         {0, 0x75},
         {e + "[1;5F", e + "[1;5F", e + "[8^", e + "[J", e + "[1;5F", "", e + "[1;5F", e + "[1;5F"}},
        {"Ctrl+PgDn",
         {0, 0x76},
         {e + "[6;5~", e + "[6;5~", e + "[6^", e + "[6;5~", e + "[6;5~", "", e + "[6;5~", e + "[6;5~"}},
        {"Backspace", {0x08, 0x0E}, {"\x7f", "\x7f", "\x7f", "\x7f", "\x7f", "\x7f", "\x7f", "\x7f"}},
        {"Enter", {0x0D, 0x1C}, {"\r", "\r", "\r", "\r", "\r", "\r", "\r", "\r"}},
        {"Tab", {0x09, 0x0F}, {"\t", "\t", "\t", "\t", "\t", "\t", "\t", "\t"}},
        {"keypad 7", {'7', 0x08}, {"7", "7", e + "Ow", "7", "7", "7", e + "Ow", e + "Ow"}},
        {"keypad Enter", {0x0D, 0x1C}, {"\r", e + "OM", e + "OM", "\r", "\r", "\r", e + "OM", e + "OM"}},
        {"keypad +", {'+', 0x0D}, {"+", "+", e + "Ok", "+", "+", "+", e + "Ok", e + "Ok"}},
        // Keys with no action, each one unknown key (a beep), never a character of the entry.
        {"Shift+Tab", unknown, {e + "[Z", e + "[Z", e + "[Z", e + "[Z", e + "[Z", "", e + "[Z", e + "[Z"}},
        {"Shift+Up",
         unknown,
         {e + "[1;2A", e + "[1;2A", e + "[a", e + "[1;2A", e + "[1;2A", "", e + "[1;2A", e + "[1;2A"}},
        {"Ctrl+Up",
         unknown,
         {e + "[1;5A", e + "[1;5A", e + "Oa", e + "[1;5A", e + "[1;5A", "", e + "[1;5A", e + "[1;5A"}},
        {"Shift+Home",
         unknown,
         {e + "[1;2H", e + "[1;2H", e + "[7$", e + "[2J", e + "[1;2H", "", e + "[1;2H", e + "[1;2H"}},
        {"Shift+End",
         unknown,
         {e + "[1;2F", e + "[1;2F", e + "[8$", e + "[K", e + "[1;2F", "", e + "[1;2F", e + "[1;2F"}},
        {"Shift+Ins",
         unknown,
         {e + "[2;2~", e + "[2;2~", e + "[2$", e + "[4l", e + "[2;2~", "", e + "[2;2~", e + "[2;2~"}},
        {"Ctrl+Ins",
         unknown,
         {e + "[2;5~", e + "[2;5~", e + "[2^", e + "[L", e + "[2;5~", "", e + "[2;5~", e + "[2;5~"}},
        {"Shift+Del",
         unknown,
         {e + "[3;2~", e + "[3;2~", e + "[3$", e + "[2K", e + "[3;2~", "", e + "[3;2~", e + "[3;2~"}},
        {"Ctrl+Shift+End",
         unknown,
         {e + "[1;6F", e + "[1;6F", e + "[8@", "", e + "[1;6F", "", e + "[1;6F", e + "[1;6F"}},
        {"Ctrl+PgUp",
         unknown,
         {e + "[5;5~", e + "[5;5~", e + "[5^", e + "[5;5~", e + "[5;5~", "", e + "[5;5~", e + "[5;5~"}},
        {"Shift+F1",
         unknown,
         {e + "[1;2P", e + "[1;2P", e + "[23~", e + "[1;2P", e + "[1;2P", e + "[25~", e + "[1;2P", e + "[1;2P"}},
        {"Shift+F3",
         unknown,
         {e + "[1;2R", e + "[1;2R", e + "[25~", e + "[1;2R", e + "[1;2R", "", e + "[1;2R", e + "[1;2R"}},
        {"Alt+x", unknown, {e + "x", e + "x", e + "x", e + "x", e + "x", e + "x", e + "x", e + "x"}},
    };
    for (const TerminalRow& row : rows) {
        for (int column = 0; column < columns; ++column) {
            const std::string& bytes = row.bytes[column];
            if (bytes.empty()) continue;
            // With the timeout, an unfinished remainder turns into a further key and fails the
            // count below instead of disappearing unseen.
            const auto keys = decode(bytes, true);
            // Both keys send ESC [23~ there, so the bytes cannot tell them apart and F11's code is
            // expected. The string_view makes this a comparison of text, not of pointers.
            if (row.key == std::string_view("Shift+F1") && column == rxvt) {  // rxvt's Shift+F1 is F11
                EXPECT_EQ(biosOf(bytes, true), (BiosKey{0, 0x85}));
                continue;
            }
            // keys[0] is read next, so a wrong count must end the test here.
            ASSERT_EQ(keys.size(), 1u) << row.key << " in " << columnNames[column] << ": " << describe(bytes);
            // Comparing optionals makes a key without a BIOS code a plain mismatch instead of
            // reading an empty optional.
            EXPECT_EQ(keys[0].bios, std::optional(row.pc))
                << row.key << " in " << columnNames[column] << ": " << describe(bytes);
        }
    }
}

namespace {
// A key with modifiers reported by its character: xterm's modifyOtherKeys (1 and 2, the CSI
// 27 form; with formatOtherKeys the CSI u form), and the CSI u form of kitty, foot and
// tmux's extended keys. "" where the terminal sends the plain byte instead.
enum CharacterColumn { otherKeys1, otherKeys2, otherKeysCsiU, kitty, characterColumns };
constexpr const char* characterColumnNames[characterColumns] = {"modifyOtherKeys 1", "modifyOtherKeys 2",
                                                                "modifyOtherKeys CSI u", "CSI u"};
struct CharacterRow {
    const char* key;
    std::string plain;  // the byte the key gives without the form: the key expected
    // Indexed by CharacterColumn; an empty string is skipped.
    std::array<std::string, characterColumns> bytes;
};
}  // namespace

TEST(KeyDecoder, KeysReportedByTheirCharacterAreThePlainKeys) {
    const std::string e = "\x1b";
    // The form is ESC [27;modifier;character~ or ESC [character;modifier u. The modifier is 1 plus
    // a sum of bits: Shift 1, Alt 2, Ctrl 4, Num Lock 128. ESC [115;5u is therefore "s" with 5 - 1
    // = 4, Ctrl, and must equal the byte 0x13. In the Num Lock row 133 is 1 + 4 + 128, and the
    // lock's bit must not change the key.
    const CharacterRow rows[] = {
        {"Shift+h", "H", {"", e + "[27;2;72~", e + "[72;2u", ""}},
        {"Shift+7", "&", {"", e + "[27;2;38~", e + "[38;2u", ""}},
        {"Shift+a, reported lower case", "A", {"", "", "", e + "[97;2u"}},
        {"Ctrl+s", "\x13", {"", e + "[27;5;115~", e + "[115;5u", e + "[115;5u"}},
        {"Ctrl+p", "\x10", {"", e + "[27;5;112~", e + "[112;5u", e + "[112;5u"}},
        {"Ctrl+e", "\x05", {"", e + "[27;5;101~", e + "[101;5u", e + "[101;5u"}},
        {"Ctrl+Shift+a", "\x01", {e + "[27;6;65~", e + "[27;6;65~", e + "[65;6u", e + "[97;6u"}},
        {"Ctrl+]", "\x1d", {"", e + "[27;5;93~", e + "[93;5u", e + "[93;5u"}},
        {"Ctrl+Enter", "\n", {e + "[27;5;13~", e + "[27;5;13~", e + "[13;5u", e + "[13;5u"}},
        {"Shift+Enter", "\r", {e + "[27;2;13~", e + "[27;2;13~", e + "[13;2u", e + "[13;2u"}},
        {"Esc", "\x1b", {"", "", "", e + "[27u"}},
        {"Ctrl+[", "\x1b", {"", e + "[27;5;91~", e + "[91;5u", e + "[91;5u"}},
        {"Shift+Backspace", "\x7f", {e + "[27;2;127~", e + "[27;2;127~", e + "[127;2u", e + "[127;2u"}},
        {"é", "é", {"", "", "", e + "[233u"}},
        {"a key held down", "\x05", {"", "", "", e + "[101;5:2u"}},
        {"Num Lock on", "\x05", {"", "", "", e + "[101;133u"}},  // Ctrl and the lock's bit
    };
    for (const CharacterRow& row : rows) {
        // The expected key comes from the same decoder, fed the plain byte, so the comparison
        // covers the press as well as the BIOS code.
        const auto plain = decode(row.plain, true);
        // Without this check, two empty lists would count as equal and the row would prove
        // nothing.
        ASSERT_EQ(plain.size(), 1u) << row.key;
        for (int column = 0; column < characterColumns; ++column) {
            if (row.bytes[column].empty()) continue;
            EXPECT_EQ(decode(row.bytes[column], true), plain)
                << row.key << " in " << characterColumnNames[column] << ": " << describe(row.bytes[column]);
        }
    }
    struct Case {
        const char* key;
        std::string bytes;
        std::vector<BiosKey> keys;
    };
    // These have no plain byte to compare with, so the BIOS codes are written out. 1114112 is
    // 0x110000, one past the last Unicode character, and 25 nines do not fit in 64 bits; both must
    // end as one unknown key. In "5:3" the number after the colon marks a release, which gives no
    // key, whereas the 2 in the table above is a repeat and types again.
    const Case others[] = {
        {"Alt+x", e + "[27;3;120~", {{0, 0xFF}}},
        {"Alt+x in CSI u", e + "[120;3u", {{0, 0xFF}}},
        {"Ctrl+Tab", e + "[27;5;9~", {{0, 0xFF}}},
        {"Shift+Tab", e + "[9;2u", {{0, 0xFF}}},
        {"Ctrl+1", e + "[49;5u", {{0, 0xFF}}},
        {"Super+a", e + "[97;9u", {{0, 0xFF}}},
        {"Ctrl+Backspace types 7Fh", e + "[127;5u", {{0x7F, 0x0E}}},
        {"a release is no key", e + "[99;5:3u", {}},
        {"a key of the private-use block (kitty's keypad)", e + "[57399u", {{0, 0xFF}}},
        {"a character beyond Unicode", e + "[1114112u", {{0, 0xFF}}},
        {"digits without end", e + "[27;2;" + std::string(25, '9') + "~", {{0, 0xFF}}},
    };
    for (const Case& c : others) EXPECT_EQ(biosKeys(c.bytes, true), c.keys) << c.key;
}

TEST(KeyDecoder, CtrlCReportedAsASequenceIsTheInterruptWhereTheSignalWouldBe) {
    KeyDecoder d(true);
    // Must come before the bytes, because it decides what Ctrl+C becomes when it is decoded.
    d.setInterruptCharacter(0x03);
    // The same key in three spellings: the ~ form, the u form, and Ctrl+Shift with a capital C
    // (67).
    for (const char c : std::string("\x1b[27;5;99~\x1b[99;5u\x1b[27;6;67~")) d.feed(static_cast<uint8_t>(c));
    const auto keys = d.takeKeys();
    ASSERT_EQ(keys.size(), 3u);
    for (const PcKey& key : keys) {  // what the interrupt signal delivers: Ctrl+Break
        EXPECT_EQ(key.press.makeCode, scan::scrollLock);
        EXPECT_TRUE(key.press.ctrl);
        // The BIOS pair is present but 0, 0, which differs from a key such as Ctrl+S that has no
        // pair.
        EXPECT_EQ(key.bios, std::optional(BiosKey{0, 0}));
    }
    // Where the interrupt character raises no signal it is the editor's Ctrl+C, as typed.
    EXPECT_EQ(biosKeys("\x1b[27;5;99~"), biosKeys("\x03"));
    // The line above shows only that the two spellings agree; this one fixes the value they agree
    // on.
    EXPECT_EQ(biosKeys("\x1b[27;5;99~"), (std::vector<BiosKey>{{0x03, 0x2E}}));
    // The watch's other keys come as their bytes do.
    const auto pause = decode("\x1b[115;5u");
    ASSERT_EQ(pause.size(), 1u);
    // The whole press is compared, so a modifier other than Ctrl would fail too.
    EXPECT_EQ(pause[0].press, (KeyPress{.makeCode = scan::numLock, .ctrl = true}));
    EXPECT_FALSE(pause[0].bios.has_value());
}

TEST(KeyDecoder, TheTerminalsOwnKeyStringsComeFirst) {
    KeyDecoder d(true);
    // Without this string ESC [P is Delete, as the terminal table expects for st, so F1 below
    // proves that a learned string wins over the built-in meaning.
    d.learn("kf1", "\x1b[P");  // a terminal whose F1 is st's Delete
    d.learn("kcuu1",
            "\x1b"
            "A");  // and whose Up is two bytes
    d.learn("kEND5", "\x1b[8^");
    d.learn("kcub1", "\x08");      // a single byte is its own key: not taken
    d.learn("smkx", "\x1b=");      // not a key
    d.learn("kf13", "\x1b[1;2P");  // a key the PC has not: left to the built-in table
    // Uses the one decoder that has learned the strings. The timeout after each input settles what
    // is unfinished, so no bytes leak into the next call.
    const auto keysOf = [&](std::string_view bytes) {
        for (const char c : bytes) d.feed(static_cast<uint8_t>(c));
        d.timeout();
        std::vector<BiosKey> keys;
        // A key without a BIOS code is kept as 0xAA, 0xAA, so an extra key would show in the list,
        // unlike in biosKeys.
        for (const PcKey& k : d.takeKeys()) keys.push_back(k.bios.value_or(BiosKey{0xAA, 0xAA}));
        return keys;
    };
    EXPECT_EQ(keysOf("\x1b[P"), (std::vector<BiosKey>{{0, 0x3B}}));
    EXPECT_EQ(keysOf("\x1b"
                     "A"),
              (std::vector<BiosKey>{{0xE0, 0x48}}));
    EXPECT_EQ(keysOf("\x1b[8^"), (std::vector<BiosKey>{{0, 0x75}}));
    // Still Backspace, although the terminal names this byte as its Left key.
    EXPECT_EQ(keysOf("\x08"), (std::vector<BiosKey>{{0x08, 0x0E}}));
    EXPECT_EQ(keysOf("\x1b="), (std::vector<BiosKey>{{0, 0xFF}}));
    // The learned name has no PC key, so the built-in result for Shift+F1, the unknown key,
    // remains.
    EXPECT_EQ(keysOf("\x1b[1;2P"), (std::vector<BiosKey>{{0, 0xFF}}));
    EXPECT_EQ(keysOf("\x1b[A"), (std::vector<BiosKey>{{0xE0, 0x48}}));  // the built-in forms still hold
}

TEST(KeyDecoder, RxvtShiftFormEndsAtItsDollarButAReplysDollarIsAnIntermediate) {
    // With no "?" after the bracket, the "$" is the final byte of Shift+Ins and the 5 is typed.
    // Waiting for one more byte would swallow it.
    EXPECT_EQ(biosKeys("\x1b[2$5"), (std::vector<BiosKey>{{0, 0xFF}, {'5', 0x06}}));
    // The "?" marks a reply from the terminal, in which "$" only precedes the final "y". Ending at
    // the "$" would let the "y" through as a typed letter.
    EXPECT_EQ(biosKeys("\x1b[?1;2$y5"), (std::vector<BiosKey>{{'5', 0x06}}));
}
