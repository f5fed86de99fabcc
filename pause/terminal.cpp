#include "terminal.hpp"

#include <array>
#include <csignal>

#include <unistd.h>

#include "state.hpp"

namespace {

// The interrupt and quit keys (Ctrl-C, Ctrl-\), where the terminal has them.
// While PAUSE waits they are keys like the others, and PAUSE sends their
// signals itself once it has ended its line: sent by the terminal, they
// would also reach a program's shell, whose end lets the program write on
// while PAUSE is still ending its line. Ctrl-Z stays the terminal's.
struct SignalKey {
    int index; // in c_cc
    int sig;
};
constexpr std::array<SignalKey, 2> signal_keys = {{{VINTR, SIGINT}, {VQUIT, SIGQUIT}}};

// Takes those keys from the terminal for the wait, where their signals end
// PAUSE: one that PAUSE ignores stays with the terminal and changes nothing.
void take_signal_keys()
{
    if ((state.saved_settings.c_lflag & static_cast<tcflag_t>(ISIG)) == 0) {
        return;
    }
    for (const SignalKey key : signal_keys) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): termios has a C array
        cc_t& character = state.waiting_settings.c_cc[key.index];
        if (character != static_cast<cc_t>(_POSIX_VDISABLE) &&
            sigismember(&state.handled_signals, key.sig) == 1) {
            character = static_cast<cc_t>(_POSIX_VDISABLE);
        }
    }
}

} // namespace

// PAUSE reads the settings it is to leave only in the foreground: tcdrain()
// changes nothing, but the system checks it as it checks tcsetattr(). Where
// that cannot stop PAUSE (SIGTTOU ignored or blocked, no shell that could
// continue it), it goes on, and what comes next fails or stops it as it
// would any reader of the terminal.
void wait_for_foreground()
{
    tcdrain(STDIN_FILENO);
}

bool read_settings()
{
    if (tcgetattr(STDIN_FILENO, &state.saved_settings) != 0) {
        return false;
    }
    termios& waiting = state.waiting_settings;
    waiting = state.saved_settings;
    waiting.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Ctrl-S and Ctrl-Q are keys here, not the terminal's flow control.
    waiting.c_iflag &= ~static_cast<tcflag_t>(IXON);
    waiting.c_cc[VMIN] = 1;
    waiting.c_cc[VTIME] = 0;
    take_signal_keys();
    return true;
}

bool start_wait()
{
    state.waiting = 1;
    return tcsetattr(STDIN_FILENO, TCSANOW, &state.waiting_settings) == 0;
}

void end_wait()
{
    sigprocmask(SIG_BLOCK, &state.handled_signals, nullptr);
    state.waiting = 0;
    set_terminal(state.saved_settings);
}

// Only the foreground's terminal settings are PAUSE's to change: while it is
// in the background they belong to the shell, or to the job in the
// foreground.
void set_terminal(const termios& settings)
{
    if (tcgetpgrp(STDIN_FILENO) == getpgrp()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    }
}

int signal_of_key(const std::string& key)
{
    for (const SignalKey signal_key : signal_keys) {
        // NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index): termios has a C array
        const cc_t found = state.saved_settings.c_cc[signal_key.index];
        if (state.waiting_settings.c_cc[signal_key.index] != found &&
            key == std::string(1, static_cast<char>(found))) {
            return signal_key.sig;
        }
        // NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)
    }
    return 0;
}
