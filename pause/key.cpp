#include "key.hpp"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <langinfo.h>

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
constexpr unsigned char utf8_two_bytes = 0xC2; // lead bytes from here on start longer characters
constexpr unsigned char utf8_two_bytes_last = 0xDF;
constexpr unsigned char utf8_three_bytes = 0xE0;
constexpr unsigned char utf8_four_bytes = 0xF0;
constexpr unsigned char utf8_beyond = 0xF5; // no character starts here or above
constexpr std::string_view paste_end = "\x1b[201~";
constexpr unsigned long paste_start_value = 200;
constexpr unsigned paste_start_digits = 3;
// The highest modifier parameter a key sends: 1 and Shift, Alt, Ctrl, Meta.
constexpr unsigned long highest_modifiers = 16;
// The kitty keyboard protocol's codes of the modifier keys themselves, left
// Shift to ISO level 5 shift, and its event type of a release.
constexpr unsigned long first_modifier_key = 57441;
constexpr unsigned long last_modifier_key = 57454;
constexpr unsigned long release_event = 3;
constexpr unsigned long decimal_base = 10;
constexpr unsigned long beyond_any_code = 10000000; // more digits cannot make a value smaller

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
const Multibyte* known_multibyte()
{
    const std::string_view codeset = nl_langinfo(CODESET);
    const auto* const charset =
        std::find_if(multibyte_charsets.begin(), multibyte_charsets.end(),
                     [codeset](const Multibyte& known) { return known.codeset == codeset; });
    return charset == multibyte_charsets.end() ? nullptr : charset;
}

enum class Character { goes_on, whole, broken };

// What the bytes of a character in the locale's multibyte set are so far.
Character multibyte_character(const unsigned char* bytes, std::size_t size)
{
    const Multibyte* charset = known_multibyte();
    if (charset == nullptr) {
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
    const auto goes = [&](bool whole) {
        return std::any_of(charset->forms.begin(), charset->forms.end(),
                           [&](const Form& form) { return fits(bytes, size, form, whole); });
    };
    if (goes(false)) {
        return Character::goes_on;
    }
    return goes(true) ? Character::whole : Character::broken;
}

bool is_string_introducer(unsigned char byte)
{
    return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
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
    return std::min(value * decimal_base + (digit - '0'), beyond_any_code);
}

} // namespace

void KeyTable::add(std::string_view key)
{
    if (!key.empty() && key.size() <= longest_key && size_ < capacity) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
        keys_[size_] = key;
        ++size_;
    }
}

void KeyTable::sort()
{
    auto* const end = keys_.begin() + size_; // NOLINT: within the array
    std::sort(keys_.begin(), end);
    size_ = static_cast<std::size_t>(std::unique(keys_.begin(), end) - keys_.begin());
}

// The keys that start with bytes sort from bytes on, the first right there.
KeyTable::Match KeyTable::match(std::string_view bytes) const
{
    const auto* const end = keys_.begin() + size_; // NOLINT: within the array
    const auto* found = std::lower_bound(keys_.begin(), end, bytes);
    const bool whole = found != end && *found == bytes;
    if (whole) {
        ++found; // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic): within the array
    }
    const bool prefix = found != end && found->size() > bytes.size() &&
                        std::string_view(found->data(), bytes.size()) == bytes;
    if (whole) {
        return prefix ? Match::whole_and_prefix : Match::whole;
    }
    return prefix ? Match::prefix : Match::none;
}

Charset charset_of_locale()
{
    const std::string_view codeset = nl_langinfo(CODESET);
    if (MB_CUR_MAX == 1) {
        const bool ascii =
            codeset == "ANSI_X3.4-1968" || codeset == "US-ASCII" || codeset == "ASCII";
        return ascii ? Charset::utf8 : Charset::single_byte;
    }
    return codeset == "UTF-8" ? Charset::utf8 : Charset::multibyte;
}

KeyParser::KeyParser(Charset charset, SignalCharacters signals)
    : signals_(signals), charset_(charset)
{
}

Step KeyParser::feed(unsigned char byte)
{
    if (state_ == State::ground) {
        key_size_ = 0;
        press_ = Press::key;
        grammar_done_ = false;
        table_open_ = table_ != nullptr && !table_->empty();
    }
    if (key_size_ < key_.size()) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
        key_[key_size_] = static_cast<char>(byte);
        ++key_size_;
    } else {
        table_open_ = false; // longer than any key of a table
    }
    const Step step = grammar_done_ ? grammar_step_ : grammar(byte);
    if (!table_open_) {
        return step;
    }
    switch (table_->match(bytes())) {
    case KeyTable::Match::whole:
        state_ = State::ground;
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
        return ended_by(byte);
    }
    return step;
}

