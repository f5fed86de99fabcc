// Reading standard input: one byte, or one key press whole.

#pragma once

#include <string>

enum class Read { byte, end, error };

// Reads one byte, waiting for it also when standard input was opened
// non-blocking: its file status flags are shared with whoever else has it
// open, so they stay as they are. errno says what an error was.
Read read_byte(unsigned char& byte);

// Reads one key press whole (see key.hpp) into key, so that none of it is
// left for whatever reads the terminal next, and none of the next key is
// taken. A report of the terminal's own (focus, mouse) is no key press: it
// is read whole and dropped, and the wait goes on.
Read read_key_press(std::string& key);
