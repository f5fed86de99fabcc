// PAUSE: wait for one key press, as the Windows console's own PAUSE does.
//
// With a terminal on standard input the key is taken at once, without Enter
// and without echo, and the terminal is left exactly as it was found, also
// when a signal ends the wait. Without a terminal at most one byte is read,
// so a script or a CI run never hangs on it.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char prompt[] = "Press any key to continue . . . ";

// The bytes of one key (an escape sequence, a UTF-8 character) arrive
// together; this is how long to wait for the next one.
constexpr int key_gap_ms = 50;

// The terminal settings found at start, restored on every way out.
termios saved_settings;
volatile sig_atomic_t settings_changed = 0;

bool write_all(int fd, const char* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Async-signal-safe: it runs from the signal handler too.
void restore_terminal()
{
    if (settings_changed != 0) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
        settings_changed = 0;
    }
}

// Puts the terminal back, ends the prompt's line, then lets the signal do
// what it would have done, so the caller sees how the wait ended.
extern "C" void on_signal(int sig)
{
    const int saved_errno = errno;
    restore_terminal();
    write_all(STDOUT_FILENO, "\n", 1);
    errno = saved_errno;
    // The handler was reset to the default on entry, so this ends the
    // process by the same signal.
    raise(sig);
}

void catch_signals()
{
    struct sigaction action {};
    action.sa_handler = on_signal;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    const int signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
    for (const int sig : signals) {
        sigaction(sig, &action, nullptr);
    }
}

// Reads one byte; false at end of input. Errors leave errno set.
bool read_byte(unsigned char& byte, bool& failed)
{
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n >= 0) {
            failed = false;
            return n == 1;
        }
        if (errno != EINTR) {
            failed = true;
            return false;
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
    bool failed = false;
    return ready > 0 && read_byte(byte, failed);
}

// Takes the bytes that follow the first one of a key, so that none of them
// is left behind for whatever reads the terminal next.
void consume_rest_of_key(unsigned char first)
{
    unsigned char byte = 0;
    if (first == 0x1B) {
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
                if (!linux_console_fkey && byte >= 0x40 && byte <= 0x7E) {
                    break;
                }
            }
        } else if (byte == 'O') {
            next_byte_of_key(byte); // SS3: F1 to F4 and the keypad
        }
        return; // otherwise Alt with a key: Esc and that key
    }

    int continuation = 0;
    if (first >= 0xF0) {
        continuation = 3;
    } else if (first >= 0xE0) {
        continuation = 2;
    } else if (first >= 0xC0) {
        continuation = 1;
    }
    while (continuation-- > 0 && next_byte_of_key(byte)) {
    }
}

// Waits for one key on a terminal. Returns a description of what failed, or
// nullptr.
const char* wait_for_key_on_terminal()
{
    if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) {
        return "cannot read the terminal settings";
    }
    termios raw = saved_settings;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;

    catch_signals();
    settings_changed = 1;
    if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) {
        const int saved_errno = errno;
        restore_terminal();
        errno = saved_errno;
        return "cannot set the terminal";
    }

    // The prompt comes only once a key would not be echoed. It is best
    // effort: a pause with its prompt thrown away still waits.
    write_all(STDOUT_FILENO, prompt, sizeof prompt - 1);

    unsigned char first = 0;
    bool failed = false;
    if (read_byte(first, failed)) {
        consume_rest_of_key(first);
    }
    const int saved_errno = errno;
    restore_terminal();
    errno = saved_errno;
    return failed ? "read error" : nullptr;
}

// Without a terminal, one byte is a key; end of input, or no input at all,
// ends the wait at once.
const char* wait_for_byte()
{
    write_all(STDOUT_FILENO, prompt, sizeof prompt - 1);
    unsigned char byte = 0;
    bool failed = false;
    read_byte(byte, failed);
    return failed && errno != EBADF ? "read error" : nullptr;
}

} // namespace

int main()
{
    const char* failure = isatty(STDIN_FILENO) != 0 ? wait_for_key_on_terminal() : wait_for_byte();
    const int saved_errno = errno;

    write_all(STDOUT_FILENO, "\n", 1);
    if (failure != nullptr) {
        std::fprintf(stderr, "PAUSE: %s: %s\n", failure, std::strerror(saved_errno));
        return 1;
    }
    return 0;
}
