#include "key.hpp"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cwchar>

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
constexpr std::string_view::size_type x10_report_size = 4; // 'M', button, column, row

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
    case Charset::multibyte: {
        std::mbstate_t state{};
        return std::mbrlen(bytes.data(), bytes.size(), &state) == static_cast<std::size_t>(-2)
                   ? KeyState::incomplete
                   : KeyState::press;
    }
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
    if (csi && body.front() == 'M') { // X10 mouse: button, column and row, a byte each
        return body.size() < x10_report_size ? KeyState::incomplete : KeyState::report;
    }
    if (csi && body.front() == '[') { // the Linux console's F1 to F5: "Esc [ [ A"
        return body.size() < 2 ? KeyState::incomplete : KeyState::press;
    }
    const unsigned char last = byte_at(body, body.size() - 1);
    if (last == '$') {
        return KeyState::press;
    }
    if ((last >= parameter_first && last <= parameter_last) ||
        (last >= intermediate_first && last <= intermediate_last)) {
        return KeyState::incomplete;
    }
    // The final byte, or one that no sequence has, which ends it too.
    return csi && is_report(body) ? KeyState::report : KeyState::press;
}

bool is_sequence_introducer(unsigned char byte)
{
    return byte == csi_introducer || byte == ss3_introducer;
}

} // namespace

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
    const std::string_view after_escape = bytes.substr(1);
    if (after_escape.empty()) {
        return KeyState::incomplete;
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
