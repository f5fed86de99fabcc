// The PAUSE stand-in, alone and as a program runs it: in a pseudo-terminal,
// where it waits for one key, and with other standard inputs, where it must
// never wait.

#include "busy.hpp"
#include "checks.hpp"
#include "pty.hpp"
#include "stand_in.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <fcntl.h>
#if defined(__GLIBC__)
#include <gnu/libc-version.h>
#endif
#include <iconv.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#if TRANSLATED
#include <libintl.h>
#endif

namespace {

const std::string prompt = prompt_in("C");
// The programs whose pause the cases run.
const std::array<const char*, 2> programs = {"sinyal", "kecepatan"};

// The name of a case run with each program: the program's.
std::string program_name(const testing::TestParamInfo<const char*>& param_info)
{
    return param_info.param;
}

// Text as a terminal shows what was written: every line end as CRLF.
std::string as_shown(const std::string& text)
{
    std::string crlf;
    for (const char byte : text) {
        crlf += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
    }
    return crlf;
}

// What a program writes after its pause has taken a key: its golden
// transcript with the stand-in's line in the pause's place.
std::string transcript(const std::string& program)
{
    std::string text = golden(program + ".stdout");
    const std::string marker = "<PAUSE>\n";
    const auto found = text.find(marker);
    if (found == std::string::npos) {
        ADD_FAILURE() << "no marker in the golden transcript of " << program;
        return {};
    }
    text.replace(found, marker.size(), prompt + "\n");
    return text;
}

// The same on a terminal, every line end as the terminal writes it.
std::string terminal_transcript(const std::string& program)
{
    return as_shown(transcript(program));
}

// What a program writes to a terminal up to its pause's prompt.
std::string transcript_to_prompt(const std::string& program)
{
    const std::string whole = terminal_transcript(program);
    return whole.substr(0, whole.find(prompt) + prompt.size());
}

// What the terminal showed. For a cross build, qemu reports on it each signal
// that dumps core (SIGQUIT, SIGABRT) and ends what it runs, in a line of its
// own that may come before or after what the program writes next: that line
// is left out.
std::string shown(const Pty& pty)
{
    std::string output = pty.output();
    if (std::getenv("FISIKA_TEST_EMULATOR") == nullptr) {
        return output;
    }
    const std::string report = "qemu: uncaught target signal ";
    for (auto at = output.find(report); at != std::string::npos; at = output.find(report, at)) {
        const auto end = output.find("\r\n", at);
        output.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    }
    return output;
}

// What PAUSE showed, when a signal ended it: under valgrind, what a process
// ended by a signal still holds is reported after the prompt's line.
std::string shown_by_pause(const Pty& pty)
{
    const std::string line = prompt + "\r\n";
    return under_launcher() ? pty.output().substr(0, line.size()) : shown(pty);
}

// What a program showed up to its pause's line, ended there by a signal, as
// at the interrupt key; under valgrind, as for PAUSE, what it still holds
// is reported after that.
std::string shown_by_ended_program(const Pty& pty, const std::string& program)
{
    const std::string to_line = transcript_to_prompt(program) + "\r\n";
    return under_launcher() ? pty.output().substr(0, to_line.size()) : shown(pty);
}

void expect_waiting_for_one_key(const Pty& pty)
{
    EXPECT_TRUE(waits_for_one_key(pty.attributes())) << "the key would wait for Enter or be echoed";
}

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

// Waits, within timeout_ms, until the file at path holds text.
bool wait_for_file_to_hold(const std::string& path, const std::string& text, int timeout_ms = 30000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (read_file(path).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void no_echo(termios& settings)
{
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
}

// Names a parameterized case after its parameter's name.
template <class Param> std::string name_of(const testing::TestParamInfo<Param>& param_info)
{
    return param_info.param.name;
}

// --- one key -----------------------------------------------------------------

struct Key {
    const char* name;
    std::string bytes;
};

class OneKey : public testing::TestWithParam<Key> {};

TEST_P(OneKey, EndsTheWaitUnechoedAndLeavesNothingBehind)
{
    Pty pty({PAUSE_PATH}, path_with_bin());
    ASSERT_TRUE(pty.read_until(prompt));

    expect_waiting_for_one_key(pty);

    pty.send(GetParam().bytes);
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_EQ(pty.output(), prompt + "\r\n");
    EXPECT_TRUE(settings_as_found(pty));
    EXPECT_TRUE(left_for_the_shell(pty, ""));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, OneKey,
    testing::Values(Key{"letter", "x"}, Key{"enter", "\r"}, Key{"space", " "},
                    Key{"escape", "\x1b"}, Key{"up", "\x1b[A"}, Key{"f1_xterm", "\x1bOP"},
                    Key{"shift_f1_ss3", "\x1bO2P"}, Key{"f5", "\x1b[15~"},
                    Key{"ctrl_up", "\x1b[1;5A"}, Key{"f1_linux_console", "\x1b[[A"},
                    Key{"alt_x", "\x1bx"}, Key{"alt_e_acute", "\x1b\xc3\xa9"},
                    Key{"alt_euro", "\x1b\xe2\x82\xac"}, Key{"alt_up", "\x1b\x1b[A"},
                    Key{"alt_f1_ss3", "\x1b\x1bOP"}, Key{"alt_escape", "\x1b\x1b"},
                    Key{"two_byte_utf8", "\xc3\xa9"}, Key{"three_byte_utf8", "\xe2\x82\xac"},
                    Key{"four_byte_utf8", "\xf0\x9f\x98\x80"}, Key{"ctrl_s", "\x13"},
                    Key{"ctrl_q", "\x11"}, Key{"bracketed_paste", "\x1b[200~echo\rhi\x1b[201~"}),
    name_of<Key>);

// A key and what was typed after it: the key is taken whole, and not one
// byte of what follows, which stays for the shell that leads the session.
// Most rows are one write; a held key writes again and again, a repeat
// apart. ctype is the character set's locale, if not C; escdelay, if any,
// sets ESCDELAY; term, if any, names the terminal (TERM), whose keys come
// first.
// apart_ms: the time between writes, where it matters that they are joined
// (the pieces of what the terminal sends); by default they must be seen
// apart, as a held key's repeats are.
struct TypedAhead {
    const char* name;
    std::vector<std::string> writes;
    std::string left;
    const char* ctype = nullptr;
    const char* escdelay = nullptr;
    const char* term = nullptr;
    int apart_ms = -1;
};

// Writes that PAUSE must see apart come a held key's repeat apart (30 ms) on
// an idle machine. PAUSE meets its key gap only when it runs: on a busy
// machine, or under valgrind, the writes come further apart, by how long
// PAUSE took to show its prompt.
std::chrono::milliseconds seen_apart(std::chrono::steady_clock::duration to_prompt)
{
    constexpr std::chrono::milliseconds least{100};
    const auto scaled = std::chrono::duration_cast<std::chrono::milliseconds>(2 * to_prompt);
    return std::max(least, scaled);
}

class KeyThenMore : public testing::TestWithParam<TypedAhead> {};

TEST_P(KeyThenMore, TakesTheFirstKeyOnly)
{
    const TypedAhead& row = GetParam();
    std::vector<std::string> environment;
    if (row.ctype != nullptr) {
        if (const std::string missing = missing_locales({row.ctype}); !missing.empty()) {
            GTEST_SKIP() << missing;
        }
        // LC_ALL would override LC_CTYPE; LC_MESSAGES stays C, whatever the
        // developer's LANG or LANGUAGE.
        environment = {
            "LC_ALL=", "LC_MESSAGES=", "LANG=", "LANGUAGE=", std::string("LC_CTYPE=") + row.ctype};
    }
    if (row.escdelay != nullptr) {
        environment.push_back(std::string("ESCDELAY=") + row.escdelay);
    }
    if (row.term != nullptr) {
        environment.push_back(std::string("TERM=") + row.term);
    }
    const auto started = std::chrono::steady_clock::now();
    Pty pty({PAUSE_PATH}, path_with_bin(), Pty::Session::job, Pty::Blocking::yes, environment);
    ASSERT_TRUE(pty.read_until(prompt));
    const auto apart = row.apart_ms >= 0 ? std::chrono::milliseconds(row.apart_ms)
                                         : seen_apart(std::chrono::steady_clock::now() - started);
    for (std::size_t i = 0; i < row.writes.size(); ++i) {
        if (i > 0) {
            std::this_thread::sleep_for(apart);
        }
        pty.send(row.writes[i]);
    }
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    // What comes after PAUSE has ended is echoed, as for any typed-ahead key.
    EXPECT_EQ(pty.output().substr(0, prompt.size() + 2), prompt + "\r\n");
    EXPECT_TRUE(settings_as_found(pty));
    EXPECT_TRUE(left_for_the_shell(pty, row.left))
        << "keys typed after the first belong to the shell";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyThenMore,
    testing::Values(
        TypedAhead{"up_then_letters", {"\x1b[Ayz"}, "yz"},
        TypedAhead{"shift_f1_ss3_then_letter", {"\x1bO2Pq"}, "q"},
        TypedAhead{"alt_up_then_up", {"\x1b\x1b[A\x1b[A"}, "\x1b[A"},
        TypedAhead{"alt_e_acute_then_command",
                   {"\x1b\xc3\xa9"
                    "echo"},
                   "echo"},
        TypedAhead{"utf8_then_utf8", {"\xc3\xa9\xc3\xa9"}, "\xc3\xa9"},
        // A byte that cannot go on a character ends it: it is read, the rest stays.
        TypedAhead{"broken_utf8_ends_at_a_letter", {"\xe9yz"}, "z"},
        TypedAhead{"letter_then_escape", {"x\x1b"}, "\x1b"},
        // rxvt's shifted keys end in '$': Shift+Insert, Shift+Home.
        TypedAhead{"shift_insert_rxvt_then_letters", {"\x1b[2$yz"}, "yz"},
        TypedAhead{"shift_home_rxvt_then_letters", {"\x1b[7$yz"}, "yz"},
        // The locale's character set.
        TypedAhead{"utf8_locale_e_acute_then_letters", {"\xc3\xa9yz"}, "yz", "id_ID.UTF-8"},
        TypedAhead{"latin1_e_acute_then_letters", {"\xe9yz"}, "yz", "id_ID.ISO-8859-1"},
        TypedAhead{"latin1_alt_e_acute_then_letters", {"\x1b\xe9yz"}, "yz", "id_ID.ISO-8859-1"},
        TypedAhead{"latin1_two_characters", {"\xc3\xa9"}, "\xa9", "id_ID.ISO-8859-1"},
        TypedAhead{"euc_jp_kana_then_letters", {"\xa4\xa2yz"}, "yz", "ja_JP.EUC-JP"},
        TypedAhead{"euc_jp_half_width_kana_then_letters", {"\x8e\xb1yz"}, "yz", "ja_JP.EUC-JP"},
        TypedAhead{"euc_jp_jis_x_0212_then_letters", {"\x8f\xb0\xa1yz"}, "yz", "ja_JP.EUC-JP"},
        // Reports are no key presses: the key after them ends the wait.
        TypedAhead{"focus_in_then_key", {"\x1b[Ixyz"}, "yz"},
        TypedAhead{"focus_out_then_key", {"\x1b[Oxyz"}, "yz"},
        TypedAhead{"x10_press_then_key", {"\x1b[M !!xyz"}, "yz"},
        TypedAhead{"x10_release_far_corner_then_key", {"\x1b[M#\xff\xffxyz"}, "yz"},
        TypedAhead{"sgr_press_then_key", {"\x1b[<0;120;45Mxyz"}, "yz"},
        TypedAhead{"sgr_release_then_key", {"\x1b[<0;120;45mxyz"}, "yz"},
        TypedAhead{"urxvt_mouse_then_key", {"\x1b[32;120;45Mxyz"}, "yz"},
        TypedAhead{
            "reports_then_key_later", {"\x1b[I\x1b[<0;3;4M\x1b[<0;3;4m\x1b[M#!!", "xyz"}, "yz"},
        TypedAhead{"x10_utf8_column_then_key", {"\x1b[M \xc2\x80!xyz"}, "yz"},
        // So are replies to queries that a program before sent and never read.
        TypedAhead{"device_attributes_then_key", {"\x1b[?64;1;2cxyz"}, "yz"},
        TypedAhead{"cursor_position_then_key", {"\x1b[12;40Rxyz"}, "yz"},
        TypedAhead{"osc_colour_then_key", {"\x1b]11;rgb:0000/0000/0000\x1b\\xyz"}, "yz"},
        TypedAhead{"dcs_version_then_key", {"\x1bP>|xterm(379)\x1b\\xyz"}, "yz"},
        // ...and a key's release under the kitty keyboard protocol.
        TypedAhead{"kitty_release_then_key", {"\x1b[13;1:3uxyz"}, "yz"},
        // A paste is one key, whole.
        TypedAhead{"paste_then_letters", {"\x1b[200~echo hi\r\x1b[201~yz"}, "yz"},
        // TERM's keys first: scoansi's F3, Page Up and F1, which are reports elsewhere.
        TypedAhead{"terms_f3_then_letters", {"\x1b[Oyz"}, "yz", nullptr, nullptr, "scoansi"},
        TypedAhead{"terms_page_up_then_letters", {"\x1b[Iyz"}, "yz", nullptr, nullptr, "scoansi"},
        TypedAhead{"terms_f1_then_letters", {"\x1b[Myz"}, "yz", nullptr, nullptr, "scoansi"},
        // ...and xterm-8bit's, whose keys begin with an 8-bit control.
        TypedAhead{"terms_8bit_f5_then_letters",
                   {"\x9b"
                    "15~yz"},
                   "yz",
                   "id_ID.ISO-8859-1",
                   nullptr,
                   "xterm-8bit"},
        // Flow control is off while PAUSE waits.
        TypedAhead{"ctrl_s_then_letters", {"\x13yz"}, "yz"},
        TypedAhead{"ctrl_q_then_letters", {"\x11yz"}, "yz"},
        // A held Esc: each Esc is a key; the rest, and the letter after, stay.
        TypedAhead{"held_escape_then_letter", {"\x1b", "\x1b", "\x1b", "q"}, "\x1b\x1bq"},
        // ESCDELAY lengthens the wait for the rest of a key; one that is no
        // number of milliseconds leaves it as it is.
        TypedAhead{"escdelay_joins_slow_alt_x", {"\x1b", "xyz"}, "yz", nullptr, "300", nullptr, 30},
        TypedAhead{"escdelay_invalid_keeps_the_gap", {"\x1b", "xyz"}, "xyz", nullptr, "soon"},
        // GB18030's characters of two and of four bytes.
        TypedAhead{"gb18030_two_bytes_then_letters", {"\xb0\xa1yz"}, "yz", "zh_CN.GB18030"},
        TypedAhead{
            "gb18030_four_bytes_then_letters", {"\x81\x30\x81\x30yz"}, "yz", "zh_CN.GB18030"},
        // What the terminal sends may come in pieces, over ssh or on a busy
        // machine: a paste, a reply, a string, taken whole all the same.
        TypedAhead{"paste_in_pieces_20ms",
                   {"\x1b[200~echo one\r", "echo two\r\x1b[201~yz"},
                   "yz",
                   nullptr,
                   nullptr,
                   nullptr,
                   20},
        TypedAhead{"paste_in_pieces_300ms",
                   {"\x1b[200~echo one\r", "echo two\r\x1b[201~yz"},
                   "yz",
                   nullptr,
                   nullptr,
                   nullptr,
                   300},
        TypedAhead{"cursor_position_in_pieces",
                   {"\x1b[12;4", "0Rxyz"},
                   "yz",
                   nullptr,
                   nullptr,
                   nullptr,
                   300},
        TypedAhead{"osc_in_pieces",
                   {"\x1b]11;rgb:0000/", "0000/0000\x1b\\xyz"},
                   "yz",
                   nullptr,
                   nullptr,
                   nullptr,
                   300},
        TypedAhead{"dcs_split_in_its_terminator",
                   {"\x1bP>|xterm(379)\x1b", "\\xyz"},
                   "yz",
                   nullptr,
                   nullptr,
                   nullptr,
                   20},
        // Replies of the window's size, and plain X10 mouse reports far right.
        TypedAhead{"window_size_then_key", {"\x1b[8;24;80txyz"}, "yz"},
        TypedAhead{"x10_column_170_row_100_then_key", {"\x1b[M \xca\x84", "xyz"}, "yz"},
        // A key that ends on a byte that begins a character takes that
        // character with it, whole.
        TypedAhead{"alt_escape_then_e_acute", {"\x1b\x1b\xc3\xa9yz"}, "yz"}),
    name_of<TypedAhead>);

// What only a terminal shows of the reader: st's Ctrl+Delete, which begins
// as a mouse report does; CAN giving a sequence up; an 8-bit reply where
// the character set makes 0x9B no character; two plain mouse reports far
// right in one write; Alt+P and a letter in one write, as ssh sends them.
INSTANTIATE_TEST_SUITE_P(
    OnATerminal, KeyThenMore,
    testing::Values(
        TypedAhead{"st_ctrl_delete_alone", {"\x1b[M", "yz"}, "yz"},
        TypedAhead{"can_in_csi_then_key", {"\x1b[1;2\x18xyz"}, "yz"},
        TypedAhead{"latin1_8bit_reply_then_key", {"\x9b?64;1cxyz"}, "yz", "id_ID.ISO-8859-1"},
        TypedAhead{
            "two_far_right_x10_reports_then_key", {"\x1b[M \xca\x84\x1b[M \xca\x84", "xyz"}, "yz"},
        TypedAhead{"alt_p_and_a_key_in_one_write", {"\x1bPxyz"}, "yz"}),
    name_of<TypedAhead>);

// The prompt's line ends while the echo is still off: keys typed at once
// after the one that ended the wait are echoed after it, on a line of their
// own.
TEST(OneKey, LineEndsBeforeTheEchoIsBack)
{
    Pty pty({PAUSE_PATH}, path_with_bin());
    ASSERT_TRUE(pty.read_until(prompt));
    pty.send("x");
    for (int i = 0; i < 100; ++i) {
        pty.send("y");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_EQ(pty.output().substr(0, prompt.size() + 2), prompt + "\r\n");
}

// Two PAUSEs read one terminal in one process group: each takes one key,
// and neither is left blocked in a read that the other emptied. (Which
// settings are left depends on which found the other's: started together,
// the second may find the first's as the ones to leave.)
TEST(OneKey, TwoPausesOnOneTerminalTakeAKeyEach)
{
    if (under_launcher()) {
        GTEST_SKIP() << "the launcher would run the script's shell, not PAUSE";
    }
    for (int round = 0; round < 6; ++round) {
        Pty pty({"sh", "-c",
                 R"($FISIKA_TEST_EMULATOR "$0" </dev/tty & $FISIKA_TEST_EMULATOR "$0"; wait)",
                 PAUSE_PATH},
                path_with_bin(), Pty::Session::job);
        ASSERT_TRUE(pty.read_until(prompt));
        ASSERT_TRUE(pty.read_until(prompt));
        pty.send("x");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pty.send("y");
        const int status = pty.wait();
        EXPECT_TRUE(exited_with(status, 0)) << "round " << round;
        EXPECT_TRUE(left_for_the_shell(pty, "")) << "round " << round;
    }
}

// PAUSE's memory, in kilobytes at its peak, as the system counts it.
long peak_memory_kb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

// However long a paste is, PAUSE keeps only what finds its end.
TEST(OneKey, LongPasteInConstantMemory)
{
    if (under_launcher()) {
        GTEST_SKIP() << "valgrind's memory is not PAUSE's";
    }
    if (!std::filesystem::exists("/proc/self/status")) {
        GTEST_SKIP() << "no /proc to tell the memory";
    }
    Pty pty({PAUSE_PATH}, path_with_bin());
    ASSERT_TRUE(pty.read_until(prompt));
    const long at_prompt = peak_memory_kb(pty.pid());
    pty.send("\x1b[200~");
    const std::string block(std::size_t{64} * 1024, 'a');
    for (int i = 0; i < 16; ++i) {
        pty.send(block);
    }
    const long after = peak_memory_kb(pty.pid());
    pty.send("\x1b[201~");
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    ASSERT_GT(at_prompt, 0);
    EXPECT_LT(after - at_prompt, 256) << "kB more for a paste of 1 MB";
    EXPECT_TRUE(left_for_the_shell(pty, ""));
}

// Some programs leave their terminal non-blocking when they end.
TEST(OneKey, NonBlockingTerminalWaitsAndKeepsItsFlags)
{
    Pty pty({PAUSE_PATH}, path_with_bin(), Pty::Session::leader, Pty::Blocking::no);
    ASSERT_TRUE(pty.read_until(prompt));
    EXPECT_FALSE(pty.read_until("\n", 300)) << "PAUSE did not wait";
    EXPECT_FALSE(pty.has_ended());

    pty.send("k");
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_EQ(pty.output(), prompt + "\r\n");
    EXPECT_NE(pty.status_flags() & O_NONBLOCK, 0) << "the terminal's file status flags changed";
    EXPECT_TRUE(settings_as_found(pty));
    EXPECT_TRUE(left_for_the_shell(pty, ""));
}

// --- a program's pause ---------------------------------------------------------

class ProgramPause : public testing::TestWithParam<const char*> {};

TEST_P(ProgramPause, WaitsForOneKeyThenEnds)
{
    const std::string program = GetParam();
    Pty pty({std::string(BIN_DIR) + "/" + program}, path_with_bin());
    ASSERT_TRUE(pty.read_until(prompt));

    // Still waiting a while later: the last announcement is not written yet.
    EXPECT_FALSE(pty.read_until("\n", 300));
    EXPECT_FALSE(pty.has_ended());

    pty.send("k");
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_EQ(pty.output(), terminal_transcript(program));
    EXPECT_TRUE(settings_as_found(pty));
    EXPECT_TRUE(left_for_the_shell(pty, ""));
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramPause, testing::ValuesIn(programs), program_name);

// --- interrupted from the keyboard ---------------------------------------------

struct Interrupt {
    const char* name;
    std::string key;
};

class KeyboardInterrupt : public testing::TestWithParam<std::tuple<const char*, Interrupt>> {};

// The program ignores the key's signal while its pause runs; PAUSE ends it
// (SIGTERM) once the prompt's line is ended, as the Windows console ends it:
// its last announcement is never written.
TEST_P(KeyboardInterrupt, RestoresTheTerminalAndEndsTheProgram)
{
    const std::string program = std::get<0>(GetParam());
    const Interrupt interrupt = std::get<1>(GetParam());
    Pty pty({std::string(BIN_DIR) + "/" + program}, path_with_bin());
    ASSERT_TRUE(pty.read_until(prompt));

    pty.send(interrupt.key);
    const int status = pty.wait();
    EXPECT_TRUE(ended_by(status, SIGTERM));
    EXPECT_EQ(shown_by_ended_program(pty, program), transcript_to_prompt(program) + "\r\n");
    EXPECT_TRUE(settings_as_found(pty));
}

// Sent Ctrl-\'s signal, the shell between the program and PAUSE (dash, bash)
// ends at once, and with it the program's system(); sent Ctrl-C's, it waits
// for its command first, so there only Ctrl-\ races: the prompt's line must
// be ended, and the program ended before it goes on, every time.
class QuitKey : public testing::TestWithParam<const char*> {};

TEST_P(QuitKey, OnABusyMachineEndsThePromptsLineFirst)
{
    if (under_launcher()) {
        GTEST_SKIP() << "the order under valgrind is the case above";
    }
    const std::string program = GetParam();
    const std::string expected = transcript_to_prompt(program) + "\r\n";
    constexpr int runs = 150;
    const BusyMachine busy;
    for (int run = 1; run <= runs; ++run) {
        Pty pty({std::string(BIN_DIR) + "/" + program}, path_with_bin());
        ASSERT_TRUE(pty.read_until(prompt)) << "run " << run;
        pty.send("\x1c");
        const int status = pty.wait();
        ASSERT_EQ(shown(pty), expected) << "run " << run << " of " << runs;
        ASSERT_TRUE(ended_by(status, SIGTERM)) << "run " << run;
    }
}

INSTANTIATE_TEST_SUITE_P(Interrupts, QuitKey, testing::ValuesIn(programs), program_name);

INSTANTIATE_TEST_SUITE_P(
    Interrupts, KeyboardInterrupt,
    testing::Combine(testing::ValuesIn(programs),
                     testing::Values(Interrupt{"ctrl_c", "\x03"},
                                     Interrupt{"ctrl_backslash", "\x1c"})),
    [](const testing::TestParamInfo<std::tuple<const char*, Interrupt>>& param_info) {
        return std::string(std::get<0>(param_info.param)) + "_" +
               std::get<1>(param_info.param).name;
    });

// The terminal's interrupt and quit keys, typed at PAUSE alone, as they are
// set when it starts (stty): each ends the prompt's line, then PAUSE by its
// signal; with no signal for it, it is a key like any other.
struct SignalKey {
    const char* name;
    std::string key;
    int signal; // 0 for none
    void (*stty)(termios&);
};

class KeyForSignal : public testing::TestWithParam<SignalKey> {};

TEST_P(KeyForSignal, EndsTheLineThenPauseByItsSignal)
{
    const SignalKey param = GetParam();
    Pty pty({PAUSE_PATH}, path_with_bin(), Pty::Session::job, Pty::Blocking::yes, {}, param.stty);
    ASSERT_TRUE(pty.read_until(prompt));

    pty.send(param.key + "echo");
    const int status = pty.wait();
    const int expected = param.signal == 0 ? 0 : 128 + param.signal;
    EXPECT_TRUE(exited_with(status, expected)) << "the shell";
    EXPECT_EQ(shown_by_pause(pty), prompt + "\r\n") << "the prompt's line is ended once";
    EXPECT_TRUE(settings_as_found(pty));
    EXPECT_TRUE(left_for_the_shell(pty, "echo")) << "keys typed after it belong to the shell";
}

void no_signal_keys(termios& settings)
{
    settings.c_lflag &= ~static_cast<tcflag_t>(ISIG);
}

void interrupt_on_ctrl_k(termios& settings)
{
    settings.c_cc[VINTR] = 0x0b;
}

void no_quit_key(termios& settings)
{
    settings.c_cc[VQUIT] = static_cast<cc_t>(_POSIX_VDISABLE);
}

INSTANTIATE_TEST_SUITE_P(
    SignalKeys, KeyForSignal,
    testing::Values(SignalKey{"ctrl_c", "\x03", SIGINT, nullptr},
                    SignalKey{"ctrl_backslash", "\x1c", SIGQUIT, nullptr},
                    SignalKey{"ctrl_c_without_isig", "\x03", 0, no_signal_keys},
                    SignalKey{"ctrl_backslash_without_isig", "\x1c", 0, no_signal_keys},
                    SignalKey{"ctrl_k_as_interrupt", "\x0b", SIGINT, interrupt_on_ctrl_k},
                    SignalKey{"ctrl_c_once_ctrl_k_interrupts", "\x03", 0, interrupt_on_ctrl_k},
                    SignalKey{"ctrl_backslash_without_quit", "\x1c", 0, no_quit_key}),
    name_of<SignalKey>);

// A reply that never ends, a byte every few milliseconds, holds the wait
// no longer than the interrupt key: a terminal never sends it inside one.
TEST(KeyForSignal, InterruptsAReplyThatNeverEnds)
{
    Pty pty({PAUSE_PATH}, path_with_bin(), Pty::Session::job);
    ASSERT_TRUE(pty.read_until(prompt));
    pty.send("\x1b]11;rgb:");
    for (int i = 0; i < 60; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        pty.send("0");
    }
    pty.send("\x03");
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 128 + SIGINT)) << "the shell";
    EXPECT_EQ(shown_by_pause(pty), prompt + "\r\n");
    EXPECT_TRUE(settings_as_found(pty));
}

// A paste whose end never comes: once it has been quiet for a second, the
// interrupt key alone ends it. One typed too soon is pasted text, and the
// way out is tried again, as a person would.
TEST(KeyForSignal, EndsAPasteThatNeverEnds)
{
    Pty pty({PAUSE_PATH}, path_with_bin(), Pty::Session::job);
    ASSERT_TRUE(pty.read_until(prompt));
    pty.send("\x1b[200~echo hi");
    const auto ended_within = [&pty](std::chrono::milliseconds time) {
        const auto until = std::chrono::steady_clock::now() + time;
        while (!pty.has_ended() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return pty.has_ended();
    };
    for (int tries = 0; tries < 10 && !ended_within(std::chrono::milliseconds(1500)); ++tries) {
        pty.send("\x03");
    }
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 128 + SIGINT)) << "the shell";
    EXPECT_EQ(shown_by_pause(pty), prompt + "\r\n");
    EXPECT_TRUE(settings_as_found(pty));
}

// Where the caller ignores SIGINT (nohup, trap '' INT), the interrupt key
// stays the terminal's and changes nothing: the wait goes on to the next key.
TEST(KeyForSignal, IgnoredByTheCallerStaysTheTerminals)
{
    if (under_launcher()) {
        GTEST_SKIP() << "the launcher would run the script's shell, not PAUSE";
    }
    Pty pty({"sh", "-c", R"(trap '' INT; exec $FISIKA_TEST_EMULATOR "$0")", PAUSE_PATH},
            path_with_bin(), Pty::Session::job);
    ASSERT_TRUE(pty.read_until(prompt));
    pty.send("\x03");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pty.send("x");
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_EQ(pty.output(), prompt + "\r\n");
    EXPECT_TRUE(left_for_the_shell(pty, "")) << "the key after Ctrl-C ended the wait";
}

// --- ended by a signal -----------------------------------------------------------

struct NamedSignal {
    const char* name;
    int number;
};

class Signal : public testing::TestWithParam<NamedSignal> {};

TEST_P(Signal, RestoresTheTerminalThenEndsByThatSignal)
{
    const int sig = GetParam().number;
    Pty pty({PAUSE_PATH}, path_with_bin());
    ASSERT_TRUE(pty.read_until(prompt));

    pty.signal(sig);
    const int status = pty.wait();
    EXPECT_TRUE(ended_by(status, sig));
    EXPECT_EQ(shown_by_pause(pty), prompt + "\r\n") << "the prompt's line is ended";
    EXPECT_TRUE(settings_as_found(pty));
}

// In the background PAUSE is stopped, as any reader of the terminal, before
// it writes or sets anything. A signal ends it there once it is continued,
// as `kill %1` and timeout continue it, and leaves the terminal as the shell
// has it.
TEST_P(Signal, EndsItStoppedInTheBackground)
{
    if (under_launcher()) {
        GTEST_SKIP() << "valgrind does not stop a process on SIGTTOU";
    }
    const int sig = GetParam().number;
    Pty pty({PAUSE_PATH}, path_with_bin(), Pty::Session::background_job);
    ASSERT_TRUE(pty.read_until("[stopped]")) << "PAUSE went on in the background";
    const termios shells = pty.attributes();

    pty.signal_job(sig);
    pty.signal_job(SIGCONT);
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 128 + sig)) << "the shell";
    EXPECT_EQ(shown(pty), "[stopped]\r\n") << "PAUSE wrote in the background";
    EXPECT_TRUE(settings_are(pty, shells));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Signal,
    testing::Values(NamedSignal{"SIGINT", SIGINT}, NamedSignal{"SIGQUIT", SIGQUIT},
                    NamedSignal{"SIGTERM", SIGTERM}, NamedSignal{"SIGHUP", SIGHUP},
                    NamedSignal{"SIGUSR1", SIGUSR1}, NamedSignal{"SIGUSR2", SIGUSR2},
                    NamedSignal{"SIGALRM", SIGALRM}, NamedSignal{"SIGPIPE", SIGPIPE},
                    NamedSignal{"SIGVTALRM", SIGVTALRM}, NamedSignal{"SIGPROF", SIGPROF},
                    NamedSignal{"SIGXCPU", SIGXCPU}, NamedSignal{"SIGXFSZ", SIGXFSZ},
                    NamedSignal{"SIGABRT", SIGABRT}, NamedSignal{"SIGRTMIN", SIGRTMIN}),
    name_of<NamedSignal>);

