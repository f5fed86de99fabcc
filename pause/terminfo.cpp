#include "terminfo.hpp"

#include <array>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <type_traits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "reads.hpp"

namespace {

// term(5)'s two formats: numbers of 16 bits, and of 32.
constexpr int legacy_magic = 0432;
constexpr int wide_magic = 01036;
constexpr std::size_t header_size = 12;
constexpr std::size_t extended_header_size = 10;

// The standard key strings, by their place among the standard strings; the
// order is the format's. kmous, a report, is left out.
constexpr std::size_t longest_standard_name = 5; // kctab, kdch1, ...
struct StandardKey {
    unsigned short index;
    // In place, not a pointer: a table of pointers is relocated, and so
    // written, at every start of PAUSE, which most often reads no entry.
    // NOLINTNEXTLINE(cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays)
    char name[longest_standard_name + 1];
};
constexpr std::array<StandardKey, 149> standard_keys = {{
    {55, "kbs"},   {56, "ktbc"},  {57, "kclr"},  {58, "kctab"}, {59, "kdch1"}, {60, "kdl1"},
    {61, "kcud1"}, {62, "krmir"}, {63, "kel"},   {64, "ked"},   {65, "kf0"},   {66, "kf1"},
    {67, "kf10"},  {68, "kf2"},   {69, "kf3"},   {70, "kf4"},   {71, "kf5"},   {72, "kf6"},
    {73, "kf7"},   {74, "kf8"},   {75, "kf9"},   {76, "khome"}, {77, "kich1"}, {78, "kil1"},
    {79, "kcub1"}, {80, "kll"},   {81, "knp"},   {82, "kpp"},   {83, "kcuf1"}, {84, "kind"},
    {85, "kri"},   {86, "khts"},  {87, "kcuu1"}, {139, "ka1"},  {140, "ka3"},  {141, "kb2"},
    {142, "kc1"},  {143, "kc3"},  {148, "kcbt"}, {158, "kbeg"}, {159, "kcan"}, {160, "kclo"},
    {161, "kcmd"}, {162, "kcpy"}, {163, "kcrt"}, {164, "kend"}, {165, "kent"}, {166, "kext"},
    {167, "kfnd"}, {168, "khlp"}, {169, "kmrk"}, {170, "kmsg"}, {171, "kmov"}, {172, "knxt"},
    {173, "kopn"}, {174, "kopt"}, {175, "kprv"}, {176, "kprt"}, {177, "krdo"}, {178, "kref"},
    {179, "krfr"}, {180, "krpl"}, {181, "krst"}, {182, "kres"}, {183, "ksav"}, {184, "kspd"},
    {185, "kund"}, {186, "kBEG"}, {187, "kCAN"}, {188, "kCMD"}, {189, "kCPY"}, {190, "kCRT"},
    {191, "kDC"},  {192, "kDL"},  {193, "kslt"}, {194, "kEND"}, {195, "kEOL"}, {196, "kEXT"},
    {197, "kFND"}, {198, "kHLP"}, {199, "kHOM"}, {200, "kIC"},  {201, "kLFT"}, {202, "kMSG"},
    {203, "kMOV"}, {204, "kNXT"}, {205, "kOPT"}, {206, "kPRV"}, {207, "kPRT"}, {208, "kRDO"},
    {209, "kRPL"}, {210, "kRIT"}, {211, "kRES"}, {212, "kSAV"}, {213, "kSPD"}, {214, "kUND"},
    {216, "kf11"}, {217, "kf12"}, {218, "kf13"}, {219, "kf14"}, {220, "kf15"}, {221, "kf16"},
    {222, "kf17"}, {223, "kf18"}, {224, "kf19"}, {225, "kf20"}, {226, "kf21"}, {227, "kf22"},
    {228, "kf23"}, {229, "kf24"}, {230, "kf25"}, {231, "kf26"}, {232, "kf27"}, {233, "kf28"},
    {234, "kf29"}, {235, "kf30"}, {236, "kf31"}, {237, "kf32"}, {238, "kf33"}, {239, "kf34"},
    {240, "kf35"}, {241, "kf36"}, {242, "kf37"}, {243, "kf38"}, {244, "kf39"}, {245, "kf40"},
    {246, "kf41"}, {247, "kf42"}, {248, "kf43"}, {249, "kf44"}, {250, "kf45"}, {251, "kf46"},
    {252, "kf47"}, {253, "kf48"}, {254, "kf49"}, {255, "kf50"}, {256, "kf51"}, {257, "kf52"},
    {258, "kf53"}, {259, "kf54"}, {260, "kf55"}, {261, "kf56"}, {262, "kf57"}, {263, "kf58"},
    {264, "kf59"}, {265, "kf60"}, {266, "kf61"}, {267, "kf62"}, {268, "kf63"},
}};

bool is_report(std::string_view name)
{
    return name == "kmous" || name == "kxIN" || name == "kxOUT";
}

// The entry's bytes, each read checked against its end.
class Bytes {
public:
    Bytes(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    [[nodiscard]] bool has(std::size_t pos, std::size_t count) const
    {
        return pos <= size_ && count <= size_ - pos;
    }
    // A little-endian 16-bit value, signed: -1 marks a string absent, -2
    // cancelled. Only where has(pos, 2).
    [[nodiscard]] int value_at(std::size_t pos) const
    {
        // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): checked by has()
        const auto value = static_cast<unsigned>(bytes_[pos] | (bytes_[pos + 1] << 8U));
        // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
        constexpr unsigned sign = 0x8000;
        constexpr int span = 0x10000;
        return (value & sign) != 0 ? static_cast<int>(value) - span : static_cast<int>(value);
    }
    [[nodiscard]] const unsigned char* at(std::size_t pos) const
    {
        return bytes_ + pos; // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    }

private:
    const unsigned char* bytes_;
    std::size_t size_;
};

// A table of strings and where their offsets lie.
struct Strings {
    std::size_t offsets = 0; // where the offsets begin in the entry
    const unsigned char* table = nullptr;
    std::size_t table_size = 0;
};

// The table up to its last NUL, looked for once: every string that begins
// within it ends within it, and one that begins past it has no end.
std::size_t up_to_last_end(const unsigned char* table, std::size_t size)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): within the table
    while (size > 0 && table[size - 1] != '\0') {
        --size;
    }
    return size;
}

// A string of the entry, where it has one (found).
struct Text {
    bool found = false;
    std::string_view text;
};

// The string whose offset is the index-th at strings.offsets; none where
// it is absent, cancelled, or begins past the table's last end (see
// up_to_last_end()): any other has its end there, to be found unbounded.
Text string_of(const Bytes& entry, const Strings& strings, std::size_t index)
{
    const int offset = entry.value_at(strings.offsets + 2 * index);
    if (offset < 0 || static_cast<std::size_t>(offset) >= strings.table_size) {
        return {};
    }
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): ends within the table
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the entry's bytes as text
    const char* text = reinterpret_cast<const char*>(strings.table + offset);
    std::size_t size = 0;
    while (text[size] != '\0') {
        ++size;
    }
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    return {true, std::string_view(text, size)};
}

