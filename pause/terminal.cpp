#include "terminal.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/syscall.h>
#endif

#include "key.hpp"
#include "prompt.hpp"
#include "shared.hpp"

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

// Nothing tells a process that its group has lost the foreground without
// being stopped, as when the program that ran PAUSE has ended and its shell
// has the terminal back. A byte wakes the wait at once, and PAUSE looks
// before it reads one, so none of the shell's is taken; the look only
// bounds how long a PAUSE that nobody waits for stays, with the terminal in
// its settings: twice a second, where a person would not notice it. Only
// on PAUSE's controlling terminal can the foreground move so; elsewhere the
// wait sleeps until a byte or a signal comes.
constexpr int look_again_ms = 500;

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

// The wait's settings, also where another PAUSE waiting on the terminal
// has taken the signal keys from them for its own wait (one whose caller
// ignores SIGINT leaves them, one that handles it takes them): the other's
// are derived from these, and whichever PAUSE ends first puts back what was
// found before the first took the terminal.
bool is_wait(termios now, const termios& waiting)
{
    for (const SignalKey key : signal_keys) {
        // NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index): termios has a C array
        if (now.c_cc[key.index] == static_cast<cc_t>(_POSIX_VDISABLE)) {
            now.c_cc[key.index] = waiting.c_cc[key.index];
        }
        // NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)
    }
    return same_settings(now, waiting);
}

bool terminal_has_wait()
{
    termios now{};
    return tcgetattr(STDIN_FILENO, &now) == 0 && is_wait(now, shared.waiting);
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

// Whether the foreground of the terminal can move without a stop of
// PAUSE's: it is PAUSE's controlling terminal.
bool foreground_can_move()
{
    return tcgetpgrp(STDIN_FILENO) >= 0;
}

// A signal would stop PAUSE: neither ignored nor blocked in mask.
bool stops_on(int sig, const sigset_t& mask)
{
    struct sigaction action {};
    return sigaction(sig, nullptr, &action) == 0 && action.sa_handler != SIG_IGN &&
           sigismember(&mask, sig) == 0;
}

// The wait's settings, from the found ones: a key is taken at once,
// unechoed; Ctrl-S and Ctrl-Q are keys, not the terminal's flow control;
// and the signal keys are keys, where their signals end PAUSE.
void make_waiting_settings()
{
    termios& waiting = shared.waiting;
    waiting = shared.found;
    waiting.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    waiting.c_iflag &= ~static_cast<tcflag_t>(IXON);
    waiting.c_cc[VMIN] = 1;
    waiting.c_cc[VTIME] = 0;
    if ((shared.found.c_lflag & static_cast<tcflag_t>(ISIG)) == 0) {
        return;
    }
    for (const SignalKey key : signal_keys) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): termios has a C array
        cc_t& character = waiting.c_cc[key.index];
        if (character != static_cast<cc_t>(_POSIX_VDISABLE) &&
            sigismember(&shared.handled, key.sig) == 1) {
            character = static_cast<cc_t>(_POSIX_VDISABLE);
        }
    }
}

// The wait's settings on the terminal, and what it took of them: a
// terminal may leave out what it cannot do. Settings that are not the
// wait's at all are someone else's, set while a stop from outside held
// PAUSE between the two calls: the next look takes the terminal again.
bool set_waiting_settings()
{
    shared.terminal_set = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &shared.waiting) != 0) {
        return false;
    }
    termios taken{};
    if (tcgetattr(STDIN_FILENO, &taken) == 0 &&
        (taken.c_lflag & static_cast<tcflag_t>(ICANON | ECHO)) == 0) {
        shared.waiting = taken;
    }
    return true;
}

// Whether two descriptors are of the very same terminal. Behind /dev/tty
// or a pseudo-terminal's master every terminal has the same device number;
// Linux tells the terminal's own.
bool same_terminal(int fd, int other)
{
    struct stat mine {};
    struct stat theirs {};
    if (fstat(fd, &mine) != 0 || fstat(other, &theirs) != 0) {
        return false;
    }
#ifdef TIOCGDEV
    unsigned int device = 0;
    unsigned int other_device = 0;
    // NOLINTBEGIN(cppcoreguidelines-pro-type-vararg): ioctl() has no other form
    if (ioctl(fd, TIOCGDEV, &device) == 0 && ioctl(other, TIOCGDEV, &other_device) == 0) {
        return device == other_device;
    }
    // NOLINTEND(cppcoreguidelines-pro-type-vararg)
    // Where it does not tell (an emulator may not know the call), the
    // devices that stand for another terminal (/dev/tty, /dev/console,
    // /dev/ptmx: Linux's major 5) are no terminal's own.
    constexpr unsigned int standing_for_another = 5;
    if (major(mine.st_rdev) == standing_for_another) {
        return false;
    }
#endif
    return mine.st_rdev == theirs.st_rdev;
}