// --- stopped and continued -------------------------------------------------------

struct Stopping {
    const char* name;
    bool by_keyboard; // Ctrl-Z; otherwise SIGSTOP from outside, which PAUSE cannot catch
    int blocked = 0;  // a signal the caller blocks, if any
};

class Stop : public testing::TestWithParam<Stopping> {};

// The shell puts its own settings back before it continues the job; PAUSE
// takes the terminal again, whoever stopped it.
TEST_P(Stop, TakesOneKeyUnechoedOnceContinued)
{
    const bool by_keyboard = GetParam().by_keyboard;
    if (by_keyboard && under_launcher()) {
        GTEST_SKIP() << "valgrind does not stop a process that raises SIGTSTP itself";
    }
    std::vector<int> blocked;
    if (GetParam().blocked != 0) {
        blocked.push_back(GetParam().blocked);
    }
    Pty pty({PAUSE_PATH}, path_with_bin(), Pty::Session::job, Pty::Blocking::yes, {}, nullptr,
            blocked);
    ASSERT_TRUE(pty.read_until(prompt));

    if (by_keyboard) {
        pty.send("\x1a"); // Ctrl-Z
    } else {
        pty.signal_job(SIGSTOP);
    }
    ASSERT_TRUE(pty.read_until("[stopped]"));
    if (by_keyboard) {
        EXPECT_TRUE(settings_as_found(pty)) << "the shell gets the terminal back as it was";
    }

    pty.send("\n"); // the shell continues the job
    ASSERT_TRUE(pty.read_until(prompt)) << "the prompt comes again";
    expect_waiting_for_one_key(pty);

    pty.send("k");
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_TRUE(settings_as_found(pty));
    EXPECT_TRUE(left_for_the_shell(pty, ""));
}

