// The keys of the terminal that TERM names, as its compiled terminfo entry
// has them, read by PAUSE itself (term(5)'s two formats, with the extended
// names).

#pragma once

#include <cstddef>
#include <string_view>

struct TerminfoKey {
    std::string_view name;  // the capability's: kf1, kcuu1, kUP5, ...
    std::string_view bytes; // what the terminal sends for it
};

// Every key capability of a compiled entry, the standard ones and the
// extended ones, but the reports that some entries list among them (kmous,
// kxIN, kxOUT), which no key sends, as many as fit in keys; returns how
// many. The strings are the entry's own bytes. A damaged entry gives its
// sound part: a string or name that is cancelled, absent, outside its table
// or without its end is left out, and so is a section that does not fit.
std::size_t keys_of_entry(const unsigned char* entry_bytes, std::size_t size, TerminfoKey* keys,
                          std::size_t capacity);

// The keys of TERM's entry, found where curses programs look for it
// ($TERMINFO, ~/.terminfo, $TERMINFO_DIRS, then the system's folders), in
// every folder under the name's first letter before any under its hex
// code, the database's two layouts. Only a regular file of an entry's size
// is read, and never blocks: anything else (a FIFO, a terminal) is no
// entry. None without an entry for TERM, or in a build that reads none.
// The strings stay until the next call.
std::size_t terminal_keys(TerminfoKey* keys, std::size_t capacity);

// The same keys' bytes alone, without their names: what a reader of keys
// needs, at half the room.
std::size_t terminal_key_bytes(std::string_view* keys, std::size_t capacity);
