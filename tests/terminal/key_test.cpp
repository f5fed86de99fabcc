// Every key that the terminfo database gives common terminals is one key
// to PAUSE: the terminfo library gives PAUSE each one; with them, and for
// common terminals without them, its grammar takes each one whole and
// nothing after it; and so does PAUSE itself, in a pseudo-terminal whose
// TERM names the terminal, with letters typed after it.

#include "key.hpp"
#include "pty.hpp"
#include "stand_in.hpp"
#include "terminfo.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The terminals, by the names of their entries in ncurses' database: those
// whose keys the grammar takes alone too, as it must where TERM names
// another terminal (over ssh, in a container) ...
const std::vector<std::string> common_terminals = {
    "xterm", "xterm-256color", "alacritty",    "st",          "tmux",    "screen",
    "linux", "rxvt",           "rxvt-unicode", "putty",       "konsole", "gnome",
    "vte",   "iterm2",         "mintty",       "ms-terminal", "mlterm",  "Eterm",
    "kterm", "vt100",          "vt220",        "cygwin"};
// ... and a console whose keys are other terminals' reports (F1 "Esc [ M",
// F3 "Esc [ O", Page Up "Esc [ I"), which only its entry tells.
const std::vector<std::string> terminals_with_own_keys = {"scoansi"};

std::vector<std::string> all_terminals()
{
    std::vector<std::string> all = common_terminals;
    all.insert(all.end(), terminals_with_own_keys.begin(), terminals_with_own_keys.end());
    return all;
}

// Typed after each key, and to be left alone.
const std::string typed_ahead = "yz";

// A key as terminfo names it.
struct Capability {
    std::string terminal;
    std::string name;
    std::string bytes;
};

bool is_octal(char digit)
{
    return digit >= '0' && digit <= '7';
}

// A string capability's value as infocmp writes it (terminfo(5)).
std::string decode(std::string_view text)
{
    std::string bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char here = text[i];
        const std::string_view rest = text.substr(i + 1);
        if (here == '^' && !rest.empty()) {
            bytes += rest[0] == '?' ? '\x7f' : static_cast<char>(rest[0] & 0x1f);
            ++i;
        } else if (here == '\\' && rest.size() >= 3 && is_octal(rest[0]) && is_octal(rest[1]) &&
                   is_octal(rest[2])) {
            const int value = (rest[0] - '0') * 64 + (rest[1] - '0') * 8 + (rest[2] - '0');
            bytes += static_cast<char>(value == 0 ? 0x80 : value); // \000 is \200, as \0 is
            i += 3;
        } else if (here == '\\' && !rest.empty()) {
            switch (rest[0]) {
            case 'E':
            case 'e':
                bytes += '\x1b';
                break;
            case 'n':
            case 'l':
                bytes += '\n';
                break;
            case 'r':
                bytes += '\r';
                break;
            case 't':
                bytes += '\t';
                break;
            case 'b':
                bytes += '\b';
                break;
            case 'f':
                bytes += '\f';
                break;
            case 's':
                bytes += ' ';
                break;
            case 'a':
                bytes += '\a';
                break;
            case '0':
                bytes += '\x80';
                break;
            default: // \^ \\ \, \:
                bytes += rest[0];
            }
            ++i;
        } else {
            bytes += here;
        }
    }
    return bytes;
}

// How what a terminal sends of its own begins: mouse reports (X10 and SGR)
// and focus reports (in, out). An entry may name them among its keys (kmous,
// kxIN, kxOUT); in a terminal whose keys the grammar takes alone, a
// capability of one of these values is no key. The report cases of
// pause_test.cpp have those reports.
const std::vector<std::string> report_beginnings = {"\x1b[M", "\x1b[<", "\x1b[I", "\x1b[O"};

bool has_own_keys(const std::string& terminal)
{
    return std::find(terminals_with_own_keys.begin(), terminals_with_own_keys.end(), terminal) !=
           terminals_with_own_keys.end();
}