// A caller that blocks SIGCONT leaves it blocked for PAUSE too: PAUSE sees
// the continue all the same.
INSTANTIATE_TEST_SUITE_P(Stops, Stop,
                         testing::Values(Stopping{"ctrl_z", true}, Stopping{"sigstop", false},
                                         Stopping{"ctrl_z_sigcont_blocked", true, SIGCONT},
                                         Stopping{"sigstop_sigcont_blocked", false, SIGCONT}),
                         name_of<Stopping>);

// What comes while PAUSE waits and must change and show nothing, the wait
// going on: a SIGCONT without a stop, as process supervisors send it, to
// PAUSE or to its job; and, without job control (the command leads its
// session, so its process group is orphaned), a Ctrl-Z, which the kernel
// discards.
struct Unnoticed {
    const char* name;
    Pty::Session session;
    void (*comes)(const Pty&);
};

void continue_pause(const Pty& pty)
{
    for (int i = 0; i < 3; ++i) {
        pty.signal(SIGCONT);
    }
}

void continue_job(const Pty& pty)
{
    for (int i = 0; i < 3; ++i) {
        pty.signal_job(SIGCONT);
    }
}

void type_ctrl_z(const Pty& pty)
{
    pty.send("\x1a");
}

class WhileItWaits : public testing::TestWithParam<Unnoticed> {};

