#include "signals.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <initializer_list>
#include <vector>

#include <unistd.h>

#include "prompt.hpp"
#include "state.hpp"
#include "terminal.hpp"

namespace {

// Puts the terminal back, ends the prompt's line, then lets the signal do
// what it would have done, so that the caller sees how the wait ended.
extern "C" void on_signal(int sig)
{
    give_back_terminal();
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
// outside): it takes the terminal again once it holds the foreground (see
// terminal.hpp). A continue without a stop, as supervisors send it, changes
// nothing there.
void note_continue()
{
    state.continues = state.continues + 1;
    state.stopped = 1;
    state.awaiting_continue = 0;
}

extern "C" void on_continue(int /*sig*/)
{
    note_continue();
}

// Ctrl-Z: the shell gets the terminal back as it was.
extern "C" void on_stop(int sig)
{
    const int saved_errno = errno;
    state.stopped = 1;
    give_back_terminal();

    // The shell may continue its job as soon as the program it waits for has
    // stopped, before PAUSE has got here: a continue that waits, blocked,
    // has come already, and PAUSE does not stop after it.
    sigset_t pending;
    if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1) {
        errno = saved_errno;
        return;
    }
    set_handler(sig, SIG_DFL, 0);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    // Stopped here until continued; or at once back, when the system drops
    // the stop.
    raise(sig);
    // cppcheck-suppress unreachableCode ; raise() returns once the process goes on
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    set_handler(sig, on_stop, static_cast<int>(SA_RESTART));

    // A continue waits, blocked, until this handler returns; without one the
    // stop was dropped.
    if (state.waiting != 0 && sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 0) {
        if (getpid() == 1) {
            // The first process of a PID namespace: the rest of its job has
            // stopped, and its shell has the terminal until it continues it.
            state.awaiting_continue = 1;
        } else {
            // No shell could ever continue it (an orphaned process group, as
            // with a terminal whose only process is `sh -c sinyal`): the wait
            // simply goes on.
            take_terminal_again();
        }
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

void take_pending_continue()
{
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGCONT);
    const timespec now{};
    if (sigtimedwait(&only, nullptr, &now) == SIGCONT) {
        note_continue();
    }
}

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
