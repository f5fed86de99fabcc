// The user's locale, of it only what PAUSE uses: the character set, for the
// keys and for how the messages are shown, and the locale of the messages.
// Where the C library is glibc linked statically, its setlocale() would map
// the whole locale archive and take in every part of the locale: there
// PAUSE reads those two parts itself, a few bytes of each, from the same
// files and by the same names (locale.cpp).

#pragma once

#include <string_view>

// NOLINTBEGIN(cppcoreguidelines-macro-usage): chooses code, as the build's definitions do
#if FISIKA_LOAD_NO_CONVERTERS && defined(__GLIBC__)
#define FISIKA_READS_LOCALES 1
#else
#define FISIKA_READS_LOCALES 0
#endif
// NOLINTEND(cppcoreguidelines-macro-usage)

// Sets the character set and the messages' locale from the environment, as
// setlocale(category, "") does: LC_ALL, then the category's own variable,
// then LANG. A locale that is not installed leaves the C locale's.
void use_user_locale();

// The locale's character set, as nl_langinfo(CODESET) names it.
std::string_view locale_codeset();

// Whether each character of the locale's set is one byte (MB_CUR_MAX 1).
bool locale_single_byte();

// The locale of the messages by the name it was asked for, as
// setlocale(LC_MESSAGES, nullptr) gives it: "C" for the C locale.
const char* messages_locale();

#if FISIKA_READS_LOCALES
#include <array>
#include <cstddef>
#include <cstring>
#include <initializer_list>

// Below, no accessor that throws (substr(), copy(), at()): a throw would
// bring the C++ runtime into PAUSE (see pause/CMakeLists.txt).

// parts one after the other in into, and a NUL; false where they do not fit.
template <std::size_t capacity>
bool joined_into(std::array<char, capacity>& into, std::initializer_list<std::string_view> parts)
{
    std::size_t size = 0;
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index): within, as checked
    for (const std::string_view part : parts) {
        if (part.size() >= capacity - size) {
            return false;
        }
        if (!part.empty()) { // an empty one may have no bytes at all to copy from
            std::memcpy(&into[size], part.data(), part.size());
        }
        size += part.size();
    }
    into[size] = '\0';
    // NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)
    return true;
}

// The longest codeset name and locale name that PAUSE takes, with their NULs.
constexpr std::size_t codeset_capacity = 64;
constexpr std::size_t name_capacity = 512;
using CodesetName = std::array<char, codeset_capacity>;

// The first entry of a list of them that separator parts, taken off it.
std::string_view first_taken(std::string_view& list, char separator);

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
    unsigned parts_ = 0; // which of them the name has (locale.cpp)
    int next_ = 0;       // the parts of the next name
    std::array<char, name_capacity> name_{};
};
#endif