TEST_P(WhileItWaits, ChangesAndShowsNothingAndTheWaitGoesOn)
{
    Pty pty({PAUSE_PATH}, path_with_bin(), GetParam().session);
    ASSERT_TRUE(pty.read_until(prompt));

    GetParam().comes(pty);
    EXPECT_FALSE(pty.read_until(prompt, 500)) << "the prompt came again on the same line";
    expect_waiting_for_one_key(pty);

    pty.send("k");
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_EQ(pty.output(), prompt + "\r\n");
    EXPECT_TRUE(settings_as_found(pty));
    EXPECT_TRUE(left_for_the_shell(pty, ""));
}

INSTANTIATE_TEST_SUITE_P(
    Stops, WhileItWaits,
    testing::Values(Unnoticed{"continue_pause_alone", Pty::Session::leader, continue_pause},
                    Unnoticed{"continue_its_job", Pty::Session::job, continue_job},
                    Unnoticed{"ctrl_z_without_job_control", Pty::Session::leader, type_ctrl_z}),
    name_of<Unnoticed>);

// A file of its own for a case, removed with it.
class ScratchFile {
public:
    ScratchFile()
    {
        std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '-');
        path_ = std::filesystem::temp_directory_path() /
                ("pause-test-" + std::to_string(getpid()) + "-" + name);
    }
    ~ScratchFile() { std::filesystem::remove(path_); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    [[nodiscard]] std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// With its output in a file, a program's pause shows the prompt there once:
// the prompt comes again after a stop for whoever is at the terminal, which
// is not where the file is.
class StopWithOutputInAFile : public testing::TestWithParam<const char*> {};

TEST_P(StopWithOutputInAFile, HoldsThePromptOnce)
{
    if (under_launcher()) {
        GTEST_SKIP() << "valgrind does not stop a process that raises SIGTSTP itself";
    }
    const std::string program = GetParam();
    const ScratchFile file;
    Pty pty({"sh", "-c", R"(exec $FISIKA_TEST_EMULATOR "$0" > "$1")",
             std::string(BIN_DIR) + "/" + program, file.path()},
            path_with_bin(), Pty::Session::job);
    ASSERT_TRUE(wait_for_file_to_hold(file.path(), prompt));

    // The shell reports the stop once the program has stopped, maybe before
    // PAUSE has: a user's fg comes once it has.
    pty.send("\x1a"); // Ctrl-Z
    ASSERT_TRUE(pty.read_until("[stopped]"));
    const termios found = pty.attributes_at_start();
    ASSERT_TRUE(settings_come_back(pty, found))
        << "the shell did not get the terminal back as it was";
    pty.send("\n"); // fg
    // Once the terminal is the wait's again, a key ends it.
    ASSERT_TRUE(wait_for_settings(pty, waits_for_one_key))
        << "PAUSE did not take the terminal again";

    pty.send("k");
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    // The shell echoes the newline that continues the job.
    EXPECT_EQ(pty.output(), "[stopped]\r\n\r\n");
    EXPECT_EQ(read_file(file.path()), transcript(program));
    EXPECT_TRUE(settings_as_found(pty));
    EXPECT_TRUE(left_for_the_shell(pty, ""));
}

INSTANTIATE_TEST_SUITE_P(Programs, StopWithOutputInAFile, testing::ValuesIn(programs),
                         program_name);

// A script's shell with job control (dash, as sh) leads the session: it
// goes on when its job stops, and continues it with fg.
struct ShellStop {
    const char* name;
    std::string script;
    std::string before_fg;       // what the script writes once the job has stopped
    std::string typed;           // what the test then types for it, once it has the terminal
    std::string transcript;      // between the two prompts
    void (*changed)(termios&);   // what the script changes on the terminal
    const char* needs = nullptr; // a command that must work here, if any
};

class StopInAScript : public testing::TestWithParam<ShellStop> {};

TEST_P(StopInAScript, GivesTheShellItsTerminalAndTakesItAgainAfterFg)
{
    if (under_launcher()) {
        GTEST_SKIP() << "the launcher would run the script's shell, not PAUSE";
    }
    const ShellStop& row = GetParam();
    if (row.needs != nullptr &&
        std::system((std::string(row.needs) + " >/dev/null 2>&1").c_str()) != 0) {
        GTEST_SKIP() << "cannot run " << row.needs << " here";
    }
    Pty pty({"sh", "-c", "set -m; " + row.script + R"(; echo "status $?")"}, path_with_bin());
    ASSERT_TRUE(pty.read_until(prompt));

    pty.send("\x1a"); // Ctrl-Z
    // The shell goes on once its job has stopped, which may be before PAUSE
    // has handled its Ctrl-Z.
    ASSERT_TRUE(pty.read_until(row.before_fg));
    const termios found = pty.attributes_at_start();
    EXPECT_TRUE(settings_come_back(pty, found))
        << "the shell did not get the terminal back as it was";
    pty.send(row.typed);
    ASSERT_TRUE(pty.read_until(prompt)) << "the prompt comes again";
    expect_waiting_for_one_key(pty);

    pty.send("k");
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_EQ(shown(pty), prompt + row.transcript + prompt + "\r\nstatus 0\r\n");
    termios expected = pty.attributes_at_start();
    if (row.changed != nullptr) {
        row.changed(expected);
    }
    EXPECT_TRUE(settings_are(pty, expected));
    EXPECT_TRUE(left_for_the_shell(pty, ""));
}

void no_echoctl(termios& settings)
{
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StopInAScript,
    testing::Values(
        // A change made while PAUSE was stopped stays.
        ShellStop{"stty_meanwhile", "PAUSE; echo stopped; read line; stty -echoctl; fg >/dev/null",
                  "stopped\r\n", "go\r", "stopped\r\ngo\r\n", no_echoctl},
        // The first process of a PID namespace: the system drops its stop,
        // but the rest of its job stops, and the shell has the terminal
        // until it continues the job.
        ShellStop{"pid_namespace", "unshare -fp PAUSE; echo stopped; read line; fg >/dev/null",
                  "stopped\r\n", "go\r", "stopped\r\ngo\r\n", nullptr, "unshare -fp true"}),
    name_of<ShellStop>);

// A process's state letter, as /proc has it ('T' stopped); 0 where gone.
char state_of(pid_t pid)
{
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const auto end_of_name = stat.rfind(')');
    return end_of_name == std::string::npos || end_of_name + 2 >= stat.size()
               ? '\0'
               : stat[end_of_name + 2];
}

// A stop from outside at each point of PAUSE's look at the terminal, one
// point a run: stop_at_call.c stops PAUSE just before its n-th call on the
// terminal's settings or foreground, the test puts the settings back as a
// shell does while it has the terminal, then continues PAUSE. The prompt
// comes again, where it had been shown, and the wait's settings with it.
TEST(Stop, AtEachPointOfTheLookThePromptComesAgain)
{
    if (std::string(STOP_AT_CALL).empty() || under_launcher()) {
        GTEST_SKIP() << "nothing to preload here: a static PAUSE, the sanitizers or a launcher";
    }
    for (int point = 1; point <= 12; ++point) {
        SCOPED_TRACE("stopped at the terminal call " + std::to_string(point));
        Pty pty({PAUSE_PATH}, path_with_bin(), Pty::Session::leader, Pty::Blocking::yes,
                {std::string("LD_PRELOAD=") + STOP_AT_CALL,
                 "FISIKA_STOP_AT_CALL=" + std::to_string(point)});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (state_of(pty.pid()) != 'T') {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "PAUSE was not stopped";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const bool was_shown = pty.read_until(prompt, 100);
        pty.set_attributes(pty.attributes_at_start());
        kill(pty.pid(), SIGCONT);
        EXPECT_TRUE(pty.read_until(prompt))
            << (was_shown ? "the prompt did not come again" : "no prompt");
        EXPECT_TRUE(wait_for_settings(pty, waits_for_one_key))
            << "the terminal was not taken again";
        pty.send("k");
        const int status = pty.wait();
        EXPECT_TRUE(exited_with(status, 0));
        EXPECT_TRUE(settings_as_found(pty));
    }
}

// --- in the background -----------------------------------------------------------

// Stopped until the shell brings it to the foreground, also where its caller
// ignores SIGTTOU and the system would let PAUSE set the terminal from the
// background; there it finds the settings to leave, not the ones the shell
// had while it read its command line, and waits with its own. Killed in the
// background, it leaves the shell's settings.
struct Caller {
    const char* name;
    std::vector<std::string> argv;
    std::vector<int> blocked = {};
};

class CallerInTheBackground : public testing::TestWithParam<Caller> {};

TEST_P(CallerInTheBackground, WaitsStoppedUntilInTheForeground)
{
    if (under_launcher()) {
        GTEST_SKIP() << "valgrind does not stop a process on SIGTTOU, and would run the caller";
    }
    Pty pty(GetParam().argv, path_with_bin(), Pty::Session::background_job, Pty::Blocking::yes, {},
            nullptr, GetParam().blocked);
    ASSERT_TRUE(pty.read_until("[stopped]")) << "PAUSE went on in the background";
    EXPECT_EQ(pty.output(), "[stopped]\r\n") << "PAUSE wrote in the background";

    pty.send("\n"); // fg
    ASSERT_TRUE(pty.read_until(prompt));
    expect_waiting_for_one_key(pty);

    pty.send("k");
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_EQ(pty.output(), "[stopped]\r\n" + prompt + "\r\n");
    EXPECT_TRUE(settings_as_found(pty));
    EXPECT_TRUE(left_for_the_shell(pty, ""));
}

TEST_P(CallerInTheBackground, ASignalEndsItAndLeavesTheShellsSettings)
{
    if (under_launcher()) {
        GTEST_SKIP() << "valgrind does not stop a process on SIGTTOU, and would run the caller";
    }
    Pty pty(GetParam().argv, path_with_bin(), Pty::Session::background_job);
    ASSERT_TRUE(pty.read_until("[stopped]")) << "PAUSE went on in the background";
    const termios shells = pty.attributes();

    pty.signal_job(SIGTERM);
    pty.signal_job(SIGCONT);
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 128 + SIGTERM)) << "the shell";
    EXPECT_EQ(pty.output(), "[stopped]\r\n") << "PAUSE wrote in the background";
    EXPECT_TRUE(settings_are(pty, shells));
}

