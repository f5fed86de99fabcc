#include "key.hpp"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <limits>

#include "locale.hpp"

namespace {

constexpr unsigned char escape = 0x1B;
constexpr unsigned char bell = 0x07; // ends an OSC string, as xterm has it
constexpr unsigned char intermediate_first = 0x20;
constexpr unsigned char intermediate_last = 0x2F;
constexpr unsigned char parameter_first = 0x30; // digits, ';', '<', '?', ...
constexpr unsigned char parameter_last = 0x3F;
constexpr unsigned char final_first = 0x40;
constexpr unsigned char final_last = 0x7E;
constexpr unsigned char ascii_last = 0x7F;
constexpr unsigned char utf8_continuation_mask = 0xC0;
constexpr unsigned char utf8_continuation = 0x80;
constexpr unsigned char utf8_c1_lead = 0xC2;   // of U+0080 to U+009F
constexpr unsigned char utf8_two_bytes = 0xC2; // lead bytes from here on start longer characters
constexpr unsigned char utf8_two_bytes_last = 0xDF;
constexpr unsigned char utf8_three_bytes = 0xE0;
constexpr unsigned char utf8_four_bytes = 0xF0;
constexpr unsigned char utf8_beyond = 0xF5; // no character starts here or above
constexpr unsigned long decimal_base = 10;

bool is_continuation(unsigned char byte)
{
    return (byte & utf8_continuation_mask) == utf8_continuation;
}

std::size_t utf8_length(unsigned char lead)
{
    if (lead >= utf8_beyond) {
        return 1;
    }
    if (lead >= utf8_four_bytes) {
        return 4;
    }
    if (lead >= utf8_three_bytes) {
        return 3;
    }
    if (lead >= utf8_two_bytes) {
        return 2;
    }
    return 1;
}

// The multibyte character sets besides UTF-8 that glibc has locales for:
// the forms of a character, byte by byte, as their standards give them.
// mbrlen() knows them too, but a static C library loads a module of the
// system's for each, and the system's C library with it (see
// pause/CMakeLists.txt).
struct ByteRange {
    unsigned char first;
    unsigned char last;
};
constexpr std::size_t longest_form = 4;
struct Form {
    std::size_t size;
    std::array<ByteRange, longest_form> bytes;
};
struct Multibyte {
    std::string_view codeset; // as nl_langinfo(CODESET) names it
    // Unused ones have size 0. Read through find_if's iterator, which
    // cppcheck does not follow.
    // cppcheck-suppress unusedStructMember
    std::array<Form, 3> forms;
};

constexpr ByteRange euc{0xA1, 0xFE}; // EUC's bytes of a character
constexpr ByteRange ss2{0x8E, 0x8E}; // EUC's single shifts to other sets
constexpr ByteRange ss3{0x8F, 0x8F};
constexpr ByteRange kana{0xA1, 0xDF};      // EUC-JP's half-width katakana
constexpr ByteRange cns_plane{0xA1, 0xB0}; // EUC-TW's planes of CNS 11643
constexpr ByteRange gb2312_lead{0xA1, 0xF7};
constexpr ByteRange high{0x81, 0xFE}; // GBK's and GB18030's first and third bytes
constexpr ByteRange low_trail{0x40, 0x7E};
constexpr ByteRange gbk_trail{0x80, 0xFE};
constexpr ByteRange ascii_digit{0x30, 0x39}; // GB18030's second and fourth of four bytes
constexpr ByteRange big5_lead{0xA1, 0xF9};
constexpr ByteRange hkscs_lead{0x87, 0xFE};

// Beside them, every one of them has ASCII's bytes as ASCII's characters.
constexpr std::array<Multibyte, 8> multibyte_charsets{{
    {"EUC-JP", {{{2, {euc, euc}}, {2, {ss2, kana}}, {3, {ss3, euc, euc}}}}},
    {"EUC-KR", {{{2, {euc, euc}}}}},
    {"GB2312", {{{2, {gb2312_lead, euc}}}}}, // EUC-CN
    {"EUC-TW", {{{2, {euc, euc}}, {4, {ss2, cns_plane, euc, euc}}}}},
    {"GBK", {{{2, {high, low_trail}}, {2, {high, gbk_trail}}}}},
    {"GB18030",
     {{{2, {high, low_trail}},
       {2, {high, gbk_trail}},
       {4, {high, ascii_digit, high, ascii_digit}}}}},
    {"BIG5", {{{2, {big5_lead, low_trail}}, {2, {big5_lead, euc}}}}},
    {"BIG5-HKSCS", {{{2, {hkscs_lead, low_trail}}, {2, {hkscs_lead, euc}}}}},
}};

bool in_range(unsigned char byte, ByteRange range)
{
    return byte >= range.first && byte <= range.last;
}

// Whether bytes begin form, as far as they go; whole: all of it.
bool fits(const unsigned char* bytes, std::size_t size, const Form& form, bool whole)
{
    if (size > form.size || (whole && size != form.size) || (!whole && size == form.size)) {
        return false;
    }
    for (std::size_t index = 0; index < size; ++index) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-*): the caller's bytes; bounded above
        if (!in_range(bytes[index], form.bytes[index])) {
            return false;
        }
    }
    return true;
}

