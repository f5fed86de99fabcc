// PAUSE: wait for one key press, as the Windows console's own PAUSE does.
//
// With a terminal on standard input the key is taken at once, without Enter
// and without echo, and the terminal is left exactly as it was found, also
// when a signal ends the wait or stops it for a while (Ctrl-Z). In the
// background it waits, stopped, until it is brought to the foreground.
// Without a terminal at most one byte is read.

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "key.hpp"
#include "translation.hpp"

namespace {

// The terminal settings found at start, restored on every way out, and the
// ones the wait sets; the prompt, in the user's language. Globals, because
// the signal handlers need them too.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
std::string_view prompt;
termios saved_settings;
termios waiting_settings;
// The signals PAUSE handles, and SIGTTOU: blocked in every handler, so that
// none runs inside another and none stops PAUSE, and once the key is taken,
// so that none comes between the restored terminal and the line's end.
sigset_t handled_signals;
// The wait wants the terminal in its settings: from just before it sets them
// until the key is taken.
volatile sig_atomic_t waiting = 0;
volatile sig_atomic_t line_open = 0; // the prompt is shown, its line not ended
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Whether all of text was written; errno says why not. The pause itself
// writes at its best: one whose output is thrown away still waits.
// Async-signal-safe, for the signal handlers.
bool write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The prompt and the mark that its line is open go together: a signal that
// comes as the prompt is written, or once it is seen, is handled after both
// and so ends the line.
void show_prompt()
{
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    line_open = 1;
    write_all(STDOUT_FILENO, prompt);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// Async-signal-safe, for the signal handlers.
void end_line()
{
    if (line_open != 0) {
        line_open = 0;
        write_all(STDOUT_FILENO, "\n");
    }
}

// Only the foreground's terminal settings are PAUSE's to change: while it is
// in the background they belong to the shell, or to the job in the
// foreground. Called with SIGTTOU blocked, so that it never stops PAUSE.
// Async-signal-safe, for the signal handlers.
void set_terminal(const termios& settings)
{
    if (tcgetpgrp(STDIN_FILENO) == getpgrp()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    }
}

// Puts the terminal back, ends the prompt's line, then lets the signal do
// what it would have done, so that the caller sees how the wait ended.
extern "C" void on_signal(int sig)
{
    if (waiting != 0) {
        waiting = 0;
        set_terminal(saved_settings);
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
    action.sa_mask = handled_signals;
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
    if (waiting != 0 && tcgetpgrp(STDIN_FILENO) == getpgrp()) {
        tcsetattr(STDIN_FILENO, TCSANOW, &waiting_settings);
        if (line_open != 0) {
            write_all(STDOUT_FILENO, prompt);
        }
    }
    errno = saved_errno;
}

// Ctrl-Z: the shell gets the terminal back as it was; on_continue takes it
// again when the wait goes on.
extern "C" void on_stop(int sig)
{
    const int saved_errno = errno;
    if (waiting != 0) {
        set_terminal(saved_settings);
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
    if (waiting != 0 && sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 0) {
        set_terminal(waiting_settings);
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
    sigemptyset(&handled_signals);
    for (const int sig : caught) {
        sigaddset(&handled_signals, sig);
    }
    sigaddset(&handled_signals, SIGTTOU);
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
void read_signal_keys()
{
    if ((saved_settings.c_lflag & static_cast<tcflag_t>(ISIG)) == 0) {
        return;
    }
    for (const SignalKey key : signal_keys) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): termios has a C array
        cc_t& character = waiting_settings.c_cc[key.index];
        if (character != static_cast<cc_t>(_POSIX_VDISABLE) &&
            sigismember(&handled_signals, key.sig) == 1) {
            character = static_cast<cc_t>(_POSIX_VDISABLE);
        }
    }
}

// The signal that key stands for; 0 for none.
int signal_of_key(const std::string& key)
{
    for (const SignalKey signal_key : signal_keys) {
        // NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index): termios has a C array
        const cc_t found = saved_settings.c_cc[signal_key.index];
        if (waiting_settings.c_cc[signal_key.index] != found &&
            key == std::string(1, static_cast<char>(found))) {
            return signal_key.sig;
        }
        // NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)
    }
    return 0;
}

enum class Read { byte, end, error };

// Reads one byte, waiting for it also when standard input was opened
// non-blocking: its file status flags are shared with whoever else has it
// open, so they stay as they are.
Read read_byte(unsigned char& byte)
{
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n >= 0) {
            return n == 1 ? Read::byte : Read::end;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (poll(&input, 1, -1) < 0 && errno != EINTR) {
                return Read::error;
            }
        } else if (errno != EINTR) {
            return Read::error;
        }
    }
}

// The bytes of one key come in one write of the terminal (one packet over
// ssh), so they are all there at once. The key gap is how long to wait for
// the rest of a key that has begun: far longer than such bytes take to
// come, too short for a person to notice after Esc, and well under the
// 30 ms in which a held key repeats, so that each Esc of a held Esc is a key
// of its own and what is typed after them stays. A slow serial line may
// need longer: ESCDELAY, in milliseconds, sets it, as for curses programs.
int key_gap_ms()
{
    constexpr int default_gap_ms = 10;
    const char* setting = std::getenv("ESCDELAY");
    if (setting == nullptr || *setting == '\0') {
        return default_gap_ms;
    }
    char* end = nullptr;
    const long gap = std::strtol(setting, &end, 10);
    if (*end != '\0' || gap < 0 || gap > std::numeric_limits<int>::max()) {
        return default_gap_ms;
    }
    return static_cast<int>(gap);
}

// Reads the next byte of the same key, if one comes within the key gap.
bool next_byte_of_key(unsigned char& byte, int gap_ms)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&input, 1, gap_ms);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && read_byte(byte) == Read::byte;
}

