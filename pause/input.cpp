#include "input.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <array>

#include "terminfo.hpp"

namespace {

// The bytes of one key come in one write of the terminal (one packet over
// ssh), so they are all there at once. The key gap is how long to wait for
// the rest of a key that has begun: far longer than such bytes take to
// come, too short for a person to notice after Esc, and well under the
// 30 ms in which a held key repeats, so that each Esc of a held Esc is a key
// of its own and what is typed after them stays. A slow serial line may
// need longer: ESCDELAY, in milliseconds, sets it, as for curses programs.
constexpr int default_key_gap_ms = 10;

int key_gap_ms()
{
    const char* setting = std::getenv("ESCDELAY");
    if (setting == nullptr || *setting == '\0') {
        return default_key_gap_ms;
    }
    char* end = nullptr;
    errno = 0;
    const long gap = std::strtol(setting, &end, 10);
    if (*end != '\0' || errno != 0 || gap < 0 || gap > INT_MAX) {
        return default_key_gap_ms;
    }
    return static_cast<int>(gap);
}

// What only the terminal sends (a reply, a report, a key with parameters, a
// paste) may reach PAUSE in pieces, as over ssh or on a busy machine: the
// next piece is waited for this long. A reply that never ends is given up
// after its overall time, its rest dropped as it comes; a paste ends only at
// its end marker, however long it is.
constexpr int piece_gap_ms = 1000;
constexpr long long terminal_time_ms = 5000;

// TERM's keys, read from its terminfo entry once, only when a byte comes
// that could begin one: every key of every entry begins with a control
// byte or one above ASCII; letters and digits never wait for it. The entry
// stays loaded until PAUSE ends: ncurses frees some parts of a damaged one
// twice.
class TerminalKeys {
public:
    const KeyTable* for_key_from(unsigned char byte)
    {
        constexpr unsigned char printable_first = 0x20;
        constexpr unsigned char printable_last = 0x7E;
        if (!read_ && (byte < printable_first || byte > printable_last)) {
            read_ = true;
            const std::size_t count = terminal_keys(keys_.data(), keys_.size());
            for (std::size_t i = 0; i < count; ++i) {
                // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
                table_.add(keys_[i].bytes);
            }
            table_.sort();
        }
        return read_ ? &table_ : nullptr;
    }

private:
    bool read_ = false;
    std::array<TerminfoKey, KeyTable::capacity> keys_{};
    KeyTable table_;
};

// How long to wait for the next byte of what the bytes so far are; past
// the time of what only the terminal sends, the rest is dropped as it comes.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): of different units
int timeout_for(Step step, KeyParser& parser, int key_gap, long long terminal_since)
{
    switch (step) {
    case Step::key_goes_on:
        return key_gap;
    case Step::terminal_goes_on: {
        const long long left = terminal_time_ms - (monotonic_ms() - terminal_since);
        if (left <= 0) {
            parser.expire();
            return key_gap;
        }
        return left < piece_gap_ms ? static_cast<int>(left) : piece_gap_ms;
    }
    default:
        return -1;
    }
}

} // namespace

KeyRead read_key_press(TerminalSession& session, Press& press)
{
    KeyParser parser(charset_of_locale(), TerminalSession::signal_characters());
    const int key_gap = key_gap_ms();
    // In static storage, whose pages are touched only where the table is
    // read: most waits end on a letter, and need none of it.
    static TerminalKeys keys;
    Step step = Step::report;
    long long terminal_since = 0;
    for (;;) {
        const bool first = step == Step::press || step == Step::report;
        Read read = Read::none;
        unsigned char byte = 0;
        switch (session.wait_for_input(timeout_for(step, parser, key_gap, terminal_since))) {
        case Ready::input:
            read = session.read_byte(byte);
            break;
        case Ready::timeout:
            step = parser.gap();
            break;
        case Ready::lost:
            return KeyRead::lost;
        case Ready::error:
            return KeyRead::error;
        }
        if (read == Read::error) {
            return KeyRead::error;
        }
        if (read == Read::end && first) {
            return KeyRead::end;
        }
        if (read == Read::byte) {
            if (first) {
                parser.use_table(keys.for_key_from(byte));
            }
            const Step before = step;
            step = parser.feed(byte);
            if (step == Step::terminal_goes_on && before != Step::terminal_goes_on) {
                terminal_since = monotonic_ms();
            }
        }
        if (step == Step::press || read == Read::end) {
            press = parser.press();
            return KeyRead::press;
        }
    }
}