// The keys found, as many as there is room for: each with its name
// (TerminfoKey), or its bytes alone (std::string_view).
template <class Key> class Keys {
public:
    Keys(Key* keys, std::size_t capacity) : keys_(keys), capacity_(capacity) {}
    // A standard key, named by PAUSE's own table.
    void add(std::string_view name, const Text& bytes)
    {
        if (count_ < capacity_ && !bytes.text.empty()) {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): below capacity
            Key& key = keys_[count_];
            if constexpr (std::is_same_v<Key, TerminfoKey>) {
                key = {name, bytes.text};
            } else {
                key = bytes.text;
            }
            ++count_;
        }
    }
    // An extended capability, a key where its name says so.
    void add(const Text& name, const Text& bytes)
    {
        if (!name.text.empty() && name.text.front() == 'k' && !is_report(name.text)) {
            add(name.text, bytes);
        }
    }
    [[nodiscard]] std::size_t count() const { return count_; }

private:
    Key* keys_;
    std::size_t capacity_;
    std::size_t count_ = 0;
};

// Sections begin on an even byte.
std::size_t even(std::size_t pos)
{
    return pos + pos % 2;
}

// The extended section, from pos: its strings' values come first in its
// table, then the names of all its capabilities (booleans, numbers,
// strings), whose offsets count from the end of the last value.
template <class Key>
void add_extended(const Bytes& entry, std::size_t pos, std::size_t number_size, Keys<Key>& keys)
{
    if (!entry.has(pos, extended_header_size)) {
        return;
    }
    const int booleans = entry.value_at(pos);
    const int numbers = entry.value_at(pos + 2);
    const int strings = entry.value_at(pos + 4);
    const int table_size = entry.value_at(pos + 8);
    if (booleans < 0 || numbers < 0 || strings < 0 || table_size < 0) {
        return;
    }
    const auto count = [](int value) { return static_cast<std::size_t>(value); };
    const std::size_t names = count(booleans) + count(numbers) + count(strings);
    Strings values;
    values.offsets =
        even(pos + extended_header_size + count(booleans)) + count(numbers) * number_size;
    const std::size_t table = values.offsets + 2 * (count(strings) + names);
    if (!entry.has(values.offsets, 2 * (count(strings) + names)) ||
        !entry.has(table, count(table_size))) {
        return;
    }
    values.table = entry.at(table);
    values.table_size = up_to_last_end(values.table, count(table_size));

    std::size_t names_begin = 0;
    for (std::size_t i = count(strings); i-- > 0;) {
        const Text value = string_of(entry, values, i);
        if (value.found) {
            names_begin = count(entry.value_at(values.offsets + 2 * i)) + value.text.size() + 1;
            break;
        }
    }
    Strings name_strings;
    name_strings.offsets = values.offsets + 2 * count(strings);
    name_strings.table = entry.at(table + names_begin);
    name_strings.table_size = values.table_size - names_begin;
    const std::size_t first_string_name = count(booleans) + count(numbers);
    for (std::size_t i = 0; i < count(strings); ++i) {
        keys.add(string_of(entry, name_strings, first_string_name + i),
                 string_of(entry, values, i));
    }
}

