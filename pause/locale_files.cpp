// The user's locale read by PAUSE itself from the C library's own files,
// by the same names: where glibc is linked statically, its setlocale()
// would map the whole locale archive and take in every part of the locale.

#include "locale.hpp"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include "libc_files.hpp"
#include "paths.hpp"
#include "reads.hpp"

namespace {

// The C library's own folder of locales, which holds its archive of them;
// LOCPATH names others in its place.
constexpr std::string_view locale_folder = "/usr/lib/locale";
constexpr std::string_view archive_name_in_folder = "locale-archive";

// The C library's forms of its locale data: the archive's header, and the
// magic number that begins a category's data.
constexpr std::uint32_t archive_magic = 0xde020109;
constexpr std::size_t archive_header_words = 14;
constexpr std::size_t name_hash = 2; // the header's words: offset, used, size
constexpr std::size_t name_hash_size = 4;
constexpr std::uint32_t name_entry_size = 12;  // a hash, a name, a record
constexpr std::uint32_t record_entry_size = 8; // an offset, a length
constexpr std::uint32_t ctype_magic = 0x20090720;
constexpr std::uint32_t other_magic = 0x20031115; // with the category's number
constexpr std::uint32_t category_header_size = 8; // the magic number, the count of items
constexpr std::uint32_t word_size = sizeof(std::uint32_t);

constexpr std::string_view c_codeset = "ANSI_X3.4-1968";

// What use_user_locale() found; the C locale's until then.
struct Chosen {
    CodesetName codeset{};
    std::string_view codeset_name = c_codeset;
    bool single_byte = true;
    const char* messages = "C";
};

Chosen& chosen()
{
    static Chosen found;
    return found;
}

// Static storage: a path's pages touched only as far as it goes.
Path& path()
{
    static Path found;
    return found;
}

// What PAUSE takes of a locale's category.
struct Taken {
    CodesetName codeset{};               // LC_CTYPE's
    std::uint32_t longest_character = 1; // LC_CTYPE's
};

bool word_at(int fd, std::uint32_t offset, std::uint32_t& word)
{
    return read_at(fd, offset, &word, sizeof word);
}

// Where a category's data lies: in fd, from start on, size bytes.
struct CategoryData {
    int fd;
    std::uint32_t start;
    std::uint32_t size;
};

// A category's data: its magic number, the number of its items and where
// each begins, then the items. True where it is whole enough for the C
// library to take it; its codeset, and for LC_CTYPE the longest character,
// into taken.
bool take(const CategoryData& data, int category, Taken& taken)
{
    const int fd = data.fd;
    const std::uint32_t start = data.start;
    std::uint32_t magic = 0;
    std::uint32_t items = 0;
    const bool ctype = category == LC_CTYPE;
    const std::uint32_t expected =
        ctype ? ctype_magic : other_magic ^ static_cast<std::uint32_t>(category);
    const auto needed =
        static_cast<std::uint32_t>(_NL_ITEM_INDEX(ctype ? _NL_NUM_LC_CTYPE : _NL_NUM_LC_MESSAGES));
    if (!word_at(fd, start, magic) || !word_at(fd, start + word_size, items) || magic != expected ||
        items < needed) {
        return false;
    }
    const auto item_at = [&](nl_item item, std::uint32_t& offset) {
        const auto index = static_cast<std::uint32_t>(_NL_ITEM_INDEX(item));
        return word_at(fd, start + category_header_size + word_size * index, offset) &&
               offset < data.size;
    };
    std::uint32_t codeset_at = 0;
    std::uint32_t longest_at = 0;
    if (!item_at(ctype ? CODESET : _NL_MESSAGES_CODESET, codeset_at) ||
        (ctype && (!item_at(_NL_CTYPE_MB_CUR_MAX, longest_at) ||
                   !word_at(fd, start + longest_at, taken.longest_character)))) {
        return false;
    }
    // As far as its NUL, which comes before the end of codeset.
    const std::size_t length = std::min<std::size_t>(taken.codeset.size(), data.size - codeset_at);
    taken.codeset.fill('\0');
    if (!read_at(fd, start + codeset_at, taken.codeset.data(), length)) {
        return false;
    }
    const std::size_t end = std::string_view(taken.codeset.data(), length).find('\0');
    if (end == 0 || end == std::string_view::npos) {
        return false;
    }
    std::fill(std::next(taken.codeset.begin(), static_cast<std::ptrdiff_t>(end)),
              taken.codeset.end(), '\0');
    return true;
}

// The name as the archive files it: its codeset normalized.
std::string_view archive_name(std::string_view name, LocaleName& into)
{
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos || dot + 1 == name.size() || name[dot + 1] == '@') {
        return name;
    }
    const std::size_t modifier = std::min(name.find('@', dot), name.size());
    CodesetName codeset_normalized{};
    const std::string_view codeset =
        normalized(between(name, dot + 1, modifier), codeset_normalized);
    if (!joined_into(into,
                     {between(name, 0, dot + 1), codeset, between(name, modifier, name.size())})) {
        return name;
    }
    return into.data();
}

std::uint32_t archive_hash(std::string_view name)
{
    auto hash = static_cast<std::uint32_t>(name.size());
    for (const char byte : name) {
        constexpr int rotation = 9;
        hash =
            (hash << rotation) | (hash >> (std::numeric_limits<std::uint32_t>::digits - rotation));
        hash += static_cast<unsigned char>(byte);
    }
    return hash != 0 ? hash : ~std::uint32_t{0};
}

