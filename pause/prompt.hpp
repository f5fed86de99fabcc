// Writing the prompt and ending its line; end_line() and write_all() are
// async-signal-safe, for the signal handlers too.

#pragma once

#include <string_view>

// Whether all of text was written; errno says why not. The pause itself
// writes at its best: one whose output is thrown away still waits.
bool write_all(int fd, std::string_view text);

// Writes the prompt and marks its line open, as one step for the handlers.
void show_prompt(std::string_view prompt);

// The prompt again, after the shell has had the terminal and written on it:
// where its line is open, and where standard output is the terminal that
// PAUSE reads (a file holds the prompt once).
void show_prompt_again(std::string_view prompt);

// Ends the prompt's line, if it is open.
void end_line();

// Leaves the prompt's line open: the terminal is someone else's now, who may
// have written after it.
void leave_line();
