// What a key is, by event scripts: bytes as the terminal writes them, the
// pauses between the writes, and the clock that runs meanwhile (the key
// gap, the piece gap, the terminal's time, a paste's quiet), read as PAUSE
// reads them, with the interrupt and quit characters, in each character
// set. No terminal and no locale: the reader and a clock of the test's own.

#include "key.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int interrupt_character = 0x03; // Ctrl-C
constexpr int quit_character = 0x1c;      // Ctrl-backslash

// Bytes written at once, or a pause of so many milliseconds.
struct Event {
    // A script's words: written bytes stand for themselves.
    // cppcheck-suppress noExplicitConstructor
    Event(const char* written) : bytes(written) {} // NOLINT(google-explicit-constructor)
    // cppcheck-suppress noExplicitConstructor
    Event(std::string written) : bytes(std::move(written)) {} // NOLINT(google-explicit-constructor)
    static Event pause(int pause)
    {
        Event event("");
        event.pause_ms = pause;
        return event;
    }
    std::string bytes;
    int pause_ms = 0;
};

Event ms(int pause)
{
    return Event::pause(pause);
}

// Repeated: count pauses, each followed by the bytes.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a count and a time
std::vector<Event> trickle(int count, int pause, const char* bytes)
{
    std::vector<Event> events;
    for (int i = 0; i < count; ++i) {
        events.push_back(ms(pause));
        events.emplace_back(bytes);
    }
    return events;
}