INSTANTIATE_TEST_SUITE_P(Background, CallerInTheBackground,
                         testing::Values(Caller{"directly", {PAUSE_PATH}},
                                         Caller{"sigttou_ignored",
                                                {"sh", "-c", "trap '' TTOU; exec PAUSE"}},
                                         Caller{"sigttou_blocked", {PAUSE_PATH}, {SIGTTOU}}),
                         name_of<Caller>);

// Stopped from outside once it waits, it is in the background while the
// shell has the terminal in its own mode: a signal ends it there, and leaves
// that mode alone. Even where the terminal stops a background process that
// writes (tostop), ending the prompt's line does not stop it again.
struct ShellSettings {
    const char* name;
    void (*stty)(termios&);
};

class AfterAStop : public testing::TestWithParam<ShellSettings> {};

TEST_P(AfterAStop, ASignalEndsItAndLeavesTheShellsSettings)
{
    if (under_launcher()) {
        GTEST_SKIP() << "valgrind does not stop a process on SIGTTOU";
    }
    Pty pty({PAUSE_PATH}, path_with_bin(), Pty::Session::background_job, Pty::Blocking::yes, {},
            GetParam().stty);
    ASSERT_TRUE(pty.read_until("[stopped]"));
    pty.send("\n"); // fg
    ASSERT_TRUE(pty.read_until(prompt));

    pty.signal_job(SIGSTOP);
    ASSERT_TRUE(pty.read_until("[stopped]"));
    const termios shells = pty.attributes();
    pty.signal_job(SIGTERM);
    pty.signal_job(SIGCONT);
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 128 + SIGTERM)) << "the shell";
    EXPECT_TRUE(settings_are(pty, shells));
}

void stop_background_writers(termios& settings)
{
    settings.c_lflag |= static_cast<tcflag_t>(TOSTOP);
}

INSTANTIATE_TEST_SUITE_P(Background, AfterAStop,
                         testing::Values(ShellSettings{"as_found", nullptr},
                                         ShellSettings{"tostop", stop_background_writers}),
                         name_of<ShellSettings>);

// timeout, in a script: without --foreground it runs PAUSE in a process
// group of its own, in the background; with it, in the script's.
struct Timeout {
    const char* name;
    const char* command;
    std::string shown; // before the script's last line
};

class UnderTimeout : public testing::TestWithParam<Timeout> {};