// Reads one key press whole (see key.hpp), so that none of it is left for
// whatever reads the terminal next, and none of the next key is taken: its
// first byte whenever it comes, each further one while the key goes on and
// the byte comes within the key gap. A report of the terminal's own (focus,
// mouse) is no key press: it is read whole and dropped, and the wait goes on.
Read read_key_press(std::string& key)
{
    const Charset charset = charset_of_locale();
    const int gap_ms = key_gap_ms();
    for (;;) {
        unsigned char byte = 0;
        const Read result = read_byte(byte);
        if (result != Read::byte) {
            return result;
        }
        key.assign(1, static_cast<char>(byte));
        KeyState state = key_state(key, charset);
        while (state == KeyState::incomplete && next_byte_of_key(byte, gap_ms)) {
            key += static_cast<char>(byte);
            state = key_state(key, charset);
        }
        if (state != KeyState::report) {
            return Read::byte;
        }
    }
}

// What went wrong, if anything (untranslated), and the errno it came with.
struct Failure {
    const char* what = nullptr;
    int error = 0;
};

// How the wait ended: what went wrong, if anything, and the signal its key
// stands for, if any.
struct Outcome {
    Failure failure;
    int signal = 0;
};

// In the background the terminal belongs to the job in the foreground. As
// other programs that set the terminal, PAUSE is stopped there (SIGTTOU)
// until a shell brings it to the foreground, and only then reads the
// settings it is to leave: tcdrain() changes nothing, but the system checks
// it as it checks tcsetattr(). Where that cannot stop PAUSE (SIGTTOU ignored
// or blocked, no shell that could continue it), it goes on, and what comes
// next fails or stops it as it would any reader of the terminal.
void wait_for_foreground()
{
    tcdrain(STDIN_FILENO);
}

// The key is taken, or the wait has failed: the terminal goes back, and a
// signal that comes from now on waits until PAUSE has ended its line.
void end_wait()
{
    sigprocmask(SIG_BLOCK, &handled_signals, nullptr);
    waiting = 0;
    set_terminal(saved_settings);
}