// A descriptor of the terminal of PAUSE's own, opened again by its name, so
// that it can be non-blocking without changing standard input's flags: a
// byte that another reader took first leaves PAUSE waiting, never blocked in
// a read with the terminal in someone else's settings. -1 where the terminal
// cannot be opened so (as after su, by another user), or where the name
// opens another terminal: standard input then (see read_queued()).
int own_descriptor()
{
    constexpr std::size_t longest_name = 256; // a device's path
    std::array<char, longest_name> name{};
    if (ttyname_r(STDIN_FILENO, name.data(), name.size()) != 0) {
        return -1;
    }
    const int fd = open(name.data(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); // NOLINT
    if (fd >= 0 && !same_terminal(fd, STDIN_FILENO)) {
        close(fd);
        return -1;
    }
    return fd;
}

// A read of standard input, whose file status flags are shared with
// whoever else has it open (the shell, a program writing to the terminal,
// another PAUSE, which may set and clear O_NONBLOCK at any time), is cut
// short by a timer's signal, again and again until it returns: where
// another reader took the byte that woke the wait, the read would wait for
// the next one. SIGURG, which only sockets raise, and which does nothing by
// default; its handler does nothing but interrupt the read.
extern "C" void on_read_deadline(int /*sig*/) {}

// The kernel's timers for a process. On 64-bit Linux asked for directly: the
// C library's timer_create() brings in its thread machinery, for the timers
// that start a thread, which PAUSE has none of: in a static PAUSE some 80 KiB
// of its peak memory. Elsewhere, as where the kernel's time may be other
// than the C library's (a 64-bit time_t on a 32-bit system), through it.
#if defined(__linux__) && defined(SYS_timer_create) && !defined(SYS_timer_settime64)
using Timer = int; // the kernel's timer id

bool made_timer(sigevent& event, Timer& timer)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the kernel's call
    return syscall(SYS_timer_create, CLOCK_MONOTONIC, &event, &timer) == 0;
}

void set_timer(Timer timer, const itimerspec& when)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the kernel's call
    syscall(SYS_timer_settime, timer, 0, &when, nullptr);
}

void delete_timer(Timer timer)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the kernel's call
    syscall(SYS_timer_delete, timer);
}
#else
using Timer = timer_t;

bool made_timer(sigevent& event, Timer& timer)
{
    return timer_create(CLOCK_MONOTONIC, &event, &timer) == 0;
}

void set_timer(Timer timer, const itimerspec& when)
{
    timer_settime(timer, 0, &when, nullptr);
}

void delete_timer(Timer timer)
{
    timer_delete(timer);
}
#endif

class ReadDeadline {
public:
    ReadDeadline()
    {
        struct sigaction action {};
        action.sa_handler = on_read_deadline;
        sigevent event{};
        event.sigev_notify = SIGEV_SIGNAL;
        event.sigev_signo = SIGURG;
        ready_ = sigaction(SIGURG, &action, nullptr) == 0 && made_timer(event, timer_);
    }
    ~ReadDeadline()
    {
        if (ready_) {
            delete_timer(timer_);
        }
    }
    ReadDeadline(const ReadDeadline&) = delete;
    ReadDeadline& operator=(const ReadDeadline&) = delete;
    ReadDeadline(ReadDeadline&&) = delete;
    ReadDeadline& operator=(ReadDeadline&&) = delete;

    [[nodiscard]] bool ready() const { return ready_; }

    // read(), interrupted (EINTR) where nothing is there within a tick.
    ssize_t read(int fd, unsigned char* bytes, std::size_t size) const
    {
        constexpr long tick_ns = 10L * 1000 * 1000;
        sigset_t deadline;
        sigset_t before;
        sigemptyset(&deadline);
        sigaddset(&deadline, SIGURG);
        sigprocmask(SIG_UNBLOCK, &deadline, &before);
        const itimerspec ticking{{0, tick_ns}, {0, tick_ns}};
        set_timer(timer_, ticking);
        const ssize_t n = ::read(fd, bytes, size);
        const int error = errno;
        const itimerspec stopped{};
        set_timer(timer_, stopped);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        errno = error;
        return n;
    }

private:
    Timer timer_{};
    bool ready_ = false;
};