// The locale's multibyte character set, where it is one of those above.
// Where codeset is one of those above, its place among them; -1 for none.
int known_multibyte(std::string_view codeset)
{
    const auto* const charset =
        std::find_if(multibyte_charsets.begin(), multibyte_charsets.end(),
                     [codeset](const Multibyte& known) { return known.codeset == codeset; });
    return charset == multibyte_charsets.end()
               ? -1
               : static_cast<int>(charset - multibyte_charsets.begin());
}

enum class Character { goes_on, whole, broken };

// What the bytes of a character in a multibyte set are so far: one of
// those above (known), or the locale's.
Character multibyte_character(int known, const unsigned char* bytes, std::size_t size)
{
    if (known < 0) {
#if FISIKA_LOAD_NO_CONVERTERS
        return Character::whole; // a byte a key, rather than a module of the system's
#else
        std::mbstate_t state{};
        const std::size_t length =
            std::mbrlen(reinterpret_cast<const char*>(bytes), size, &state); // NOLINT
        if (length == static_cast<std::size_t>(-2)) {
            return Character::goes_on;
        }
        return length == static_cast<std::size_t>(-1) ? Character::broken : Character::whole;
#endif
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): known names a row
    const Multibyte& charset = multibyte_charsets[static_cast<std::size_t>(known)];
    const auto goes = [&](bool whole) {
        return std::any_of(charset.forms.begin(), charset.forms.end(),
                           [&](const Form& form) { return fits(bytes, size, form, whole); });
    };
    if (goes(false)) {
        return Character::goes_on;
    }
    return goes(true) ? Character::whole : Character::broken;
}

bool is_parameter(unsigned char byte)
{
    return byte >= parameter_first && byte <= parameter_last;
}

bool is_intermediate(unsigned char byte)
{
    return byte >= intermediate_first && byte <= intermediate_last;
}

bool is_final(unsigned char byte)
{
    return byte >= final_first && byte <= final_last;
}

bool is_done(Step step)
{
    return step == Step::press || step == Step::report;
}

unsigned long with_digit(unsigned long value, unsigned char digit)
{
    return std::min(value * decimal_base + (digit - '0'), Sequence::beyond_any_value);
}

template <class Count> void count_up(Count& count)
{
    if (count < std::numeric_limits<Count>::max()) {
        ++count;
    }
}

// --- what a sequence means ---------------------------------------------------

// Where a row takes any marker or intermediate, or any but none.
constexpr unsigned char none = 0;
constexpr unsigned char some = 1;
constexpr unsigned char any = 2;

struct Row {
    Introducer introducer;
    unsigned char final; // any: whatever it is
    unsigned char marker;
    unsigned char intermediate;
    bool (*holds)(const Sequence&);
    // Read through find_if's iterator, which cppcheck does not follow.
    // cppcheck-suppress unusedStructMember
    Meaning meaning;
};

bool fits(unsigned char wanted, unsigned char found)
{
    return wanted == any || (wanted == some ? found != none : wanted == found);
}

bool matches(const Row& row, const Sequence& sequence, unsigned char final)
{
    return row.introducer == sequence.introducer && (row.final == any || row.final == final) &&
           fits(row.marker, sequence.marker) && fits(row.intermediate, sequence.intermediate) &&
           row.holds(sequence);
}

constexpr auto always = [](const Sequence&) { return true; };
constexpr auto no_parameters = [](const Sequence& sequence) { return sequence.fields == 0; };
constexpr auto parameters = [](const Sequence& sequence) { return sequence.fields != 0; };

// The highest modifier parameter a key sends: 1 and Shift, Alt, Ctrl, Meta.
constexpr unsigned long highest_modifiers = 16;
// The kitty keyboard protocol's codes of the lock keys and of the modifier
// keys (left Shift to ISO level 5 shift), and its event type of a release.
constexpr unsigned long first_lock_key = 57358; // Caps Lock, Scroll Lock, Num Lock
constexpr unsigned long last_lock_key = 57360;
constexpr unsigned long first_modifier_key = 57441;
constexpr unsigned long last_modifier_key = 57454;
constexpr unsigned long release_event = 3;
constexpr unsigned long paste_start_value = 200;
constexpr unsigned paste_start_digits = 3;

// "row ; column R", but for xterm's F3 with modifiers, "1 ; modifiers R".
constexpr auto cursor_position = [](const Sequence& sequence) {
    if (!sequence.decimal || sequence.fields != 2 || sequence.digits[0] == 0 ||
        sequence.digits[1] == 0) {
        return false;
    }
    const bool one = sequence.digits[0] == 1 && sequence.value[0] == 1;
    return !one || sequence.value[1] < 2 || sequence.value[1] > highest_modifiers;
};
constexpr auto released = [](const Sequence& sequence) {
    return sequence.fields >= 2 && !sequence.event_broken && sequence.event_digits == 1 &&
           sequence.event == release_event;
};
constexpr auto key_alone = [](const Sequence& sequence) {
    const unsigned long code = sequence.value[0];
    return sequence.digits[0] != 0 && ((code >= first_lock_key && code <= last_lock_key) ||
                                       (code >= first_modifier_key && code <= last_modifier_key));
};
constexpr auto three_fields = [](const Sequence& sequence) {
    return sequence.decimal && sequence.fields == 3;
};
constexpr auto paste_start = [](const Sequence& sequence) {
    return sequence.decimal && sequence.fields == 1 && sequence.digits[0] == paste_start_digits &&
           sequence.value[0] == paste_start_value;
};
constexpr auto one_field = [](const Sequence& sequence) {
    return sequence.decimal && sequence.fields <= 1;
};