// Every key capability (its name starts with 'k', standard or extended) of
// the terminal's entry, read with infocmp: all of them in a terminal with
// keys of its own, all but the reports' beginnings in the others.
std::vector<Capability> keys_of(const std::string& terminal)
{
    std::vector<Capability> keys;
    FILE* listing =
        popen((std::string(INFOCMP) + " -1 -x " + terminal + " 2>/dev/null").c_str(), "r");
    if (listing == nullptr) {
        ADD_FAILURE() << "cannot run " << INFOCMP;
        return keys;
    }
    std::string text = read_all(fileno(listing));
    if (pclose(listing) != 0) {
        ADD_FAILURE() << "terminfo has no entry " << terminal
                      << ": install it (Debian: apt-get install ncurses-term)";
        return keys;
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // "\tname=value," each; the entry's names and comments start the line.
        const auto equals = line.find('=');
        if (line.size() < 3 || line[0] != '\t' || line[1] != 'k' || line.back() != ',' ||
            equals == std::string::npos) {
            continue;
        }
        const std::string name = line.substr(1, equals - 1);
        const std::string bytes = decode(line.substr(equals + 1, line.size() - equals - 2));
        const bool report = std::find(report_beginnings.begin(), report_beginnings.end(), bytes) !=
                            report_beginnings.end();
        if (!report || has_own_keys(terminal)) {
            keys.push_back({terminal, name, bytes});
        }
    }
    if (keys.empty()) {
        ADD_FAILURE() << "terminfo gives " << terminal << " no keys";
    }
    return keys;
}

// A key's bytes to read: ESC as \E, other control bytes as ^X.
std::string shown(std::string_view bytes)
{
    std::string text;
    for (const char character : bytes) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte == 0x1b) {
            text += "\\E";
        } else if (byte < 0x20 || byte == 0x7f) {
            text += '^';
            text += static_cast<char>(byte ^ 0x40);
        } else {
            text += character;
        }
    }
    return text;
}

// --- the grammar -------------------------------------------------------------

// What PAUSE's reader takes of input when all of it is there at once: byte
// after byte, while the key goes on.
std::size_t taken_by_grammar(std::string_view input, KeyState& state,
                             const KeyTable& table = KeyTable())
{
    std::size_t size = 0;
    do {
        ++size;
        state = key_state(input.substr(0, size), Charset::utf8, &table);
    } while (state == KeyState::incomplete && size < input.size());
    return size;
}

const char* name_of(KeyState state)
{
    switch (state) {
    case KeyState::incomplete:
        return "incomplete";
    case KeyState::press:
        return "a key press";
    case KeyState::report:
        return "no key press";
    }
    return "?";
}

// Bytes that came at once, with the keys of TERM's entry, if any: how many
// of them make the first key (or what is no key), and what it is. Input that
// is all taken and still incomplete is whole once nothing more comes.
struct Reading {
    const char* name;
    std::string input;
    std::size_t taken;
    KeyState state;
    std::vector<std::string> keys = {};
};

class Grammar : public testing::TestWithParam<Reading> {};

TEST_P(Grammar, TakesTheFirstKeyOrReplyWhole)
{
    const Reading& row = GetParam();
    KeyState state = KeyState::incomplete;
    const std::size_t taken = taken_by_grammar(row.input, state, KeyTable(row.keys));
    EXPECT_EQ(taken, row.taken) << shown(row.input);
    EXPECT_STREQ(name_of(state), name_of(row.state)) << shown(row.input);
}

// A console whose keys other terminals send as reports or as the start of
// longer keys (scoansi): F1 "Esc [ M", F3 "Esc [ O", Page Up "Esc [ I".
const std::vector<std::string> sco_console = {"\x1b[M", "\x1b[O", "\x1b[I", "\x1b[A"};