// keys_of_entry(), with each key as Key takes it.
template <class Key>
std::size_t read_keys(const unsigned char* entry_bytes, std::size_t size, Key* keys,
                      std::size_t capacity)
{
    const Bytes entry(entry_bytes, size);
    if (!entry.has(0, header_size)) {
        return 0;
    }
    const int magic = entry.value_at(0);
    if (magic != legacy_magic && magic != wide_magic) {
        return 0;
    }
    const std::size_t number_size = magic == wide_magic ? 4 : 2;
    constexpr std::size_t header_values = 5; // names' size, booleans, numbers, strings, table's
    std::array<int, header_values> counts{};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded by the loop
        counts[i] = entry.value_at(2 + 2 * i);
        if (counts[i] < 0) { // NOLINT(cppcoreguidelines-pro-bounds-constant-array-index)
            return 0;
        }
    }
    const auto [names_size, booleans, numbers, strings, table_size] = counts;
    const auto count = [](int value) { return static_cast<std::size_t>(value); };
    Strings standard;
    standard.offsets =
        even(header_size + count(names_size) + count(booleans)) + count(numbers) * number_size;
    const std::size_t table = standard.offsets + 2 * count(strings);
    if (!entry.has(standard.offsets, 2 * count(strings)) || !entry.has(table, count(table_size))) {
        return 0;
    }
    standard.table = entry.at(table);
    standard.table_size = up_to_last_end(standard.table, count(table_size));

    Keys<Key> found(keys, capacity);
    for (const StandardKey& key : standard_keys) {
        if (key.index < count(strings)) {
            found.add(static_cast<const char*>(key.name), string_of(entry, standard, key.index));
        }
    }
    add_extended(entry, even(table + count(table_size)), number_size, found);
    return found.count();
}

} // namespace

std::size_t keys_of_entry(const unsigned char* entry_bytes, std::size_t size, TerminfoKey* keys,
                          std::size_t capacity)
{
    return read_keys(entry_bytes, size, keys, capacity);
}

#if FISIKA_TERMINFO

namespace {

// A compiled entry is never larger (ncurses' own bound); a file that is is
// no entry.
constexpr std::size_t largest_entry = 32768;

// The least page size of the systems': an entry of a few kB read at the
// start of a page touches one.
constexpr std::size_t page_size = 4096;
static_assert(PATH_MAX <= largest_entry, "a path fits where the entry goes");

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): PAUSE reads one entry, once
// Each path looked at is made here, and the entry read over it once its
// file is open: in static storage, whose pages only an entry read touches,
// and off the stack, which may be small.
alignas(page_size) std::array<unsigned char, largest_entry> entry_read{};
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

char* path()
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the same bytes, as text
    return reinterpret_cast<char*>(entry_read.data());
}

