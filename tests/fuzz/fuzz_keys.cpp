// libFuzzer: the key reader fed anything, in every kind of character set and
// with the key tables of several terminals, one byte at a time, with pauses
// on its clock between them, so that every wait runs out somewhere: the key
// gap, the piece gap, the terminal's time, a paste's quiet. The reader may
// only ever say what bytes are; it keeps no more than a key's first bytes,
// its work a byte is bounded (a slow input is one libFuzzer's -timeout
// stops), and once nothing more comes, every state ends within its bound
// but a paste, which the interrupt key alone then ends. Each key is read
// from the same start, whatever came before it: a reader made anew where a
// key begins says at each byte what the one that read on says, and takes
// the same key.
//
// Input: a byte choosing the locale, a byte choosing the table, then the
// bytes; 0xFF followed by a byte n is a pause of n times 20 ms, 0xFF 0xFF a
// 0xFF fed.

#include <array>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "key.hpp"
#include "test_locales.hpp"

namespace {

// C, and every locale the tests run in: each kind of character set.
constexpr std::size_t locale_count = test_locales.size() + 1;

const char* locale_at(std::size_t index)
{
    return index == 0 ? "C" : test_locales.at(index - 1);
}

// Key tables in the forms terminals have them: xterm's, rxvt's, the Linux
// console's and scoansi's, whose keys are others' reports.
const std::vector<std::vector<std::string>>& tables()
{
    static const std::vector<std::vector<std::string>> keys = {
        {},
        {"\x1bOP", "\x1bOQ", "\x1b[15~", "\x1b[1;2P", "\x1b[A", "\x1b[1;5A", "\x1b[200~", "\x7f"},
        {"\x1b[11~", "\x1b[2$", "\x1b[7$", "\x1b[a", "\x1bOa", "\x1b[7^"},
        {"\x1b[[A", "\x1b[[E", "\x1b[1~", "\x1b[25~", "\x1a"},
        {"\x1b[M", "\x1b[O", "\x1b[I", "\x1b[A", "\x1b[N"},
    };
    return keys;
}

int current_locale = -1;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const int wanted = data[0] % static_cast<int>(locale_count);
    if (wanted != current_locale) {
        if (std::setlocale(LC_CTYPE, locale_at(static_cast<std::size_t>(wanted))) == nullptr) {
            std::setlocale(LC_CTYPE, "C");
        }
        current_locale = wanted;
    }
    const std::vector<std::string>& keys = tables()[data[1] % tables().size()];
    const KeyTable table(keys);
    constexpr int interrupt = 0x03;
    const Charset charset = charset_of_locale();
    const auto made_anew = [&table, charset] {
        KeyReading made(charset, SignalCharacters{interrupt, 0x1c});
        made.use_table(&table);
        return made;
    };
    KeyReading reading = made_anew();
    KeyReading anew = made_anew(); // started where the key being read began
    long long now = 0;
    // The waits that run out within pause_ms, for both.
    const auto wait = [&](long long pause_ms) {
        for (int left = reading.timeout_ms(); left >= 0 && left < pause_ms;
             left = reading.timeout_ms()) {
            now += left;
            pause_ms -= left;
            const Step step = reading.timeout();
            if (anew.timeout_ms() != left || anew.timeout() != step) {
                std::abort(); // what came before the key changed what it is
            }
            if (reading.between_keys()) {
                anew = made_anew();
            }
        }
        now += pause_ms;
    };
    constexpr long long pause_unit_ms = 20;
    for (std::size_t i = 2; i < size; ++i) {
        std::uint8_t byte = data[i];
        if (byte == 0xFF && i + 1 < size && data[i + 1] != 0xFF) {
            ++i;
            wait(static_cast<long long>(data[i]) * pause_unit_ms);
            continue;
        }
        if (byte == 0xFF) {
            ++i;
        }
        const Step step = reading.byte(byte, now);
        if (reading.bytes().size() > KeyTable::longest_key) {
            std::abort(); // it keeps more than a key's bytes
        }
        if (anew.byte(byte, now) != step) {
            std::abort(); // what came before the key changed what it is
        }
        if (step == Step::press &&
            (anew.press() != reading.press() || anew.bytes() != reading.bytes())) {
            std::abort(); // what came before the key changed which key it is
        }
        if (reading.read_ahead() < 1) {
            std::abort();
        }
        if (reading.between_keys()) {
            anew = made_anew();
        }
    }
    // Nothing more comes: within the bound the reader waits for a key, or
    // holds a quiet paste, which the interrupt key alone ends.
    const long long bound = terminal_time_ms + 2LL * piece_gap_ms + paste_quiet_ms;
    wait(bound);
    if (reading.timeout_ms() >= 0) {
        std::abort(); // a state that waits on
    }
    if (reading.step() == Step::paste_quiet) {
        reading.byte(interrupt, now);
        if (reading.timeout() != Step::press || reading.press() != Press::interrupt) {
            std::abort(); // no way out of the paste
        }
    }
    return 0;
}
