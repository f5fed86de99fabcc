// PAUSE: wait for one key press, as the Windows console's own PAUSE does.
//
// With a terminal on standard input the key is taken at once, without Enter
// and without echo, and the terminal is left exactly as it was found, also
// when a signal ends the wait or stops it for a while (Ctrl-Z). In the
// background it waits, stopped, until it is brought to the foreground; when
// the foreground goes elsewhere without a stop, as when the program that ran
// it has ended, nobody is left to wait for, and it ends. Without a terminal
// at most one byte is read.
//
// The terminal is terminal.cpp's, the signal handlers are signals.cpp's and
// what they share is shared.hpp's; input.cpp reads a key with the timing of
// who sends it, and key.cpp says which bytes make one; caller.cpp ends the
// program that ran PAUSE, at the interrupt and quit keys.

#include <cerrno>
#include <csignal>
#include <string_view>

#include <poll.h>
#include <unistd.h>

#include "caller.hpp"
#include "input.hpp"
#include "locale.hpp"
#include "prompt.hpp"
#include "signals.hpp"
#include "terminal.hpp"
#include "translation.hpp"

namespace {

// What went wrong, if anything (untranslated), and the errno it came with.
struct Failure {
    const char* what = nullptr;
    int error = 0;
};

// How the wait ended: what went wrong, if anything, the signal its key
// stands for, if any, and whether the terminal was taken from it.
struct Outcome {
    Failure failure;
    int signal = 0;
    bool lost = false;
};

Outcome wait_for_key_on_terminal(std::string_view prompt, const sigset_t& mask_found)
{
    const int wake = catch_signals();
    // PAUSE always learns of a continue, whatever the caller blocked.
    sigset_t mask = mask_found;
    sigdelset(&mask, SIGCONT);
    sigprocmask(SIG_SETMASK, &mask, nullptr);

    TerminalSession session(prompt, wake, mask);
    switch (session.take()) {
    case TerminalSession::Take::taken:
        break;
    case TerminalSession::Take::read_failed:
        return {{tr_later("cannot read the terminal settings"), errno}};
    case TerminalSession::Take::set_failed: {
        const Failure failure{tr_later("cannot set the terminal"), errno};
        session.end(false);
        return {failure};
    }
    }

    Press press = Press::key;
    const KeyRead result = read_key_press(session, press);
    const Failure failure{result == KeyRead::error ? tr_later("read error") : nullptr, errno};
    if (result == KeyRead::lost) {
        // The shell has the terminal back, and may have written after the
        // prompt already.
        leave_line();
    }
    session.end(true);
    Outcome outcome{failure, 0, result == KeyRead::lost};
    if (result == KeyRead::press && press != Press::key) {
        outcome.signal = press == Press::interrupt ? SIGINT : SIGQUIT;
    }
    return outcome;
}

// Without a terminal, one byte is a key; end of input, or no input at all,
// ends the wait at once.
Failure wait_for_byte(std::string_view prompt)
{
    catch_signals();
    show_prompt(prompt);
    unsigned char byte = 0;
    for (;;) {
        if (read(STDIN_FILENO, &byte, 1) >= 0) {
            return {};
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Opened non-blocking by whoever else has it: its flags stay.
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (poll(&input, 1, -1) < 0 && errno != EINTR) {
                return {tr_later("read error"), errno};
            }
        } else if (errno == EBADF) {
            return {};
        } else if (errno != EINTR) {
            return {tr_later("read error"), errno};
        }
    }
}

enum class Request { pause, help, version };

// The arguments PAUSE knows, the first of them deciding; any other is
// ignored, as the Windows console's pause ignores them.
Request request_of(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's own arguments
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "/?") {
            return Request::help;
        }
        if (argument == "--version") {
            return Request::version;
        }
    }
    return Request::pause;
}

// The name PAUSE was called by, without its folder, for its usage line:
// PAUSE, pause, or whatever a link names it. Where the caller gave an empty
// name, or none at all, it is PAUSE.
std::string_view called_name(int argc, char** argv)
{
    // A caller may give no argv[0] at all.
    const std::string_view path = argc > 0 && *argv != nullptr ? *argv : "";
    const size_t slash = path.rfind('/');
    std::string_view name = path;
    if (slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    return name.empty() ? "PAUSE" : name;
}

void report(const char* what, int error)
{
    write_all(STDERR_FILENO, "PAUSE: ");
    write_all(STDERR_FILENO, tr(what));
    write_all(STDERR_FILENO, ": ");
    write_all(STDERR_FILENO, error_text(error));
    write_all(STDERR_FILENO, "\n");
}

// The answer is the point: one that cannot be written is a failure.
int answer(Request request, std::string_view name)
{
    bool written = false;
    if (request == Request::version) {
        written = write_all(STDOUT_FILENO, "PAUSE (" FISIKA_PACKAGE ") " FISIKA_VERSION "\n");
    } else {
        // TRANSLATORS: %s is the name PAUSE was called by (PAUSE or
        // pause); the options keep their names.
        const std::string_view usage =
            tr("Usage: %s [--help | /? | --version]\n"
               "Wait for one key press, as the pause command of the Windows\n"
               "console does. Other arguments are ignored.\n"
               "\n"
               "  --help, /?  show this help and exit\n"
               "  --version   show the version and exit\n");
        const size_t name_at = usage.find("%s");
        if (name_at == std::string_view::npos) {
            written = write_all(STDOUT_FILENO, usage);
        } else {
            std::string_view after = usage;
            after.remove_prefix(name_at + 2);
            written = write_all(STDOUT_FILENO, std::string_view(usage.data(), name_at)) &&
                      write_all(STDOUT_FILENO, name) && write_all(STDOUT_FILENO, after);
        }
    }
    if (!written) {
        report(tr_later("write error"), errno);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // The user's language for the prompt and the error messages, and for
    // the system's own error texts; the character set for the keys and for
    // how the messages are shown. No other part of the locale.
    use_user_locale();
    use_translations();
    // The caller's signal mask, which PAUSE blocks more of once the key is
    // taken.
    sigset_t mask_found;
    sigprocmask(SIG_SETMASK, nullptr, &mask_found);

    const Request request = request_of(argc, argv);
    if (request != Request::pause) {
        return answer(request, called_name(argc, argv));
    }

    // TRANSLATORS: the trailing space keeps the cursor off the dots.
    const std::string_view prompt = tr("Press any key to continue . . . ");

    Outcome outcome;
    if (isatty(STDIN_FILENO) != 0) {
        outcome = wait_for_key_on_terminal(prompt, mask_found);
    } else {
        outcome.failure = wait_for_byte(prompt);
    }
    end_line();
    if (outcome.signal != 0) {
        // The program that waits in system() first, which the key's signal
        // cannot reach: as the Windows console's Ctrl-C, it ends the program.
        end_caller();
        // The key's signal goes where the terminal would have sent it, to the
        // process group in the foreground, now that the line is ended. It
        // ends PAUSE too, once unblocked below.
        kill(0, outcome.signal);
    }
    const Failure failure = outcome.failure;
    if (failure.what != nullptr) {
        report(failure.what, failure.error);
    }
    // A signal that came after the key ends PAUSE now.
    sigprocmask(SIG_SETMASK, &mask_found, nullptr);
    // A wait that nobody is left for has failed, but there is nobody to tell.
    // Nothing waits for the C library's exit: PAUSE writes no stdio and sets
    // no handler of its own, and the exit's flush and destructors would only
    // touch pages of their own, a fault each, after the key.
    _exit(failure.what != nullptr || outcome.lost ? 1 : 0);
}
