// The user's locale through the C library's setlocale().

#include "locale.hpp"

#include <clocale>
#include <cstdlib>

#include <langinfo.h>

void use_user_locale()
{
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
}

std::string_view locale_codeset()
{
    return nl_langinfo(CODESET);
}

bool locale_single_byte()
{
    return MB_CUR_MAX == 1;
}

const char* messages_locale()
{
    // A null locale only queries the name; the string belongs to the C library, and a later
    // setlocale() may overwrite it.
    return std::setlocale(LC_MESSAGES, nullptr);
}
