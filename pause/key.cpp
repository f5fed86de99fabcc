#include "key.hpp"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <numeric>
#include <utility>

#include <langinfo.h>

namespace {

constexpr unsigned char escape = 0x1B;
constexpr unsigned char csi_introducer = '[';
constexpr unsigned char ss3_introducer = 'O';
constexpr unsigned char intermediate_first = 0x20;
constexpr unsigned char intermediate_last = 0x2F;
constexpr unsigned char parameter_first = 0x30; // digits, ';', '<', '?', ...
constexpr unsigned char parameter_last = 0x3F;
constexpr unsigned char utf8_two_bytes = 0xC2; // lead bytes from here on start longer characters
constexpr unsigned char utf8_three_bytes = 0xE0;
constexpr unsigned char utf8_four_bytes = 0xF0;
constexpr unsigned char utf8_beyond = 0xF5; // no character starts here or above
constexpr unsigned char utf8_continuation_mask = 0xC0;
constexpr unsigned char utf8_continuation = 0x80;
constexpr std::string_view::size_type x10_values = 3;    // button, column, row
constexpr unsigned char utf8_two_bytes_last = 0xDF;      // mode 1005 needs no longer ones
constexpr unsigned char bell = 0x07;                     // ends an OSC string, as xterm has it
constexpr std::string_view string_terminator = "\x1b\\"; // ST, 7-bit
constexpr std::string_view paste_start = "\x1b[200~";
constexpr std::string_view paste_end = "\x1b[201~";
// The highest modifier parameter a key sends: 1 and Shift, Alt, Ctrl, Meta.
constexpr int highest_modifiers = 16;
// The kitty keyboard protocol's codes of the modifier keys themselves, left
// Shift to ISO level 5 shift, and its event type of a release.
constexpr long first_modifier_key = 57441;
constexpr long last_modifier_key = 57454;
constexpr std::string_view release_event = "3";
constexpr long decimal_base = 10;
constexpr long beyond_any_code = 10000000; // more digits cannot make a value smaller

unsigned char byte_at(std::string_view bytes, std::string_view::size_type index)
{
    return static_cast<unsigned char>(bytes[index]);
}

std::string_view::size_type utf8_length(unsigned char lead)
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

constexpr ByteRange ascii_bytes{0x00, 0x7F};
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

// Whether bytes are the start of form, and not the whole of it.
bool starts(std::string_view bytes, const Form& form)
{
    if (bytes.size() >= form.size) {
        return false;
    }
    for (std::string_view::size_type index = 0; index < bytes.size(); ++index) {
        if (!in_range(byte_at(bytes, index), form.bytes.at(index))) {
            return false;
        }
    }
    return true;
}

// A character of the locale's multibyte character set goes on while its
// bytes start one of the set's forms; a byte that fits none ends it.
KeyState multibyte_state(std::string_view bytes)
{
    const std::string_view codeset = nl_langinfo(CODESET);
    const auto* const charset =
        std::find_if(multibyte_charsets.begin(), multibyte_charsets.end(),
                     [codeset](const Multibyte& known) { return known.codeset == codeset; });
    if (charset == multibyte_charsets.end()) {
#if FISIKA_LOAD_NO_CONVERTERS
        return KeyState::press; // a byte a key, rather than a module of the system's
#else
        std::mbstate_t state{};
        return std::mbrlen(bytes.data(), bytes.size(), &state) == static_cast<std::size_t>(-2)
                   ? KeyState::incomplete
                   : KeyState::press;
#endif
    }
    if (in_range(byte_at(bytes, 0), ascii_bytes)) {
        return KeyState::press;
    }
    const bool goes_on = std::any_of(charset->forms.begin(), charset->forms.end(),
                                     [bytes](const Form& form) { return starts(bytes, form); });
    return goes_on ? KeyState::incomplete : KeyState::press;
}

KeyState character_state(std::string_view bytes, Charset charset)
{
    switch (charset) {
    case Charset::single_byte:
        return KeyState::press;
    case Charset::utf8: {
        const bool all_continuation = std::all_of(bytes.begin() + 1, bytes.end(), [](char byte) {
            return (static_cast<unsigned char>(byte) & utf8_continuation_mask) == utf8_continuation;
        });
        return all_continuation && bytes.size() < utf8_length(byte_at(bytes, 0))
                   ? KeyState::incomplete
                   : KeyState::press;
    }
    case Charset::multibyte:
        return multibyte_state(bytes);
    }
    return KeyState::press;
}

// Reports a terminal sends once a program has asked for them, and which the
// program before may have left on: focus in and out ("I", "O"), and the
// mouse in SGR ("< b ; x ; y" and 'M' or 'm') and in urxvt's encoding
// ("b ; x ; y M"). body is a whole CSI sequence after "Esc [".
bool is_report(std::string_view body)
{
    if (body == "I" || body == "O") {
        return true;
    }
    const char last = body.back();
    const std::string_view parameters = body.substr(0, body.size() - 1);
    if (!parameters.empty() && parameters.front() == '<') {
        return last == 'M' || last == 'm';
    }
    const bool decimal = std::all_of(parameters.begin(), parameters.end(), [](char byte) {
        return (byte >= '0' && byte <= '9') || byte == ';';
    });
    return last == 'M' && decimal && std::count(parameters.begin(), parameters.end(), ';') == 2;
}

// An X10 mouse report after "Esc [ M": button, column and row, each a byte,
// or, in mode 1005 (for a column or row above 95), a UTF-8 character of two.
// A byte that goes on no such character is one value, as X10 has it.
KeyState x10_state(std::string_view values)
{
    std::string_view::size_type next = 0;
    for (std::string_view::size_type count = 0; count < x10_values; ++count) {
        if (next >= values.size()) {
            return KeyState::incomplete;
        }
        const unsigned char lead = byte_at(values, next);
        ++next;
        if (lead >= utf8_two_bytes && lead <= utf8_two_bytes_last) {
            if (next >= values.size()) {
                return KeyState::incomplete;
            }
            if ((byte_at(values, next) & utf8_continuation_mask) == utf8_continuation) {
                ++next;
            }
        }
    }
    return KeyState::report;
}

// The parameters of a CSI sequence, split at ';', each maybe with
// sub-parameters after ':'.
std::vector<std::string_view> fields_of(std::string_view parameters)
{
    std::vector<std::string_view> fields;
    for (;;) {
        const auto end = parameters.find(';');
        fields.push_back(parameters.substr(0, end));
        if (end == std::string_view::npos) {
            return fields;
        }
        parameters.remove_prefix(end + 1);
    }
}

bool is_decimal(std::string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char byte) { return byte >= '0' && byte <= '9'; });
}

