// libFuzzer: the key parser fed anything, in every kind of character set and
// with the key tables of several terminals, one byte at a time, with the
// waits for a byte running out and the terminal's time running out between
// them. It keeps no more than a key's first bytes, and its work a byte is
// bounded (a slow input is one libFuzzer's -timeout stops). Each key is read
// from the same start, whatever came before it: a parser made anew where a
// key begins says at each byte what the one that read on says, and takes
// the same key.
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
    const Charset charset = charset_of_locale();
    const auto made_anew = [&table, charset] {
        KeyParser made(charset, SignalCharacters{0x03, 0x1c});
        made.use_table(&table);
        return made;
    };
    KeyParser parser = made_anew();
    KeyParser anew = made_anew(); // started where the key being read began
    bool in_a_key = false;        // a byte read since the last key ended
    for (std::size_t i = 2; i < size; ++i) {
        std::uint8_t byte = data[i];
        Step step = Step::key_goes_on;
        if (byte == 0xFF && i + 1 < size && data[i + 1] != 0xFF) {
            ++i;
            if ((data[i] & 1) != 0) {
                parser.expire();
                anew.expire();
                continue;
            }
            step = parser.gap();
            const Step anew_step = anew.gap();
            if (!in_a_key) {
                continue; // no key to end: PAUSE's reader waits for none there
            }
            if (anew_step != step) {
                std::abort(); // what came before the key changed what it is
            }
        } else {
            if (byte == 0xFF) {
                ++i;
            }
            step = parser.feed(byte);
            if (parser.bytes().size() > KeyTable::longest_key) {
                std::abort(); // it keeps more than a key's bytes
            }
            if (anew.feed(byte) != step) {
                std::abort(); // what came before the key changed what it is
            }
            in_a_key = true;
        }
        if (step == Step::press &&
            (anew.press() != parser.press() || anew.bytes() != parser.bytes())) {
            std::abort(); // what came before the key changed which key it is
        }
        if (step == Step::press || step == Step::report) {
            anew = made_anew();
            in_a_key = false;
        }
    }
    return 0;
}
