// The messages read by PAUSE itself from the catalogs, as gettext reads
// them, without its loading of the locale: where glibc is linked
// statically, the locale is PAUSE's own reading (locale_files.cpp).

#include "translation.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include <fcntl.h>
#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "catalogs.hpp"
#include "libc_files.hpp"
#include "locale.hpp"
#include "paths.hpp"
#include "reads.hpp"

namespace {

// The catalogs read as gettext reads them, without its loading of the
// locale: a catalog's header, then a look through its sorted messages, a
// few bytes at a time, where gettext would map the whole file.
constexpr std::uint32_t catalog_magic = 0x950412de;
constexpr std::uint32_t longest_major_revision = 1;
constexpr int revision_shift = 16;
constexpr std::size_t longest_message = 1024;

#if FISIKA_NLS
// PAUSE's own catalogs' folder, once use_translations() has found it. Static
// storage: a path's pages touched only as far as it goes.
Path& catalogs_folder()
{
    static Path folder;
    return folder;
}
#endif

// The translations found, for the rest of the run.
constexpr std::size_t kept_capacity = 4096;
struct Kept {
    std::array<char, kept_capacity> text;
    std::size_t size;
};

Kept& kept()
{
    static Kept translations{};
    return translations;
}

// A string of a catalog's table: its length and where it begins.
struct Entry {
    std::uint32_t length = 0;
    std::uint32_t offset = 0;
};

class Catalog {
public:
    explicit Catalog(const char* path)
        : fd_(open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC)) // NOLINT: open's flags
    {
        struct stat status {};
        constexpr std::size_t header_words = 5; // magic, revision, count, originals, translations
        std::array<std::uint32_t, header_words> header{};
        if (fd_ < 0 || fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode) ||
            !read_at(0, header.data(), sizeof header)) {
            return;
        }
        swapped_ = header[0] == __builtin_bswap32(catalog_magic);
        if (!swapped_ && header[0] != catalog_magic) {
            return;
        }
        std::transform(header.begin(), header.end(), header.begin(),
                       [this](std::uint32_t word) { return in_order(word); });
        if ((header[1] >> revision_shift) > longest_major_revision) {
            return;
        }
        count_ = header[2];
        originals_ = header[3];
        translations_ = header[4];
        valid_ = true;
    }
    ~Catalog()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;
    Catalog(Catalog&&) = delete;
    Catalog& operator=(Catalog&&) = delete;

    // The translation of message, kept; nullptr where it has none.
    [[nodiscard]] const char* find(std::string_view message) const
    {
        if (!valid_ || message.size() >= longest_message) {
            return nullptr;
        }
        static std::array<char, longest_message> original; // off the stack, which may be small
        std::uint32_t low = 0;
        std::uint32_t high = count_;
        while (low < high) {
            const std::uint32_t middle = low + (high - low) / 2;
            Entry entry;
            if (!entry_of(originals_, middle, entry)) {
                return nullptr;
            }
            // Enough of it to tell: one byte beyond message's, where it has it.
            const std::size_t read = std::min<std::size_t>(entry.length, message.size() + 1);
            if (!read_at(entry.offset, original.data(), read)) {
                return nullptr;
            }
            const int order = std::string_view(original.data(), read).compare(message);
            if (order == 0) {
                return translation(middle);
            }
            if (order < 0) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return nullptr;
    }

private:
    [[nodiscard]] std::uint32_t in_order(std::uint32_t word) const
    {
        return swapped_ ? __builtin_bswap32(word) : word;
    }

    bool read_at(std::uint32_t offset, void* into, std::size_t size) const
    {
        return ::read_at(fd_, offset, into, size);
    }

    // The string of a table at index.
    bool entry_of(std::uint32_t table, std::uint32_t index, Entry& entry) const
    {
        std::array<std::uint32_t, 2> words{};
        if (!read_at(table + index * std::uint32_t{sizeof words}, words.data(), sizeof words)) {
            return false;
        }
        entry.length = in_order(words[0]);
        entry.offset = in_order(words[1]);
        return true;
    }

    [[nodiscard]] const char* translation(std::uint32_t index) const
    {
        Kept& translations = kept();
        Entry entry;
        if (!entry_of(translations_, index, entry) || entry.length == 0 ||
            entry.length >= translations.text.size() - translations.size) {
            return nullptr;
        }
        char* text =
            std::next(translations.text.data(), static_cast<std::ptrdiff_t>(translations.size));
        if (!read_at(entry.offset, text, entry.length)) {
            return nullptr;
        }
        // A translation ends at its first NUL, where its plural forms begin.
        const std::size_t end =
            std::min(std::string_view(text, entry.length).find('\0'), std::size_t{entry.length});
        *std::next(text, static_cast<std::ptrdiff_t>(end)) = '\0';
        translations.size += end + 1;
        return text;
    }

    int fd_;
    bool valid_ = false;
    bool swapped_ = false;
    std::uint32_t count_ = 0;
    std::uint32_t originals_ = 0;
    std::uint32_t translations_ = 0;
};

