// PAUSE: wait for one key press, as the Windows console's own PAUSE does.
//
// With a terminal on standard input the key is taken at once, without Enter
// and without echo, and the terminal is left exactly as it was found, also
// when a signal ends the wait or stops it for a while (Ctrl-Z). Without a
// terminal at most one byte is read.

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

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
volatile sig_atomic_t settings_changed = 0;
volatile sig_atomic_t prompt_shown = 0;
volatile sig_atomic_t continued = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Best effort: a pause whose output is thrown away still waits. Async-signal-
// safe, for the signal handlers.
void write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
}

// Async-signal-safe, for the signal handlers.
void restore_terminal()
{
    if (settings_changed != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
        settings_changed = 0;
    }
}

// Puts the terminal back, ends the prompt's line, then lets the signal do
// what it would have done, so that the caller sees how the wait ended.
extern "C" void on_signal(int sig)
{
    const int saved_errno = errno;
    restore_terminal();
    if (prompt_shown != 0) {
        write_all(STDOUT_FILENO, "\n");
    }
    errno = saved_errno;
    // The handler was reset to the default on entry and the signal is
    // blocked until the handler returns; then it ends the process.
    raise(sig);
}

// Async-signal-safe, for the signal handlers.
void set_handler(int sig, void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// Installs handler for sig, unless sig was ignored when PAUSE started: what
// the caller ignores (nohup, a shell without job control), PAUSE ignores too.
void catch_signal(int sig, void (*handler)(int), int flags)
{
    struct sigaction old_action {};
    if (sigaction(sig, nullptr, &old_action) == 0 && old_action.sa_handler != SIG_IGN) {
        set_handler(sig, handler, flags);
    }
}

extern "C" void on_continue(int /*sig*/)
{
    continued = 1;
}

// Ctrl-Z: the shell gets the terminal back as it was; once the wait goes on,
// it takes the key at once again, whatever the shell left the terminal as.
extern "C" void on_stop(int sig)
{
    const int saved_errno = errno;
    const bool was_waiting = settings_changed != 0;
    restore_terminal();

    set_handler(sig, SIG_DFL, 0);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, sig);
    continued = 0;
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    // Stopped here until continued; or at once back, when the kernel discards
    // the stop because no shell could ever continue it (an orphaned process
    // group, as with a terminal whose only process is `sh -c sinyal`).
    raise(sig);
    // cppcheck-suppress unreachableCode ; raise() returns once the process goes on
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    set_handler(sig, on_stop, 0);

    if (was_waiting) {
        settings_changed = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &waiting_settings);
        if (continued != 0) {
            write_all(STDOUT_FILENO, prompt); // the shell's output came in between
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

void catch_signals()
{
    for (const int sig : ending_signals) {
        catch_signal(sig, on_signal, static_cast<int>(SA_RESETHAND));
    }
#ifdef SIGRTMIN
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) {
        catch_signal(sig, on_signal, static_cast<int>(SA_RESETHAND));
    }
#endif
    catch_signal(SIGCONT, on_continue, static_cast<int>(SA_RESTART));
    catch_signal(SIGTSTP, on_stop, 0);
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

Failure wait_for_key_on_terminal()
{
    if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) {
        return {tr_later("cannot read the terminal settings"), errno};
    }
    waiting_settings = saved_settings;
    waiting_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // Ctrl-S and Ctrl-Q are keys here, not the terminal's flow control.
    waiting_settings.c_iflag &= ~static_cast<tcflag_t>(IXON);
    waiting_settings.c_cc[VMIN] = 1;
    waiting_settings.c_cc[VTIME] = 0;

    catch_signals();
    settings_changed = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &waiting_settings) != 0) {
        const Failure failure{tr_later("cannot set the terminal"), errno};
        restore_terminal();
        return failure;
    }

    // The prompt comes only once a key would not be echoed. It and the mark
    // that it was shown go together: a signal sent once the prompt is seen
    // is handled after both, and so ends the prompt's line.
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &before);
    write_all(STDOUT_FILENO, prompt);
    prompt_shown = 1;
    sigprocmask(SIG_SETMASK, &before, nullptr);

    std::string key;
    const Read result = read_key_press(key);
    const Failure failure{result == Read::error ? tr_later("read error") : nullptr, errno};
    restore_terminal();
    return failure;
}

// Without a terminal, one byte is a key; end of input, or no input at all,
// ends the wait at once.
Failure wait_for_byte()
{
    write_all(STDOUT_FILENO, prompt);
    unsigned char byte = 0;
    if (read_byte(byte) == Read::error && errno != EBADF) {
        return {tr_later("read error"), errno};
    }
    return {};
}

} // namespace

int main()
{
    // The user's language for the prompt and the error messages, and for
    // the system's own error texts.
    std::setlocale(LC_ALL, "");
    use_translations();
    // TRANSLATORS: the trailing space keeps the cursor off the dots.
    prompt = tr("Press any key to continue . . . ");

    const Failure failure =
        isatty(STDIN_FILENO) != 0 ? wait_for_key_on_terminal() : wait_for_byte();
    write_all(STDOUT_FILENO, "\n");
    if (failure.what != nullptr) {
        write_all(STDERR_FILENO, std::string("PAUSE: ") + tr(failure.what) + ": " +
                                     std::strerror(failure.error) + "\n");
        return 1;
    }
    return 0;
}
