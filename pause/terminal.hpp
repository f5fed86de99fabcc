// The terminal's settings: the ones PAUSE found, and the ones it waits in,
// where a key is taken at once, unechoed. PAUSE changes them only while its
// process group holds the terminal's foreground; once it has, it puts the
// found ones back on every way out, wherever the foreground is then, unless
// someone else has changed them meanwhile.

#pragma once

#include <string>

#include <termios.h>

// In the background the terminal belongs to the job in the foreground. As
// other programs that set the terminal, PAUSE is stopped there until a shell
// brings it to the foreground. False, with errno, where nobody could: the
// system refuses to stop a process group that no shell could continue.
bool wait_for_foreground();

// Reads the settings to leave and makes the wait's from them. False, with
// errno, where they cannot be read. Call once the signals are caught.
bool read_settings();

// Puts the terminal into the wait's settings. False, with errno, where it
// cannot; the wait is over then.
bool start_wait();

// Waits until a byte is there for the wait to read, holding the terminal
// meanwhile: taken again after a stop, given back when the foreground is
// elsewhere. False once the foreground is elsewhere without PAUSE having
// been stopped, as when the program that ran it has ended and its shell has
// taken the terminal back: nobody is left to wait for.
bool wait_for_key();

// The key is taken, or the wait is over: the terminal goes back, and a
// signal that comes from now on waits until PAUSE has ended its line.
void end_wait();

// Puts the found settings back, where PAUSE set the wait's and the terminal
// still has them, whoever holds the foreground. Call with SIGTTOU blocked.
// Async-signal-safe, for the signal handlers.
void give_back_terminal();

// After a stop that the system dropped, as for a process group that no shell
// could continue: the wait goes on in its settings, where the terminal still
// has the found ones. Async-signal-safe.
void take_terminal_again();

// The signal that key stands for (Ctrl-C, Ctrl-\), where the wait took it
// from the terminal; 0 for none.
int signal_of_key(const std::string& key);
