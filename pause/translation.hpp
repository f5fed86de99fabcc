// PAUSE's messages in the user's language, through gettext: the locale's
// LC_MESSAGES and the LANGUAGE list choose, as for every GNU program. Where
// no catalog is found, or PAUSE is built without gettext, they stay English.
// Read through gettext (translation_libc.cpp), or by PAUSE itself where it
// reads the locale itself (translation_files.cpp), as locale.hpp says.

#pragma once

// Makes tr() find the catalogs installed beside PAUSE: share/locale next to
// its bin folder, wherever that is, and sets how the catalogs' text reaches
// the terminal. Call after use_user_locale() (locale.hpp).
void use_translations();

// The translation of message, or message itself.
const char* tr(const char* message);

// What strerror() says of error, in the user's language where the C
// library has it translated.
const char* error_text(int error);

// Marks a message for the catalog where it is written; tr() translates it
// where it is shown.
constexpr const char* tr_later(const char* message)
{
    return message;
}
