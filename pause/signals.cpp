#include "signals.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <vector>

#include <termios.h>
#include <unistd.h>

#include "prompt.hpp"
#include "state.hpp"
#include "terminal.hpp"

namespace {

// Puts the terminal back, ends the prompt's line, then lets the signal do
// what it would have done, so that the caller sees how the wait ended.
extern "C" void on_signal(int sig)
{
    if (state.waiting != 0) {
        state.waiting = 0;
        set_terminal(state.saved_settings);
    }
    end_line();
    // The handler was reset to the default on entry; unblocked, the signal
    // ends PAUSE here.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
}

// Async-signal-safe, for the signal handlers.
void set_handler(int sig, void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    action.sa_mask = state.handled_signals;
    sigaction(sig, &action, nullptr);
}

// What the caller ignores (nohup, a shell without job control), PAUSE
// ignores too.
bool ignored(int sig)
{
    struct sigaction old_action {};
    return sigaction(sig, nullptr, &old_action) == 0 && old_action.sa_handler == SIG_IGN;
}

// The wait goes on after a stop, whoever stopped it (Ctrl-Z, or SIGSTOP from
// outside): the shell has had the terminal meanwhile, in its own settings,
// and has written on it. Continued in the background, PAUSE sets nothing;
// its read stops it again until it is brought to the foreground, and
// continued there.
extern "C" void on_continue(int /*sig*/)
{
    const int saved_errno = errno;
    if (state.waiting != 0 && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &state.waiting_settings);
        if (state.line_open != 0) {
            write_all(STDOUT_FILENO, state.prompt);
        }
    }
    errno = saved_errno;
}

// Ctrl-Z: the shell gets the terminal back as it was; on_continue takes it
// again when the wait goes on.
extern "C" void on_stop(int sig)
{
    const int saved_errno = errno;
    if (state.waiting != 0) {
        set_terminal(state.saved_settings);
    }

    set_handler(sig, SIG_DFL, 0);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    // Stopped here until continued; or at once back, when the kernel discards
    // the stop because no shell could ever continue it (an orphaned process
    // group, as with a terminal whose only process is `sh -c sinyal`).
    raise(sig);
    // cppcheck-suppress unreachableCode ; raise() returns once the process goes on
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    set_handler(sig, on_stop, static_cast<int>(SA_RESTART));

    // A continue waits, blocked, until this handler returns; without one the
    // stop was discarded, and the wait simply goes on.
    sigset_t pending;
    if (state.waiting != 0 && sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 0) {
        set_terminal(state.waiting_settings);
    }
    errno = saved_errno;
}

// Every signal whose default action ends the process and that can be caught
// (SIGKILL cannot be), but the real-time ones. The stop signals are Ctrl-Z's;
// the rest do nothing by default.
constexpr std::initializer_list<int> ending_signals = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#if defined(SIGPOLL) && defined(__linux__) // elsewhere SIGIO does nothing by default
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
};

} // namespace

void catch_signals()
{
    std::vector<int> caught(ending_signals);
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
        caught.push_back(sig);
    }
#endif
    caught.push_back(SIGTSTP);
    caught.erase(std::remove_if(caught.begin(), caught.end(), ignored), caught.end());
    // Continuing cannot be ignored away: PAUSE always learns of it.
    caught.push_back(SIGCONT);

    // Every handler needs the whole set, so it is complete before the first.
    sigemptyset(&state.handled_signals);
    for (const int sig : caught) {
        sigaddset(&state.handled_signals, sig);
    }
    sigaddset(&state.handled_signals, SIGTTOU);
    for (const int sig : caught) {
        if (sig == SIGCONT) {
            set_handler(sig, on_continue, static_cast<int>(SA_RESTART));
        } else if (sig == SIGTSTP) {
            set_handler(sig, on_stop, static_cast<int>(SA_RESTART));
        } else {
            set_handler(sig, on_signal, static_cast<int>(SA_RESETHAND));
        }
    }
}