// What the terminal sends of its own, once a program has asked for it, and
// which the program before may have left on: focus in and out, the mouse
// (X10, SGR, urxvt's), and DEC's locator. Replies to queries, which no key
// sends: device attributes, status, a mode's status, the keyboard's flags,
// the window's size and place, the cursor's position (some old terminals'
// keys have a private marker too, "Esc [ ? 5 i", so it alone is not
// enough), and every string. Under the kitty keyboard protocol, a key's
// release, and any event of a lock or modifier key alone. The first row
// that matches says; a sequence that none matches is a key press.
constexpr std::array<Row, 25> meanings{{
    {Introducer::csi, 'I', none, none, no_parameters, Meaning::report},
    {Introducer::csi, 'O', none, none, no_parameters, Meaning::report},
    {Introducer::csi, 'M', none, none, no_parameters, Meaning::mouse},
    {Introducer::csi, 'M', '<', none, always, Meaning::report},
    {Introducer::csi, 'm', '<', none, always, Meaning::report},
    {Introducer::csi, 'M', none, none, three_fields, Meaning::report},
    {Introducer::csi, 'w', none, '&', always, Meaning::report},
    {Introducer::csi, 'c', some, none, always, Meaning::report},
    {Introducer::csi, 'R', some, none, always, Meaning::report},
    {Introducer::csi, 'n', some, none, always, Meaning::report},
    {Introducer::csi, 'u', some, none, always, Meaning::report},
    {Introducer::csi, 'n', none, none, parameters, Meaning::report},
    {Introducer::csi, 't', none, none, parameters, Meaning::report},
    {Introducer::csi, 'y', any, '$', always, Meaning::report},
    {Introducer::csi, 'R', none, none, cursor_position, Meaning::report},
    {Introducer::csi, any, none, none, released, Meaning::report},
    {Introducer::csi, 'u', none, none, key_alone, Meaning::report},
    {Introducer::csi, '~', none, none, paste_start, Meaning::paste},
    {Introducer::csi, '[', none, none, no_parameters, Meaning::one_more},
    {Introducer::dcs, any, any, any, always, Meaning::report},
    {Introducer::osc, any, any, any, always, Meaning::report},
    {Introducer::sos, any, any, any, always, Meaning::report},
    {Introducer::pm, any, any, any, always, Meaning::report},
    {Introducer::apc, any, any, any, always, Meaning::report},
    // Esc and an intermediate is Alt and a key (Alt+Space): whole at once.
    {Introducer::escape, any, any, some, always, Meaning::press},
}};

// Keys that end at an intermediate byte, read as if it were final.
constexpr std::array<Row, 2> intermediate_ends{{
    {Introducer::csi, '$', none, '$', one_field, Meaning::press}, // rxvt's Shift+Insert
    {Introducer::escape, any, any, some, always, Meaning::press},
}};

} // namespace

void KeyTable::add(std::string_view key)
{
    if (!key.empty() && key.size() <= longest_key && size_ < capacity) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
        keys_[size_] = key;
        ++size_;
    }
}

KeyTable::Match KeyTable::match(std::string_view bytes) const
{
    bool whole = false;
    bool prefix = false;
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size_ && !(whole && prefix); ++i) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
        const std::string_view key = keys_[i];
        if (key.size() < size) {
            continue;
        }
        // From the last byte back: the bytes before it were matched a byte
        // ago, so most keys differ at once, and none is worth a call of
        // memcmp().
        std::size_t same = size;
        while (same > 0 && key[same - 1] == bytes[same - 1]) {
            --same;
        }
        if (same == 0) {
            (key.size() == size ? whole : prefix) = true;
        }
    }
    if (whole) {
        return prefix ? Match::whole_and_prefix : Match::whole;
    }
    return prefix ? Match::prefix : Match::none;
}

Charset charset_of_locale()
{
    const std::string_view codeset = locale_codeset();
    if (locale_single_byte()) {
        const bool ascii =
            codeset == "ANSI_X3.4-1968" || codeset == "US-ASCII" || codeset == "ASCII";
        if (ascii) {
            return Charset::utf8;
        }
#if FISIKA_LOAD_NO_CONVERTERS
        // No module to ask: ISO 8859's sets have them, as the others may not.
        return codeset.rfind("ISO-8859-", 0) == 0 ? Charset::single_byte
                                                  : Charset::single_byte_full;
#else
        constexpr int csi_8bit = 0x9B;
        constexpr wint_t c1_first_code = 0x80;
        constexpr wint_t c1_last_code = 0x9F;
        const wint_t wide = std::btowc(csi_8bit);
        return wide == WEOF || (wide >= c1_first_code && wide <= c1_last_code)
                   ? Charset::single_byte
                   : Charset::single_byte_full;
#endif
    }
    return codeset == "UTF-8" ? Charset::utf8 : Charset::multibyte;
}

Meaning meaning_of(const Sequence& sequence)
{
    const auto* const row =
        std::find_if(meanings.begin(), meanings.end(), [&](const Row& candidate) {
            return matches(candidate, sequence, sequence.final);
        });
    return row == meanings.end() ? Meaning::press : row->meaning;
}

bool ends_at_intermediate(const Sequence& sequence)
{
    return std::any_of(intermediate_ends.begin(), intermediate_ends.end(), [&](const Row& row) {
        return matches(row, sequence, sequence.intermediate);
    });
}