// The handled signals blocked while it lives, so that no handler sees the
// settings half-changed and no stop comes between a look and what follows.
class HandlersHeld {
public:
    HandlersHeld() { sigprocmask(SIG_BLOCK, &shared.handled, &before_); }
    ~HandlersHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    HandlersHeld(const HandlersHeld&) = delete;
    HandlersHeld& operator=(const HandlersHeld&) = delete;
    HandlersHeld(HandlersHeld&&) = delete;
    HandlersHeld& operator=(HandlersHeld&&) = delete;

private:
    sigset_t before_{};
};

// What the handlers wrote to wake the wait, read and dropped: what came is
// in shared.hpp.
void drain(int wake)
{
    constexpr std::size_t at_once = 64; // any size
    std::array<char, at_once> drained{};
    while (read(wake, drained.data(), drained.size()) > 0) {
    }
}

enum class Polled { input, timeout, error, again };

// One wait for a byte on input, for a wake, or for the time (-1: never) to
// be up, and no longer than the foreground's next look, where it can move.
// A byte that came in time is taken even where PAUSE looks late, as on a
// busy machine: the time is up only once none is there.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): both descriptors, named
Polled poll_once(int input, int wake, long long deadline, int look_ms)
{
    int wait_ms = look_ms;
    if (deadline >= 0) {
        const long long left = deadline - monotonic_ms();
        wait_ms = left < 0 ? 0 : (wait_ms < 0 || left < wait_ms ? static_cast<int>(left) : wait_ms);
    }
    std::array<pollfd, 2> fds{{{input, POLLIN, 0}, {wake, POLLIN, 0}}};
    const int ready = poll(fds.data(), wake < 0 ? 1 : 2, wait_ms);
    if (ready < 0) {
        return errno == EINTR ? Polled::again : Polled::error;
    }
    if (ready == 0) {
        return deadline >= 0 && monotonic_ms() >= deadline ? Polled::timeout : Polled::again;
    }
    if ((fds[1].revents & POLLIN) != 0) {
        drain(wake);
    }
    return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 ? Polled::input : Polled::again;
}

} // namespace

long long monotonic_ms()
{
    constexpr long ms_per_second = 1000;
    constexpr long ns_per_ms = 1000000;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * ms_per_second + now.tv_nsec / ns_per_ms;
}

TerminalSession::TerminalSession(std::string_view prompt, int wake, const sigset_t& mask)
    : prompt_(prompt), wake_(wake), mask_(mask), input_(own_descriptor()),
      look_ms_(foreground_can_move() ? look_again_ms : -1)
{
}

TerminalSession::Take TerminalSession::take()
{
    if (!wait_for_foreground()) {
        return Take::set_failed;
    }
    const HandlersHeld held;
    if (tcgetattr(STDIN_FILENO, &shared.found) != 0) {
        return Take::read_failed;
    }
    make_waiting_settings();
    // But SIGTTOU: where the foreground went elsewhere meanwhile, the system
    // stops PAUSE here, as it stops any program that sets the terminal.
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    if (sigismember(&mask_, SIGTTOU) == 0) {
        sigprocmask(SIG_UNBLOCK, &ttou, nullptr);
    }
    const bool set = set_waiting_settings();
    const int error = errno;
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    seen_continues_ = shared.continues;
    if (!set) {
        errno = error;
        return Take::set_failed;
    }
    // The prompt comes only once a key would not be echoed.
    show_prompt(prompt_);
    return Take::taken;
}

SignalCharacters TerminalSession::signal_characters()
{
    SignalCharacters characters;
    for (const SignalKey key : signal_keys) {
        // NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index): termios has a C array
        const cc_t found = shared.found.c_cc[key.index];
        if (shared.waiting.c_cc[key.index] != found) {
            (key.sig == SIGINT ? characters.interrupt : characters.quit) = found;
        }
        // NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)
    }
    return characters;
}

bool TerminalSession::wait_for_foreground() const
{
    while (!in_foreground()) {
        // The system drops every stop of the first process of a PID
        // namespace.
        if (getpid() == 1) {
            wait_for_wake(look_again_ms);
            continue;
        }
        // tcdrain() changes nothing, but the system checks it as it checks
        // tcsetattr(): it stops PAUSE, or fails where nobody could continue
        // it (an orphaned process group).
        if (stops_on(SIGTTOU, mask_)) {
            if (tcdrain(STDIN_FILENO) != 0 && errno != EINTR) {
                return false;
            }
            continue;
        }
        // Where the caller ignores or blocks SIGTTOU, the system would let
        // PAUSE set the terminal from the background: it stops as a reader
        // of the terminal would. The continue's handler runs before kill()
        // returns.
        const sig_atomic_t continues = shared.continues;
        if (stops_on(SIGTTIN, mask_)) {
            kill(0, SIGTTIN);
        }
        if (shared.continues == continues) {
            errno = EIO;
            return false;
        }
    }
    return true;
}