long decimal_value(std::string_view text)
{
    return std::accumulate(text.begin(), text.end(), 0L, [](long value, char digit) {
        return std::min(value * decimal_base + (digit - '0'), beyond_any_code);
    });
}

// What a terminal answers to a query, which no key sends: device attributes
// ("? ... c", "> ... c"), status ("... n"), a mode's status ("... $ y"),
// the keyboard's flags ("? ... u") and the cursor's position ("? row ;
// column ; page R", and "row ; column R", but for xterm's Ctrl+F3 and the
// like, "1 ; modifiers R"). Some old terminals' keys have a private marker
// too ("Esc [ ? 5 i"), so it alone is not enough.
bool is_reply(std::string_view parameters, std::string_view intermediates, char final_byte)
{
    const bool marked =
        !parameters.empty() &&
        (parameters.front() == '?' || parameters.front() == '>' || parameters.front() == '=');
    if (intermediates.empty() && marked &&
        (final_byte == 'c' || final_byte == 'R' || final_byte == 'n' || final_byte == 'u')) {
        return true;
    }
    if ((final_byte == 'n' && intermediates.empty() && !parameters.empty()) ||
        (final_byte == 'y' && intermediates == "$")) {
        return true;
    }
    if (final_byte != 'R' || !intermediates.empty()) {
        return false;
    }
    const std::vector<std::string_view> fields = fields_of(parameters);
    if (fields.size() != 2 || !is_decimal(fields[0]) || !is_decimal(fields[1])) {
        return false;
    }
    const long modifiers = decimal_value(fields[1]);
    return fields[0] != "1" || modifiers < 2 || modifiers > highest_modifiers;
}

// The kitty keyboard protocol, with event types: a key's release
// ("code ; modifiers:3 u", and the same for "~" and the letters), and any
// event of a modifier key alone.
bool is_no_press(std::string_view parameters, char final_byte)
{
    const std::vector<std::string_view> fields = fields_of(parameters);
    if (fields.size() >= 2) {
        const auto event = fields[1].find(':');
        if (event != std::string_view::npos && fields[1].substr(event + 1) == release_event) {
            return true;
        }
    }
    const std::string_view code = fields[0].substr(0, fields[0].find(':'));
    if (final_byte != 'u' || !is_decimal(code)) {
        return false;
    }
    const long value = decimal_value(code);
    return value >= first_modifier_key && value <= last_modifier_key;
}

// A whole CSI sequence after "Esc [", with its final byte: a key, or what
// the terminal sends of its own.
KeyState csi_state(std::string_view body)
{
    if (is_report(body)) {
        return KeyState::report;
    }
    std::string_view::size_type parameters_size = 0;
    while (parameters_size < body.size() && byte_at(body, parameters_size) >= parameter_first &&
           byte_at(body, parameters_size) <= parameter_last) {
        ++parameters_size;
    }
    const std::string_view parameters = body.substr(0, parameters_size);
    const std::string_view intermediates =
        body.substr(parameters.size(), body.size() - parameters.size() - 1);
    const char final_byte = body.back();
    return is_reply(parameters, intermediates, final_byte) || is_no_press(parameters, final_byte)
               ? KeyState::report
               : KeyState::press;
}

