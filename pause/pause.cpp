// PAUSE: wait for one key press, as the Windows console's own PAUSE does.
//
// With a terminal on standard input the key is taken at once, without Enter
// and without echo, and the terminal is left exactly as it was found, also
// when a signal ends the wait or stops it for a while (Ctrl-Z). Without a terminal at most one byte
// is read, so a script or a CI run never hangs on it.

#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr std::string_view prompt = "Press any key to continue . . . ";

// The bytes of one key (an escape sequence, a UTF-8 character) arrive
// together; this is how long to wait for the next one.
constexpr int key_gap_ms = 50;

constexpr unsigned char escape = 0x1B;
constexpr unsigned char csi_final_first = 0x40; // a CSI sequence ends with a byte in this range
constexpr unsigned char csi_final_last = 0x7E;
constexpr unsigned char utf8_two_bytes = 0xC0; // lead bytes from here on start longer characters
constexpr unsigned char utf8_three_bytes = 0xE0;
constexpr unsigned char utf8_four_bytes = 0xF0;

// The terminal settings found at start, restored on every way out, and the
// ones the wait sets. Globals, because the signal handlers need them too.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables)
termios saved_settings;
termios waiting_settings;
volatile sig_atomic_t settings_changed = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Best effort: a pause whose output is thrown away still waits. Async-signal-
// safe, for the signal handler.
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

// Async-signal-safe, for the signal handler.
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
    write_all(STDOUT_FILENO, "\n");
    errno = saved_errno;
    // The handler was reset to the default on entry, so this ends the
    // process by the same signal.
    raise(sig);
}

void set_handler(int sig, void (*handler)(int), int flags)
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// Ctrl-Z: the shell gets the terminal back as it was; once the wait goes on,
// it takes the key at once again, whatever the shell left the terminal as.
extern "C" void on_stop(int /*sig*/)
{
    const int saved_errno = errno;
    const bool was_waiting = settings_changed != 0;
    restore_terminal();

    set_handler(SIGTSTP, SIG_DFL, 0);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP); // stopped here until continued
    // cppcheck-suppress unreachableCode ; raise() returns once the process goes on
    set_handler(SIGTSTP, on_stop, 0);

    if (was_waiting) {
        settings_changed = 1;
        tcsetattr(STDIN_FILENO, TCSANOW, &waiting_settings);
        write_all(STDOUT_FILENO, prompt);
    }
    errno = saved_errno;
}

void catch_signals()
{
    for (const int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) {
        set_handler(sig, on_signal, static_cast<int>(SA_RESETHAND));
    }
    set_handler(SIGTSTP, on_stop, 0);
}

enum class Read { byte, end, error };

Read read_byte(unsigned char& byte)
{
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n >= 0) {
            return n == 1 ? Read::byte : Read::end;
        }
        if (errno != EINTR) {
            return Read::error;
        }
    }
}

// Reads the next byte of the same key, if one comes within the key gap.
bool next_byte_of_key(unsigned char& byte)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&input, 1, key_gap_ms);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && read_byte(byte) == Read::byte;
}

// Takes the bytes that follow the first one of a key, so that none of them
// is left behind for whatever reads the terminal next.
void consume_rest_of_key(unsigned char first)
{
    unsigned char byte = 0;
    if (first == escape) {
        if (!next_byte_of_key(byte)) {
            return; // the Esc key alone
        }
        if (byte == '[') {
            // CSI: parameter and intermediate bytes up to a final byte. The
            // Linux console's F1 to F5 add a second '[' before theirs.
            bool first_after_csi = true;
            while (next_byte_of_key(byte)) {
                const bool linux_console_fkey = first_after_csi && byte == '[';
                first_after_csi = false;
                if (!linux_console_fkey && byte >= csi_final_first && byte <= csi_final_last) {
                    break;
                }
            }
        } else if (byte == 'O') {
            next_byte_of_key(byte); // SS3: F1 to F4 and the keypad
        }
        return; // otherwise Alt with a key: Esc and that key
    }

    int continuation = 0;
    if (first >= utf8_four_bytes) {
        continuation = 3;
    } else if (first >= utf8_three_bytes) {
        continuation = 2;
    } else if (first >= utf8_two_bytes) {
        continuation = 1;
    }
    while (continuation-- > 0 && next_byte_of_key(byte)) {
    }
}

// What went wrong, if anything, and the errno it came with.
struct Failure {
    const char* what = nullptr;
    int error = 0;
};

Failure wait_for_key_on_terminal()
{
    if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) {
        return {"cannot read the terminal settings", errno};
    }
    waiting_settings = saved_settings;
    waiting_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    waiting_settings.c_cc[VMIN] = 1;
    waiting_settings.c_cc[VTIME] = 0;

    catch_signals();
    settings_changed = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &waiting_settings) != 0) {
        const Failure failure{"cannot set the terminal", errno};
        restore_terminal();
        return failure;
    }

    // The prompt comes only once a key would not be echoed.
    write_all(STDOUT_FILENO, prompt);

    unsigned char first = 0;
    const Read result = read_byte(first);
    const Failure failure{result == Read::error ? "read error" : nullptr, errno};
    if (result == Read::byte) {
        consume_rest_of_key(first);
    }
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
        return {"read error", errno};
    }
    return {};
}

} // namespace

int main()
{
    const Failure failure =
        isatty(STDIN_FILENO) != 0 ? wait_for_key_on_terminal() : wait_for_byte();
    write_all(STDOUT_FILENO, "\n");
    if (failure.what != nullptr) {
        write_all(STDERR_FILENO, std::string("PAUSE: ") + failure.what + ": " +
                                     std::strerror(failure.error) + "\n");
        return 1;
    }
    return 0;
}