TEST_P(UnderTimeout, EndsWhenTimeIsUp)
{
    if (under_launcher()) {
        GTEST_SKIP() << "the launcher would run the script's shell, not PAUSE";
    }
    if (std::system("command -v timeout >/dev/null") != 0) {
        GTEST_SKIP() << "no timeout command";
    }
    const std::string script = std::string(GetParam().command) + " 1 PAUSE; echo status $?";
    Pty pty({"sh", "-c", script}, path_with_bin(), Pty::Session::job);
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_EQ(pty.output(), GetParam().shown + "status 124\r\n");
    EXPECT_TRUE(settings_as_found(pty));
}

INSTANTIATE_TEST_SUITE_P(Timeouts, UnderTimeout,
                         testing::Values(Timeout{"background", "timeout", ""},
                                         Timeout{"foreground", "timeout --foreground",
                                                 prompt + "\r\n"}),
                         name_of<Timeout>);

// --- run by a shell -----------------------------------------------------------------

// A script's shell leads the session, as a user's would: PAUSE gives the
// terminal back as it found it, and the shell reads what is typed next. The
// script's $0 is sinyal. For a cross build the scripts run the programs under
// the emulator, as binfmt_misc would.
struct Script {
    const char* name;
    std::string command;
    std::string key;        // typed at PAUSE, if anything
    std::string transcript; // before what the shell reads
};

class ShellReadsOn : public testing::TestWithParam<Script> {};

TEST_P(ShellReadsOn, AfterPauseHasGivenTheTerminalBack)
{
    if (under_launcher()) {
        GTEST_SKIP() << "the launcher would run the script's shell, not PAUSE";
    }
    const Script& row = GetParam();
    const std::string script = row.command + R"(; echo "status $?"; read line; echo "read $line")";
    Pty pty({"sh", "-c", script, std::string(BIN_DIR) + "/sinyal"}, path_with_bin());
    ASSERT_TRUE(pty.read_until(prompt));
    pty.send(row.key);
    ASSERT_TRUE(pty.read_until("status "));
    const termios found = pty.attributes_at_start();
    EXPECT_TRUE(settings_come_back(pty, found)) << "the terminal kept PAUSE's settings";

    pty.send("cat\r");
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_EQ(shown(pty), row.transcript + "cat\r\nread cat\r\n");
    EXPECT_TRUE(settings_are(pty, found));
    EXPECT_TRUE(left_for_the_shell(pty, ""));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, ShellReadsOn,
    testing::Values(
        // Standard input is a terminal, but not PAUSE's controlling one.
        Script{"in_a_session_of_its_own", "setsid -w PAUSE", "k", prompt + "\r\nstatus 0\r\n"},
        // The program that ran PAUSE ends while it waits, and the shell takes
        // the terminal back: PAUSE writes nothing more and takes no key.
        Script{"its_program_ends", R"(set -m; timeout --foreground 1 $FISIKA_TEST_EMULATOR "$0")",
               "", transcript_to_prompt("sinyal") + "status 124\r\n"}),
    name_of<Script>);

// --- arguments ---------------------------------------------------------------------

const std::string help = golden("stand-in-help.C");
// project()'s name and version, as the build gives them.
const std::string version = std::string("PAUSE (") + PACKAGE + ") " + VERSION + "\n";

struct Arguments {
    const char* name;
    std::vector<std::string> arguments;
    std::string answer;
};

class Answer : public testing::TestWithParam<Arguments> {};

