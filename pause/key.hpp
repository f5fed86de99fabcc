// Which bytes make one key: the grammar of what a terminal sends, and the
// timing of who sends it, apart from reading. In two parts, as a terminal
// reads what it receives (DEC's parser, ECMA-48's forms): a lexer that only
// collects a sequence's pieces, and one table that says what a lexed
// sequence is: a key press, the terminal's report, a paste. Around them a
// KeyParser follows the bytes one at a time, in constant memory and constant
// work a byte; after each byte it says whether what it read is whole, and if
// not, who is still sending: a person, whose next byte of the same key comes
// at once or never, or the terminal, whose next piece may be delayed on its
// way. A KeyReading adds the clock: how long each of them is waited for.

#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// How the terminal encodes a character, as the locale says.
enum class Charset {
    utf8,
    single_byte,      // ISO 8859's: 0x80 to 0x9F the C1 controls, every other byte a character
    single_byte_full, // every byte a character: KOI8-R, CP1251, ...
    multibyte, // another multibyte encoding, as the C library knows it (EUC-JP, GB18030, ...)
};

// The character set of the user's locale (locale.hpp), LC_CTYPE's. The
// C and POSIX locales name ASCII, which has no byte above 0x7F; the
// terminal still sends UTF-8 there, as terminals do today. A single-byte set
// has the C1 controls where its 0x9B is U+009B, or no character.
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
    }
    // Adds a key. Empty keys, keys longer than longest_key and keys beyond
    // capacity are left out.
    void add(std::string_view key);
    // The table's keys, written in its own place by write_keys(keys,
    // capacity), which returns how many it wrote (terminal_key_bytes()): no
    // copy of them elsewhere first. What add() leaves out is left out.
    template <class Fill> void fill(Fill write_keys)
    {
        const std::size_t written = write_keys(keys_.data(), keys_.size());
        size_ = 0;
        for (std::size_t i = 0; i < written && i < capacity; ++i) {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
            add(keys_[i]);
        }
    }

    enum class Match {
        none,             // neither a key nor the start of one
        prefix,           // the start of a key, and not a key
        whole,            // a key, and not the start of another
        whole_and_prefix, // a key, and the start of a longer one
    };
    [[nodiscard]] Match match(std::string_view bytes) const;
    [[nodiscard]] bool empty() const { return size_ == 0; }

private:
    // The count first, on the page of the first keys: a table of a few
    // hundred keys touches one page.
    std::size_t size_ = 0;
    // In the entry's order: a key is matched a few bytes at a time, once, so
    // a look through them all costs less than sorting them first.
    std::array<std::string_view, capacity> keys_{};
};

// How long each sender's next byte is waited for. The bytes of one key come
// in one write of the terminal (one packet over ssh), so they are all there
// at once: the key gap is far longer than such bytes take to come, too short
// for a person to notice after Esc, and well under the 30 ms in which a held
// key repeats, so that each Esc of a held Esc is a key of its own (ESCDELAY
// may set another, as for curses programs). What only the terminal sends
// may come in pieces, as over ssh or on a busy machine: the next piece is
// waited for a piece gap, and the whole for the terminal's time, after which
// its rest is dropped as it comes. A paste waits for its end however long;
// after a quiet second, the interrupt or quit character alone ends it.
constexpr int default_key_gap_ms = 10;
constexpr int piece_gap_ms = 1000;
constexpr long long terminal_time_ms = 5000;
constexpr int paste_quiet_ms = 1000;