// Replies begin with a number ("Esc ] 11 ; rgb:..."), or xterm's window
// title ("Esc ] l"); a DCS with parameters or intermediates first ("Esc P
// > | xterm"). SOS, PM and APC with any printable character.
bool string_goes_on(const Sequence& sequence)
{
    switch (sequence.introducer) {
    case Introducer::osc:
        return (sequence.final >= '0' && sequence.final <= '9') || sequence.final == 'l' ||
               sequence.final == 'L';
    case Introducer::dcs:
        return sequence.fields != 0 || sequence.marker != 0 || sequence.intermediates != 0;
    default:
        return sequence.final >= intermediate_first && sequence.final < ascii_last;
    }
}

// --- the lexer ---------------------------------------------------------------

namespace {

constexpr unsigned char cancel = 0x18; // CAN
constexpr unsigned char substitute = 0x1A;
constexpr unsigned char delete_byte = 0x7F;
constexpr unsigned char c1_offset = 0x40; // from C1's 8-bit form to its 7-bit one's second byte
constexpr unsigned char c1_first = 0x80;
constexpr unsigned char c1_last = 0x9F;
constexpr unsigned char c1_string_terminator = 0x9C;

} // namespace

bool Lexer::in_string() const
{
    return state_ == State::dcs_passthrough || state_ == State::dcs_ignore ||
           state_ == State::osc_string || state_ == State::sos_pm_apc_string;
}

Lexer::Lexed Lexer::begin(Introducer introducer, State state)
{
    sequence_ = Sequence{};
    sequence_.introducer = introducer;
    state_ = state;
    string_escape_ = false;
    return Lexed::more;
}

Lexer::Lexed Lexer::feed(unsigned char byte)
{
    if (byte == cancel || byte == substitute) {
        state_ = State::ground;
        string_escape_ = false;
        return Lexed::cancel;
    }
    if (byte == escape) {
        if (in_string() && !string_escape_) {
            string_escape_ = true;
            return Lexed::more;
        }
        const bool cut = state_ != State::ground;
        begin(Introducer::escape, State::escape);
        return cut ? Lexed::cut : Lexed::more;
    }
    if (string_escape_) {
        string_escape_ = false;
        if (byte == '\\') {
            state_ = State::ground;
            return Lexed::string_end;
        }
        begin(Introducer::escape, State::escape);
        return Lexed::cut_before;
    }
    switch (state_) {
    case State::ground:
        return byte < intermediate_first ? Lexed::control : Lexed::foreign;
    case State::escape:
        return escape_byte(byte);
    case State::dcs_passthrough:
    case State::dcs_ignore:
    case State::osc_string:
    case State::sos_pm_apc_string:
        return string_byte(byte);
    default:
        return sequence_byte(byte);
    }
}

// A byte of a control sequence, or of a DCS before its string.
Lexer::Lexed Lexer::sequence_byte(unsigned char byte)
{
    if (byte < intermediate_first) {
        return Lexed::control;
    }
    if (byte == delete_byte) {
        return Lexed::more;
    }
    if (byte > ascii_last) {
        return Lexed::foreign;
    }
    const bool dcs = state_ == State::dcs_entry || state_ == State::dcs_param ||
                     state_ == State::dcs_intermediate;
    if (is_intermediate(byte)) {
        if (state_ == State::csi_ignore) {
            return Lexed::more;
        }
        return intermediate(byte, state_ == State::escape_intermediate
                                      ? State::escape_intermediate
                                      : (dcs ? State::dcs_intermediate : State::csi_intermediate));
    }
    if (is_parameter(byte)) {
        return parameter_byte(byte, dcs);
    }
    if (dcs) { // its final byte: the string follows
        sequence_.final = byte;
        count_up(sequence_.length);
        state_ = State::dcs_passthrough;
        return Lexed::more;
    }
    return dispatch(byte);
}

// A parameter byte where it may be one; after an intermediate, or a marker
// after the first byte, the sequence is malformed.
Lexer::Lexed Lexer::parameter_byte(unsigned char byte, bool dcs)
{
    if (state_ == State::escape_intermediate) {
        return dispatch(byte);
    }
    const bool entry = state_ == State::csi_entry || state_ == State::dcs_entry;
    const bool after_intermediate = state_ == State::csi_intermediate ||
                                    state_ == State::dcs_intermediate ||
                                    state_ == State::csi_ignore || state_ == State::dcs_ignore;
    if (after_intermediate || (!entry && byte >= '<')) {
        state_ = dcs ? State::dcs_ignore : State::csi_ignore;
        return Lexed::more;
    }
    return parameter(byte, dcs ? State::dcs_param : State::csi_param);
}

Lexer::Lexed Lexer::feed_c1(unsigned char code)
{
    const bool cut = state_ != State::ground;
    switch (code) {
    case '[' + c1_offset:
        begin(Introducer::csi, State::csi_entry);
        break;
    case 'O' + c1_offset:
        begin(Introducer::ss3, State::csi_entry);
        break;
    case 'P' + c1_offset:
        begin(Introducer::dcs, State::dcs_entry);
        break;
    case ']' + c1_offset:
        begin(Introducer::osc, State::osc_string);
        break;
    case 'X' + c1_offset:
        begin(Introducer::sos, State::sos_pm_apc_string);
        break;
    case '^' + c1_offset:
        begin(Introducer::pm, State::sos_pm_apc_string);
        break;
    case '_' + c1_offset:
        begin(Introducer::apc, State::sos_pm_apc_string);
        break;
    default: {
        const bool string = in_string();
        state_ = State::ground;
        string_escape_ = false;
        if (code == c1_string_terminator && string) {
            return Lexed::string_end;
        }
        return cut ? Lexed::cancel : Lexed::control;
    }
    }
    return cut ? Lexed::cut : Lexed::more;
}

