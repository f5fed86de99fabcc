// The keys of the terminal that TERM names, as its terminfo entry has them.

#pragma once

#include <cstddef>
#include <string_view>

struct TerminfoKey {
    std::string_view name;  // the capability's: kf1, kcuu1, kUP5, ...
    std::string_view bytes; // what the terminal sends for it
};

// Every key capability of TERM's terminfo entry, the standard ones and the
// extended ones, but the reports that some entries list among them (kmous,
// kxIN, kxOUT), which no key sends, as many as fit in keys; returns how
// many. None without an entry for TERM, or in a build without the terminfo
// library. The strings are the entry's own, which stays loaded until
// drop_terminal_keys().
std::size_t terminal_keys(TerminfoKey* keys, std::size_t capacity);

// Frees the entry that terminal_keys() loaded, and so its strings; for a
// sound entry only: ncurses frees parts of a damaged one twice.
void drop_terminal_keys();
