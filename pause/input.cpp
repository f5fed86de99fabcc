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
        if (!read_ && (byte < printable_first || byte > printable_last)) {
            read_ = true;
            const std::size_t count = terminal_keys(keys_.data(), keys_.size());
            for (std::size_t i = 0; i < count; ++i) {
                // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
                table_.add(keys_[i].bytes);
            }
        }
        return read_ ? &table_ : nullptr;
    }

private:
    bool read_ = false;
    std::array<TerminfoKey, KeyTable::capacity> keys_{};
    KeyTable table_;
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
    // In static storage, whose pages are touched only where the table is
    // read: most waits end on a letter, and need none of it.
    static TerminalKeys keys;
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
            const long long now = monotonic_ms();
            for (std::size_t i = 0; i < size; ++i) {
                // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): size fits
                const unsigned char byte = block[i];
                if (reading.between_keys()) {
                    reading.use_table(keys.for_key_from(byte));
                }
                reading.byte(byte, now);
            }
        }
        if (reading.step() == Step::press || read == Read::end) {
            press = reading.press();
            return KeyRead::press;
        }
    }
}