// rxvt's shifted keys: digits, then '$' ("Esc [ 2 $" is Shift+Insert).
bool is_rxvt_shifted(std::string_view body)
{
    return std::all_of(body.begin(), body.end() - 1,
                       [](char byte) { return byte >= '0' && byte <= '9'; });
}

// sequence is what follows Esc: the introducer ('[' or 'O') and what came
// after it. Parameter and intermediate bytes go on to a final byte; rxvt's
// shifted keys end in '$', which is an intermediate byte elsewhere.
KeyState sequence_state(std::string_view sequence)
{
    const bool csi = byte_at(sequence, 0) == csi_introducer;
    const std::string_view body = sequence.substr(1);
    if (body.empty()) {
        return KeyState::incomplete;
    }
    if (csi && body.front() == 'M') {
        return x10_state(body.substr(1));
    }
    if (csi && body.front() == '[') { // the Linux console's F1 to F5: "Esc [ [ A"
        return body.size() < 2 ? KeyState::incomplete : KeyState::press;
    }
    const unsigned char last = byte_at(body, body.size() - 1);
    if (last == '$' && is_rxvt_shifted(body)) {
        return KeyState::press;
    }
    if ((last >= parameter_first && last <= parameter_last) ||
        (last >= intermediate_first && last <= intermediate_last)) {
        return KeyState::incomplete;
    }
    // The final byte, or one that no sequence has, which ends it too.
    return csi ? csi_state(body) : KeyState::press;
}

// OSC, DCS, APC, PM and SOS: strings a terminal sends in reply, up to ST or
// BEL; Alt and ']', 'P', '_', '^' or 'X' alone start one too.
bool is_string_introducer(unsigned char byte)
{
    return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

bool ends_with(std::string_view bytes, std::string_view end)
{
    return bytes.size() >= end.size() && bytes.substr(bytes.size() - end.size()) == end;
}

// bytes: Esc, the introducer and the string so far.
KeyState string_state(std::string_view bytes)
{
    constexpr std::string_view::size_type introduced = 2;
    const std::string_view body = bytes.substr(introduced);
    if ((!body.empty() && byte_at(body, body.size() - 1) == bell) ||
        ends_with(body, string_terminator)) {
        return KeyState::report;
    }
    return KeyState::incomplete;
}

bool is_sequence_introducer(unsigned char byte)
{
    return byte == csi_introducer || byte == ss3_introducer;
}

} // namespace

KeyTable::KeyTable(std::vector<std::string> keys) : keys_(std::move(keys))
{
    std::sort(keys_.begin(), keys_.end());
    keys_.erase(std::unique(keys_.begin(), keys_.end()), keys_.end());
}

// The keys that start with bytes sort from bytes on, the first right there.
KeyTable::Match KeyTable::match(std::string_view bytes) const
{
    auto found = std::lower_bound(keys_.begin(), keys_.end(), bytes);
    const bool whole = found != keys_.end() && *found == bytes;
    if (whole) {
        ++found;
    }
    const bool prefix = found != keys_.end() && found->size() > bytes.size() &&
                        std::string_view(*found).substr(0, bytes.size()) == bytes;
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

KeyState key_state(std::string_view bytes, Charset charset)
{
    if (bytes.empty()) {
        return KeyState::incomplete;
    }
    if (byte_at(bytes, 0) != escape) {
        return character_state(bytes, charset);
    }
    // A bracketed paste, whole: it is one key press, whatever it holds.
    if (bytes.substr(0, paste_start.size()) == paste_start) {
        return bytes.size() >= paste_start.size() + paste_end.size() && ends_with(bytes, paste_end)
                   ? KeyState::press
                   : KeyState::incomplete;
    }
    const std::string_view after_escape = bytes.substr(1);
    if (after_escape.empty()) {
        return KeyState::incomplete;
    }
    if (is_string_introducer(byte_at(after_escape, 0))) {
        return string_state(bytes);
    }
    if (is_sequence_introducer(byte_at(after_escape, 0))) {
        return sequence_state(after_escape);
    }
    if (byte_at(after_escape, 0) != escape) {
        return character_state(after_escape, charset); // Alt and a character
    }
    // Alt+Esc, or Alt and a sequence: Alt+Up is "Esc Esc [ A". Whatever the
    // sequence, with Alt it is a key.
    const std::string_view after_alt = after_escape.substr(1);
    if (after_alt.empty()) {
        return KeyState::incomplete;
    }
    if (!is_sequence_introducer(byte_at(after_alt, 0))) {
        return KeyState::press;
    }
    return sequence_state(after_alt) == KeyState::incomplete ? KeyState::incomplete
                                                             : KeyState::press;
}

// TERM's keys first: what its entry names is a key, and the start of one
// goes on, whatever the grammar would make of it.
KeyState key_state(std::string_view bytes, Charset charset, const KeyTable& table)
{
    switch (table.match(bytes)) {
    case KeyTable::Match::whole:
        return KeyState::press;
    case KeyTable::Match::prefix:
    case KeyTable::Match::whole_and_prefix:
        return KeyState::incomplete;
    case KeyTable::Match::none:
        break;
    }
    return key_state(bytes, charset);
}
