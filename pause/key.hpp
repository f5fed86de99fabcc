// Which bytes make one key: the grammar of what a terminal sends, apart from
// reading and timing. A KeyParser follows the bytes one at a time, as a
// terminal follows what it receives (ECMA-48's and DEC's states), in
// constant memory and constant work a byte; after each byte it says whether
// what it read is whole, and if not, who is still sending: a person, whose
// next byte of the same key comes at once or never, or the terminal, whose
// next piece may be delayed on its way.

#pragma once

#include <array>
#include <cstddef>
#include <string_view>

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
// capabilities), each a sequence of bytes. The table holds views: the
// strings stay where they are, and must live as long as the table.
class KeyTable {
public:
    // More than any terminfo entry has (xterm's has about 160).
    static constexpr std::size_t capacity = 512;
    // The longest key that the table takes; longer ones are left out.
    static constexpr std::size_t longest_key = 64;

    KeyTable() = default;
    template <class Keys> explicit KeyTable(const Keys& keys)
    {
        for (const auto& key : keys) {
            add(key);
        }
        sort();
    }
    // Adds a key; call sort() once all are there. Empty keys, keys longer
    // than longest_key and keys beyond capacity are left out.
    void add(std::string_view key);
    void sort();

    enum class Match {
        none,             // neither a key nor the start of one
        prefix,           // the start of a key, and not a key
        whole,            // a key, and not the start of another
        whole_and_prefix, // a key, and the start of a longer one
    };
    [[nodiscard]] Match match(std::string_view bytes) const;
    [[nodiscard]] bool empty() const { return size_ == 0; }

private:
    std::array<std::string_view, capacity> keys_{}; // sorted, each once, after sort()
    std::size_t size_ = 0;
};

// What the bytes read so far are, after a byte or after the wait for one.
enum class Step {
    key_goes_on,      // a key goes on if its next byte comes at once; whole if none does
    terminal_goes_on, // what only the terminal sends goes on; its rest may come in pieces
    paste_goes_on,    // a bracketed paste goes on, up to its end marker, however long
    press,            // a whole key press
    report,           // whole, and the terminal's own: no key press
};

// The interrupt and quit characters (Ctrl-C, Ctrl-\) where the wait takes
// them from the terminal as keys; none is -1.
struct SignalCharacters {
    int interrupt = -1;
    int quit = -1;
};

// Which key a press was.
enum class Press { key, interrupt, quit };

// A key is one of:
//   a character, in the locale's character set;
//   Esc alone (whole when nothing follows at once);
//   Esc and a CSI ("Esc [") or SS3 ("Esc O") sequence: arrows, F-keys;
//   Esc and another key, as Alt sends it: Alt+x, Alt+e-acute, Alt+Up ("Esc Esc [ A");
//   a bracketed paste, "Esc [ 200 ~" up to "Esc [ 201 ~", whatever it holds.
// What the terminal sends of its own is a report, read whole too: focus and
// mouse reports (X10, with UTF-8 coordinates where its bytes make
// characters; SGR; urxvt's), replies to queries (device attributes, status,
// the cursor's position, the window's size; OSC, DCS, APC, PM and SOS
// strings up to ST or BEL), and, under the kitty keyboard protocol, a key's
// release and a modifier key alone. "Esc ]", "Esc P" and the like start a
// string: alone, they are Alt and a key. The interrupt and quit characters
// in a string or a sequence with parameters end it and are those keys: a
// terminal never sends them inside one. In a paste they are pasted text.
// A byte that no key has at that place ends the key it was read for; where
// it begins a character, the rest of that character goes with the key, so
// that no half of it is left.
// Multibyte characters go by the forms of their character set, UTF-8 or one
// of the others that glibc has locales for (EUC-JP, GB18030, ...); those of
// any other set by mbrlen(), in the current locale, where the C library is
// not static.
// A character of several code points (an emoji with a modifier, a flag, a
// letter with a combining mark) is several characters here: its later code
// points are left. Telling them apart would mean reading ahead, which would
// take keys typed ahead too.
// TERM's keys come first, as curses reads keys: a key of the table is a
// whole key press, and a proper prefix of one goes on, whatever the grammar
// makes of those bytes; the grammar decides the rest.
class KeyParser {
public:
    explicit KeyParser(Charset charset, SignalCharacters signals = {});

    // The table to match keys against, from the next key on; nullptr for none.
    void use_table(const KeyTable* table) { table_ = table; }

    // Takes the next byte.
    Step feed(unsigned char byte);
    // No byte came while the last step waited: what was read, as it is. A
    // key is whole; what only the terminal sends is dropped, whole.
    Step gap();
    // The terminal has sent for too long: the rest of what it sends is read
    // and dropped until its end, or until it pauses as a person would.
    void expire();