Step KeyParser::grammar(unsigned char byte)
{
    switch (state_) {
    case State::ground:
        return start(byte);
    case State::character:
    case State::rest_of_character:
        return character_byte(byte);
    case State::escape:
        return escape_byte(byte);
    case State::escape_escape:
        return escape_escape_byte(byte);
    case State::csi_entry:
    case State::csi_parameters:
        return csi_byte(byte);
    case State::linux_function:
        return is_final(byte) ? done(Step::press) : ended_by(byte);
    case State::ss3:
        return ss3_byte(byte);
    case State::x10:
    case State::x10_maybe_utf8:
    case State::x10_utf8_row:
        return x10_byte(byte);
    case State::string_start:
    case State::string_body:
    case State::string_escape:
        return string_byte(byte);
    case State::paste:
        return paste_byte(byte);
    case State::dropping:
        return dropping_byte(byte);
    case State::table_key:
        break;
    }
    return done(Step::press);
}

Step KeyParser::start(unsigned char byte)
{
    if (byte == escape) {
        state_ = State::escape;
        return Step::key_goes_on;
    }
    if (is_signal(byte)) {
        return signal_key(byte);
    }
    return begin_character(byte);
}

bool KeyParser::is_signal(unsigned char byte) const
{
    return static_cast<int>(byte) == signals_.interrupt || static_cast<int>(byte) == signals_.quit;
}

Step KeyParser::signal_key(unsigned char byte)
{
    press_ = static_cast<int>(byte) == signals_.interrupt ? Press::interrupt : Press::quit;
    state_ = State::ground;
    return Step::press;
}

Step KeyParser::done(Step step)
{
    state_ = State::ground;
    return step;
}

// A character's first byte: alone, or the first of several.
Step KeyParser::begin_character(unsigned char byte)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
    character_[0] = byte;
    character_size_ = 1;
    switch (charset_) {
    case Charset::single_byte:
        return done(Step::press);
    case Charset::utf8:
        character_left_ = utf8_length(byte) - 1;
        break;
    case Charset::multibyte:
        character_left_ =
            byte > ascii_last && multibyte_character(character_.data(), 1) == Character::goes_on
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
        return false;
    case Charset::utf8:
        return utf8_length(byte) > 1;
    case Charset::multibyte:
        return byte > ascii_last && multibyte_character(&byte, 1) == Character::goes_on;
    }
    return false;
}