Lexer::Lexed Lexer::escape_byte(unsigned char byte)
{
    switch (byte) {
    case '[':
        return begin(Introducer::csi, State::csi_entry);
    case 'O':
        return begin(Introducer::ss3, State::csi_entry);
    case 'P':
        return begin(Introducer::dcs, State::dcs_entry);
    case ']':
        return begin(Introducer::osc, State::osc_string);
    case 'X':
        return begin(Introducer::sos, State::sos_pm_apc_string);
    case '^':
        return begin(Introducer::pm, State::sos_pm_apc_string);
    case '_':
        return begin(Introducer::apc, State::sos_pm_apc_string);
    default:
        break;
    }
    if (is_intermediate(byte)) {
        return intermediate(byte, State::escape_intermediate);
    }
    if (byte < intermediate_first) {
        return Lexed::control;
    }
    if (byte > ascii_last) {
        return Lexed::foreign;
    }
    return dispatch(byte); // Alt and a character, Alt+Backspace
}

Lexer::Lexed Lexer::parameter(unsigned char byte, State next)
{
    state_ = next;
    count_up(sequence_.length);
    if (byte >= '<') {
        sequence_.marker = byte;
        sequence_.decimal = false;
        return Lexed::more;
    }
    if (sequence_.fields == 0) {
        sequence_.fields = 1;
    }
    const unsigned field = sequence_.fields - 1;
    if (byte == ';') {
        count_up(sequence_.fields);
        sequence_.colons = 0;
    } else if (byte == ':') {
        sequence_.decimal = false;
        count_up(sequence_.colons);
        if (field == 1 && sequence_.colons > 1) {
            sequence_.event_broken = true;
        }
    } else if (field < sequence_.value.size() && sequence_.colons == 0) {
        // NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
        sequence_.value[field] = with_digit(sequence_.value[field], byte);
        count_up(sequence_.digits[field]);
        // NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)
    } else if (field == 1 && sequence_.colons == 1) {
        sequence_.event = with_digit(sequence_.event, byte);
        count_up(sequence_.event_digits);
    }
    return Lexed::more;
}

Lexer::Lexed Lexer::intermediate(unsigned char byte, State next)
{
    state_ = next;
    count_up(sequence_.length);
    count_up(sequence_.intermediates);
    if (sequence_.intermediates == 1) {
        sequence_.intermediate = byte;
        return Lexed::intermediate;
    }
    return Lexed::more;
}

Lexer::Lexed Lexer::dispatch(unsigned char byte)
{
    sequence_.final = byte;
    count_up(sequence_.length);
    state_ = State::ground;
    return Lexed::dispatch;
}

Lexer::Lexed Lexer::string_byte(unsigned char byte)
{
    if (byte == bell) {
        state_ = State::ground;
        return Lexed::string_end;
    }
    if (sequence_.length == 0 && state_ != State::dcs_passthrough) {
        sequence_.final = byte;
    }
    count_up(sequence_.length);
    return Lexed::more;
}

// --- the parser --------------------------------------------------------------

KeyParser::KeyParser(Charset charset, SignalCharacters signals, std::string_view codeset)
    : signals_(signals), charset_(charset),
      multibyte_(known_multibyte(codeset.empty() ? locale_codeset() : codeset))
{
}

void KeyParser::remember(unsigned char byte)
{
    if (key_size_ < key_.size()) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
        key_[key_size_] = static_cast<char>(byte);
        ++key_size_;
    } else {
        table_open_ = false; // longer than any key of a table
    }
}

void KeyParser::begin_again()
{
    key_size_ = 0;
    press_ = Press::key;
    grammar_done_ = false;
    alt_ = false;
    dropping_ = false;
    string_left_ = 0;
    table_open_ = table_ != nullptr && !table_->empty();
}

Step KeyParser::feed(unsigned char byte)
{
    if (state_ == State::ground) {
        begin_again();
    }
    remember(byte);
    restarted_ = false;
    const Step step = grammar_done_ ? grammar_step_ : grammar(byte);
    if (!table_open_) {
        return step;
    }
    switch (table_->match(bytes())) {
    case KeyTable::Match::whole:
        done(Step::press);
        press_ = Press::key;
        return Step::press;
    case KeyTable::Match::prefix:
    case KeyTable::Match::whole_and_prefix:
        if (is_done(step)) {
            grammar_done_ = true;
            grammar_step_ = step;
            state_ = State::table_key;
            return Step::key_goes_on;
        }
        return step;
    case KeyTable::Match::none:
        table_open_ = false;
        break;
    }
    if (grammar_done_) {
        // The grammar's key ended before; the table's went on, and this
        // byte ends it.
        grammar_done_ = false;
        state_ = State::ground;
        lexer_.reset();
        return ended_by(byte);
    }
    return step;
}

Step KeyParser::grammar(unsigned char byte)
{
    switch (state_) {
    case State::ground:
        return begin_key(byte);
    case State::character:
    case State::rest_of_character:
        return character_byte(byte);
    case State::sequence:
        return sequence_byte(byte);
    case State::mouse:
        return mouse_byte(byte);
    case State::one_more:
        if (is_signal(byte)) {
            return signal_key(byte);
        }
        return is_final(byte) ? done(Step::press) : ended_by(byte);
    case State::paste:
    case State::paste_signal:
        return paste_byte(byte);
    case State::table_key:
        break;
    }
    return done(Step::press);
}