// What the bytes read so far are, after a byte or after the wait for one.
enum class Step {
    key_goes_on,      // a key goes on if its next byte comes at once; whole if none does
    terminal_goes_on, // what only the terminal sends goes on; its rest may come in pieces
    dropping,         // past the terminal's time: its rest is dropped up to its end
    paste_goes_on,    // a bracketed paste goes on, up to its end marker, however long
    paste_quiet,      // a paste that has been quiet: the interrupt key alone ends it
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

// A sequence's pieces, as the lexer collects them, up to what any meaning
// needs: the first two parameters' values, the second's first sub-parameter
// (the kitty keyboard protocol's event type), and their counts.
enum class Introducer : unsigned char { escape, csi, ss3, dcs, osc, sos, pm, apc };
struct Sequence {
    static constexpr unsigned long beyond_any_value = 10000000; // more digits change nothing
    std::array<unsigned long, 2> value{};
    std::array<unsigned, 2> digits{};
    unsigned long event = 0;
    std::size_t length = 0; // bytes after the introducer: 0 and 1 a person may type
    unsigned fields = 0;    // parameters, split at ';'
    unsigned intermediates = 0;
    unsigned event_digits = 0;
    unsigned colons = 0; // in the field being read
    Introducer introducer = Introducer::escape;
    unsigned char marker = 0;       // '<', '=', '>' or '?' first, or none
    unsigned char intermediate = 0; // the first, or none
    unsigned char final = 0;        // for a string, its first byte
    bool decimal = true;            // digits and ';' only
    bool event_broken = false;      // a second ':' in the second field
};

// What a sequence means, from the table (key.cpp). mouse: an X10 mouse
// report's three bytes follow at once; alone, it is a key. one_more: a key
// whose next byte, if it comes at once, is its last (the Linux console's
// F1 to F5, "Esc [ [ A").
enum class Meaning { press, report, paste, mouse, one_more };
Meaning meaning_of(const Sequence& sequence);
// A sequence ends at its first intermediate byte (rxvt's "Esc [ 2 $").
bool ends_at_intermediate(const Sequence& sequence);
// Whether a string goes on as a terminal's reply would after its first
// byte; if not, the introducer was Alt and a key.
bool string_goes_on(const Sequence& sequence);

// DEC's parser, from Esc or an 8-bit introducer on, to its end: it collects
// the pieces of one sequence and decides nothing.
class Lexer {
public:
    enum class Lexed {
        more,         // the sequence goes on
        dispatch,     // a final byte: sequence() is whole
        string_end,   // a string's ST or BEL
        cancel,       // CAN or SUB: the sequence is given up
        cut,          // Esc or an introducer: the sequence before is over, a new one begun
        cut_before,   // the sequence before ended at its Esc; feed the byte again
        intermediate, // a sequence's first intermediate byte
        control,      // a C0 control, which no sequence holds here; the state stays
        foreign,      // a byte above ASCII where a sequence has none; the state stays
    };
    enum class State : unsigned char {
        ground,
        escape,
        escape_intermediate,
        csi_entry,
        csi_param,
        csi_intermediate,
        csi_ignore,
        dcs_entry,
        dcs_param,
        dcs_intermediate,
        dcs_passthrough,
        dcs_ignore,
        osc_string,
        sos_pm_apc_string,
    };

    // Esc, or an 8-bit introducer (0x80 to 0x9F) as the character set has it.
    Lexed feed(unsigned char byte);
    Lexed feed_c1(unsigned char code);
    void reset()
    {
        state_ = State::ground;
        string_escape_ = false;
    }

    [[nodiscard]] const Sequence& sequence() const { return sequence_; }
    [[nodiscard]] State state() const { return state_; }
    [[nodiscard]] bool in_string() const;
    // Esc read within a string: ST if '\' follows.
    [[nodiscard]] bool string_escape() const { return string_escape_; }

private:
    Lexed begin(Introducer introducer, State state);
    Lexed escape_byte(unsigned char byte);
    Lexed sequence_byte(unsigned char byte);
    Lexed parameter_byte(unsigned char byte, bool dcs);
    Lexed parameter(unsigned char byte, State next);
    Lexed intermediate(unsigned char byte, State next);
    Lexed dispatch(unsigned char byte);
    Lexed string_byte(unsigned char byte);

