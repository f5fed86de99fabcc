// PAUSE's signal handlers: every signal that would end PAUSE puts the
// terminal back and ends the prompt's line first; a stop gives the shell its
// terminal, and the wait takes it again when it goes on.

#pragma once

// Catches every signal that ends or stops PAUSE, but those the caller
// ignores, and SIGCONT. Call before the terminal's settings are read.
void catch_signals();

// A continue that is pending, blocked as the caller may have left SIGCONT,
// or as the wait blocks it for a moment, counts as one.
void take_pending_continue();