Step KeyParser::begin_key(unsigned char byte)
{
    if (byte == escape) {
        state_ = State::sequence;
        lexer_.feed(byte);
        return Step::key_goes_on;
    }
    if (is_signal(byte)) {
        return signal_key(byte);
    }
    if (is_c1(byte)) {
        state_ = State::sequence;
        return lexed(lexer_.feed_c1(byte), byte, true);
    }
    return begin_character(byte);
}

// The report before is whole, and the byte begins the next key.
Step KeyParser::restart(unsigned char byte)
{
    restarted_ = true;
    lexer_.reset();
    state_ = State::ground;
    begin_again();
    remember(byte);
    return begin_key(byte);
}

bool KeyParser::is_signal(unsigned char byte) const
{
    return static_cast<int>(byte) == signals_.interrupt || static_cast<int>(byte) == signals_.quit;
}

Step KeyParser::signal_key(unsigned char byte)
{
    press_ = static_cast<int>(byte) == signals_.interrupt ? Press::interrupt : Press::quit;
    done(Step::press);
    return Step::press;
}

Step KeyParser::done(Step step)
{
    state_ = State::ground;
    lexer_.reset();
    return step;
}

// Where the character set makes an 8-bit control of the byte, read where no
// character has begun.
bool KeyParser::is_c1(unsigned char byte) const
{
    if (byte < c1_first || byte > c1_last) {
        return false;
    }
    switch (charset_) {
    case Charset::utf8: // a continuation byte, with no character to continue
    case Charset::single_byte:
        return true;
    case Charset::single_byte_full:
        return false;
    case Charset::multibyte:
        return !starts_character(byte);
    }
    return false;
}

// A character's first byte: alone, or the first of several.
Step KeyParser::begin_character(unsigned char byte)
{
    lexer_.reset();
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
    character_[0] = byte;
    character_size_ = 1;
    switch (charset_) {
    case Charset::single_byte:
    case Charset::single_byte_full:
        return done(Step::press);
    case Charset::utf8:
        character_left_ = utf8_length(byte) - 1;
        break;
    case Charset::multibyte:
        character_left_ = byte > ascii_last && multibyte_character(multibyte_, character_.data(),
                                                                   1) == Character::goes_on
                              ? 1
                              : 0;
        break;
    }
    if (character_left_ == 0) {
        return done(Step::press);
    }
    if (state_ != State::rest_of_character) {
        state_ = State::character;
    }
    return Step::key_goes_on;
}

bool KeyParser::starts_character(unsigned char byte) const
{
    switch (charset_) {
    case Charset::single_byte:
    case Charset::single_byte_full:
        return false;
    case Charset::utf8:
        return utf8_length(byte) > 1;
    case Charset::multibyte:
        return byte > ascii_last && multibyte_character(multibyte_, &byte, 1) == Character::goes_on;
    }
    return false;
}

// The byte is no part of the key that it was read for, and ends it. Where
// it begins a character, the rest of that goes with the key; where it is
// Esc, the sequence it begins.
Step KeyParser::ended_by(unsigned char byte)
{
    lexer_.reset();
    if (state_ != State::rest_of_character && starts_character(byte)) {
        state_ = State::rest_of_character;
        begin_character(byte);
        return Step::key_goes_on;
    }
    if (byte == escape && state_ != State::rest_of_character) {
        alt_ = true;
        state_ = State::sequence;
        lexer_.feed(byte);
        return Step::key_goes_on;
    }
    return done(Step::press);
}

