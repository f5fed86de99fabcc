// Compiled terminfo entries made by the tests (term(5)).

#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr int legacy_magic = 0432;
inline constexpr int wide_magic = 01036;
inline constexpr int absent = -1;
inline constexpr int cancelled = -2;

// Where the standard strings kcuu1 and kcud1 lie among them.
inline constexpr std::size_t kcud1 = 61;
inline constexpr std::size_t kcuu1 = 87;

// A compiled entry, laid out as tic lays it out, with the places of what a
// case damages.
struct Entry {
    std::vector<unsigned char> bytes;
    std::size_t standard_offsets = 0; // the first standard string's offset
    std::size_t standard_table_size = 0;
    std::size_t extended_header = 0;
    std::size_t extended_values = 0; // the first extended string's offset
    std::size_t extended_names = 0;  // the first extended name's offset

    void put(std::size_t pos, int value)
    {
        bytes.at(pos) = static_cast<unsigned char>(static_cast<unsigned>(value) & 0xFFU);
        bytes.at(pos + 1) =
            static_cast<unsigned char>((static_cast<unsigned>(value) >> 8U) & 0xFFU);
    }
    // Where the offset of each string and name lies.
    [[nodiscard]] std::size_t standard_string(std::size_t index) const
    {
        return standard_offsets + 2 * index;
    }
    [[nodiscard]] std::size_t extended_value(std::size_t index) const
    {
        return extended_values + 2 * index;
    }
    [[nodiscard]] std::size_t extended_name(std::size_t index) const
    {
        return extended_names + 2 * index;
    }
};

inline void append_value(std::vector<unsigned char>& bytes, int value)
{
    bytes.push_back(static_cast<unsigned char>(static_cast<unsigned>(value) & 0xFFU));
    bytes.push_back(static_cast<unsigned char>((static_cast<unsigned>(value) >> 8U) & 0xFFU));
}

inline void align(std::vector<unsigned char>& bytes)
{
    if (bytes.size() % 2 != 0) {
        bytes.push_back(0);
    }
}

// An entry with kcud1 and kcuu1 among its standard strings, a boolean and
// a number of each kind, and the extended strings kUP5 (up5) and kDN5 after
// an extended boolean and number.
inline Entry make_entry(int magic, const std::string& up5 = "\x1b[1;5A")
{
    const std::size_t number_size = magic == wide_magic ? 4 : 2;
    Entry entry;
    std::vector<unsigned char>& bytes = entry.bytes;
    const std::string names = "fisika-test|an entry of the tests";
    const std::size_t strings = kcuu1 + 1;
    const std::string table = std::string("\x1b[B") + '\0' + "\x1b[A" + '\0';
    for (const int value : {magic, static_cast<int>(names.size() + 1), 1, 1,
                            static_cast<int>(strings), static_cast<int>(table.size())}) {
        append_value(bytes, value);
    }
    bytes.insert(bytes.end(), names.begin(), names.end());
    bytes.push_back(0);
    bytes.push_back(1); // a boolean
    align(bytes);
    bytes.insert(bytes.end(), number_size, 0x50); // a number
    entry.standard_offsets = bytes.size();
    for (std::size_t i = 0; i < strings; ++i) {
        append_value(bytes, i == kcud1 ? 0 : (i == kcuu1 ? 4 : absent));
    }
    bytes.insert(bytes.end(), table.begin(), table.end());
    entry.standard_table_size = table.size();
    align(bytes);

    // The extended part: one boolean (xb), one number (xn), two strings.
    const std::string values = up5 + '\0' + "\x1b[1;5B" + '\0';
    const std::string ext_names =
        std::string("xb") + '\0' + "xn" + '\0' + "kUP5" + '\0' + "kDN5" + '\0';
    entry.extended_header = bytes.size();
    for (const int value : {1, 1, 2, 6, static_cast<int>(values.size() + ext_names.size())}) {
        append_value(bytes, value);
    }
    bytes.push_back(1);
    align(bytes);
    bytes.insert(bytes.end(), number_size, 0x50);
    entry.extended_values = bytes.size();
    append_value(bytes, 0);
    append_value(bytes, static_cast<int>(up5.size() + 1));
    entry.extended_names = bytes.size();
    for (const int offset : {0, 3, 6, 11}) {
        append_value(bytes, offset);
    }
    bytes.insert(bytes.end(), values.begin(), values.end());
    bytes.insert(bytes.end(), ext_names.begin(), ext_names.end());
    return entry;
}
