// Every key that the terminfo database gives common terminals is one key
// to PAUSE: its grammar takes each one whole and nothing after it, and so
// does PAUSE itself, in a pseudo-terminal, with letters typed after it.

#include "key.hpp"
#include "pty.hpp"
#include "stand_in.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/wait.h>

namespace {

// The terminals, by the names of their entries in ncurses' database.
const std::vector<std::string> terminals = {
    "xterm", "xterm-256color", "alacritty",    "st",          "tmux",    "screen",
    "linux", "rxvt",           "rxvt-unicode", "putty",       "konsole", "gnome",
    "vte",   "iterm2",         "mintty",       "ms-terminal", "mlterm",  "Eterm",
    "kterm", "vt100",          "vt220",        "cygwin"};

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

// Every key capability (its name starts with 'k', standard or extended) of
// the terminal's entry, read with infocmp. kmous is not a key but how the
// mouse's reports begin: the report cases of pause_test.cpp have those.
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
        if (name != "kmous") {
            keys.push_back(
                {terminal, name, decode(line.substr(equals + 1, line.size() - equals - 2))});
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
std::size_t taken_by_grammar(std::string_view input, KeyState& state)
{
    std::size_t size = 0;
    do {
        ++size;
        state = key_state(input.substr(0, size), Charset::utf8);
    } while (state == KeyState::incomplete && size < input.size());
    return size;
}

class TerminfoKeys : public testing::TestWithParam<std::string> {};

TEST_P(TerminfoKeys, GrammarTakesEachWholeAndNothingAfter)
{
    std::string failed;
    for (const Capability& key : keys_of(GetParam())) {
        KeyState state = KeyState::incomplete;
        const std::size_t taken = taken_by_grammar(key.bytes + typed_ahead, state);
        if (taken != key.bytes.size() || state != KeyState::press) {
            failed += "\n  " + key.name + " (" + shown(key.bytes) + "): took " +
                      std::to_string(taken) + " bytes" +
                      (state == KeyState::report ? ", as a report" : "");
        }
    }
    EXPECT_TRUE(failed.empty()) << GetParam() << "'s keys not taken whole, and alone:" << failed;
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminfoKeys, testing::ValuesIn(terminals),
                         [](const testing::TestParamInfo<std::string>& param_info) {
                             std::string name = param_info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// --- PAUSE in a terminal -----------------------------------------------------

// PAUSE run for every distinct key of every terminal, each on a terminal of
// its own led by a shell, a batch at a time.
TEST(TerminfoKeysInATerminal, EachEndsThePauseAndLeavesTheLettersTypedAfterIt)
{
    std::map<std::string, std::string> named; // bytes, and who sends them
    for (const std::string& terminal : terminals) {
        for (const Capability& key : keys_of(terminal)) {
            named[key.bytes] += " " + key.terminal + "." + key.name;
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
                {batch->first, std::make_unique<Pty>(std::vector<std::string>{PAUSE_PATH},
                                                     path_with_bin(), Pty::Session::job)});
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