Step KeyParser::character_byte(unsigned char byte)
{
    if (charset_ == Charset::utf8) {
        if (!is_continuation(byte)) {
            return ended_by(byte);
        }
        // U+0080 to U+009F: the C1 controls, as UTF-8 has them.
        if (state_ == State::character && character_[0] == utf8_c1_lead && byte <= c1_last) {
            state_ = State::sequence;
            return lexed(lexer_.feed_c1(byte), byte, true);
        }
        --character_left_;
        return character_left_ == 0 ? done(Step::press) : Step::key_goes_on;
    }
    if (character_size_ == character_.size()) {
        return done(Step::press);
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
    character_[character_size_] = byte;
    ++character_size_;
    switch (multibyte_character(multibyte_, character_.data(), character_size_)) {
    case Character::goes_on:
        return Step::key_goes_on;
    case Character::whole:
        return done(Step::press);
    case Character::broken:
        break;
    }
    return ended_by(byte);
}

// An introducer and at most one byte after it: what a person may type, Alt
// and a key or two.
bool KeyParser::typed() const
{
    return lexer_.state() == Lexer::State::escape || lexer_.state() == Lexer::State::ground ||
           lexer_.sequence().length <= 1;
}

Step KeyParser::sequence_step() const
{
    if (dropping_) {
        return Step::dropping;
    }
    return typed() || alt_ ? Step::key_goes_on : Step::terminal_goes_on;
}

Step KeyParser::sequence_byte(unsigned char byte)
{
    if (is_signal(byte)) {
        // Alt and Ctrl-C is a key; in a sequence, the interrupt ends it.
        return lexer_.state() == Lexer::State::escape && !dropping_ ? done(Step::press)
                                                                    : signal_key(byte);
    }
    const bool typed_before = typed() && !dropping_;
    if (!lexer_.in_string() || byte <= ascii_last) {
        string_left_ = 0; // no character of a string's text is open
    }
    if (byte > ascii_last) {
        if (lexer_.in_string() && !lexer_.string_escape()) {
            return string_content(byte);
        }
        if (is_c1(byte)) {
            return lexed(lexer_.feed_c1(byte), byte, typed_before);
        }
    }
    return lexed(lexer_.feed(byte), byte, typed_before);
}

// A byte above ASCII within a string: its text, or an 8-bit control where
// no character holds it.
Step KeyParser::string_content(unsigned char byte)
{
    bool control = false;
    if (charset_ == Charset::utf8) {
        if (string_left_ > 0 && is_continuation(byte)) {
            --string_left_;
            control = string_lead_ == utf8_c1_lead && byte <= c1_last;
        } else {
            string_left_ = 0;
            control = byte <= c1_last;
            if (!control) {
                string_lead_ = byte;
                string_left_ = utf8_length(byte) - 1;
            }
        }
    } else {
        control = is_c1(byte);
    }
    const bool typed_before = typed() && !dropping_;
    return lexed(control ? lexer_.feed_c1(byte) : lexer_.feed(byte), byte, typed_before);
}

Step KeyParser::lexed(Lexer::Lexed result, unsigned char byte, bool typed_before)
{
    const Sequence& sequence = lexer_.sequence();
    switch (result) {
    case Lexer::Lexed::more:
        return more(byte);
    case Lexer::Lexed::intermediate:
        if (!dropping_ && ends_at_intermediate(sequence)) {
            return done(Step::press);
        }
        return sequence_step();
    case Lexer::Lexed::dispatch:
        return meaning(sequence);
    case Lexer::Lexed::string_end:
        if (sequence.length == 0 && !dropping_) {
            return done(Step::press); // Alt+] and Ctrl-G, or Alt+\.
        }
        return meaning(sequence);
    case Lexer::Lexed::cancel: {
        // Esc and Ctrl-X is Alt and a key; CAN in a sequence gives it up.
        const bool key = !dropping_ && (alt_ || sequence.introducer == Introducer::escape);
        return done(key ? Step::press : Step::report);
    }
    case Lexer::Lexed::cut:
    case Lexer::Lexed::cut_before:
        return cut(byte, typed_before, result == Lexer::Lexed::cut_before);
    case Lexer::Lexed::control:
    case Lexer::Lexed::foreign:
        if (dropping_) {
            return Step::dropping;
        }
        if (result == Lexer::Lexed::foreign && lexer_.state() == Lexer::State::escape) {
            return begin_character(byte); // Alt and a character
        }
        return ended_by(byte);
    }
    return done(Step::press);
}

// The sequence goes on; a string's first byte says whether as the
// terminal's would.
Step KeyParser::more(unsigned char byte)
{
    const Sequence& sequence = lexer_.sequence();
    if (lexer_.in_string() && sequence.length == 1 && !dropping_ && !alt_ &&
        !string_goes_on(sequence)) {
        return ended_by(byte); // Alt+] and a key
    }
    return sequence_step();
}

// A sequence cut by the next, at its Esc (before: the byte is still to be
// read after it). After what a person typed, the next goes with the key.
Step KeyParser::cut(unsigned char byte, bool typed_before, bool before)
{
    if (typed_before || alt_) {
        alt_ = true;
        return before ? lexed(lexer_.feed(byte), byte, true) : sequence_step();
    }
    return restart_cut(byte, before);
}

// The sequence before was the terminal's, and is dropped; what cut it
// begins the next key.
Step KeyParser::restart_cut(unsigned char byte, bool after_escape)
{
    restarted_ = true;
    begin_again();
    state_ = State::sequence;
    if (after_escape) {
        remember(escape);
        remember(byte);
        return lexed(lexer_.feed(byte), byte, true);
    }
    remember(byte);
    return sequence_step();
}

Step KeyParser::meaning(const Sequence& sequence)
{
    if (dropping_) {
        return done(Step::report);
    }
    const Meaning meaning = meaning_of(sequence);
    if (alt_) {
        return done(Step::press); // Alt and whatever sequence is a key
    }
    lexer_.reset();
    switch (meaning) {
    case Meaning::press:
        return done(Step::press);
    case Meaning::report:
        return done(Step::report);
    case Meaning::paste:
        state_ = State::paste;
        paste_depth_ = 1;
        marker_matched_ = 0;
        paste_quiet_ = false;
        return Step::paste_goes_on;
    case Meaning::mouse:
        state_ = State::mouse;
        mouse_read_ = 0;
        return Step::key_goes_on;
    case Meaning::one_more:
        state_ = State::one_more;
        return Step::key_goes_on;
    }
    return done(Step::press);
}

namespace {

bool utf8_lead_of_two(unsigned char byte)
{
    return byte >= utf8_two_bytes && byte <= utf8_two_bytes_last;
}

} // namespace

// An X10 mouse report after "Esc [ M": button, column and row, a byte
// each, at once; in mode 1005 a column or row above 95 is a UTF-8
// character of two. A lead byte whose next byte cannot continue it was a
// plain report's, and that next byte begins what follows. Where nothing
// follows "Esc [ M" at once, it was a key (st's Ctrl+Delete).
Step KeyParser::mouse_byte(unsigned char byte)
{
    if (is_signal(byte)) {
        return signal_key(byte);
    }
    if (mouse_read_ < mouse_.size()) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
        mouse_[mouse_read_] = byte;
    }
    ++mouse_read_;
    const bool wide_column = utf8_lead_of_two(mouse_[1]) && is_continuation(mouse_[2]);
    switch (mouse_read_) {
    case 1:
    case 2:
        return Step::key_goes_on;
    case 3:
        if (wide_column || (!utf8_lead_of_two(mouse_[1]) && utf8_lead_of_two(mouse_[2]))) {
            return Step::key_goes_on; // a wide column, or a row's lead byte
        }
        return done(Step::report);
    case 4:
        if (wide_column) {
            if (byte >= intermediate_first && byte <= ascii_last) {
                return done(Step::report);
            }
            if (utf8_lead_of_two(byte)) {
                return Step::key_goes_on;
            }
        } else if (is_continuation(byte)) {
            return done(Step::report);
        }
        return restart(byte);
    default:
        return is_continuation(byte) ? done(Step::report) : restart(byte);
    }
}

