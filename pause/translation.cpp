#include "translation.hpp"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstddef>
#include <cstring>
#include <string_view>

#include <langinfo.h>
#include <unistd.h>

#if FISIKA_NLS || FISIKA_LOAD_NO_CONVERTERS
#include <libintl.h>
#endif

#if defined(__APPLE__)
#include <cstdint>
#include <mach-o/dyld.h>
#endif

namespace {

#if FISIKA_NLS
constexpr const char* domain = "fisika";

constexpr std::size_t longest_path = 4096; // PATH_MAX
using Path = std::array<char, longest_path>;

// The folder of the running executable, symbolic links resolved, into path;
// false where the system does not tell, or it does not fit.
bool executable_dir(Path& path)
{
    // cppcheck-suppress unreadVariable ; set by each system's branch
    std::size_t size = 0;
#if defined(__linux__)
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) {
        return false;
    }
    size = static_cast<std::size_t>(n);
#elif defined(__APPLE__)
    auto capacity = static_cast<std::uint32_t>(path.size());
    if (_NSGetExecutablePath(path.data(), &capacity) != 0) {
        return false;
    }
    size = std::string_view(path.data()).size();
#else
    return false;
#endif
    const std::size_t slash = std::string_view(path.data(), size).rfind('/');
    if (slash == std::string_view::npos) {
        return false;
    }
    path[slash] = '\0';
    return true;
}

// folder, '/' and relative, as one path in path; false where it does not fit.
bool joined(Path& path, std::string_view relative)
{
    const std::size_t size = std::string_view(path.data()).size();
    if (size + 1 + relative.size() >= path.size()) {
        return false;
    }
    path[size] = '/';
    std::memcpy(&path[size + 1], relative.data(), relative.size());
    path[size + 1 + relative.size()] = '\0';
    return true;
}
#endif

#if FISIKA_LOAD_NO_CONVERTERS
// The catalogs, ours and the C library's, are asked for in UTF-8, as they
// are written (see pause/CMakeLists.txt). Their text goes to the terminal
// as it is where the locale's character set is UTF-8 too, or where the text
// is ASCII, which every locale's character set holds.
constexpr const char* catalogs_charset = "UTF-8";
constexpr unsigned char ascii_last = 0x7F;

bool shown_as_is(const char* text)
{
    if (std::string_view(nl_langinfo(CODESET)) == catalogs_charset) {
        return true;
    }
    const std::string_view bytes = text;
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char byte) { return static_cast<unsigned char>(byte) <= ascii_last; });
}
#endif

} // namespace

void use_translations()
{
    // In the C locale gettext translates nothing, LANGUAGE or not: nothing
    // to find, and nothing of gettext's to load or allocate.
    const std::string_view messages = setlocale(LC_MESSAGES, nullptr);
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
    if (executable_dir(catalogs) && joined(catalogs, LOCALE_DIR_FROM_BIN)) {
        bindtextdomain(domain, catalogs.data());
    }
#if FISIKA_LOAD_NO_CONVERTERS
    bind_textdomain_codeset(domain, catalogs_charset);
#endif
    textdomain(domain);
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