// The category of the locale name in the C library's archive, read where
// it lies: a few words of the name's hash table and of its data, where
// setlocale() would map the whole archive.
bool from_archive(std::string_view asked, int category, Taken& taken)
{
    const int fd = joined_into(path(), {locale_folder, "/", archive_name_in_folder})
                       ? open(path().data(), O_RDONLY | O_CLOEXEC) // NOLINT: open's flags
                       : -1;
    if (fd < 0) {
        return false;
    }
    LocaleName filed{};
    const std::string_view name = archive_name(asked, filed);
    std::array<std::uint32_t, archive_header_words> header{};
    bool found = false;
    if (read_at(fd, 0, header.data(), sizeof header) && header[0] == archive_magic &&
        header[name_hash_size] > 2) {
        const std::uint32_t table = header[name_hash];
        const std::uint32_t entries = header[name_hash_size];
        const std::uint32_t hash = archive_hash(name);
        std::uint32_t index = hash % entries;
        const std::uint32_t step = 1 + hash % (entries - 2);
        LocaleName filed_name{};
        for (std::uint32_t probe = 0; probe < entries; ++probe) {
            std::array<std::uint32_t, 3> entry{}; // hash, name, record
            if (!read_at(fd, table + index * name_entry_size, entry.data(), sizeof entry) ||
                entry[1] == 0) {
                break;
            }
            if (entry[0] == hash && read_at(fd, entry[1], filed_name.data(), name.size() + 1) &&
                std::string_view(filed_name.data(), name.size()) == name &&
                // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): name fits
                filed_name[name.size()] == '\0') {
                std::array<std::uint32_t, 2> record{}; // offset, length
                found = read_at(fd,
                                entry[2] + word_size +
                                    record_entry_size * static_cast<std::uint32_t>(category),
                                record.data(), sizeof record) &&
                        take({fd, record[0], record[1]}, category, taken);
                break;
            }
            index = index >= entries - step ? index - (entries - step) : index + step;
        }
    }
    close(fd);
    return found;
}

// The codeset that name asks for, where it asks for one.
std::string_view codeset_asked(std::string_view name)
{
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    return between(name, dot + 1, name.find('@', dot));
}

// The category's file of a locale's folder, or the file in it where that is
// a folder, as the C library has its LC_MESSAGES: -1 where there is none.
int category_file(std::string_view category_name, struct stat& status)
{
    for (int tries = 0; tries < 2; ++tries) {
        // Not blocking at a FIFO put there.
        const int fd = open(path().data(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // NOLINT
        if (fd < 0) {
            return -1;
        }
        if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
            return fd;
        }
        close(fd);
        const std::size_t size = std::string_view(path().data()).size();
        if (tries > 0 || !S_ISDIR(status.st_mode) ||
            !joined_into(path(), {std::string_view(path().data(), size), "/SYS_", category_name})) {
            return -1;
        }
    }
    return -1;
}

// The category of the locale name in folder, under the first of the names
// it stands for that has it whole.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a folder, then a name in it
bool from_folder(std::string_view folder, std::string_view name, int category,
                 std::string_view category_name, Taken& taken)
{
    NameVariants variants(name);
    CodesetName asked_normalized{};
    const std::string_view asked = normalized(codeset_asked(name), asked_normalized);
    for (std::string_view variant = variants.next(); !variant.empty(); variant = variants.next()) {
        struct stat status {};
        const int fd = joined_into(path(), {folder, "/", variant, "/", category_name})
                           ? category_file(category_name, status)
                           : -1;
        if (fd < 0) {
            continue;
        }
        const bool found =
            static_cast<std::uintmax_t>(status.st_size) <=
                std::numeric_limits<std::uint32_t>::max() &&
            take({fd, 0, static_cast<std::uint32_t>(status.st_size)}, category, taken);
        close(fd);
        if (!found) {
            continue;
        }
        // A locale of another codeset than the one asked for is none.
        CodesetName own_normalized{};
        return asked.empty() || normalized(taken.codeset.data(), own_normalized) == asked;
    }
    return false;
}

// The category of the locale name, where it is installed: in the folders
// that LOCPATH names, or else in the C library's archive or its folder.
bool find(std::string_view name, int category, std::string_view category_name, Taken& taken)
{
    const char* folders = secure_getenv("LOCPATH");
    if (folders == nullptr || *folders == '\0') {
        return from_archive(name, category, taken) ||
               from_folder(locale_folder, name, category, category_name, taken);
    }
    for (std::string_view rest = folders; !rest.empty();) {
        const std::string_view folder = first_taken(rest, ':');
        if (!folder.empty() && from_folder(folder, name, category, category_name, taken)) {
            return true;
        }
    }
    return false;
}

// The locale name asked for of the category, as setlocale(category, "")
// takes it from the environment; nullptr for the C locale, and for a name
// that would reach outside the locales' folders.
const char* asked_for(const char* category_name)
{
    const char* name = "C";
    for (const char* variable : {"LC_ALL", category_name, "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            name = value;
            break;
        }
    }
    const std::string_view asked = name;
    if (asked == "C" || asked == "POSIX" || asked.size() > longest_name ||
        asked.find('/') != std::string_view::npos || asked == "..") {
        return nullptr;
    }
    return name;
}

} // namespace

void use_user_locale()
{
    Taken taken;
    const char* ctype = asked_for("LC_CTYPE");
    Chosen& found = chosen();
    if (ctype != nullptr && find(ctype, LC_CTYPE, "LC_CTYPE", taken)) {
        found.codeset = taken.codeset;
        found.codeset_name = found.codeset.data();
        found.single_byte = taken.longest_character == 1;
    }
    const char* messages = asked_for("LC_MESSAGES");
    if (messages != nullptr && find(messages, LC_MESSAGES, "LC_MESSAGES", taken)) {
        found.messages = messages;
    }
}

std::string_view locale_codeset()
{
    return chosen().codeset_name;
}

bool locale_single_byte()
{
    return chosen().single_byte;
}

const char* messages_locale()
{
    return chosen().messages;
}