TEST_P(Answer, AtOnceWithoutWaiting)
{
    std::vector<std::string> argv = {PAUSE_PATH};
    argv.insert(argv.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    Pty pty(argv, path_with_bin());
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_EQ(pty.output(), as_shown(GetParam().answer));
    EXPECT_TRUE(settings_as_found(pty));
}

INSTANTIATE_TEST_SUITE_P(
    Options, Answer,
    testing::Values(Arguments{"help", {"--help"}, help}, Arguments{"windows_help", {"/?"}, help},
                    Arguments{"version", {"--version"}, version},
                    Arguments{"first_known_decides", {"x", "--version", "--help"}, version}),
    name_of<Arguments>);

TEST(Answer, NoneToOtherArguments)
{
    Pty pty({PAUSE_PATH, "-h", "help", "/h", "--versions", "-"}, path_with_bin());
    ASSERT_TRUE(pty.read_until(prompt));
    EXPECT_FALSE(pty.read_until("\n", 300)) << "PAUSE did not wait";

    pty.send("k");
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_EQ(pty.output(), prompt + "\r\n");
}

// --- no terminal ---------------------------------------------------------------

struct Result {
    int status = 0;
    std::string output;
    std::string errors;
};

// Runs PAUSE (or program) with the given standard input, or a closed one for
// fd -1, with the locale's variables as environment gives them, and with
// arguments; its standard output goes to output_fd where that is given.
Result run_without_terminal(int input_fd, const std::vector<std::string>& environment = {},
                            const std::string& program = PAUSE_PATH,
                            const std::vector<std::string>& arguments = {}, int output_fd = -1)
{
    std::array<int, 2> out{};
    std::array<int, 2> err{};
    if (pipe(out.data()) != 0 || pipe(err.data()) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        if (input_fd >= 0) {
            dup2(input_fd, STDIN_FILENO);
        } else {
            close(STDIN_FILENO);
        }
        dup2(output_fd >= 0 ? output_fd : out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        for (const int fd : {out[0], out[1], err[0], err[1]}) {
            close(fd);
        }
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
            unsetenv(name);
        }
        set_environment(environment);
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        exec_launched(argv);
    }
    close(out[1]);
    close(err[1]);
    Result result;
    // PAUSE writes little: reading one pipe to its end cannot block the other.
    result.output = read_all(out[0]);
    result.errors = read_all(err[0]);
    close(out[0]);
    close(err[0]);
    waitpid(pid, &result.status, 0);
    return result;
}

// An answer that cannot be written fails, as any command's whose answer is
// its output.
TEST(Answer, WriteErrorFails)
{
    const int full = open("/dev/full", O_WRONLY);
    if (full < 0) {
        ADD_FAILURE() << "/dev/full: " << std::strerror(errno);
        return;
    }
    for (const char* option : {"--help", "--version"}) {
        const Result result = run_without_terminal(-1, {}, PAUSE_PATH, {option}, full);
        EXPECT_TRUE(exited_with(result.status, 1)) << option;
        EXPECT_EQ(result.errors, std::string("PAUSE: write error: ") + std::strerror(ENOSPC) + "\n")
            << option;
    }
    close(full);
}

struct Input {
    const char* name;
    const char* data; // written to a pipe; nullptr for a closed standard input
};

class NoTerminal : public testing::TestWithParam<Input> {};

TEST_P(NoTerminal, ReadsAtMostOneByteAndReturns)
{
    const Input input = GetParam();
    Result result;
    if (input.data == nullptr) {
        result = run_without_terminal(-1);
    } else {
        std::array<int, 2> feed{};
        ASSERT_EQ(pipe(feed.data()), 0);
        const std::string data = input.data;
        ASSERT_EQ(write(feed[1], data.data(), data.size()), static_cast<ssize_t>(data.size()));
        close(feed[1]);
        result = run_without_terminal(feed[0]);
        EXPECT_EQ(read_all(feed[0]), data.empty() ? "" : data.substr(1))
            << "PAUSE takes one byte, no more";
        close(feed[0]);
    }
    EXPECT_TRUE(exited_with(result.status, 0));
    EXPECT_EQ(result.output, prompt + "\n");
    EXPECT_EQ(result.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Inputs, NoTerminal,
                         testing::Values(Input{"end_of_file", ""}, Input{"one_byte", "y"},
                                         Input{"several_lines", "abc\ndef\n"},
                                         Input{"closed", nullptr}),
                         name_of<Input>);

// Without a terminal on standard input, Ctrl-C typed at the terminal ends
// the prompt's line first all the same, and the program goes on after it.
// The terminal echoes nothing, so that its ^C cannot come between.
class InterruptWithoutTerminal : public testing::TestWithParam<const char*> {};

TEST_P(InterruptWithoutTerminal, EndsThePromptsLineFirst)
{
    if (under_launcher()) {
        GTEST_SKIP() << "the launcher would run the script's shell, not the program";
    }
    const std::string program = GetParam();
    Pty pty({"sh", "-c", R"(sleep 30 | $FISIKA_TEST_EMULATOR "$0")",
             std::string(BIN_DIR) + "/" + program},
            path_with_bin(), Pty::Session::leader, Pty::Blocking::yes, {}, no_echo);
    ASSERT_TRUE(pty.read_until(prompt));

    // The script's shell ends by the signal too, once the program has.
    pty.send("\x03");
    pty.wait();
    EXPECT_EQ(shown(pty), terminal_transcript(program));
}

INSTANTIATE_TEST_SUITE_P(Programs, InterruptWithoutTerminal, testing::ValuesIn(programs),
                         program_name);

// Runs PAUSE with standard input opened from path.
Result run_with_input_from(const char* path, int flags,
                           const std::vector<std::string>& environment = {},
                           const std::vector<std::string>& arguments = {})
{
    const int fd = open(path, flags);
    if (fd < 0) {
        ADD_FAILURE() << path << ": " << std::strerror(errno);
        return {};
    }
    Result result = run_without_terminal(fd, environment, PAUSE_PATH, arguments);
    close(fd);
    return result;
}

TEST(NoTerminal, FromDevNull)
{
    const Result result = run_with_input_from("/dev/null", O_RDONLY);
    EXPECT_TRUE(exited_with(result.status, 0));
    EXPECT_EQ(result.output, prompt + "\n");
}

TEST(NoTerminal, ReadErrorEndsThePauseAndIsReported)
{
    const Result result = run_with_input_from("/", O_RDONLY | O_DIRECTORY);
    EXPECT_TRUE(exited_with(result.status, 1));
    EXPECT_EQ(result.output, prompt + "\n");
    EXPECT_EQ(result.errors.rfind("PAUSE: read error: ", 0), 0U) << result.errors;
}

// A signal that comes as the prompt's line is being ended, once the byte is
// read (signal_at_newline.c sends it just then), ends PAUSE after the
// newline, not instead of it.
TEST(NoTerminal, SignalAsTheLineEndsKeepsTheNewline)
{
    if (std::string(SIGNAL_AT_NEWLINE).empty() || under_launcher()) {
        GTEST_SKIP() << "nothing to preload here: a static PAUSE, the sanitizers or a launcher";
    }
    const Result result = run_with_input_from("/dev/null", O_RDONLY,
                                              {std::string("LD_PRELOAD=") + SIGNAL_AT_NEWLINE});
    EXPECT_TRUE(ended_by(result.status, SIGTERM));
    EXPECT_EQ(result.output, prompt + "\n");
}

// --- in the user's language ------------------------------------------------------

const std::string indonesian_prompt = prompt_in("id");

struct Language {
    const char* name;
    std::vector<std::string> environment;
    bool indonesian;
};

class InLanguage : public testing::TestWithParam<Language> {};

#if TRANSLATED
// Whether the C library's own gettext, in that locale with LANGUAGE=id, finds
// the build's Indonesian prompt. GNU gettext ignores LANGUAGE in the C
// locale; from glibc 2.39 on, glibc counts C.UTF-8 as that locale, glibc 2.36 does not.
bool gettext_speaks_indonesian_in(const char* locale)
{
    const pid_t pid = fork();
    if (pid == 0) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES"}) {
            unsetenv(name);
        }
        setenv("LANG", locale, 1);
        setenv("LANGUAGE", "id", 1);
        std::setlocale(LC_ALL, "");
        bindtextdomain(PACKAGE, LOCALE_DIR);
        _exit(dgettext(PACKAGE, prompt.c_str()) == indonesian_prompt ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Where the C library's gettext takes LANGUAGE in C.UTF-8, PAUSE must too;
// where it does not, PAUSE speaks English there, as in the C locale.
TEST(InLanguage, CUtf8AsTheSystemsGettext)
{
    if (const std::string missing = missing_locales({"id_ID.UTF-8"}); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
#if PAUSE_STATIC && defined(__GLIBC__)
    // A static PAUSE has the C library it was linked with, whose headers
    // these are; where the tests run with another (a cross build's sysroot
    // of a newer release), this one cannot answer for PAUSE's.
    const std::string linked = std::to_string(__GLIBC__) + "." + std::to_string(__GLIBC_MINOR__);
    if (linked != gnu_get_libc_version()) {
        GTEST_SKIP() << "PAUSE is linked with glibc " << linked << ", the tests run with "
                     << gnu_get_libc_version();
    }
#endif
    ASSERT_TRUE(gettext_speaks_indonesian_in("id_ID.UTF-8"))
        << "the C library's gettext finds no catalog in " << LOCALE_DIR;
    const bool indonesian = gettext_speaks_indonesian_in("C.UTF-8");
    const Result result =
        run_with_input_from("/dev/null", O_RDONLY, {"LANG=C.UTF-8", "LANGUAGE=id"});
    EXPECT_TRUE(exited_with(result.status, 0));
    EXPECT_EQ(result.output, (indonesian ? indonesian_prompt : prompt) + "\n")
        << "the C library's gettext speaks " << (indonesian ? "Indonesian" : "English")
        << " in LANG=C.UTF-8 with LANGUAGE=id";
}
#endif

TEST_P(InLanguage, FollowsGettextsRules)
{
    if (TRANSLATED == 0) {
        GTEST_SKIP() << "PAUSE is built without gettext";
    }
    if (const std::string missing = missing_locales({"id_ID.UTF-8", "en_US.UTF-8"});
        !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const Result result = run_with_input_from("/dev/null", O_RDONLY, GetParam().environment);
    EXPECT_TRUE(exited_with(result.status, 0));
    EXPECT_EQ(result.output, (GetParam().indonesian ? indonesian_prompt : prompt) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Locales, InLanguage,
    testing::Values(Language{"lang", {"LANG=id_ID.UTF-8"}, true},
                    Language{"lc_all", {"LANG=en_US.UTF-8", "LC_ALL=id_ID.UTF-8"}, true},
                    Language{"lc_messages", {"LANG=en_US.UTF-8", "LC_MESSAGES=id_ID.UTF-8"}, true},
                    Language{"language", {"LANG=en_US.UTF-8", "LANGUAGE=id"}, true},
                    // xx: no language, and so no catalog.
                    Language{"language_fallback", {"LANG=en_US.UTF-8", "LANGUAGE=xx:id"}, true},
                    Language{"lc_all_c_wins", {"LANG=id_ID.UTF-8", "LC_ALL=C"}, false},
                    Language{"c_ignores_language", {"LANG=C", "LANGUAGE=id"}, false},
                    Language{"c", {"LANG=C"}, false}, Language{"posix", {"LANG=POSIX"}, false},
                    Language{"english", {"LANG=en_US.UTF-8"}, false},
                    Language{"not_installed", {"LANG=xx_XX.UTF-8"}, false},
                    Language{"nothing_set", {}, false}),
    name_of<Language>);

// What the C library says of error in locale, with LANG alone set.
std::string system_error_text(const char* locale, int error)
{
    std::array<int, 2> text{};
    if (pipe(text.data()) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(text[0]);
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
            unsetenv(name);
        }
        setenv("LANG", locale, 1);
        std::setlocale(LC_ALL, "");
        const std::string_view said = std::strerror(error);
        _exit(write(text[1], said.data(), said.size()) == static_cast<ssize_t>(said.size()) ? 0
                                                                                            : 1);
    }
    close(text[1]);
    std::string said = read_all(text[0]);
    close(text[0]);
    waitpid(pid, nullptr, 0);
    return said;
}

// Its own message and the C library's, both translated.
TEST(InLanguage, ErrorMessageToo)
{
    if (TRANSLATED == 0) {
        GTEST_SKIP() << "PAUSE is built without gettext";
    }
    if (const std::string missing = missing_locales({"id_ID.UTF-8"}); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const Result result = run_with_input_from("/", O_RDONLY | O_DIRECTORY, {"LANG=id_ID.UTF-8"});
    EXPECT_TRUE(exited_with(result.status, 1));
    EXPECT_EQ(result.errors,
              "PAUSE: kesalahan membaca: " + system_error_text("id_ID.UTF-8", EISDIR) + "\n");
}

TEST(InLanguage, HelpToo)
{
    if (TRANSLATED == 0) {
        GTEST_SKIP() << "PAUSE is built without gettext";
    }
    if (const std::string missing = missing_locales({"id_ID.UTF-8"}); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const Result result =
        run_with_input_from("/dev/null", O_RDONLY, {"LANG=id_ID.UTF-8"}, {"--help"});
    EXPECT_TRUE(exited_with(result.status, 0));
    EXPECT_EQ(result.output, golden("stand-in-help.id"));
}

// PAUSE finds its catalogs beside its own folder; a copy with none beside it
// speaks English.
TEST(InLanguage, EnglishWithoutCatalog)
{
    if (const std::string missing = missing_locales({"id_ID.UTF-8"}); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("pause-alone-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path copy = folder / "PAUSE";
    fs::copy_file(PAUSE_PATH, copy, fs::copy_options::overwrite_existing);

    const int input = open("/dev/null", O_RDONLY);
    const Result result = run_without_terminal(input, {"LANG=id_ID.UTF-8"}, copy.string());
    close(input);
    fs::remove_all(folder);
    EXPECT_EQ(result.output, prompt + "\n");
}

struct LocaleFolders {
    const char* name;
    const char* locpath; // the folders below, in a fresh one
    const char* lang;
    bool indonesian;
};

// Where LOCPATH names folders, the locales are theirs alone, first to last,
// and none of the C library's archive. Below, C.UTF-8's data filed under
// another name makes that locale, in its own codeset only.
TEST(InLanguage, LocaleFoldersOfLocpath)
{
    if (TRANSLATED == 0) {
        GTEST_SKIP() << "PAUSE is built without gettext";
    }
    const char* emulator = std::getenv("FISIKA_TEST_EMULATOR");
    if (emulator != nullptr && std::strstr(emulator, "LOCPATH=") != nullptr) {
        GTEST_SKIP() << "the emulator sets LOCPATH itself, over the case's";
    }
    namespace fs = std::filesystem;
    const fs::path c_utf8 = "/usr/lib/locale/C.utf8";
    if (!fs::is_directory(c_utf8)) {
        GTEST_SKIP() << c_utf8 << " is missing";
    }
    const fs::path folder =
        fs::temp_directory_path() / ("pause-locpath-" + std::to_string(getpid()));
    fs::create_directories(folder / "none");
    fs::create_directories(folder / "filed");
    for (const char* name : {"id_ID.utf8", "id_ID.iso88591"}) {
        fs::copy(c_utf8, folder / "filed" / name, fs::copy_options::recursive);
    }
    const std::array<LocaleFolders, 4> cases{{
        {"no_archive", "none", "LANG=id_ID.UTF-8", false},
        {"filed", "filed", "LANG=id_ID.UTF-8", true},
        {"second_folder", "none:filed", "LANG=id_ID.UTF-8", true},
        {"other_codeset", "filed", "LANG=id_ID.ISO-8859-1", false},
    }};
    for (const LocaleFolders& row : cases) {
        std::string locpath;
        for (std::string_view rest = row.locpath; !rest.empty();) {
            const std::size_t colon = std::min(rest.find(':'), rest.size());
            locpath += (locpath.empty() ? "" : ":") + (folder / rest.substr(0, colon)).string();
            rest.remove_prefix(std::min(colon + 1, rest.size()));
        }
        const Result result =
            run_with_input_from("/dev/null", O_RDONLY, {row.lang, "LOCPATH=" + locpath});
        EXPECT_TRUE(exited_with(result.status, 0)) << row.name;
        EXPECT_EQ(result.output, (row.indonesian ? indonesian_prompt : prompt) + "\n") << row.name;
    }
    fs::remove_all(folder);
}

// --- in every language of the catalogs ------------------------------------------

// The messages of a language's catalog, as msgfmt made it for PAUSE: each
// translation by its English text; none where the catalog cannot be read.
std::map<std::string, std::string> catalog_of(const std::string& language)
{
    const std::string file =
        read_file(std::string(LOCALE_DIR) + "/" + language + "/LC_MESSAGES/" PACKAGE ".mo");
    std::map<std::string, std::string> messages;
    constexpr std::size_t header = 20;
    if (file.size() < header) {
        return messages;
    }
    // Its words are in the byte order of the machine that made it.
    const auto byte = [&file](std::size_t place) {
        return static_cast<unsigned char>(file[place]);
    };
    const bool little = byte(0) == 0xde && byte(1) == 0x12 && byte(2) == 0x04 && byte(3) == 0x95;
    const bool big = byte(0) == 0x95 && byte(1) == 0x04 && byte(2) == 0x12 && byte(3) == 0xde;
    if (!little && !big) {
        return messages;
    }
    const auto word = [&](std::size_t place) -> std::size_t {
        if (place > file.size() - 4) {
            return 0;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(byte(place + i)) << (8 * (little ? i : 3 - i));
        }
        return value;
    };
    // A table of (length, offset) pairs, one for each message.
    const auto text = [&](std::size_t table, std::size_t index) {
        const std::size_t length = word(table + 8 * index);
        const std::size_t offset = word(table + 8 * index + 4);
        return offset > file.size() || length > file.size() - offset ? std::string()
                                                                     : file.substr(offset, length);
    };
    const std::size_t count = word(8);
    const std::size_t originals = word(12);
    const std::size_t translations = word(16);
    for (std::size_t index = 0; index < count && index < file.size() / 8; ++index) {
        messages[text(originals, index)] = text(translations, index);
    }
    return messages;
}

// Whether bytes are UTF-8: no stray or missing continuation bytes, no
// overlong form, no surrogate, nothing past U+10FFFF.
bool valid_utf8(const std::string& bytes)
{
    for (std::size_t place = 0; place < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[place]);
        std::size_t length = 1;
        char32_t code = lead;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07U;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0FU;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1FU;
        } else if (lead >= 0x80) {
            return false;
        }
        if (length > bytes.size() - place) {
            return false;
        }
        for (std::size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[place + i]);
            if ((next & 0xC0U) != 0x80) {
                return false;
            }
            code = (code << 6U) | (next & 0x3FU);
        }
        constexpr std::array<char32_t, 5> least = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least.at(length) || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        place += length;
    }
    return true;
}

// The help's message as the sources write it: the name PAUSE is called by
// is its %s.
std::string help_message()
{
    std::string message = help;
    const std::string name = "PAUSE";
    message.replace(message.find(name), name.size(), "%s");
    return message;
}

// A language of the catalogs, asked for by LANGUAGE in an English UTF-8
// locale (in the C locale gettext would not look at LANGUAGE).
class InEveryLanguage : public testing::TestWithParam<const char*> {};

TEST_P(InEveryLanguage, PromptHelpAndErrorsAsItsCatalogSays)
{
    if (TRANSLATED == 0) {
        GTEST_SKIP() << "PAUSE is built without gettext";
    }
    if (const std::string missing = missing_locales(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const std::string language = GetParam();
    const std::map<std::string, std::string> catalog = catalog_of(language);
    for (const std::string& message : {prompt, help_message(), std::string("read error")}) {
        ASSERT_EQ(catalog.count(message), 1U) << language << " does not translate " << message;
    }
    // Bytes, not characters, are what the terminal gets: also where the
    // language is written right to left.
    const std::string& translated_prompt = catalog.at(prompt);
    EXPECT_NE(translated_prompt, prompt) << "the catalog keeps the English prompt";
    const std::string dots = " . . . ";
    EXPECT_EQ(
        translated_prompt.substr(std::max(translated_prompt.size(), dots.size()) - dots.size()),
        dots)
        << "the prompt ends as the console's does, the space after the dots kept";
    // The terminal starts in the C locale (pty.hpp).
    const std::vector<std::string> environment = {"LC_ALL=", "LANG=en_US.UTF-8",
                                                  "LANGUAGE=" + language};

    Pty waiting({PAUSE_PATH}, path_with_bin(), Pty::Session::leader, Pty::Blocking::yes,
                environment);
    ASSERT_TRUE(waiting.read_until(translated_prompt)) << waiting.output();
    waiting.send("k");
    EXPECT_TRUE(exited_with(waiting.wait(), 0));
    EXPECT_EQ(waiting.output(), translated_prompt + "\r\n");
    EXPECT_TRUE(valid_utf8(waiting.output())) << waiting.output();

    Pty helping({PAUSE_PATH, "--help"}, path_with_bin(), Pty::Session::leader, Pty::Blocking::yes,
                environment);
    EXPECT_TRUE(exited_with(helping.wait(), 0));
    std::string help_text = catalog.at(help_message());
    const auto name_at = help_text.find("%s");
    ASSERT_NE(name_at, std::string::npos) << "the help does not name PAUSE";
    help_text.replace(name_at, 2, "PAUSE");
    EXPECT_EQ(helping.output(), as_shown(help_text));
    EXPECT_TRUE(valid_utf8(helping.output())) << helping.output();

    const Result failed = run_with_input_from("/", O_RDONLY | O_DIRECTORY, environment);
    EXPECT_TRUE(exited_with(failed.status, 1));
    EXPECT_EQ(failed.errors.rfind("PAUSE: " + catalog.at("read error") + ": ", 0), 0U)
        << failed.errors;
}

INSTANTIATE_TEST_SUITE_P(Catalogs, InEveryLanguage,
                         testing::Values("ar", "bn", "cs", "de", "el", "es", "fa", "fil", "fr",
                                         "he", "hi", "hu", "id", "it", "ja", "jv", "ko", "ms", "nl",
                                         "pl", "pt", "pt_BR", "ro", "ru", "su", "sv", "th", "tr",
                                         "uk", "vi", "zh_CN", "zh_TW"),
                         [](const testing::TestParamInfo<const char*>& param_info) {
                             return std::string(param_info.param);
                         });

// text, UTF-8, in the character set named, as iconv converts it.
std::string converted(const std::string& text, const std::string& charset)
{
    const iconv_t converter = iconv_open(charset.c_str(), "UTF-8");
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    auto* const failed = reinterpret_cast<iconv_t>(-1); // iconv_open()'s failure
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    if (converter == failed) {
        ADD_FAILURE() << "iconv cannot convert UTF-8 to " << charset;
        return {};
    }
    std::vector<char> input(text.begin(), text.end());
    std::vector<char> out(4 * text.size());
    char* from = input.data();
    std::size_t from_left = input.size();
    char* into = out.data();
    std::size_t to_left = out.size();
    if (iconv(converter, &from, &from_left, &into, &to_left) == static_cast<std::size_t>(-1)) {
        ADD_FAILURE() << text << " has no form in " << charset;
    }
    iconv_close(converter);
    return {out.data(), out.size() - to_left};
}

struct CharacterSet {
    const char* name;
    const char* language;
    const char* locale;
};

// Where the locale's character set is not UTF-8, the C library converts the
// catalog's text for it; a PAUSE that asks for no conversion shows it only
// where it is ASCII, and English otherwise, never bytes the terminal would
// show as something else.
class InCharacterSet : public testing::TestWithParam<CharacterSet> {};

TEST_P(InCharacterSet, TranslationShownOnlyInTheLocalesOwnBytes)
{
    if (TRANSLATED == 0) {
        GTEST_SKIP() << "PAUSE is built without gettext";
    }
    if (const std::string missing = missing_locales(); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    const CharacterSet row = GetParam();
    const std::map<std::string, std::string> catalog = catalog_of(row.language);
    ASSERT_EQ(catalog.count(prompt), 1U) << row.language << " does not translate the prompt";
    const std::string& translated = catalog.at(prompt);
    const bool ascii = std::all_of(translated.begin(), translated.end(), [](char byte) {
        return static_cast<unsigned char>(byte) < 0x80;
    });
    const std::string locale = row.locale;
    std::string expected = translated;
    if (!ascii) {
        expected = NO_CONVERTERS != 0 ? prompt
                                      : converted(translated, locale.substr(locale.find('.') + 1));
    }
    const Result result = run_with_input_from(
        "/dev/null", O_RDONLY, {"LANG=" + locale, std::string("LANGUAGE=") + row.language});
    EXPECT_TRUE(exited_with(result.status, 0));
    EXPECT_EQ(result.output, expected + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Catalogs, InCharacterSet,
    testing::Values(CharacterSet{"japanese_in_euc_jp", "ja", "ja_JP.EUC-JP"},
                    CharacterSet{"chinese_in_gb18030", "zh_CN", "zh_CN.GB18030"},
                    CharacterSet{"german_in_latin1", "de", "id_ID.ISO-8859-1"},
                    CharacterSet{"filipino_ascii_in_latin1", "fil", "id_ID.ISO-8859-1"}),
    name_of<CharacterSet>);

} // namespace