// A name that stays within its folder: no path, not "." or "..".
bool is_plain_name(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// Joins the parts into path; false where they do not fit.
bool make_path(std::initializer_list<std::string_view> parts)
{
    std::size_t length = 0;
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): checked against PATH_MAX
    for (const std::string_view part : parts) {
        if (part.size() >= PATH_MAX - length) {
            return false;
        }
        if (part.empty()) {
            continue; // an empty view may have no data at all, which memcpy() must not get
        }
        std::memcpy(path() + length, part.data(), part.size());
        length += part.size();
    }
    path()[length] = '\0';
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    return true;
}

// The entry at path(), read whole over it where it is a regular file of an
// entry's size; its size, 0 where there is none. What is not a
// regular file is not even opened; one swapped in after the look is not
// read, and opening it never blocks.
std::size_t read_entry()
{
    struct stat found {};
    if (stat(path(), &found) != 0 || !S_ISREG(found.st_mode)) {
        return 0;
    }
    const int fd = open(path(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); // NOLINT
    if (fd < 0) {
        return 0;
    }
    struct stat opened {};
    std::size_t size = 0;
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_size > 0 &&
        static_cast<std::size_t>(opened.st_size) <= entry_read.size()) {
        size = read_up_to(fd, entry_read.data(), static_cast<std::size_t>(opened.st_size));
    }
    close(fd);
    return size;
}

// The entry of name in folder (and its subfolder, if given), under
// first_folder.
std::size_t read_from(std::string_view folder, std::string_view first_folder, std::string_view name,
                      std::string_view subfolder = {})
{
    if (folder.empty() || !make_path({folder, subfolder, "/", first_folder, "/", name})) {
        return 0;
    }
    return read_entry();
}

std::string_view variable(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : value;
}

// The first entry of name where curses programs look for it, under
// first_folder.
std::size_t find_entry(std::string_view name, std::string_view first_folder)
{
    if (const std::size_t size = read_from(variable("TERMINFO"), first_folder, name)) {
        return size;
    }
    if (const std::size_t size = read_from(variable("HOME"), first_folder, name, "/.terminfo")) {
        return size;
    }
    std::string_view dirs = variable("TERMINFO_DIRS");
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        // Not substr(), whose throw would bring in the C++ runtime where it
        // is not inlined (a debug build).
        const std::string_view dir(dirs.data(),
                                   colon == std::string_view::npos ? dirs.size() : colon);
        if (const std::size_t size = read_from(dir, first_folder, name)) {
            return size;
        }
        dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
    }
    for (const std::string_view system :
         {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        // cppcheck-suppress useStlAlgorithm ; the size found, not whether
        if (const std::size_t size = read_from(system, first_folder, name)) {
            return size;
        }
    }
    return 0;
}

// The entry of name in either layout of the database: under its first
// letter, as most systems have it, or that letter's hex code, as where
// file names do not tell case apart. A curses library reads one layout
// alone, so each is looked for in every folder before the other: an entry
// of the common layout is found past one miss in each folder before its
// own, not two.
std::size_t find_entry(std::string_view name)
{
    if (const std::size_t size = find_entry(name, std::string_view(name.data(), 1))) {
        return size;
    }
    constexpr std::string_view hex = "0123456789abcdef";
    const auto first = static_cast<unsigned char>(name.front());
    const std::array<char, 2> code{hex[first >> 4U], hex[first & 0xFU]};
    return find_entry(name, std::string_view(code.data(), code.size()));
}

} // namespace

namespace {

// The size of TERM's entry, read into entry_read; 0 without one.
std::size_t read_term_entry()
{
    const std::string_view name = variable("TERM");
    return is_plain_name(name) ? find_entry(name) : 0;
}

} // namespace

std::size_t terminal_keys(TerminfoKey* keys, std::size_t capacity)
{
    return read_keys(entry_read.data(), read_term_entry(), keys, capacity);
}

std::size_t terminal_key_bytes(std::string_view* keys, std::size_t capacity)
{
    return read_keys(entry_read.data(), read_term_entry(), keys, capacity);
}

#else

std::size_t terminal_keys(TerminfoKey* /*keys*/, std::size_t /*capacity*/)
{
    return 0;
}

std::size_t terminal_key_bytes(std::string_view* /*keys*/, std::size_t /*capacity*/)
{
    return 0;
}

#endif
