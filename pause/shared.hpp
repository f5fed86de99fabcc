// What PAUSE's signal handlers share with the rest of PAUSE, and only that.
// Each field says which side writes it. The main side writes with the
// handled signals blocked, so that no handler sees a field half-written; a
// handler runs with them all blocked, so that none runs inside another.

#pragma once

#include <csignal>

#include <termios.h>

struct Shared {
    // Main side (signals.cpp): the signals PAUSE handles, SIGCONT among
    // them, and SIGTTOU, which would stop PAUSE where it puts the settings
    // back from the background. Whole before the first handler is
    // installed, which blocks them all; then each signal that the caller
    // ignores is taken out again as its handler gives way, before the wait
    // reads the set.
    sigset_t handled{};
    // Main side, before the first handler: the write end of the pipe on
    // which every handler wakes the wait.
    int wake = -1;

    // Main side (terminal.cpp): the settings found, to be put back on every
    // way out, and the wait's, as the terminal took them.
    termios found{};
    termios waiting{};
    // Main side sets it once the wait's settings are on the terminal; the
    // give-back clears it, on either side.
    volatile sig_atomic_t terminal_set = 0;

    // Main side (prompt.cpp) sets it with the prompt; whoever ends the
    // prompt's line clears it.
    volatile sig_atomic_t line_open = 0;

    // Handlers (signals.cpp): how often PAUSE was continued.
    volatile sig_atomic_t continues = 0;
    // Handlers: the system dropped a stop of PAUSE's while the rest of its
    // job stopped, as for the first process of a PID namespace; until the
    // next continue the terminal is the shell's.
    volatile sig_atomic_t awaiting_continue = 0;
};

// Constant-initialized: every field has a constant initializer.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables,bugprone-dynamic-static-initializers)
extern Shared shared;
