#include "terminal.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "prompt.hpp"
#include "signals.hpp"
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

// Nothing tells a process that its group has lost the foreground without
// being stopped; the wait looks this often, far more often than a person
// types, while it waits for a key or for the foreground.
constexpr int look_again_ms = 50;

void pause_a_moment()
{
    poll(nullptr, 0, look_again_ms);
}

// Whether two settings are the same, as tcgetattr() gives them.
bool same_settings(const termios& one, const termios& other)
{
    for (std::size_t i = 0; i < NCCS; ++i) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): termios has a C array
        if (one.c_cc[i] != other.c_cc[i]) {
            return false;
        }
    }
    return one.c_iflag == other.c_iflag && one.c_oflag == other.c_oflag &&
           one.c_cflag == other.c_cflag && one.c_lflag == other.c_lflag &&
           cfgetispeed(&one) == cfgetispeed(&other) && cfgetospeed(&one) == cfgetospeed(&other);
}

bool terminal_has(const termios& settings)
{
    termios now{};
    return tcgetattr(STDIN_FILENO, &now) == 0 && same_settings(now, settings);
}

// PAUSE's process group holds the terminal's foreground. A terminal that is
// not PAUSE's controlling one (it runs in a session of its own) has no
// foreground for PAUSE: it is PAUSE's to set while it waits. Within a PID
// namespace whose first process PAUSE is, both process groups are outside
// its view, 0, and so alike: there only a stop and a continue tell.
bool in_foreground()
{
    const pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground < 0 || foreground == getpgrp();
}

// A signal would stop PAUSE: neither ignored nor blocked.
bool stops_on(int sig)
{
    struct sigaction action {};
    sigset_t blocked;
    sigprocmask(SIG_SETMASK, nullptr, &blocked);
    return sigaction(sig, nullptr, &action) == 0 && action.sa_handler != SIG_IGN &&
           sigismember(&blocked, sig) == 0;
}

// The wait's settings on the terminal, and what it took of them.
bool set_waiting_settings()
{
    state.terminal_set = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &state.waiting_settings) != 0) {
        return false;
    }
    tcgetattr(STDIN_FILENO, &state.waiting_settings);
    return true;
}

// Where the prompt is seen: standard output is the terminal PAUSE reads.
bool output_is_the_terminal()
{
    struct stat input {};
    struct stat output {};
    return fstat(STDIN_FILENO, &input) == 0 && fstat(STDOUT_FILENO, &output) == 0 &&
           S_ISCHR(input.st_mode) && S_ISCHR(output.st_mode) && input.st_rdev == output.st_rdev;
}

enum class Hold { ours, not_yet, lost };

// Whether the terminal is the wait's now, and takes it where it is. In the
// foreground, settings that are not the wait's are someone else's: the
// shell's, after a stop, or a stty's meanwhile. They are the ones to leave
// from now on, and the prompt comes again where the shell has had the
// terminal and written on it.
Hold hold_terminal()
{
    sigset_t before;
    sigprocmask(SIG_BLOCK, &state.handled_signals, &before);
    take_pending_continue();
    Hold hold = Hold::ours;
    if (state.awaiting_continue != 0) {
        hold = Hold::not_yet;
    } else if (in_foreground()) {
        const bool someone_elses = state.terminal_set == 0 || !terminal_has(state.waiting_settings);
        const bool taken_again = someone_elses && read_settings() && set_waiting_settings();
        if (taken_again && state.stopped != 0 && state.line_open != 0 && output_is_the_terminal()) {
            write_all(STDOUT_FILENO, state.prompt);
        }
        state.stopped = 0;
    } else {
        give_back_terminal();
        hold = state.stopped != 0 ? Hold::not_yet : Hold::lost;
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return hold;
}

} // namespace

bool wait_for_foreground()
{
    while (!in_foreground()) {
        // The system drops every stop of the first process of a PID
        // namespace.
        if (getpid() == 1) {
            pause_a_moment();
            continue;
        }
        // tcdrain() changes nothing, but the system checks it as it checks
        // tcsetattr(): it stops PAUSE, or fails where nobody could continue
        // it (an orphaned process group).
        if (stops_on(SIGTTOU)) {
            if (tcdrain(STDIN_FILENO) != 0 && errno != EINTR) {
                return false;
            }
            continue;
        }
        // Where the caller ignores or blocks SIGTTOU, the system would let
        // PAUSE set the terminal from the background: it stops as a reader
        // of the terminal would.
        const sig_atomic_t continues = state.continues;
        if (stops_on(SIGTTIN)) {
            kill(0, SIGTTIN);
        }
        take_pending_continue();
        if (state.continues == continues) {
            errno = EIO;
            return false;
        }
    }
    return true;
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

// With the handlers' signals blocked, so that none sees half the settings,
// but SIGTTOU: in the background, the system stops PAUSE here.
bool start_wait()
{
    sigset_t blocked = state.handled_signals;
    sigdelset(&blocked, SIGTTOU);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &blocked, &before);
    state.waiting = 1;
    const bool set = set_waiting_settings();
    const int error = errno;
    sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return set;
}

bool wait_for_key()
{
    for (;;) {
        const Hold hold = hold_terminal();
        if (hold == Hold::lost) {
            return false;
        }
        if (hold == Hold::not_yet) {
            if (state.awaiting_continue != 0) {
                pause_a_moment();
            } else if (!wait_for_foreground()) {
                return false;
            }
            continue;
        }
        // Read only once the byte is there and the terminal still the
        // wait's: a read that waited would take the first key typed at the
        // shell once the foreground had gone to it.
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (poll(&input, 1, look_again_ms) > 0 && hold_terminal() == Hold::ours) {
            return true;
        }
    }
}

void end_wait()
{
    sigprocmask(SIG_BLOCK, &state.handled_signals, nullptr);
    state.waiting = 0;
    give_back_terminal();
}

void give_back_terminal()
{
    if (state.terminal_set == 0) {
        return;
    }
    state.terminal_set = 0;
    if (terminal_has(state.waiting_settings)) {
        tcsetattr(STDIN_FILENO, TCSANOW, &state.saved_settings);
    }
}

void take_terminal_again()
{
    if (state.waiting != 0 && state.terminal_set == 0 && in_foreground() &&
        terminal_has(state.saved_settings)) {
        state.terminal_set = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &state.waiting_settings);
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
