// What both ways to PAUSE's messages share (translation.hpp): the catalogs'
// domain, and which of their texts go to the terminal as they are.

#pragma once

// PAUSE's own catalogs: share/locale/*/LC_MESSAGES/fisika.mo.
constexpr const char* own_domain = "fisika";

// Where the C library converts nothing (see pause/CMakeLists.txt), the
// catalogs, ours and the C library's, are asked for in UTF-8, as they are
// written.
constexpr const char* catalogs_charset = "UTF-8";

// Whether a catalog's UTF-8 text shows on the terminal as it is: where the
// locale's character set is UTF-8 too, or where the text is ASCII, which
// every locale's character set holds.
bool shown_as_is(const char* text);
