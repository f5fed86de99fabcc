#include "catalogs.hpp"

#include <algorithm>
#include <string_view>

#include "locale.hpp"

bool shown_as_is(const char* text)
{
    constexpr unsigned char ascii_last = 0x7F;
    if (locale_codeset() == catalogs_charset) {
        return true;
    }
    const std::string_view bytes = text;
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) <= ascii_last; });
}
