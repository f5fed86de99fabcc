// What PAUSE's own readers of the C library's files share (locale_files.cpp,
// translation_files.cpp): the names by which the C library looks for a
// locale's files.

#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The longest locale name, as the C library takes it.
constexpr std::size_t longest_name = 255;

// The longest codeset name and locale name that PAUSE takes, with their NULs.
constexpr std::size_t codeset_capacity = 64;
constexpr std::size_t name_capacity = 512;
using CodesetName = std::array<char, codeset_capacity>;
using LocaleName = std::array<char, name_capacity>;

// text from from up to end, as far as it goes.
std::string_view between(std::string_view text, std::size_t from, std::size_t end);

// The first entry of a list of them that separator parts, taken off it.
std::string_view first_taken(std::string_view& list, char separator);

// A codeset as the C library files it: its letters in lower case and its
// digits, "iso" before digits alone (ISO-8859-1 as iso88591, UTF-8 as
// utf8). Empty where it does not fit.
std::string_view normalized(std::string_view codeset, CodesetName& into);

// The names that a locale name stands for, most specific first, as the C
// library looks for its files: language[_territory][.codeset][@modifier],
// with the codeset also as the C library files it (UTF-8 as utf8), then
// with fewer parts, down to the language alone.
class NameVariants {
public:
    explicit NameVariants(std::string_view name);

    // The next name; empty after the last.
    std::string_view next();

private:
    std::string_view language_;
    std::string_view territory_;
    std::string_view codeset_;
    std::string_view modifier_;
    CodesetName normalized_{};
    std::string_view normalized_codeset_;
    unsigned parts_ = 0; // which of them the name has (libc_files.cpp)
    int next_ = 0;       // the parts of the next name
    LocaleName name_{};
};
