#include "terminfo.hpp"

#if FISIKA_TERMINFO

#include <string_view>

#include <term.h>
#include <unistd.h>

namespace {

bool is_key(std::string_view name)
{
    return !name.empty() && name.front() == 'k' && name != "kmous" && name != "kxIN" &&
           name != "kxOUT";
}

void add_key(std::vector<NamedKey>& keys, const char* name)
{
    if (!is_key(name)) {
        return;
    }
    // Each name is a string capability's, so it is there or not (nullptr),
    // never of another kind ((char*)-1).
    const char* value = tigetstr(name);
    if (value != nullptr && *value != '\0') {
        keys.push_back({name, value});
    }
}

} // namespace

// ncurses reads the entry as every curses program does, from $TERMINFO,
// ~/.terminfo, $TERMINFO_DIRS and the system's folders. The entry is
// dropped at once: only its keys are needed.
std::vector<NamedKey> terminal_keys()
{
    std::vector<NamedKey> keys;
    int status = 0;
    constexpr int curses_ok = 0; // curses' OK, which term.h leaves to curses.h
    if (setupterm(nullptr, STDIN_FILENO, &status) != curses_ok) {
        return keys;
    }
    // strnames lists the standard capabilities; the entry's own extended
    // ones are in ext_Names, booleans, then numbers, then strings.
    for (const char* const* name = strnames; *name != nullptr; ++name) { // NOLINT
        add_key(keys, *name);
    }
#if NCURSES_XNAMES
    const TERMTYPE& entry = cur_term->type;
    const int first_string = entry.ext_Booleans + entry.ext_Numbers;
    for (int i = 0; i < entry.ext_Strings; ++i) {
        add_key(keys, entry.ext_Names[first_string + i]); // NOLINT
    }
#endif
    del_curterm(cur_term);
    return keys;
}

#else

std::vector<NamedKey> terminal_keys()
{
    return {};
}

#endif