// Whether the terminal is the wait's now, and takes it where it is. In the
// foreground, settings that are not the wait's are someone else's: the
// shell's after a stop, a stty's meanwhile, another PAUSE's that has ended.
// They are the ones to leave from now on, and, after a stop, the prompt
// comes again, where the shell has had the terminal and written on it.
// Call with the handlers held: a stop that comes meanwhile is seen by the
// next look, by its continue.
TerminalSession::Hold TerminalSession::look_while_held()
{
    if (shared.awaiting_continue != 0) {
        return Hold::awaiting_continue;
    }
    const bool continued = shared.continues != seen_continues_;
    if (!in_foreground()) {
        give_back_terminal();
        return continued ? Hold::not_yet : Hold::lost;
    }
    seen_continues_ = shared.continues;
    // A stop from outside (SIGSTOP) may come anywhere here, its continue
    // waiting, blocked, until the look is over: the terminal taken again
    // before the continue is seen still owes the prompt then.
    if (shared.terminal_set == 0 || !terminal_has_wait()) {
        if (tcgetattr(STDIN_FILENO, &shared.found) == 0) {
            make_waiting_settings();
            set_waiting_settings();
        }
        taken_again_ = true;
    }
    if (continued && taken_again_) {
        taken_again_ = false;
        show_prompt_again(prompt_);
    }
    return Hold::ours;
}

void TerminalSession::wait_for_wake(int timeout_ms) const
{
    pollfd wake{wake_, POLLIN, 0};
    if (poll(&wake, wake_ < 0 ? 0 : 1, timeout_ms) > 0) {
        drain(wake_);
    }
}

TerminalSession::Hold TerminalSession::look()
{
    const HandlersHeld held;
    return look_while_held();
}

Ready TerminalSession::wait_for_input(int timeout_ms)
{
    const long long deadline = timeout_ms < 0 ? -1 : monotonic_ms() + timeout_ms;
    for (;;) {
        switch (look()) {
        case Hold::lost:
            return Ready::lost;
        case Hold::awaiting_continue:
            wait_for_wake(look_again_ms);
            continue;
        case Hold::not_yet:
            if (!wait_for_foreground()) {
                return Ready::lost;
            }
            continue;
        case Hold::ours:
            break;
        }
        const Polled polled =
            poll_once(input_ >= 0 ? input_ : STDIN_FILENO, wake_, deadline, look_ms_);
        if (polled == Polled::timeout) {
            return Ready::timeout;
        }
        if (polled == Polled::error) {
            return Ready::error;
        }
        if (polled == Polled::input) {
            // Read only while the terminal is still the wait's: a read once
            // the foreground had gone would take the shell's first key.
            if (look() == Hold::ours) {
                return Ready::input;
            }
        }
    }
}

Read TerminalSession::read_queued(unsigned char* bytes, std::size_t& size) const
{
    if (shared.continues != seen_continues_ || shared.awaiting_continue != 0) {
        return Read::none;
    }
    const int fd = input_ >= 0 ? input_ : STDIN_FILENO;
    // Standard input: only what is there, and never for long.
    if (input_ < 0) {
        pollfd queued{fd, POLLIN, 0};
        if (poll(&queued, 1, 0) <= 0) {
            return Read::none;
        }
    }
    for (;;) {
        ssize_t n = -1;
        if (input_ < 0) {
            static const ReadDeadline deadline; // made where standard input is read alone
            n = deadline.ready() ? deadline.read(fd, bytes, size) : read(fd, bytes, size);
        } else {
            n = read(fd, bytes, size);
        }
        if (n >= 0) {
            size = static_cast<std::size_t>(n);
            return n > 0 ? Read::byte : Read::end;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK || (errno == EINTR && input_ < 0)) {
            return Read::none;
        }
        if (errno != EINTR) {
            return Read::error;
        }
    }
}

void TerminalSession::end(bool end_line)
{
    sigprocmask(SIG_BLOCK, &shared.handled, nullptr);
    if (end_line) {
        ::end_line();
    }
    give_back_terminal();
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
}

void give_back_terminal()
{
    if (shared.terminal_set == 0) {
        return;
    }
    shared.terminal_set = 0;
    if (terminal_has_wait()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &shared.found);
    }
}