namespace {

// The paste's markers after "Esc [" (or the 8-bit CSI): "200~" begins one,
// "201~" ends one.
constexpr std::string_view marker_after_csi = "20";
constexpr std::size_t marker_size = 6;  // "Esc [ 2 0 1 ~"
constexpr std::size_t csi_matched = 2;  // "Esc [", or the 8-bit CSI
constexpr std::size_t kind_matched = 5; // "Esc [ 2 0" and '0' or '1'
constexpr unsigned char eight_bit_csi = 0x9B;

} // namespace

// Whatever it holds, up to its end marker; a pasted pair of markers within
// is text. After a quiet second, the interrupt or quit character alone
// ends it as that key, the way out of a paste whose end never comes.
Step KeyParser::paste_byte(unsigned char byte)
{
    if (state_ == State::paste_signal) {
        state_ = State::paste; // it was pasted: more came at once
        marker_matched_ = 0;
    } else if (paste_quiet_ && is_signal(byte)) {
        state_ = State::paste_signal;
        paste_signal_ = byte;
        return Step::key_goes_on;
    }
    paste_quiet_ = false;
    const bool eight_bit = byte == eight_bit_csi && charset_ == Charset::single_byte;
    if (marker_matched_ == 0 || byte == escape || eight_bit) {
        marker_matched_ = byte == escape ? 1 : (eight_bit ? csi_matched : 0);
        return Step::paste_goes_on;
    }
    bool next = false;
    if (marker_matched_ == 1) {
        next = byte == '[';
    } else if (marker_matched_ < kind_matched - 1) {
        next = byte == static_cast<unsigned char>(marker_after_csi[marker_matched_ - csi_matched]);
    } else if (marker_matched_ == kind_matched - 1) {
        next = byte == '0' || byte == '1';
        marker_kind_ = byte;
    } else {
        next = byte == '~';
    }
    if (!next) {
        marker_matched_ = 0;
        return Step::paste_goes_on;
    }
    ++marker_matched_;
    if (marker_matched_ < marker_size) {
        return Step::paste_goes_on;
    }
    marker_matched_ = 0;
    if (marker_kind_ == '0') {
        count_up(paste_depth_);
        return Step::paste_goes_on;
    }
    --paste_depth_;
    return paste_depth_ == 0 ? done(Step::press) : Step::paste_goes_on;
}

std::size_t KeyParser::read_ahead() const
{
    if (state_ != State::paste || paste_quiet_) {
        return 1;
    }
    // The end marker needs the rest of itself; the 8-bit one is a byte shorter.
    const std::size_t rest = marker_size - marker_matched_;
    return charset_ == Charset::single_byte && marker_matched_ < csi_matched
               ? marker_size - 1 - marker_matched_
               : rest;
}

void KeyParser::expire()
{
    if (state_ == State::sequence && !typed() && !alt_) {
        dropping_ = true;
    }
}

Step KeyParser::gap()
{
    if (table_open_ || grammar_done_) {
        grammar_done_ = false;
        table_open_ = false;
        return done(Step::press);
    }
    switch (state_) {
    case State::paste:
        paste_quiet_ = true;
        return Step::paste_quiet;
    case State::paste_signal:
        return signal_key(paste_signal_);
    case State::mouse:
        return done(mouse_read_ < 3 ? Step::press : Step::report);
    case State::sequence:
        if (dropping_) {
            return done(Step::report);
        }
        return done(typed() || alt_ ? Step::press : Step::report);
    default:
        return done(Step::press);
    }
}

KeyReading::KeyReading(Charset charset, SignalCharacters signals, int key_gap_ms,
                       std::string_view codeset)
    : parser_(charset, signals, codeset), key_gap_ms_(key_gap_ms)
{
}

int KeyReading::timeout_ms() const
{
    switch (step_) {
    case Step::key_goes_on:
        return key_gap_ms_;
    case Step::terminal_goes_on:
    case Step::dropping:
        return piece_gap_ms;
    case Step::paste_goes_on:
        return paste_quiet_ms;
    default:
        return -1;
    }
}

Step KeyReading::timeout()
{
    step_ = parser_.gap();
    return step_;
}

KeyState key_state(std::string_view bytes, Charset charset, const KeyTable* table)
{
    KeyParser parser(charset);
    parser.use_table(table);
    for (const char byte : bytes) {
        const Step step = parser.feed(static_cast<unsigned char>(byte));
        if (step == Step::press) {
            return KeyState::press;
        }
        if (step == Step::report) {
            return KeyState::report;
        }
    }
    return KeyState::incomplete;
}
