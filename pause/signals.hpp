// PAUSE's signal handlers: every signal that would end PAUSE ends the
// prompt's line and puts the terminal back first; a stop gives the shell
// its terminal; each handler records what came (shared.hpp) and wakes the
// wait, which takes the terminal again when it goes on.

#pragma once

// Catches every signal that ends or stops PAUSE, but those the caller
// ignores, and SIGCONT. Returns the read end of the pipe on which the
// handlers wake the wait (-1 where there is none: the wait then wakes on
// its own, only later). Call before the terminal's settings are read.
int catch_signals();
