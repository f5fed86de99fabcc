// The terminal's settings: the ones PAUSE found, and the ones it waits in,
// where a key is taken at once, unechoed.

#pragma once

#include <string>

#include <termios.h>

// In the background the terminal belongs to the job in the foreground. As
// other programs that set the terminal, PAUSE is stopped there (SIGTTOU)
// until a shell brings it to the foreground.
void wait_for_foreground();

// Reads the settings to leave and makes the wait's from them. False, with
// errno, where they cannot be read. Call once the signals are caught.
bool read_settings();

// Puts the terminal into the wait's settings. False, with errno, where it
// cannot; the wait is over then.
bool start_wait();

// The key is taken, or the wait has failed: the terminal goes back, and a
// signal that comes from now on waits until PAUSE has ended its line.
void end_wait();

// Sets the terminal where it is PAUSE's to set. Call with SIGTTOU blocked.
// Async-signal-safe, for the signal handlers.
void set_terminal(const termios& settings);

// The signal that key stands for (Ctrl-C, Ctrl-\), where the wait took it
// from the terminal; 0 for none.
int signal_of_key(const std::string& key);