INSTANTIATE_TEST_SUITE_P(
    Keys, Grammar,
    testing::Values(
        // TERM's keys first: a whole one is a key press, a proper prefix goes on.
        Reading{"terms_f3_not_focus_out", "\x1b[Oyz", 3, KeyState::press, sco_console},
        Reading{"terms_page_up_not_focus_in", "\x1b[Iyz", 3, KeyState::press, sco_console},
        Reading{"terms_f1_not_x10_mouse", "\x1b[Myz", 3, KeyState::press, sco_console},
        Reading{"terms_key_not_linux_f1_prefix", "\x1b[[yz", 3, KeyState::press, {"\x1b[["}},
        Reading{"terms_key_prefix_goes_on", "\x1b[[15~yz", 6, KeyState::press, {"\x1b[[15~"}},
        Reading{
            "terms_key_and_a_longer_one", "\x1b[O", 3, KeyState::incomplete, {"\x1b[O", "\x1b[O2"}},
        // What the entry does not name, or without one, the grammar decides.
        Reading{"not_in_terms_keys", "\x1b[Byz", 3, KeyState::press, sco_console},
        // Each of the bytes read is the start of one of TERM's keys, and the
        // last is a key's last: no key, all the same.
        Reading{"terms_keys_alike_but_before_the_last_byte",
                "\x1b[Iyz",
                3,
                KeyState::report,
                {"\x1bOI", "\x1b[Z"}},
        Reading{"report_not_in_terms_keys", "\x1b[<0;3;4Myz", 9, KeyState::report, sco_console},
        Reading{"focus_out_without_terms_keys", "\x1b[Oyz", 3, KeyState::report},
        Reading{"x10_mouse_without_terms_keys", "\x1b[M !!yz", 6, KeyState::report},
        // Replies to queries no one read: whole, and no key press.
        Reading{"device_attributes", "\x1b[?64;1;2cyz", 10, KeyState::report},
        Reading{"secondary_device_attributes", "\x1b[>41;379;0cyz", 12, KeyState::report},
        Reading{"cursor_position", "\x1b[12;40Ryz", 8, KeyState::report},
        Reading{"cursor_position_dec", "\x1b[?12;40;1Ryz", 11, KeyState::report},
        Reading{"status_ok", "\x1b[0nyz", 4, KeyState::report},
        Reading{"mode_status", "\x1b[?2004;2$yyz", 11, KeyState::report},
        Reading{"ansi_mode_status", "\x1b[4;2$yyz", 7, KeyState::report},
        Reading{"keyboard_flags", "\x1b[?1uyz", 5, KeyState::report},
        Reading{"osc_colour_to_st", "\x1b]11;rgb:0000/0000/0000\x1b\\yz", 25, KeyState::report},
        Reading{"osc_colour_to_bel", "\x1b]10;rgb:ffff/ffff/ffff\ayz", 24, KeyState::report},
        Reading{"dcs_version", "\x1bP>|xterm(379)\x1b\\yz", 16, KeyState::report},
        Reading{"apc_graphics", "\x1b_Gi=1;OK\x1b\\yz", 11, KeyState::report},
        Reading{"pm_string", "\x1b^note\x1b\\yz", 8, KeyState::report},
        Reading{"sos_string", "\x1bXnote\x1b\\yz", 8, KeyState::report},
        // ...but what a key sends stays a key: xterm's Ctrl+F3, rxvt's Shift+Right.
        Reading{"ctrl_f3_xterm", "\x1b[1;5Ryz", 6, KeyState::press},
        Reading{"shift_right_rxvt", "\x1b[cyz", 3, KeyState::press},
        Reading{"shift_insert_rxvt", "\x1b[2$yz", 4, KeyState::press},
        // Alt+] and Alt+P alone start a string: they are whole when nothing follows.
        Reading{"alt_bracket_alone", "\x1b]", 2, KeyState::incomplete},
        Reading{"alt_p_alone", "\x1bP", 2, KeyState::incomplete},
        // A bracketed paste is one key press, up to its end marker.
        Reading{"paste", "\x1b[200~text\x1b[201~yz", 16, KeyState::press},
        Reading{"paste_of_keys", "\x1b[200~\x1b[A\x1b\x1b[201~yz", 16, KeyState::press},
        Reading{"paste_without_end", "\x1b[200~text", 10, KeyState::incomplete},
        // The kitty keyboard protocol with event types: a release is no key press,
        // nor is a modifier alone; a press or a repeat is one.
        Reading{"kitty_release", "\x1b[13;1:3uyz", 9, KeyState::report},
        Reading{"kitty_release_of_up", "\x1b[1;1:3Ayz", 8, KeyState::report},
        Reading{"kitty_release_of_f5", "\x1b[15;1:3~yz", 9, KeyState::report},
        Reading{"kitty_release_with_alternates", "\x1b[97:65;2:3uyz", 12, KeyState::report},
        Reading{"kitty_shift_alone", "\x1b[57441;2uyz", 10, KeyState::report},
        Reading{"kitty_press", "\x1b[13;1:1uyz", 9, KeyState::press},
        Reading{"kitty_repeat", "\x1b[97;1:2uyz", 9, KeyState::press},
        Reading{"kitty_plain", "\x1b[97uyz", 5, KeyState::press},
        // X10 mouse reports with UTF-8 coordinates (mode 1005), whole.
        Reading{"x10_utf8_column_96", "\x1b[M \xc2\x80!yz", 7, KeyState::report},
        Reading{"x10_utf8_both_beyond", "\x1b[M#\xc3\xa0\xc2\x90yz", 8, KeyState::report},
        Reading{"x10_raw_far_corner", "\x1b[M#\xff\xffyz", 6, KeyState::report}),
    [](const testing::TestParamInfo<Reading>& param_info) { return param_info.param.name; });