std::vector<Event> joined(std::initializer_list<std::vector<Event>> parts)
{
    std::vector<Event> all;
    for (const std::vector<Event>& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// How the wait ended: after how many bytes, with which key; or never, as
// far as the clock ran after the script.
struct Ending {
    bool ended = false;
    std::size_t taken = 0;
    Press press = Press::key;
};

// The reader's loop with the test's clock: a byte that comes within the
// wait's time is read; where none comes in time, the wait runs out. After
// the script, nothing more comes, and the clock runs until the reader
// waits for ever.
Ending run(const std::vector<Event>& events, Charset charset, const std::vector<std::string>& keys,
           const char* codeset)
{
    const KeyTable table(keys);
    KeyReading reading(charset, SignalCharacters{interrupt_character, quit_character},
                       default_key_gap_ms, codeset);
    reading.use_table(&table);
    long long now = 0;
    Ending ending;
    const auto wait = [&](long long pause) {
        for (int left = reading.timeout_ms(); left >= 0 && left < pause;
             left = reading.timeout_ms()) {
            now += left;
            pause -= left;
            if (reading.timeout() == Step::press) {
                ending.ended = true;
                ending.press = reading.press();
                return true;
            }
        }
        now += pause;
        return false;
    };
    for (const Event& event : events) {
        if (event.pause_ms > 0 && wait(event.pause_ms)) {
            return ending;
        }
        for (const char byte : event.bytes) {
            ++ending.taken;
            if (reading.byte(static_cast<unsigned char>(byte), now) == Step::press) {
                ending.ended = true;
                ending.press = reading.press();
                return ending;
            }
        }
    }
    constexpr long long for_ever = 1000000; // far beyond every time the reader keeps
    wait(for_ever);
    return ending;
}

// A script, and what of it is left when the wait ends (never, if ends is
// false), with which key.
struct Script {
    const char* name;
    std::vector<Event> events;
    std::string left;
    Press press = Press::key;
    Charset charset = Charset::utf8;
    bool ends = true;
    std::vector<std::string> keys = {};
    const char* codeset = ""; // a multibyte set's, by name; none: the locale's
};

std::string all_bytes(const std::vector<Event>& events)
{
    std::string bytes;
    for (const Event& event : events) {
        bytes += event.bytes;
    }
    return bytes;
}

const char* name_of(Press press)
{
    switch (press) {
    case Press::key:
        return "a key";
    case Press::interrupt:
        return "the interrupt key";
    case Press::quit:
        return "the quit key";
    }
    return "?";
}

// A failing row is named by its name, not by its bytes.
void PrintTo(const Script& row, std::ostream* out)
{
    *out << row.name;
}

class Scripts : public testing::TestWithParam<Script> {};

TEST_P(Scripts, EndTheWaitWhereAKeyIsWhole)
{
    const Script& row = GetParam();
    const Ending ending = run(row.events, row.charset, row.keys, row.codeset);
    const std::string bytes = all_bytes(row.events);
    ASSERT_EQ(ending.ended, row.ends) << (ending.ended ? "ended after " : "never ended")
                                      << (ending.ended ? std::to_string(ending.taken) : "");
    if (row.ends) {
        EXPECT_EQ(bytes.substr(ending.taken), row.left) << "left for the shell";
        EXPECT_STREQ(name_of(ending.press), name_of(row.press));
    }
}

constexpr Press interrupt = Press::interrupt;
constexpr Press quit = Press::quit;
constexpr Press key = Press::key;
constexpr Charset utf8 = Charset::utf8;
constexpr Charset latin1 = Charset::single_byte;
constexpr Charset koi8 = Charset::single_byte_full;
constexpr Charset multibyte = Charset::multibyte;

const std::vector<std::string> sco_console = {"\x1b[M", "\x1b[O", "\x1b[I", "\x1b[A"};
// Keys of a terminal that sends 8-bit controls (xterm-8bit's Up, F1, F5).
const std::vector<std::string> eight_bit_keys = {"\x8f"
                                                 "A",
                                                 "\x9b"
                                                 "11~",
                                                 "\x9b"
                                                 "15~"};

INSTANTIATE_TEST_SUITE_P(
    Kinds, Scripts,
    testing::Values(
        // CAN and SUB give a sequence up; Esc inside one begins the next.
        Script{"can_in_csi", {"\x1b[1;2\x18xyz"}, "yz"},
        Script{"can_in_csi_entry", {"\x1b[\x18xyz"}, "yz"},
        Script{"sub_in_csi", {"\x1b[12\x1axyz"}, "yz"},
        Script{"can_in_osc", {"\x1b]11;rgb:0\x18xyz"}, "yz"},
        Script{"can_in_dcs", {"\x1bP1$r0m\x18xyz"}, "yz"},
        Script{"osc_cut_short_then_up", {"\x1b]11;rgb:0000\x1b[Ayz"}, "yz"},
        Script{"csi_cut_short_then_down", {"\x1b[12;\x1b[Byz"}, "yz"},
        Script{"alt_ctrl_x", {"\x1b\x18yz"}, "yz"},
        // Alt and a sequence is a key, whatever the sequence.
        Script{"alt_and_focus_in", {"\x1b\x1b[Iyz"}, "yz"},
        // 8-bit controls where the character set makes them none.
        Script{"c1_reply_latin1", {"\x9b?64;1cxyz"}, "yz", key, latin1},
        Script{"c1_up_latin1",
               {"\x9b"
                "Ayz"},
               "yz",
               key,
               latin1},
        Script{"c1_f1_latin1", {"\x8fPyz"}, "yz", key, latin1},
        Script{"c1_dcs_latin1", {"\x90>|xterm(1)\x9cxyz"}, "yz", key, latin1},
        Script{"c1_osc_to_bel_latin1",
               {"\x9d"
                "11;rgb:0/0/0\x07xyz"},
               "yz",
               key,
               latin1},
        Script{"c1_apc_latin1", {"\x9fGi=1;OK\x9cxyz"}, "yz", key, latin1},
        Script{"c1_pm_latin1", {"\x9enote\x9cxyz"}, "yz", key, latin1},
        Script{"c1_sos_latin1", {"\x98note\x9cxyz"}, "yz", key, latin1},
        Script{"osc_to_8bit_st_latin1", {"\x1b]11;rgb:0/0/0\x9cxyz"}, "yz", key, latin1},
        Script{"osc_to_8bit_st_utf8", {"\x1b]11;rgb:0/0/0\x9cxyz"}, "yz"},
        Script{"raw_c1_reply_utf8", {"\x9b?64cxyz"}, "yz"},
        Script{"u009b_reply_utf8", {"\xc2\x9b?64;1cxyz"}, "yz"},
        Script{"u009c_ends_osc_utf8", {"\x1b]11;rgb:0/0/0\xc2\x9cxyz"}, "yz"},
        Script{"st_byte_within_a_character_utf8", {"\x1b]2;\xe2\x9c\x93\x1b\\xyz"}, "yz"},
        Script{"koi8_9b_is_a_character", {"\x9byz"}, "yz", key, koi8},
        Script{"reply_with_8bit_keys_first",
               {"\x9b?64;1cxyz"},
               "yz",
               key,
               latin1,
               true,
               eight_bit_keys},
        Script{"key_of_8bit_terminal",
               {"\x9b"
                "15~yz"},
               "yz",
               key,
               latin1,
               true,
               eight_bit_keys},
        Script{"latin1_e_acute", {"\xe9yz"}, "yz", key, latin1},
        Script{"euc_jp_kana", {"\xa4\xa2yz"}, "yz", key, multibyte, true, {}, "EUC-JP"},
        Script{"euc_jp_jis_x_0212", {"\x8f\xb0\xa1yz"}, "yz", key, multibyte, true, {}, "EUC-JP"},
        Script{"euc_jp_c1_reply", {"\x9b?64;1cxyz"}, "yz", key, multibyte, true, {}, "EUC-JP"},
        Script{"gb18030_9b_begins_a_character",
               {"\x9b\x40yz"},
               "yz",
               key,
               multibyte,
               true,
               {},
               "GB18030"},
        Script{"gb18030_four_bytes",
               {"\x81\x30\x81\x30yz"},
               "yz",
               key,
               multibyte,
               true,
               {},
               "GB18030"},
        // Alt and a letter that begins a string, with another key in one write.
        Script{"alt_p_then_letter", {"\x1bPxyz"}, "yz"},
        Script{"alt_bracket_then_letter", {"\x1b]xyz"}, "yz"},
        Script{"alt_bracket_then_up", {"\x1b]\x1b[Ayz"}, "yz"},
        Script{"alt_x_then_letter", {"\x1bXa"}, ""},
        Script{"alt_caret_then_up", {"\x1b^\x1b[Ayz"}, "yz"},
        Script{"alt_underscore_then_e_acute", {"\x1b_\xc3\xa9yz"}, "yz"},
        Script{"alt_bracket_then_enter", {"\x1b]\ryz"}, "yz"},
        Script{"alt_bracket_lt_then_up", {"\x1b[<\x1b[Ayz"}, "yz"},
        Script{"alt_bracket_alone", {"\x1b]"}, ""}, Script{"alt_p_alone", {"\x1bP"}, ""},
        Script{"alt_bracket_and_1", {"\x1b[1"}, ""}, Script{"alt_bracket_lt", {"\x1b[<"}, ""},
        Script{"alt_x_joined_within_the_key_gap", {"\x1b", ms(5), "xyz"}, "yz"},
        Script{"escape_then_letter_later", {"\x1b", ms(30), "xyz"}, "xyz"},
        // A key that begins like a report: st's Ctrl+Delete.
        Script{"st_ctrl_delete_alone", {"\x1b[M"}, ""},
        Script{"st_ctrl_delete_then_letters_later", {"\x1b[M", ms(50), "xyz"}, "xyz"},
        Script{"terms_f1_at_once", {"\x1b[Myz"}, "yz", key, utf8, true, sco_console},
        // Plain X10 reports far right or low.
        Script{
            "two_far_right_x10_reports", {"\x1b[M \xca\x84\x1b[M \xca\x84", ms(50), "xyz"}, "yz"},
        Script{"far_right_x10_then_letter", {"\x1b[M \xd0!xyz"}, "yz"},
        Script{"far_low_x10_then_letter", {"\x1b[M !\xd0xyz"}, "yz"},
        Script{"x10_utf8_both_wide_then_letter", {"\x1b[M#\xc3\xa0\xc2\x90xyz"}, "yz"},
        Script{"x10_then_letter_later", {"\x1b[M \xca\x84", ms(50), "xyz"}, "yz"},
        // Past the terminal's time: its rest is dropped up to its end.
        Script{
            "osc_trickling_past_the_bound",
            joined({{"\x1b]11;rgb:"}, trickle(12, 500, "0"), {ms(50), "0/0", ms(50), "\x1b\\xyz"}}),
            "yz"},
        Script{"csi_trickling_past_the_bound_drops_a_control",
               joined({{"\x1b[1;"}, trickle(12, 500, "1"), {ms(100), "\r", ms(100), "Rxyz"}}),
               "yz"},
        Script{"csi_in_pieces_within_the_bound",
               joined({{"\x1b[1;"}, trickle(3, 500, "1"), {ms(100), "\r"}}), ""},
        Script{"reply_trickling_ends_at_the_interrupt",
               joined({{"\x1b]11;"}, trickle(20, 500, "0"), {"\x03yz"}}), "yz", interrupt},
        Script{"reply_cut_by_the_piece_gap", {"\x1b[12;4", ms(1500), "0Rxyz"}, "Rxyz"},
        // Reports taken as keys no longer.
        Script{"dec_locator_report", {"\x1b[1;4;10;20;1&wxyz"}, "yz"},
        Script{"kitty_caps_lock_alone", {"\x1b[57358uxyz"}, "yz"},
        Script{"kitty_num_lock_released", {"\x1b[57360;1:3uxyz"}, "yz"},
        Script{"kitty_f1_pressed", {"\x1b[57364uyz"}, "yz"},
        Script{"cursor_position_report", {"\x1b[1;17Rxyz"}, "yz"},
        Script{"meta_f3_xterm", {"\x1b[1;9Ryz"}, "yz"},
        // A paste: its way out, and the pastes within it.
        Script{
            "paste_without_end_and_interrupt", {"\x1b[200~text", ms(1500), "\x03"}, "", interrupt},
        Script{"paste_without_end_and_quit", {"\x1b[200~text", ms(1500), "\x1c"}, "", quit},
        Script{"paste_interrupt_too_soon_is_text",
               {"\x1b[200~text", ms(500), "\x03", ms(1500)},
               "",
               key,
               utf8,
               false},
        Script{"paste_interrupt_with_more_is_text",
               {"\x1b[200~text", ms(1500), "\x03x", ms(20), "\x1b[201~yz"},
               "yz"},
        Script{"paste_with_interrupt_inside", {"\x1b[200~te\x03xt\x1b[201~yz"}, "yz"},
        Script{"paste_holding_a_pasted_pair", {"\x1b[200~a\x1b[200~b\x1b[201~c\x1b[201~yz"}, "yz"},
        Script{
            "paste_in_pieces", {"\x1b[200~echo", ms(900), " hi\r", ms(900), "\x1b[201~yz"}, "yz"},
        Script{"paste_8bit_latin1",
               {"\x9b"
                "200~text\x9b"
                "201~yz"},
               "yz",
               key,
               latin1},
        // The interrupt and quit characters in a sequence end it.
        Script{"interrupt_in_csi", {"\x1b[1;\x03yz"}, "yz", interrupt},
        Script{"quit_in_osc", {"\x1b]11;rgb\x1cyz"}, "yz", quit},
        Script{"interrupt_in_x10", {"\x1b[M \x03yz"}, "yz", interrupt},
        Script{"alt_ctrl_c_is_a_key", {"\x1b\x03yz"}, "yz"}),
    [](const testing::TestParamInfo<Script>& param_info) { return param_info.param.name; });

// A paste of any size is read ahead only up to the rest of its end marker.
TEST(ReadAhead, NeverPastThePastesEnd)
{
    for (const Charset charset : {utf8, latin1}) {
        KeyParser parser(charset);
        const std::string paste = "\x1b[200~a\x1b[20\x1b[201~";
        std::size_t read = 0;
        Step step = Step::key_goes_on;
        while (read < paste.size() && step != Step::press) {
            const std::size_t ahead = parser.read_ahead();
            ASSERT_GE(ahead, 1U);
            ASSERT_LE(read + ahead, paste.size()) << "after " << read;
            step = parser.feed(static_cast<unsigned char>(paste[read]));
            ++read;
        }
        EXPECT_EQ(step, Step::press);
        EXPECT_EQ(read, paste.size());
    }
}

} // namespace