    Sequence sequence_;
    State state_ = State::ground;
    bool string_escape_ = false;
};

// A key is one of:
//   a character, in the locale's character set;
//   Esc alone (whole when nothing follows at once);
//   Esc and a CSI ("Esc [") or SS3 ("Esc O") sequence: arrows, F-keys;
//   Esc and another key, as Alt sends it: Alt+x, Alt+e-acute, Alt+Up ("Esc Esc [ A");
//   a bracketed paste, "Esc [ 200 ~" up to "Esc [ 201 ~", whatever it holds.
// What the terminal sends of its own is a report, read whole too (the table
// in key.cpp says which). An introducer and a byte after it are what a
// person may type (Alt+[ and 1, Alt+]): where nothing follows at once, or
// what follows does not go on as the terminal's would, they are a key. The
// interrupt and quit characters in a sequence end it and are those keys: a
// terminal never sends them inside one. In a paste they are pasted text,
// unless one comes alone after the paste has been quiet. CAN and SUB cancel
// a sequence; Esc, or an 8-bit introducer, inside one begins the next, and
// the cut one is dropped. The byte that ends a report begins what follows.
// A byte that no key has at that place ends the key it was read for; where
// it begins a character, the rest of that character goes with the key, and
// where it begins a sequence after what a person typed, the rest of that, so
// that no half of it is left.
// 8-bit controls (0x80 to 0x9F) are read as their 7-bit forms wherever the
// character set makes them no character.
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
    // codeset: a multibyte set's name as nl_langinfo(CODESET) gives it;
    // none, the locale's.
    explicit KeyParser(Charset charset, SignalCharacters signals = {},
                       std::string_view codeset = {});

    // The table to match keys against, from the next key on; nullptr for none.
    void use_table(const KeyTable* table) { table_ = table; }

    // Takes the next byte.
    Step feed(unsigned char byte);
    // No byte came while the last step waited: what was read, as it is. A
    // key is whole; what only the terminal sends is dropped, whole.
    Step gap();
    // The terminal has sent for too long: the rest of what it sends is read
    // and dropped up to its end, or until it pauses for a piece gap.
    void expire();

    // How many bytes may be read at once from here without taking any after
    // the key: at least one.
    [[nodiscard]] std::size_t read_ahead() const;

    // After a press: which key it was. The first bytes of the key read, as
    // many as fit: enough for any key of a table.
    [[nodiscard]] Press press() const { return press_; }
    [[nodiscard]] std::string_view bytes() const { return {key_.data(), key_size_}; }

private:
    enum class State : unsigned char {
        ground,
        character,         // within a character of several bytes
        rest_of_character, // the byte that ended a key began a character
        sequence,          // the lexer has a sequence
        mouse,             // an X10 report's bytes after "Esc [ M"
        one_more,          // a key whose next byte is its last
        paste,             // within a bracketed paste
        paste_signal,      // the interrupt or quit character after a quiet paste
        table_key,         // the grammar's key is whole; a longer one of the table goes on
    };

    Step grammar(unsigned char byte);
    Step begin_key(unsigned char byte);
    Step begin_character(unsigned char byte);
    Step character_byte(unsigned char byte);
    Step sequence_byte(unsigned char byte);
    Step lexed(Lexer::Lexed result, unsigned char byte, bool typed_before);
    Step meaning(const Sequence& sequence);
    Step more(unsigned char byte);
    Step cut(unsigned char byte, bool typed_before, bool before);
    Step string_content(unsigned char byte);
    Step mouse_byte(unsigned char byte);
    Step paste_byte(unsigned char byte);
    Step ended_by(unsigned char byte);
    Step restart(unsigned char byte);
    Step restart_cut(unsigned char byte, bool after_escape);
    void begin_again();
    Step done(Step step);
    Step signal_key(unsigned char byte);
    [[nodiscard]] Step sequence_step() const;
    [[nodiscard]] bool is_signal(unsigned char byte) const;
    [[nodiscard]] bool starts_character(unsigned char byte) const;
    [[nodiscard]] bool is_c1(unsigned char byte) const;
    [[nodiscard]] bool typed() const;
    void remember(unsigned char byte);

