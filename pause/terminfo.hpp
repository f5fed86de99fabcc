// The keys of the terminal that TERM names, as its terminfo entry has them.

#pragma once

#include <string>
#include <vector>

struct NamedKey {
    std::string name;  // the capability's: kf1, kcuu1, kUP5, ...
    std::string bytes; // what the terminal sends for it
};

// Every key capability of TERM's terminfo entry, the standard ones and the
// extended ones, but the reports that some entries list among them (kmous,
// kxIN, kxOUT), which no key sends. Empty without an entry for TERM, or in a
// build without the terminfo library.
std::vector<NamedKey> terminal_keys();