// The byte is no part of the key that it was read for, and ends it. Where
// it begins a character, the rest of that goes with the key.
Step KeyParser::ended_by(unsigned char byte)
{
    if (state_ != State::rest_of_character && starts_character(byte)) {
        state_ = State::rest_of_character;
        begin_character(byte);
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
        --character_left_;
        return character_left_ == 0 ? done(Step::press) : Step::key_goes_on;
    }
    if (character_size_ == character_.size()) {
        return done(Step::press);
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
    character_[character_size_] = byte;
    ++character_size_;
    switch (multibyte_character(character_.data(), character_size_)) {
    case Character::goes_on:
        return Step::key_goes_on;
    case Character::whole:
        return done(Step::press);
    case Character::broken:
        break;
    }
    return ended_by(byte);
}

Step KeyParser::escape_byte(unsigned char byte)
{
    after_alt_ = false;
    if (byte == '[') {
        state_ = State::csi_entry;
        marker_ = 0;
        fields_ = 0;
        decimal_ = true;
        value_ = {};
        digits_ = {};
        field_colon_ = false;
        code_decimal_ = true;
        release_ = false;
        event_digits_ = 0;
        event_ = 0;
        intermediates_ = 0;
        intermediate_ = 0;
        return Step::key_goes_on;
    }
    if (byte == 'O') {
        state_ = State::ss3;
        return Step::key_goes_on;
    }
    if (is_string_introducer(byte)) {
        state_ = State::string_start;
        return Step::key_goes_on;
    }
    if (byte == escape) {
        state_ = State::escape_escape;
        return Step::key_goes_on;
    }
    return begin_character(byte); // Alt and a character
}

// Alt+Esc, or Alt and a sequence: Alt+Up is "Esc Esc [ A". Whatever the
// sequence, with Alt it is a key.
Step KeyParser::escape_escape_byte(unsigned char byte)
{
    if (byte == '[' || byte == 'O') {
        escape_byte(byte);
        after_alt_ = true;
        return Step::key_goes_on;
    }
    return ended_by(byte);
}

Step KeyParser::csi_byte(unsigned char byte)
{
    const bool entry = state_ == State::csi_entry;
    if (entry && byte == 'M' && !after_alt_) {
        state_ = State::x10;
        x10_read_ = 0;
        return Step::terminal_goes_on;
    }
    if (entry && byte == '[') { // the Linux console's F1 to F5: "Esc [ [ A"
        state_ = State::linux_function;
        return Step::key_goes_on;
    }
    if (!entry && is_signal(byte)) {
        return signal_key(byte);
    }
    if (is_parameter(byte)) {
        return csi_parameter(byte, entry);
    }
    if (is_intermediate(byte)) {
        // rxvt's shifted keys: digits, then '$' ("Esc [ 2 $" is Shift+Insert).
        if (byte == '$' && marker_ == 0 && decimal_ && fields_ <= 1 && intermediates_ == 0) {
            return done(Step::press);
        }
        state_ = State::csi_parameters;
        if (intermediates_ == 0) {
            intermediate_ = byte;
        }
        ++intermediates_;
        return Step::terminal_goes_on;
    }
    if (is_final(byte)) {
        return final_byte(byte);
    }
    return ended_by(byte);
}

// A parameter byte: digits, ';' between fields, ':' before a field's
// sub-parameters, and a private marker first.
Step KeyParser::csi_parameter(unsigned char byte, bool entry)
{
    state_ = State::csi_parameters;
    if (intermediates_ != 0) {
        decimal_ = false;
    }
    if (entry && byte >= '<') {
        marker_ = byte;
        decimal_ = false;
        return Step::terminal_goes_on;
    }
    if (fields_ == 0) {
        fields_ = 1;
    }
    const std::size_t field = fields_ - 1;
    if (byte == ';') {
        ++fields_;
        field_colon_ = false;
    } else if (byte == ':') {
        decimal_ = false;
        if (field == 1 && field_colon_) {
            event_digits_ = 0; // a second ':' makes no event type
            release_ = false;
        }
        field_colon_ = true;
    } else if (byte <= '9') {
        if (field < value_.size() && !field_colon_) {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
            value_[field] = with_digit(value_[field], byte);
            // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
            ++digits_[field];
        } else if (field == 1) {
            event_ = with_digit(event_, byte);
            ++event_digits_;
            release_ = event_digits_ == 1 && event_ == release_event;
        }
    } else {
        decimal_ = false;
        code_decimal_ = code_decimal_ && (field != 0 || field_colon_);
    }
    return Step::terminal_goes_on;
}

Step KeyParser::final_byte(unsigned char byte)
{
    if (after_alt_) {
        return done(Step::press);
    }
    if (byte == '~' && marker_ == 0 && decimal_ && fields_ == 1 && intermediates_ == 0 &&
        digits_[0] == paste_start_digits && value_[0] == paste_start_value) {
        state_ = State::paste;
        paste_matched_ = 0;
        return Step::paste_goes_on;
    }
    return done(report_or_reply(byte) ? Step::report : Step::press);
}

// Reports a terminal sends once a program has asked for them, and which the
// program before may have left on: focus in and out ("I", "O"), the mouse
// in SGR ("< b ; x ; y" and 'M' or 'm') and in urxvt's encoding ("b ; x ;
// y M"). Replies to queries, which no key sends: device attributes ("? ...
// c", "> ... c"), status ("... n"), a mode's status ("... $ y"), the
// keyboard's flags ("? ... u"), the window's size and place ("... t") and
// the cursor's position ("? row ; column ; page R", and "row ; column R",
// but for xterm's Ctrl+F3 and the like, "1 ; modifiers R"). Some old
// terminals' keys have a private marker too ("Esc [ ? 5 i"), so it alone is
// not enough. And the kitty keyboard protocol's events that are no press:
// a key's release ("code ; modifiers:3 u", and the same for "~" and the
// letters), and any event of a modifier key alone.
bool KeyParser::report_or_reply(unsigned char final) const
{
    const bool parameters = fields_ != 0 || marker_ != 0;
    const bool plain = intermediates_ == 0;
    if (!parameters && plain && (final == 'I' || final == 'O')) {
        return true;
    }
    if (marker_ == '<') {
        return final == 'M' || final == 'm';
    }
    if (marker_ == 0 && decimal_ && plain && fields_ == 3 && final == 'M') {
        return true;
    }
    if (marker_ != 0 && plain && (final == 'c' || final == 'R' || final == 'n' || final == 'u')) {
        return true;
    }
    if (plain && parameters && (final == 'n' || final == 't')) {
        return true;
    }
    if (final == 'y' && intermediates_ == 1 && intermediate_ == '$') {
        return true;
    }
    if (final == 'R' && plain && marker_ == 0 && decimal_ && fields_ == 2 && digits_[0] != 0 &&
        digits_[1] != 0) {
        const bool one = digits_[0] == 1 && value_[0] == 1;
        return !one || value_[1] < 2 || value_[1] > highest_modifiers;
    }
    if (release_ && fields_ >= 2) {
        return true;
    }
    return final == 'u' && marker_ == 0 && code_decimal_ && digits_[0] != 0 &&
           value_[0] >= first_modifier_key && value_[0] <= last_modifier_key;
}

Step KeyParser::ss3_byte(unsigned char byte)
{
    if (is_parameter(byte) || is_intermediate(byte)) {
        return Step::key_goes_on;
    }
    return is_final(byte) ? done(Step::press) : ended_by(byte);
}

// An X10 mouse report after "Esc [ M": button, column and row, each a byte;
// in mode 1005 a column or row above 95 is a UTF-8 character of two. Where
// a column's two bytes make a character, a fourth byte that comes at once
// is the row; none coming, the three were plain X10's.
Step KeyParser::x10_byte(unsigned char byte)
{
    if (is_signal(byte)) {
        return signal_key(byte);
    }
    if (state_ == State::x10_utf8_row) {
        return done(Step::report);
    }
    if (state_ == State::x10_maybe_utf8) {
        if (byte >= utf8_two_bytes && byte <= utf8_two_bytes_last) {
            state_ = State::x10_utf8_row;
            return Step::key_goes_on;
        }
        return done(Step::report);
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
    x10_[x10_read_] = byte;
    ++x10_read_;
    if (x10_read_ < x10_.size()) {
        return Step::terminal_goes_on;
    }
    if (x10_[1] >= utf8_two_bytes && x10_[1] <= utf8_two_bytes_last && is_continuation(x10_[2])) {
        state_ = State::x10_maybe_utf8;
        return Step::key_goes_on;
    }
    if (x10_[2] >= utf8_two_bytes && x10_[2] <= utf8_two_bytes_last) {
        state_ = State::x10_utf8_row;
        return Step::key_goes_on;
    }
    return done(Step::report);
}

// OSC, DCS, APC, PM and SOS: strings a terminal sends in reply, up to ST or
// BEL.
Step KeyParser::string_byte(unsigned char byte)
{
    if (is_signal(byte)) {
        return signal_key(byte);
    }
    if (byte == bell) {
        return done(Step::report);
    }
    if (state_ == State::string_escape && byte == '\\') {
        return done(Step::report);
    }
    state_ = byte == escape ? State::string_escape : State::string_body;
    return Step::terminal_goes_on;
}

// Whatever it holds, up to its end marker, which cannot overlap itself but
// at its Esc.
Step KeyParser::paste_byte(unsigned char byte)
{
    if (byte == static_cast<unsigned char>(paste_end[paste_matched_])) {
        ++paste_matched_;
        if (paste_matched_ == paste_end.size()) {
            return done(Step::press);
        }
    } else {
        paste_matched_ = byte == escape ? 1 : 0;
    }
    return Step::paste_goes_on;
}

void KeyParser::expire()
{
    switch (state_) {
    case State::csi_parameters:
    case State::x10:
        dropped_ = State::csi_parameters;
        break;
    case State::string_body:
    case State::string_start:
    case State::string_escape:
        string_escape_ = state_ == State::string_escape;
        dropped_ = State::string_body;
        break;
    default:
        return;
    }
    state_ = State::dropping;
}

Step KeyParser::dropping_byte(unsigned char byte)
{
    if (is_signal(byte)) {
        return signal_key(byte);
    }
    if (dropped_ == State::csi_parameters) {
        return is_final(byte) ? done(Step::report) : Step::key_goes_on;
    }
    if (byte == bell || (string_escape_ && byte == '\\')) {
        return done(Step::report);
    }
    string_escape_ = byte == escape;
    return Step::key_goes_on;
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
        return Step::paste_goes_on;
    case State::csi_parameters:
    case State::x10:
    case State::x10_maybe_utf8:
    case State::x10_utf8_row:
    case State::string_body:
    case State::string_escape:
    case State::dropping:
        return done(Step::report);
    default:
        return done(Step::press);
    }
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