    // Wider members first, which packs the parser tight.
    const KeyTable* table_ = nullptr;
    SignalCharacters signals_;
    Charset charset_;
    int multibyte_; // of the sets key.cpp knows by their forms; -1: the C library's
    Lexer lexer_;
    State state_ = State::ground;
    Press press_ = Press::key;
    // The grammar's step where its key is whole and the table's goes on.
    Step grammar_step_ = Step::key_goes_on;

    // The key's first bytes, for the table.
    std::size_t key_size_ = 0;
    std::array<char, KeyTable::longest_key> key_{};

    // A character of several bytes: those read, as many as its set needs,
    // and, in UTF-8, how many are still to come; within a string, UTF-8's
    // lead byte and how many are to come.
    static constexpr std::size_t longest_character = 8; // MB_LEN_MAX of glibc's sets, and more
    std::size_t character_size_ = 0;
    std::size_t character_left_ = 0;
    std::array<unsigned char, longest_character> character_{};
    std::size_t string_left_ = 0;
    unsigned char string_lead_ = 0;

    // An X10 report: its bytes read, and whether its column was two.
    std::size_t mouse_read_ = 0;
    std::array<unsigned char, 4> mouse_{};

    // A paste: how much of a marker the last bytes match, which marker, and
    // how many pastes are open, the pasted ones within counted.
    std::size_t marker_matched_ = 0;
    unsigned long paste_depth_ = 0;
    unsigned char marker_kind_ = 0;
    bool paste_quiet_ = false;
    unsigned char paste_signal_ = 0;

    bool alt_ = false;          // what a person typed goes on into a sequence: a key, whatever
    bool dropping_ = false;     // past its time: the rest of the sequence is dropped
    bool table_open_ = false;   // the table may still have the key
    bool grammar_done_ = false; // the grammar's key is whole
    bool restarted_ = false;    // the byte ended a report and begins the next key
};

// The parser with the clock: how long to wait for the next byte, and the
// terminal's time kept. Times in milliseconds, of any clock that only goes
// forward.
class KeyReading {
public:
    KeyReading(Charset charset, SignalCharacters signals, int key_gap_ms = default_key_gap_ms,
               std::string_view codeset = {});

    void use_table(const KeyTable* table) { parser_.use_table(table); }
    // The next byte begins a key.
    [[nodiscard]] bool between_keys() const
    {
        return step_ == Step::press || step_ == Step::report;
    }
    // How long to wait for the next byte; -1: for ever.
    [[nodiscard]] int timeout_ms() const;
    [[nodiscard]] std::size_t read_ahead() const { return parser_.read_ahead(); }
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a byte and a time
    Step byte(unsigned char byte, long long now_ms)
    {
        return byte_at(byte, [now_ms] { return now_ms; });
    }
    // The same, with the time asked of now() only where it counts: while
    // what only the terminal sends goes on. A key typed needs no clock.
    template <class Now> Step byte_at(unsigned char byte, Now&& now)
    {
        if (step_ == Step::terminal_goes_on && now() - terminal_since_ >= terminal_time_ms) {
            parser_.expire();
        }
        const Step before = step_;
        step_ = parser_.feed(byte);
        if (step_ == Step::terminal_goes_on && before != Step::terminal_goes_on) {
            terminal_since_ = now();
        }
        return step_;
    }
    // No byte came within timeout_ms().
    Step timeout();
    [[nodiscard]] Step step() const { return step_; }
    [[nodiscard]] Press press() const { return parser_.press(); }
    [[nodiscard]] std::string_view bytes() const { return parser_.bytes(); }

private:
    KeyParser parser_;
    long long terminal_since_ = 0;
    int key_gap_ms_;
    Step step_ = Step::report;
};

// For tests: what bytes are, fed to a parser one by one from the first byte
// of a key on. incomplete: the key, or what the terminal sends, goes on.
enum class KeyState { incomplete, press, report };
KeyState key_state(std::string_view bytes, Charset charset, const KeyTable* table = nullptr);
