#include "signals.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <initializer_list>

#include <fcntl.h>
#include <unistd.h>

#include "prompt.hpp"
#include "shared.hpp"
#include "terminal.hpp"

namespace {

// The wait wakes to look at what came.
void wake_the_wait()
{
    if (shared.wake >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t ignored = write(shared.wake, &byte, 1);
    }
}

// Ends the prompt's line while the echo is still off, puts the terminal
// back, then lets the signal do what it would have done, so that the
// caller sees how the wait ended.
extern "C" void on_signal(int sig)
{
    end_line();
    give_back_terminal();
    // The handler was reset to the default on entry; unblocked, the signal
    // ends PAUSE here.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
}

// Async-signal-safe, for the stop's handler too. before, if given, gets
// the disposition that was there. Every handler runs on the alternate
// stack, where there is one.
bool set_handler(int sig, void (*handler)(int), int flags, struct sigaction* before = nullptr)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags | (handler == SIG_DFL ? 0 : static_cast<int>(SA_ONSTACK));
    action.sa_mask = shared.handled;
    return sigaction(sig, &action, before) == 0;
}

// The wait goes on after a stop, whoever stopped it (Ctrl-Z, or SIGSTOP from
// outside): it takes the terminal again once it holds the foreground (see
// terminal.hpp). A continue without a stop, as supervisors send it, changes
// nothing there.
extern "C" void on_continue(int /*sig*/)
{
    const int saved_errno = errno;
    shared.continues = shared.continues + 1;
    shared.awaiting_continue = 0;
    wake_the_wait();
    errno = saved_errno;
}

bool continue_pending()
{
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

// Ctrl-Z: the shell gets the terminal back as it was.
extern "C" void on_stop(int sig)
{
    const int saved_errno = errno;
    // The shell may continue its job as soon as the program it waits for has
    // stopped, before PAUSE has got here: a continue that waits, blocked,
    // has come already, and PAUSE does not stop after it. Otherwise the stop
    // is made pending, still blocked, before the terminal goes back: a
    // continue that comes once the shell has seen the terminal back drops
    // it, and PAUSE goes on, where a stop raised after the give-back would
    // come after that continue and hold PAUSE for good.
    if (continue_pending()) {
        give_back_terminal();
    } else {
        set_handler(sig, SIG_DFL, 0);
        raise(sig);
        // cppcheck-suppress unreachableCode ; raise() returns: the stop waits, blocked
        give_back_terminal();
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, sig);
        // Stopped here until continued; or at once back, when a continue
        // dropped the stop, or the system drops it.
        sigprocmask(SIG_UNBLOCK, &stop, nullptr);
        sigprocmask(SIG_BLOCK, &stop, nullptr);
        set_handler(sig, on_stop, static_cast<int>(SA_RESTART));
        // A continue waits, blocked, until this handler returns; without one
        // the stop was dropped. For the first process of a PID namespace the
        // rest of its job has stopped, and its shell has the terminal until
        // it continues it. Elsewhere no shell could ever continue PAUSE (an
        // orphaned process group, as with a terminal whose only process is
        // `sh -c sinyal`): the wait simply goes on.
        if (!continue_pending() && getpid() == 1) {
            shared.awaiting_continue = 1;
        }
    }
    wake_the_wait();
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

// Each of the ending signals, and the real-time ones, which end a process
// too.
template <class Each> void for_each_ending_signal(Each each)
{
    for (const int sig : ending_signals) {
        each(sig);
    }
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
        each(sig);
    }
#endif
}

// Sets the handler in one call, and puts the caller's disposition back
// where it ignores the signal (nohup, a shell without job control): what
// the caller ignores, PAUSE ignores too.
void catch_unless_ignored(int sig, void (*handler)(int), int flags)
{
    struct sigaction before {};
    if (set_handler(sig, handler, flags, &before) && before.sa_handler == SIG_IGN) {
        sigaction(sig, &before, nullptr);
        sigdelset(&shared.handled, sig);
    }
}

// The handlers' own stack, so that a stack overflow anywhere (the SIGSEGV
// it raises finds no room on the stack it overflowed) still puts the
// terminal back. A handler needs little of it: a few system calls. Static,
// since nothing may be allocated, and off the stack, which may be small.
void use_own_stack()
{
    constexpr std::size_t size = std::size_t{32} * 1024; // more than MINSIGSTKSZ anywhere
    alignas(std::max_align_t) static std::array<char, size> handlers_stack;
    stack_t stack{};
    stack.ss_sp = handlers_stack.data();
    stack.ss_size = handlers_stack.size();
    sigaltstack(&stack, nullptr);
}

// Its ends above the standard streams: where the caller closed one, the
// pipe must not take its place. Both ends non-blocking and closed on exec,
// in one call where the system has one; moved only where an end took a
// standard stream's number.
int wake_pipe()
{
    std::array<int, 2> ends{-1, -1};
#if FISIKA_HAVE_PIPE2
    if (pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        return -1;
    }
#else
    if (pipe(ends.data()) != 0) {
        return -1;
    }
    for (const int end : ends) {
        // NOLINTBEGIN(cppcoreguidelines-pro-type-vararg): fcntl() has no other form
        fcntl(end, F_SETFD, FD_CLOEXEC);
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
        // NOLINTEND(cppcoreguidelines-pro-type-vararg)
    }
#endif
    for (int& end : ends) {
        if (end <= STDERR_FILENO) {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): fcntl() has no other form
            const int above = fcntl(end, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            close(end);
            end = above;
        }
    }
    if (ends[0] < 0 || ends[1] < 0) {
        return -1;
    }
    shared.wake = ends[1];
    return ends[0];
}

} // namespace

int catch_signals()
{
    use_own_stack();
    const int wake = wake_pipe();
    // Every handler blocks all the others, so the set is whole before the
    // first: an ignored signal in it is blocked for nothing, and taken out
    // afterwards for the terminal's signal keys.
    sigemptyset(&shared.handled);
    for_each_ending_signal([](int sig) { sigaddset(&shared.handled, sig); });
    sigaddset(&shared.handled, SIGTSTP);
    sigaddset(&shared.handled, SIGCONT);
    sigaddset(&shared.handled, SIGTTOU);

    for_each_ending_signal(
        [](int sig) { catch_unless_ignored(sig, on_signal, static_cast<int>(SA_RESETHAND)); });
    catch_unless_ignored(SIGTSTP, on_stop, static_cast<int>(SA_RESTART));
    // Continuing cannot be ignored away: PAUSE always learns of it.
    set_handler(SIGCONT, on_continue, static_cast<int>(SA_RESTART));
    return wake;
}
