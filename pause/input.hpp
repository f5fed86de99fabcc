// Reading one key press whole from the terminal, with the timing of who
// sends it; which bytes make a key is key.hpp's, holding the terminal
// terminal.hpp's.

#pragma once

#include "key.hpp"
#include "terminal.hpp"

// lost: the terminal was no longer the wait's (see Ready::lost).
enum class KeyRead { press, end, error, lost };

// Reads one key press whole (see key.hpp), so that none of it is left for
// whatever reads the terminal next, and none of the next key is taken; which
// key it was goes to press. What the terminal sends of its own (a report, a
// reply to a query, a key's release) is no key press: it is read whole and
// dropped, and the wait goes on. TERM's terminfo entry, where there is one,
// says first which bytes are a key. errno says what an error was.
KeyRead read_key_press(TerminalSession& session, Press& press);
