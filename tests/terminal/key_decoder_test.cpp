// The terminal's input bytes as PC keys: each terminal family's form of the
// keys, split reads, the lone Esc, Ctrl-C, UTF-8 text and mouse reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/terminal/key_decoder.h"

namespace vex::host {
namespace {

// Feeds one chunk and takes every event out before feeding the next, so a chunk border acts like
// the border between two terminal reads, and a sequence cut there has to be held inside the
// decoder. With flush_at_end false, bytes still held after the last chunk give no event, so what
// comes out was decoded without help from the timeout.
std::vector<TerminalEvent> decode(const std::vector<std::string>& chunks, bool flush_at_end = true) {
    KeyDecoder d;
    std::vector<TerminalEvent> out;
    TerminalEvent ev;
    for (const std::string& chunk : chunks) {
        d.feed(chunk);
        while (d.next(ev)) out.push_back(ev);
    }
    if (flush_at_end) {
        d.flush_partial();
        while (d.next(ev)) out.push_back(ev);
    }
    return out;
}

// The bytes arrive as one read and are flushed afterwards, so an unfinished sequence at the end is
// resolved as it would be by the timeout. An event of another kind fails the test, but its key
// field is still added to the list.
std::vector<uint16_t> keys_of(const std::string& bytes) {
    std::vector<uint16_t> keys;
    for (const TerminalEvent& ev : decode({bytes})) {
        EXPECT_EQ(ev.kind, TerminalEvent::Kind::Key) << "for bytes of " << bytes.size();
        keys.push_back(ev.key);
    }
    return keys;
}

struct KeyCase {
    const char* what;
    std::string bytes;
    // The scan code is in the high byte and the character in the low byte: 0x1E61 is scan code 1E
    // with 'a' (61). A low byte of 0 marks a key without a character, as in 0x4800 for Up. The
    // UTF-8 rows expect scan code 0 and the code page 437 byte.
    uint16_t key;
};

// In the xterm forms the parameter after the semicolon is 1 plus a mask of Shift 1, Alt 2 and Ctrl
// 4, so 5 is Ctrl, 3 is Alt and 6 is Ctrl+Shift, which must give the same key as Ctrl alone. The
// rxvt rows mark Ctrl by the final byte instead: ^ in place of ~, or a small letter after ESC O.
// The Alt+1 literal is in two pieces because a hex escape would take the digit in.
TEST(KeyDecoderTest, EveryTerminalFormGivesThePcKey) {
    const KeyCase cases[] = {
        {"letter", "a", 0x1E61},
        {"capital", "A", 0x1E41},
        {"digit", "7", 0x0837},
        {"space", " ", 0x3920},
        {"Enter (CR in raw mode)", "\r", 0x1C0D},
        {"Ctrl+Enter (LF)", "\n", 0x1C0A},
        {"Tab", "\t", 0x0F09},
        {"Backspace as DEL", "\x7f", 0x0E08},
        {"Backspace as BS", "\x08", 0x0E08},
        {"Ctrl+A", "\x01", 0x1E01},
        {"Ctrl+Z", "\x1a", 0x2C1A},
        {"Ctrl+]", "\x1d", 0x1B1D},
        {"xterm Up", "\x1b[A", 0x4800},
        {"xterm Down", "\x1b[B", 0x5000},
        {"xterm Right", "\x1b[C", 0x4D00},
        {"xterm Left", "\x1b[D", 0x4B00},
        {"application-mode Up", "\x1bOA", 0x4800},
        {"xterm Home", "\x1b[H", 0x4700},
        {"xterm End", "\x1b[F", 0x4F00},
        {"SS3 Home", "\x1bOH", 0x4700},
        {"VT220 Home (tmux)", "\x1b[1~", 0x4700},
        {"VT220 End (tmux)", "\x1b[4~", 0x4F00},
        {"rxvt Home", "\x1b[7~", 0x4700},
        {"Ins", "\x1b[2~", 0x5200},
        {"Del", "\x1b[3~", 0x5300},
        {"PgUp", "\x1b[5~", 0x4900},
        {"PgDn", "\x1b[6~", 0x5100},
        {"xterm F1", "\x1bOP", 0x3B00},
        {"xterm F4", "\x1bOS", 0x3E00},
        {"VT220 F1", "\x1b[11~", 0x3B00},
        {"F5", "\x1b[15~", 0x3F00},
        {"F6", "\x1b[17~", 0x4000},
        {"F10", "\x1b[21~", 0x4400},
        {"F11", "\x1b[23~", 0x8500},
        {"F12", "\x1b[24~", 0x8600},
        {"Linux console F1", "\x1b[[A", 0x3B00},
        {"Linux console F5", "\x1b[[E", 0x3F00},
        {"Shift+Tab", "\x1b[Z", 0x0F00},
        {"Ctrl+Up", "\x1b[1;5A", 0x8D00},
        {"Ctrl+Left", "\x1b[1;5D", 0x7300},
        {"Ctrl+Right", "\x1b[1;5C", 0x7400},
        {"Alt+Left", "\x1b[1;3D", 0x9B00},
        {"Ctrl+Home", "\x1b[1;5H", 0x7700},
        {"Ctrl+End", "\x1b[1;5F", 0x7500},
        {"Ctrl+PgUp", "\x1b[5;5~", 0x8400},
        {"Ctrl+PgDn", "\x1b[6;5~", 0x7600},
        {"Ctrl+Del", "\x1b[3;5~", 0x9300},
        {"Alt+Del", "\x1b[3;3~", 0xA300},
        {"Shift+F1", "\x1b[1;2P", 0x5400},
        {"Ctrl+F1", "\x1b[1;5P", 0x5E00},
        {"Alt+F4", "\x1b[1;3S", 0x6B00},
        {"Ctrl+F5", "\x1b[15;5~", 0x6200},
        {"Alt+F10", "\x1b[21;3~", 0x7100},
        {"Shift+F12", "\x1b[24;2~", 0x8800},
        {"Ctrl+F11", "\x1b[23;5~", 0x8900},
        {"Ctrl+Shift+Up counts as Ctrl", "\x1b[1;6A", 0x8D00},
        {"rxvt Shift+F3 (F13)", "\x1b[25~", 0x5600},
        {"rxvt Ctrl+Ins", "\x1b[2^", 0x9200},
        {"rxvt Ctrl+F1", "\x1b[11^", 0x5E00},
        {"rxvt Ctrl+Up", "\x1bOa", 0x8D00},
        {"Alt+x as ESC x", "\x1bx", 0x2D00},
        {"Alt+X as ESC X", "\x1bX", 0x2D00},
        {"Alt+1", "\x1b" "1", 0x7800},
        {"Alt+=", "\x1b=", 0x8300},
        {"Alt+Enter", "\x1b\r", 0x1C00},
        {"Alt+Backspace", "\x1b\x7f", 0x0E00},
        {"Alt+Tab", "\x1b\t", 0xA500},
        {"Alt+Up as ESC ESC [ A", "\x1b\x1b[A", 0x9800},
        {"Alt+F1 as ESC ESC O P", "\x1b\x1bOP", 0x6800},
        {"keypad Enter", "\x1bOM", 0x1C0D},
        {"e acute as UTF-8", "\xc3\xa9", 0x0082},
        {"light shade as UTF-8", "\xe2\x96\x91", 0x00B0},
        {"smiley as UTF-8", "\xe2\x98\xba", 0x0001},
        {"pound sign as UTF-8", "\xc2\xa3", 0x009C},
    };
    for (const KeyCase& c : cases) {
        const std::vector<uint16_t> keys = keys_of(c.bytes);
        // An assertion and not an expectation, because keys[0] must exist below; a row with the
        // wrong count therefore ends the test and the rows after it are not tried.
        ASSERT_EQ(keys.size(), 1u) << c.what;
        EXPECT_EQ(keys[0], c.key) << c.what << ": got 0x" << std::hex << keys[0];
    }
}

TEST(KeyDecoderTest, SequencesSplitAcrossReadsAreOneKey) {
    // Four reads make up Ctrl+Up and two make up the light shade character. There is no flush, so
    // each key has to come from its last byte alone, and q shows that nothing is left over.
    const std::vector<TerminalEvent> evs = decode({"\x1b", "[1;", "5", "A", "\xe2\x96", "\x91", "q"}, false);
    ASSERT_EQ(evs.size(), 3u);
    EXPECT_EQ(evs[0].key, 0x8D00);
    EXPECT_EQ(evs[1].key, 0x00B0);
    EXPECT_EQ(evs[2].key, 0x1071);
}

TEST(KeyDecoderTest, LoneEscWaitsForTheTimeoutThenIsEsc) {
    KeyDecoder d;
    TerminalEvent ev;
    d.feed("\x1b");
    EXPECT_FALSE(d.next(ev));  // could be the start of a sequence
    // next gives false both when the decoder is empty and when it holds an unfinished sequence;
    // has_partial tells the two apart.
    EXPECT_TRUE(d.has_partial());
    d.flush_partial();
    ASSERT_TRUE(d.next(ev));
    EXPECT_EQ(ev.key, 0x011B);
    EXPECT_FALSE(d.next(ev));
    // After the flush, sequences wait for their end again.
    d.feed("\x1b[");
    EXPECT_FALSE(d.next(ev));
    d.feed("B");
    ASSERT_TRUE(d.next(ev));
    EXPECT_EQ(ev.key, 0x5000);

    // ESC [ and ESC O cut short by the timeout were Alt+[ and Alt+O.
    EXPECT_EQ(keys_of("\x1b" "O"), std::vector<uint16_t>{0x1800});
    EXPECT_EQ(keys_of("\x1b" "["), std::vector<uint16_t>{0x1A00});
    // Two Escs in one read are one key with Alt, not two presses of 0x011B.
    EXPECT_EQ(keys_of("\x1b\x1b"), std::vector<uint16_t>{0x0100});  // Alt+Esc
}

TEST(KeyDecoderTest, CtrlCIsBreakBetweenKeys) {
    // The literal is split after \x03 because b is a hex digit and would otherwise be read as part
    // of the escape.
    const std::vector<TerminalEvent> evs = decode({"a\x03" "b"});
    ASSERT_EQ(evs.size(), 3u);
    EXPECT_EQ(evs[0].key, 0x1E61);
    // Byte 3 keeps its place in the stream but comes out as an event of its own kind, not as a key
    // with character 3.
    EXPECT_EQ(evs[1].kind, TerminalEvent::Kind::Break);
    EXPECT_EQ(evs[2].key, 0x3062);
}

TEST(KeyDecoderTest, UnknownSequencesAndPasteMarksAreDropped) {
    // The whole sequence must be consumed up to its final ~; if only the ESC were dropped, [999~
    // would arrive as typed keys before the x.
    EXPECT_EQ(keys_of("\x1b[999~x"), std::vector<uint16_t>{0x2D78});
    // Only the marks around the paste go; the text between them arrives as ordinary keys, h and
    // then i.
    EXPECT_EQ(keys_of("\x1b[200~hi\x1b[201~"), (std::vector<uint16_t>{0x2368, 0x1769}));
    EXPECT_EQ(keys_of("\x1b[I\x1b[O"), std::vector<uint16_t>{});  // focus in and out
    // A character code page 437 lacks, and a stray continuation byte.
    EXPECT_EQ(keys_of("\xe2\x82\xac" "\x80" "z"), std::vector<uint16_t>{0x2C7A});
    // Parameters that never end: bounded, and what follows still decodes.
    std::string runaway = "\x1b[";
    runaway += std::string(100, '1');
    runaway += "~k";
    const std::vector<uint16_t> keys = keys_of(runaway);
    ASSERT_FALSE(keys.empty());
    // Only the last key is checked, which leaves open how many of the digits come through as keys
    // once the decoder gives up on the sequence.
    EXPECT_EQ(keys.back(), 0x256B);
}

TEST(KeyDecoderTest, MouseReportsInSgrAndX10Form) {
    // The SGR form gives button code, column and row in decimal and ends in M for a press or m for
    // a release. The X10 form sends the same three values as single bytes with 32 added, so
    // char(32 + 7) is column 7.
    const std::vector<TerminalEvent> evs =
        decode({"\x1b[<0;10;5M", "\x1b[<0;10;5m", "\x1b[<2;80;25M", "\x1b[<35;3;4M", "\x1b[<64;1;1M", "\x1b[<1;2;2M",
                std::string("\x1b[M") + char(32 + 0) + char(32 + 7) + char(32 + 9),
                std::string("\x1b[M") + char(32 + 3) + char(32 + 7) + char(32 + 9)});
    // Eight reports go in and seven events come out: code 64, the fifth report, is the wheel. From
    // there on an event's index is one less than its report's, so evs[4] comes from the sixth
    // report.
    ASSERT_EQ(evs.size(), 7u);  // the wheel is not a driver event
    for (const TerminalEvent& e : evs) EXPECT_EQ(e.kind, TerminalEvent::Kind::Mouse);
    EXPECT_EQ(evs[0].column, 10);
    EXPECT_EQ(evs[0].row, 5);
    EXPECT_EQ(evs[0].button, 1);
    EXPECT_TRUE(evs[0].pressed);
    // An SGR release still names its button, so button stays 1 while pressed turns false.
    EXPECT_EQ(evs[1].button, 1);
    EXPECT_FALSE(evs[1].pressed);
    EXPECT_EQ(evs[2].button, 2);  // right
    EXPECT_EQ(evs[2].column, 80);
    EXPECT_EQ(evs[2].row, 25);
    // Code 35 is 32 for motion plus 3 for no button held.
    EXPECT_EQ(evs[3].button, 0);  // a move
    EXPECT_EQ(evs[3].column, 3);
    EXPECT_EQ(evs[3].row, 4);
    // The terminal numbers left, middle and right 0, 1 and 2, while the events expect 1, 4 and 2,
    // one bit for each button.
    EXPECT_EQ(evs[4].button, 4);  // middle
    EXPECT_EQ(evs[5].button, 1);
    EXPECT_EQ(evs[5].column, 7);
    EXPECT_EQ(evs[5].row, 9);
    EXPECT_TRUE(evs[5].pressed);
    // X10 sends code 3 for a release whichever button was let go, so pressed is the only field
    // checked here.
    EXPECT_FALSE(evs[6].pressed);  // X10 release of any button
}

}  // namespace
}  // namespace vex::host