    // After a press: which key it was. The first bytes of the key read, as
    // many as fit: enough for any key of a table.
    [[nodiscard]] Press press() const { return press_; }
    [[nodiscard]] std::string_view bytes() const { return {key_.data(), key_size_}; }

private:
    enum class State {
        ground,
        character,         // within a character of several bytes
        escape,            // Esc
        escape_escape,     // Esc Esc: Alt+Esc, or Alt and a sequence
        csi_entry,         // Esc [
        csi_parameters,    // Esc [ and parameter or intermediate bytes
        linux_function,    // Esc [ [: the Linux console's F1 to F5
        ss3,               // Esc O
        x10,               // Esc [ M and the values read so far
        x10_maybe_utf8,    // three values that may be two, a UTF-8 column
        x10_utf8_row,      // the row of a UTF-8 report, its first byte read
        string_start,      // Esc ] (P, _, ^, X): Alt and a key, if nothing follows
        string_body,       // OSC, DCS, APC, PM, SOS
        string_escape,     // Esc within a string: ST, if '\' follows
        paste,             // within a bracketed paste
        rest_of_character, // the byte that ended a key began a character
        dropping,          // past its time: the rest of a sequence, read and dropped
        table_key,         // the grammar's key is whole; a longer one of the table goes on
    };

    Step start(unsigned char byte);
    Step grammar(unsigned char byte);
    Step character_byte(unsigned char byte);
    Step begin_character(unsigned char byte);
    Step escape_byte(unsigned char byte);
    Step escape_escape_byte(unsigned char byte);
    Step csi_byte(unsigned char byte);
    Step csi_parameter(unsigned char byte, bool entry);
    Step final_byte(unsigned char byte);
    Step ss3_byte(unsigned char byte);
    Step x10_byte(unsigned char byte);
    Step string_byte(unsigned char byte);
    Step paste_byte(unsigned char byte);
    Step dropping_byte(unsigned char byte);
    Step ended_by(unsigned char byte);
    Step done(Step step);
    [[nodiscard]] bool is_signal(unsigned char byte) const;
    Step signal_key(unsigned char byte);
    [[nodiscard]] bool starts_character(unsigned char byte) const;
    [[nodiscard]] bool report_or_reply(unsigned char final) const;

    // Wider members first, which packs the parser tight.
    const KeyTable* table_ = nullptr;
    SignalCharacters signals_;
    Charset charset_;
    State state_ = State::ground;
    Press press_ = Press::key;
    // The grammar's step where its key is whole and the table's goes on.
    Step grammar_step_ = Step::key_goes_on;

    // The key's first bytes, for the table.
    std::size_t key_size_ = 0;
    std::array<char, KeyTable::longest_key> key_{};

    // A character of several bytes: those read, as many as its set needs,
    // and, in UTF-8, how many are still to come.
    static constexpr std::size_t longest_character = 8; // MB_LEN_MAX of glibc's sets, and more
    std::size_t character_size_ = 0;
    std::size_t character_left_ = 0;
    std::array<unsigned char, longest_character> character_{};

    // A CSI sequence's parameters, as far as any report or key needs them.
    std::array<unsigned long, 2> value_{}; // the first two fields' values, up to a bound
    unsigned long event_ = 0;              // the second field's after its ':'
    std::array<unsigned, 2> digits_{};     // the first two fields' digits
    unsigned fields_ = 0;                  // fields, split at ';'
    unsigned event_digits_ = 0;
    unsigned intermediates_ = 0;
    unsigned char marker_ = 0;       // '<', '=', '>' or '?' first, or none
    unsigned char intermediate_ = 0; // the first of them
    bool decimal_ = true;            // digits and ';' only
    bool field_colon_ = false;       // a ':' in the field being read
    bool code_decimal_ = true;       // the first field is digits up to its ':'
    bool release_ = false;           // the second field's event is "3"

    std::size_t x10_read_ = 0;
    std::array<unsigned char, 3> x10_{};
    std::size_t paste_matched_ = 0; // of the end marker

    State dropped_ = State::ground; // in dropping: what is dropped
    bool string_escape_ = false;    // in dropping: the last byte was Esc
    bool table_open_ = false;       // the table may still have the key
    bool grammar_done_ = false;     // the grammar's key is whole
    bool after_alt_ = false;        // Esc Esc and a sequence: a key, whatever it is
};

// For tests: what bytes are, fed to a parser one by one from the first byte
// of a key on. incomplete: the key, or what the terminal sends, goes on.
enum class KeyState { incomplete, press, report };
KeyState key_state(std::string_view bytes, Charset charset, const KeyTable* table = nullptr);
