// Reading standard input: one byte, or one key press whole.

#pragma once

#include <string>

// lost: the terminal was no longer the wait's (see wait_for_key).
enum class Read { byte, end, error, lost };

// Reads one byte, waiting for it also when standard input was opened
// non-blocking: its file status flags are shared with whoever else has it
// open, so they stay as they are. errno says what an error was.
Read read_byte(unsigned char& byte);

// Reads one key press whole (see key.hpp) into key, so that none of it is
// left for whatever reads the terminal next, and none of the next key is
// taken. What the terminal sends of its own (a report, a reply to a query,
// a key's release) is no key press: it is read whole and dropped, and the
// wait goes on. TERM's terminfo entry, where there is one, says first which
// bytes are a key. Its first byte is read only once wait_for_key() says it
// is there for the wait.
Read read_key_press(std::string& key);