class TerminfoKeys : public testing::TestWithParam<std::string> {};

// Whether the grammar, with the table, takes each key of the terminal as a
// key press, whole, and nothing typed after it; if not, which it does not.
testing::AssertionResult grammar_takes_each_whole(const std::string& terminal,
                                                  const KeyTable& table = KeyTable())
{
    std::string failed;
    for (const Capability& key : keys_of(terminal)) {
        KeyState state = KeyState::incomplete;
        const std::size_t taken = taken_by_grammar(key.bytes + typed_ahead, state, table);
        if (taken != key.bytes.size() || state != KeyState::press) {
            failed += "\n  " + key.name + " (" + shown(key.bytes) + "): took " +
                      std::to_string(taken) + " bytes" +
                      (state == KeyState::report ? ", as a report" : "");
        }
    }
    if (failed.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << terminal << "'s keys not taken whole, and alone:" << failed;
}

TEST_P(TerminfoKeys, GrammarAloneTakesEachWholeAndNothingAfter)
{
    EXPECT_TRUE(grammar_takes_each_whole(GetParam()));
}

// An environment variable set (or, to nullptr, unset) while it lives.
class Setting {
public:
    Setting(const char* name, const char* value) : name_(name)
    {
        if (const char* before = std::getenv(name)) {
            before_ = before;
        }
        if (value == nullptr) {
            unsetenv(name);
        } else {
            setenv(name, value, 1);
        }
    }
    ~Setting()
    {
        if (before_) {
            setenv(name_, before_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;
    Setting(Setting&&) = delete;
    Setting& operator=(Setting&&) = delete;

private:
    const char* name_;
    std::optional<std::string> before_;
};

struct NamedKey {
    std::string name;
    std::string bytes;
};

// TERM's keys, read as PAUSE reads them, from the system's database.
std::vector<NamedKey> library_keys()
{
    std::vector<TerminfoKey> keys(KeyTable::capacity);
    keys.resize(terminal_keys(keys.data(), keys.size()));
    std::vector<NamedKey> named(keys.size());
    std::transform(keys.begin(), keys.end(), named.begin(), [](const TerminfoKey& key) {
        return NamedKey{std::string(key.name), std::string(key.bytes)};
    });
    return named;
}

std::vector<NamedKey> library_keys_of(const std::string& terminal)
{
    const Setting term("TERM", terminal.c_str());
    const Setting terminfo("TERMINFO", nullptr);
    const Setting terminfo_dirs("TERMINFO_DIRS", nullptr);
    return library_keys();
}

// A table of the terminal's keys, with the strings it views.
struct TableOf {
    explicit TableOf(const std::string& terminal)
    {
        const std::vector<NamedKey> keys = library_keys_of(terminal);
        sequences.resize(keys.size());
        std::transform(keys.begin(), keys.end(), sequences.begin(),
                       [](const NamedKey& key) { return key.bytes; });
        table = KeyTable(sequences);
    }
    std::vector<std::string> sequences;
    KeyTable table;
};

class TerminfoEntry : public testing::TestWithParam<std::string> {};

TEST_P(TerminfoEntry, LibraryGivesEveryKeyOfTheEntry)
{
    std::map<std::string, std::string> expected;
    for (const Capability& key : keys_of(GetParam())) {
        expected[key.name] = shown(key.bytes);
    }
    std::map<std::string, std::string> read;
    for (const NamedKey& key : library_keys_of(GetParam())) {
        read[key.name] = shown(key.bytes);
    }
    EXPECT_EQ(read, expected);
}

TEST_P(TerminfoEntry, GrammarWithTheEntryTakesEachWholeAndNothingAfter)
{
    const TableOf keys(GetParam());
    EXPECT_TRUE(grammar_takes_each_whole(GetParam(), keys.table));
}

// What xterm's entry names among its keys, as the database has it: kmous
// (how a mouse report begins, "Esc [ <" here) is no key; the keys are there
// with their bytes. And xterm+focus, whose kxIN and kxOUT begin the focus
// reports.
TEST(TerminfoEntry, ReportsOfTheEntryAreNoKeys)
{
    std::map<std::string, std::string> read;
    for (const NamedKey& key : library_keys_of("xterm")) {
        read[key.name] = key.bytes;
    }
    EXPECT_EQ(read.count("kmous"), 0U);
    EXPECT_EQ(read["kf1"], "\x1bOP");
    EXPECT_EQ(read["kcuu1"], "\x1bOA");
    EXPECT_EQ(read["kf5"], "\x1b[15~");
    EXPECT_EQ(read["kUP5"], "\x1b[1;5A");

    std::map<std::string, std::string> focus;
    for (const NamedKey& key : library_keys_of("xterm+focus")) {
        focus[key.name] = key.bytes;
    }
    EXPECT_EQ(focus.count("kxIN") + focus.count("kxOUT"), 0U);
}

TEST(TerminfoEntry, NoneWithoutAKnownTerminal)
{
    for (const char* terminal : {"", "no-such-terminal"}) {
        EXPECT_TRUE(library_keys_of(terminal).empty()) << "TERM=" << terminal;
    }
    EXPECT_FALSE(library_keys_of("xterm").empty());
}

// An entry of the test's own, with a standard and an extended key, compiled
// with tic into a folder of its own: where TERMINFO or TERMINFO_DIRS names
// a folder, ncurses looks there first, and so does PAUSE, also with the
// library linked in statically.
TEST(TerminfoEntry, FoundWhereTerminfoOrTerminfoDirsSay)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("key_test-terminfo." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path source = folder / "entry.src";
    std::ofstream(source) << "fisika-test|a terminal of the key test,\n"
                             "\tkf1=\\E[M, kUP5=\\E[1;5A,\n";
    const std::string compile =
        std::string(TIC) + " -x -o " + folder.string() + " " + source.string() + " 2>&1";
    ASSERT_EQ(std::system(compile.c_str()), 0) << compile;

    const std::map<std::string, std::string> expected = {{"kf1", "\\E[M"}, {"kUP5", "\\E[1;5A"}};
    const auto keys_with = [](const char* terminfo, const char* terminfo_dirs) {
        const Setting term("TERM", "fisika-test");
        const Setting terminfo_setting("TERMINFO", terminfo);
        const Setting terminfo_dirs_setting("TERMINFO_DIRS", terminfo_dirs);
        std::map<std::string, std::string> read;
        for (const NamedKey& key : library_keys()) {
            read[key.name] = shown(key.bytes);
        }
        return read;
    };
    const std::string dirs = "/nonexistent:" + folder.string();
    EXPECT_EQ(keys_with(folder.c_str(), nullptr), expected) << "TERMINFO";
    EXPECT_EQ(keys_with(nullptr, dirs.c_str()), expected) << "TERMINFO_DIRS";
    EXPECT_TRUE(keys_with(nullptr, nullptr).empty()) << "the system's database has no such entry";
    std::filesystem::remove_all(folder);
}

// The database's two layouts: each entry under its name's first letter, or
// under that letter's hex code, as where file names do not tell case apart.
// A curses library reads one of them alone: an entry under its letter in
// any folder comes before one under the hex code in a folder before it.
TEST(TerminfoEntry, FoundInEitherLayoutUnderItsLetterFirst)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("key_test-layouts." + std::to_string(getpid()));
    const auto compile = [&folder](const std::string& database, const std::string& kf1) {
        const std::filesystem::path source = folder / (database + ".src");
        std::filesystem::create_directories(folder / database);
        std::ofstream(source) << "fisika-test|a terminal of the key test,\n\tkf1=" << kf1 << ",\n";
        const std::string command = std::string(TIC) + " -x -o " + (folder / database).string() +
                                    " " + source.string() + " 2>&1";
        return std::system(command.c_str()) == 0;
    };
    ASSERT_TRUE(compile("hex", "\\E[M"));
    std::filesystem::rename(folder / "hex" / "f", folder / "hex" / "66");
    ASSERT_TRUE(compile("letter", "\\E[N"));
    const auto kf1_with = [](const std::string& terminfo_dirs) {
        const Setting term("TERM", "fisika-test");
        const Setting terminfo("TERMINFO", nullptr);
        const Setting dirs("TERMINFO_DIRS", terminfo_dirs.c_str());
        std::string kf1;
        for (const NamedKey& key : library_keys()) {
            kf1 += key.name == "kf1" ? shown(key.bytes) : "";
        }
        return kf1;
    };
    EXPECT_EQ(kf1_with((folder / "hex").string()), "\\E[M") << "under the hex code";
    EXPECT_EQ(kf1_with((folder / "hex").string() + ":" + (folder / "letter").string()), "\\E[N")
        << "under the letter, in a folder after";
    std::filesystem::remove_all(folder);
}

std::string name_of_terminal(const testing::TestParamInfo<std::string>& param_info)
{
    std::string name = param_info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoKeys, testing::ValuesIn(common_terminals),
                         name_of_terminal);
INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoEntry, testing::ValuesIn(all_terminals()),
                         name_of_terminal);

// --- PAUSE in a terminal -----------------------------------------------------

// PAUSE run for every distinct key of every terminal, each on a terminal of
// its own led by a shell, whose TERM names the first terminal that sends
// the key, a batch at a time.
TEST(TerminfoKeysInATerminal, EachEndsThePauseAndLeavesTheLettersTypedAfterIt)
{
    std::map<std::string, std::string> named;   // bytes, and who sends them
    std::map<std::string, std::string> term_of; // bytes, and the TERM to send them with
    for (const std::string& terminal : all_terminals()) {
        for (const Capability& key : keys_of(terminal)) {
            named[key.bytes] += " " + key.terminal + "." + key.name;
            term_of.emplace(key.bytes, terminal);
        }
    }
    // The terminal's signal characters raise their signal instead: linux's
    // kspd is Ctrl-Z, the suspend character (see the Stop cases).
    for (const char* signal_character : {"\x03", "\x1c", "\x1a"}) {
        named.erase(signal_character);
    }

    const std::string prompt = prompt_in("C");
    constexpr std::size_t batch_size = 16;
    struct Run {
        std::string bytes;
        std::unique_ptr<Pty> pty;
        bool prompted = false;
    };
    std::string failed;
    for (auto batch = named.begin(); batch != named.end();) {
        std::vector<Run> runs;
        for (; batch != named.end() && runs.size() < batch_size; ++batch) {
            runs.push_back(
                {batch->first,
                 std::make_unique<Pty>(std::vector<std::string>{PAUSE_PATH}, path_with_bin(),
                                       Pty::Session::job, Pty::Blocking::yes,
                                       std::vector<std::string>{"TERM=" + term_of[batch->first]})});
        }
        for (Run& run : runs) {
            run.prompted = run.pty->read_until(prompt);
            if (run.prompted) {
                run.pty->send(run.bytes + typed_ahead);
            }
        }
        for (Run& run : runs) {
            const std::string who = "\n  " + shown(run.bytes) + " of" + named[run.bytes] + ": ";
            if (!run.prompted) {
                failed += who + "no prompt";
                continue;
            }
            const int status = run.pty->wait();
            const std::string left = run.pty->unread_input();
            const std::string settings =
                describe_difference(run.pty->attributes_at_start(), run.pty->attributes());
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || left != typed_ahead ||
                !settings.empty()) {
                failed += who + describe_status(status) + ", left \"" + shown(left) + "\"" +
                          (settings.empty() ? "" : ", settings changed: " + settings);
            }
        }
    }
    EXPECT_TRUE(failed.empty()) << "keys after which \"" << typed_ahead
                                << "\" was not left alone:" << failed;
}

} // namespace
