// Which bytes make one key: the grammar of what a terminal sends, apart from
// reading and timing. The reader asks after each byte whether the key goes
// on; it reads the next byte only then, and only if it comes at once, so
// that nothing of the next key is taken.

#pragma once

#include <string>
#include <string_view>
#include <vector>

// How the terminal encodes a character, as the locale says.
enum class Charset {
    utf8,
    single_byte, // every byte a character: ISO-8859-1, KOI8-R, ...
    multibyte,   // another multibyte encoding, as the C library knows it (EUC-JP, GB18030, ...)
};

// The character set of the locale that setlocale() has set (LC_CTYPE). The
// C and POSIX locales name ASCII, which has no byte above 0x7F; the
// terminal still sends UTF-8 there, as terminals do today.
Charset charset_of_locale();

// The keys the terminal names as its own (its terminfo entry's key
// capabilities), each a sequence of bytes. Empty, it names none.
class KeyTable {
public:
    KeyTable() = default;
    explicit KeyTable(std::vector<std::string> keys);

    enum class Match {
        none,             // neither a key nor the start of one
        prefix,           // the start of a key, and not a key
        whole,            // a key, and not the start of another
        whole_and_prefix, // a key, and the start of a longer one
    };
    [[nodiscard]] Match match(std::string_view bytes) const;

private:
    std::vector<std::string> keys_; // sorted, each once
};

enum class KeyState {
    incomplete, // the key goes on, if a byte comes at once; if none does, it is whole
    press,      // a whole key press
    report,     // whole, and what the terminal sends of its own: no key press
};

// What bytes are, read from the first byte of a key on, each one read
// because the bytes before it were incomplete. A key is one of:
//   a character, in the locale's character set;
//   Esc alone (incomplete: it is whole when nothing follows at once);
//   Esc and a CSI ("Esc [") or SS3 ("Esc O") sequence: arrows, F-keys;
//   Esc and another key, as Alt sends it: Alt+x, Alt+e-acute, Alt+Up ("Esc Esc [ A");
//   a bracketed paste, "Esc [ 200 ~" up to "Esc [ 201 ~", whatever it holds.
// What the terminal sends of its own is a report, read whole too: focus and
// mouse reports (X10, also with UTF-8 coordinates; SGR; urxvt's), replies
// to queries (device attributes, status, the cursor's position; OSC, DCS,
// APC, PM and SOS strings up to ST or BEL), and, under the kitty keyboard
// protocol, a key's release and a modifier key alone. "Esc ]", "Esc P" and
// the like start a string: alone, they are Alt and a key.
// A byte that no key has at that place ends the key it was read for.
// Multibyte characters go by the forms of their character set, UTF-8 or one
// of the others that glibc has locales for (EUC-JP, GB18030, ...); those of
// any other set by mbrlen(), in the current locale, where the C library is
// not static.
// A character of several code points (an emoji with a modifier, a flag, a
// letter with a combining mark) is several characters here: its later code
// points are left. Telling them apart would mean reading ahead, which would
// take keys typed ahead too.
KeyState key_state(std::string_view bytes, Charset charset);

// The same, but with the terminal's own keys first, as curses reads keys:
// a key of the table is a whole key press, and a proper prefix of one goes
// on, whatever the grammar makes of those bytes; the grammar decides the
// rest.
KeyState key_state(std::string_view bytes, Charset charset, const KeyTable& table);
