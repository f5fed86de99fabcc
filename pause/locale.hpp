// The user's locale, of it only what PAUSE uses: the character set, for the
// keys and for how the messages are shown, and the locale of the messages.
// Where the C library is glibc linked statically, its setlocale() would map
// the whole locale archive and take in every part of the locale: there
// PAUSE reads those two parts itself, a few bytes of each, from the same
// files and by the same names. Each way is a file of its own (locale_libc.cpp,
// locale_files.cpp), chosen in pause/CMakeLists.txt.

#pragma once

#include <string_view>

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
