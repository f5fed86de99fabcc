// What the wait and PAUSE's signal handlers share: set before the first
// handler is installed, read and changed by both.

#pragma once

#include <csignal>
#include <string_view>

#include <termios.h>

struct SharedState {
    // The prompt, in the user's language.
    std::string_view prompt;
    // The terminal settings found when PAUSE last took the terminal, to be
    // put back on every way out, and the wait's, as the terminal took them.
    termios saved_settings{};
    termios waiting_settings{};
    // The signals PAUSE handles, and SIGTTOU: blocked in every handler, so
    // that none runs inside another and none stops PAUSE, and once the key
    // is taken, so that none comes between the restored terminal and the
    // line's end.
    sigset_t handled_signals{};
    // The wait wants the terminal in its settings: from just before it sets
    // them until the key is taken.
    volatile sig_atomic_t waiting = 0;
    // PAUSE has set the wait's settings and not put the found ones back.
    volatile sig_atomic_t terminal_set = 0;
    // Since PAUSE last held the terminal in the foreground, it was stopped,
    // asked to stop, or continued.
    volatile sig_atomic_t stopped = 0;
    // The system dropped PAUSE's stop while the rest of its job stopped, as
    // for the first process of a PID namespace: the terminal is the shell's
    // until it continues the job.
    volatile sig_atomic_t awaiting_continue = 0;
    // How often PAUSE was continued, to tell whether a stop it asked for
    // came.
    volatile sig_atomic_t continues = 0;
    // The prompt is shown, its line not ended.
    volatile sig_atomic_t line_open = 0;
};

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the handlers need it
extern SharedState state;
