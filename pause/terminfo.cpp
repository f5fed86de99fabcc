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

// A damaged entry may have a name or a string missing: ncurses gives
// nullptr there, and (char*)-1 for a name that is not a string's.
void add_key(TerminfoKey* keys, std::size_t capacity, std::size_t& count, const char* name)
{
    if (name == nullptr || count == capacity || !is_key(name)) {
        return;
    }
    const char* value = tigetstr(name);
    // curses' own mark of a name that is not a string's
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    if (value == nullptr || value == reinterpret_cast<const char*>(-1) || *value == '\0') {
        return;
    }
    keys[count] = {name, value}; // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    ++count;
}

} // namespace

// ncurses reads the entry as every curses program does, from $TERMINFO,
// ~/.terminfo, $TERMINFO_DIRS and the system's folders.
std::size_t terminal_keys(TerminfoKey* keys, std::size_t capacity)
{
    std::size_t count = 0;
    int status = 0;
    constexpr int curses_ok = 0; // curses' OK, which term.h leaves to curses.h
    if (setupterm(nullptr, STDIN_FILENO, &status) != curses_ok || cur_term == nullptr) {
        return 0;
    }
    // strnames lists the standard capabilities; the entry's own extended
    // ones are in ext_Names, booleans, then numbers, then strings.
    for (const char* const* name = strnames; *name != nullptr; ++name) { // NOLINT
        add_key(keys, capacity, count, *name);
    }
#if NCURSES_XNAMES
    const TERMTYPE& entry = cur_term->type;
    if (entry.ext_Names != nullptr) {
        const unsigned first_string = entry.ext_Booleans + entry.ext_Numbers;
        for (unsigned i = 0; i < entry.ext_Strings; ++i) {
            add_key(keys, capacity, count, entry.ext_Names[first_string + i]); // NOLINT
        }
    }
#endif
    return count;
}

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
