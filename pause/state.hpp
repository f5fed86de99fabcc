// What the wait and PAUSE's signal handlers share: set before the first
// handler is installed, read and changed by both.

#pragma once

#include <csignal>
#include <string_view>

#include <termios.h>

struct SharedState {
    // The prompt, in the user's language.
    std::string_view prompt;
    // The terminal settings found at start, to be put back on every way
    // out, and the ones the wait sets.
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
    // The prompt is shown, its line not ended.
    volatile sig_atomic_t line_open = 0;
};

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the handlers need it
extern SharedState state;
