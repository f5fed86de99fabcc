// libFuzzer: the key parser fed anything, in every kind of character set and
// with the key tables of several terminals, one byte at a time, with the
// waits for a byte running out and the terminal's time running out between
// them. The parser may only ever say what bytes are; it keeps no more than a
// key's first bytes, and its work a byte is bounded (a slow input is one
// libFuzzer's -timeout stops).
//
// Input: a byte choosing the locale, a byte choosing the table, then the
// bytes; 0xFF followed by a byte is a wait that ran out (even) or the
// terminal's time running out (odd), 0xFF 0xFF a 0xFF fed.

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
constexpr auto locales = [] {
    std::array<const char*, test_locales.size() + 1> all{"C"};
    for (std::size_t i = 0; i < test_locales.size(); ++i) {
        all[i + 1] = test_locales[i];
    }
    return all;
}();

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
    const int wanted = data[0] % static_cast<int>(locales.size());
    if (wanted != current_locale) {
        if (std::setlocale(LC_CTYPE, locales[static_cast<std::size_t>(wanted)]) == nullptr) {
            std::setlocale(LC_CTYPE, "C");
        }
        current_locale = wanted;
    }
    const std::vector<std::string>& keys = tables()[data[1] % tables().size()];
    const KeyTable table(keys);
    KeyParser parser(charset_of_locale(), SignalCharacters{0x03, 0x1c});
    parser.use_table(&table);
    for (std::size_t i = 2; i < size; ++i) {
        std::uint8_t byte = data[i];
        if (byte == 0xFF && i + 1 < size && data[i + 1] != 0xFF) {
            ++i;
            if ((data[i] & 1) == 0) {
                parser.gap();
            } else {
                parser.expire();
            }
            continue;
        }
        if (byte == 0xFF) {
            ++i;
        }
        const Step step = parser.feed(byte);
        if (parser.bytes().size() > KeyTable::longest_key) {
            std::abort(); // it keeps more than a key's bytes
        }
        if (step != Step::press && step != Step::report && step != Step::key_goes_on &&
            step != Step::terminal_goes_on && step != Step::paste_goes_on) {
            std::abort();
        }
    }
    return 0;
}