// Whether gettext translates nothing in locale, LANGUAGE or not: C and
// POSIX, and C with a character set (C.UTF-8) from glibc 2.39 on.
bool untranslated(std::string_view locale)
{
    constexpr bool c_with_charset = __GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 39);
    return locale == "C" || locale == "POSIX" || (c_with_charset && locale.rfind("C.", 0) == 0);
}

// The translation of message in catalog_domain's catalogs under folder, in the
// first of the user's languages that has it, as gettext looks for it: the
// LANGUAGE list where the messages' locale is not C, or that locale, each
// by the names it stands for; nullptr where none has it.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a domain, then a message of it
const char* translated(const char* folder, std::string_view catalog_domain,
                       std::string_view message)
{
    const std::string_view locale = messages_locale();
    if (folder == nullptr || *folder == '\0' || untranslated(locale)) {
        return nullptr;
    }
    const char* language = std::getenv("LANGUAGE");
    std::string_view languages = language != nullptr && *language != '\0' ? language : locale;
    while (!languages.empty()) {
        const std::string_view one = first_taken(languages, ':');
        if (one == "C" || one == "POSIX") {
            break; // English from here on
        }
        // A name with a slash would reach outside the folder.
        if (one.empty() || one.find('/') != std::string_view::npos) {
            continue;
        }
        NameVariants variants(one);
        for (std::string_view name = variants.next(); !name.empty(); name = variants.next()) {
            static Path path; // static storage: a path's pages touched only as far as it goes
            if (!joined_into(path, {folder, "/", name, "/LC_MESSAGES/", catalog_domain, ".mo"})) {
                continue;
            }
            const Catalog catalog(path.data());
            if (const char* found = catalog.find(message)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

void use_translations()
{
#if FISIKA_NLS
    // Nothing to find.
    if (untranslated(messages_locale())) {
        return;
    }
    // Beside the executable, or where the C library's own catalogs are.
    Path& folder = catalogs_folder();
    if (!beside_executable(folder, LOCALE_DIR_FROM_BIN)) {
        const char* system_folder = bindtextdomain(own_domain, nullptr);
        if (system_folder == nullptr || !joined_into(folder, {system_folder})) {
            folder[0] = '\0';
        }
    }
#endif
}

const char* tr(const char* message)
{
#if FISIKA_NLS
    const char* translation = translated(catalogs_folder().data(), own_domain, message);
    return translation != nullptr && shown_as_is(translation) ? translation : message;
#else
    return message;
#endif
}

const char* error_text(int error)
{
    const char* text = std::strerror(error);
    // The C library's own locale stays C: its text is the English one that
    // its catalogs translate.
    const char* translation = translated(bindtextdomain("libc", nullptr), "libc", text);
    if (translation != nullptr && shown_as_is(translation)) {
        text = translation;
    }
    return text;
}
