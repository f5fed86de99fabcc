#include "terminfo.hpp"

#if FISIKA_TERMINFO

#include <term.h>
#include <unistd.h>

namespace {

bool is_key(std::string_view name)
{
    return !name.empty() && name.front() == 'k' && name != "kmous" && name != "kxIN" &&
           name != "kxOUT";
}

// A string of the entry, where it has one: curses marks one absent with
// nullptr and one cancelled with (char*)-1.
bool present(const char* value)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != '\0';
}

void add_key(TerminfoKey* keys, std::size_t capacity, std::size_t& count, const char* name,
             const char* value)
{
    if (count < capacity && is_key(name) && present(value)) {
        keys[count] = {name, value}; // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
        ++count;
    }
}

} // namespace

// ncurses reads the entry as every curses program does, from $TERMINFO,
// ~/.terminfo, $TERMINFO_DIRS and the system's folders. Its strings are
// read from the entry itself, not looked up by name: a damaged entry may
// have a name missing (nullptr), over which ncurses' own lookup would fall.
// Such an entry is no entry, as a missing one is.
// NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): the entry's C arrays
std::size_t terminal_keys(TerminfoKey* keys, std::size_t capacity)
{
    int status = 0;
    constexpr int curses_ok = 0; // curses' OK, which term.h leaves to curses.h
    if (setupterm(nullptr, STDIN_FILENO, &status) != curses_ok || cur_term == nullptr) {
        return 0;
    }
    const TERMTYPE& entry = cur_term->type;
    if (entry.Strings == nullptr) {
        return 0;
    }
    std::size_t standard = entry.num_Strings;
    // cppcheck-suppress unreadVariable ; read below, where ncurses has extended names
    std::size_t extended = 0;
#if NCURSES_XNAMES
    // The extended names: booleans, then numbers, then strings, the strings'
    // values last among all strings.
    const std::size_t names =
        static_cast<std::size_t>(entry.ext_Booleans) + entry.ext_Numbers + entry.ext_Strings;
    if (names != 0 && entry.ext_Names == nullptr) {
        return 0;
    }
    for (std::size_t i = 0; i < names; ++i) {
        if (entry.ext_Names[i] == nullptr) {
            return 0;
        }
    }
    extended = entry.ext_Strings;
    if (extended > standard) {
        return 0;
    }
    standard -= extended;
#endif
    std::size_t count = 0;
    for (std::size_t i = 0; i < standard && strnames[i] != nullptr; ++i) {
        add_key(keys, capacity, count, strnames[i], entry.Strings[i]);
    }
#if NCURSES_XNAMES
    const std::size_t first_name = names - extended;
    for (std::size_t i = 0; i < extended; ++i) {
        add_key(keys, capacity, count, entry.ext_Names[first_name + i],
                entry.Strings[standard + i]);
    }
#endif
    return count;
}
// NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)

void drop_terminal_keys()
{
    if (cur_term != nullptr) {
        del_curterm(cur_term);
    }
}

#else

void drop_terminal_keys() {}

std::size_t terminal_keys(TerminfoKey* /*keys*/, std::size_t /*capacity*/)
{
    return 0;
}

#endif