Outcome wait_for_key_on_terminal()
{
    catch_signals();
    wait_for_foreground();
    if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) {
        return {{tr_later("cannot read the terminal settings"), errno}};
    }
    waiting_settings = saved_settings;
    waiting_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Ctrl-S and Ctrl-Q are keys here, not the terminal's flow control.
    waiting_settings.c_iflag &= ~static_cast<tcflag_t>(IXON);
    waiting_settings.c_cc[VMIN] = 1;
    waiting_settings.c_cc[VTIME] = 0;
    read_signal_keys();

    waiting = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &waiting_settings) != 0) {
        const Failure failure{tr_later("cannot set the terminal"), errno};
        end_wait();
        return {failure};
    }

    // The prompt comes only once a key would not be echoed.
    show_prompt();

    std::string key;
    const Read result = read_key_press(key);
    const Failure failure{result == Read::error ? tr_later("read error") : nullptr, errno};
    end_wait();
    return {failure, result == Read::byte ? signal_of_key(key) : 0};
}

// Without a terminal, one byte is a key; end of input, or no input at all,
// ends the wait at once.
Failure wait_for_byte()
{
    show_prompt();
    unsigned char byte = 0;
    if (read_byte(byte) == Read::error && errno != EBADF) {
        return {tr_later("read error"), errno};
    }
    return {};
}

enum class Request { pause, help, version };

// The arguments PAUSE knows, the first of them deciding; any other is
// ignored, as the Windows console's pause ignores them.
Request request_of(const std::vector<std::string_view>& arguments)
{
    for (const std::string_view argument : arguments) {
        if (argument == "--help" || argument == "/?") {
            return Request::help;
        }
        if (argument == "--version") {
            return Request::version;
        }
    }
    return Request::pause;
}

} // namespace

int main(int argc, char* argv[])
{
    // The user's language for the prompt and the error messages, and for
    // the system's own error texts.
    std::setlocale(LC_ALL, "");
    use_translations();
    // The caller's signal mask, which PAUSE blocks more of once the key is
    // taken.
    sigset_t mask_found;
    sigprocmask(SIG_SETMASK, nullptr, &mask_found);

    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's own arguments
    const Request request = request_of({argv + 1, argv + argc});
    if (request != Request::pause) {
        const char* answer = "PAUSE (" FISIKA_PACKAGE ") " FISIKA_VERSION "\n";
        if (request == Request::help) {
            // TRANSLATORS: the options keep their names.
            answer = tr("Usage: PAUSE [--help | /? | --version]\n"
                        "Wait for one key press, as the pause command of the Windows\n"
                        "console does. Other arguments are ignored.\n"
                        "\n"
                        "  --help, /?  show this help and exit\n"
                        "  --version   show the version and exit\n");
        }
        // The answer is the point: one that cannot be written is a failure.
        if (!write_all(STDOUT_FILENO, answer)) {
            const int error = errno;
            write_all(STDERR_FILENO, std::string("PAUSE: ") + tr("write error") + ": " +
                                         std::strerror(error) + "\n");
            return 1;
        }
        return 0;
    }

    // TRANSLATORS: the trailing space keeps the cursor off the dots.
    prompt = tr("Press any key to continue . . . ");

    Outcome outcome;
    if (isatty(STDIN_FILENO) != 0) {
        outcome = wait_for_key_on_terminal();
    } else {
        outcome.failure = wait_for_byte();
    }
    end_line();
    if (outcome.signal != 0) {
        // The key's signal goes where the terminal would have sent it, to the
        // process group in the foreground, now that the line is ended. It
        // ends PAUSE too, once unblocked below.
        kill(0, outcome.signal);
    }
    const Failure failure = outcome.failure;
    if (failure.what != nullptr) {
        write_all(STDERR_FILENO, std::string("PAUSE: ") + tr(failure.what) + ": " +
                                     std::strerror(failure.error) + "\n");
    }
    // A signal that came after the key ends PAUSE now.
    sigprocmask(SIG_SETMASK, &mask_found, nullptr);
    return failure.what != nullptr ? 1 : 0;
}
