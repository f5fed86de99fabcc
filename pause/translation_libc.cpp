// The messages through the C library's gettext(), which finds and maps the
// catalogs itself.

#include "translation.hpp"

#include <clocale>
#include <cstring>
#include <string_view>

#include "catalogs.hpp"
#include "locale.hpp"
#include "paths.hpp"

#if FISIKA_NLS || FISIKA_LOAD_NO_CONVERTERS
#include <libintl.h>
#endif

void use_translations()
{
    // In the C locale gettext translates nothing, LANGUAGE or not: nothing
    // to find, and nothing of gettext's to load or allocate.
    const std::string_view messages = messages_locale();
    if (messages == "C" || messages == "POSIX") {
        return;
    }
#if FISIKA_LOAD_NO_CONVERTERS
    bind_textdomain_codeset("libc", catalogs_charset); // strerror()'s
#endif
#if FISIKA_NLS
    // Beside the executable: in the build tree, under any install prefix and
    // in an unpacked archive alike. Where that is unknown, the C library
    // looks where its own catalogs are.
    static Path catalogs; // static storage: a path's pages touched only as far as it goes
    if (beside_executable(catalogs, LOCALE_DIR_FROM_BIN)) {
        bindtextdomain(own_domain, catalogs.data());
    }
#if FISIKA_LOAD_NO_CONVERTERS
    bind_textdomain_codeset(own_domain, catalogs_charset);
#endif
    textdomain(own_domain);
#endif
}

const char* tr(const char* message)
{
#if FISIKA_NLS
    const char* translation = gettext(message);
#if FISIKA_LOAD_NO_CONVERTERS
    if (!shown_as_is(translation)) {
        return message;
    }
#endif
    return translation;
#else
    return message;
#endif
}

const char* error_text(int error)
{
    const char* text = std::strerror(error);
#if FISIKA_LOAD_NO_CONVERTERS
    if (!shown_as_is(text)) {
        // The C locale's, in English.
        static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
        if (c_locale != locale_t{}) {
            text = strerror_l(error, c_locale);
        }
    }
#endif
    return text;
}
