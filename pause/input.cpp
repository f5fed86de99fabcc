#include "input.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <algorithm>
#include <array>

#include "terminfo.hpp"

namespace {

// A slow serial line may need a longer key gap than key.hpp's: ESCDELAY,
// in milliseconds, sets it, as for curses programs.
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

// TERM's keys, read from its terminfo entry once, only when a byte comes
// that could begin one: every key of every entry begins with a control
// byte or one above ASCII; letters and digits never wait for it. The
// strings are the entry's own, which stays read until PAUSE ends.
class TerminalKeys {
public:
    const KeyTable* for_key_from(unsigned char byte)
    {
        constexpr unsigned char printable_first = 0x20;
        constexpr unsigned char printable_last = 0x7E;
        if (table_ == nullptr && (byte < printable_first || byte > printable_last)) {
            // In static storage, off the stack, which may be small; its
            // pages are touched only here: most waits end on a letter, and
            // need none of it.
            static KeyTable table;
            table.fill(terminal_key_bytes);
            table_ = &table;
        }
        return table_;
    }

private:
    const KeyTable* table_ = nullptr;
};

// The time a block of bytes came, read once, and only where it counts: a
// clock's first reading costs a page of the system's.
class BlockTime {
public:
    long long operator()()
    {
        if (now_ < 0) {
            now_ = monotonic_ms();
        }
        return now_;
    }

private:
    long long now_ = -1;
};

} // namespace

// A key's first byte is read only after the wait has looked that the
// terminal is still its own (terminal.hpp). The bytes queued behind it are
// read without looking again, as many at once as belong to the key for
// sure (inside a paste, the rest of its end marker): a byte once read
// cannot be given back, and none after the key may be taken.
KeyRead read_key_press(TerminalSession& session, Press& press)
{
    KeyReading reading(charset_of_locale(), TerminalSession::signal_characters(), key_gap_ms());
    TerminalKeys keys;
    constexpr std::size_t block_size = 64; // more than any read ahead
    std::array<unsigned char, block_size> block{};
    for (;;) {
        const bool first = reading.between_keys();
        std::size_t size = 0;
        Read read = Read::none;
        if (!first) {
            size = std::min(reading.read_ahead(), block.size());
            read = session.read_queued(block.data(), size);
        }
        if (read == Read::none) {
            switch (session.wait_for_input(reading.timeout_ms())) {
            case Ready::input:
                size = 1;
                read = session.read_queued(block.data(), size);
                break;
            case Ready::timeout:
                reading.timeout();
                break;
            case Ready::lost:
                return KeyRead::lost;
            case Ready::error:
                return KeyRead::error;
            }
        }
        if (read == Read::error) {
            return KeyRead::error;
        }
        if (read == Read::end && first) {
            return KeyRead::end;
        }
        if (read == Read::byte) {
            BlockTime came;
            for (std::size_t i = 0; i < size; ++i) {
                // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): size fits
                const unsigned char byte = block[i];
                if (reading.between_keys()) {
                    reading.use_table(keys.for_key_from(byte));
                }
                reading.byte_at(byte, came);
            }
        }
        if (reading.step() == Step::press || read == Read::end) {
            press = reading.press();
            return KeyRead::press;
        }
    }
}
