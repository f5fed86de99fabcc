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
// The terminal's settings are in terminal.cpp, the signal handlers in
// signals.cpp, what they share in state.hpp, the reading of a key in
// input.cpp and which bytes make one in key.cpp.

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "input.hpp"
#include "prompt.hpp"
#include "signals.hpp"
#include "state.hpp"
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

Outcome wait_for_key_on_terminal()
{
    catch_signals();
    if (!wait_for_foreground()) {
        return {{tr_later("cannot set the terminal"), errno}};
    }
    if (!read_settings()) {
        return {{tr_later("cannot read the terminal settings"), errno}};
    }
    if (!start_wait()) {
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
    if (result == Read::lost) {
        // The shell has the terminal back, and may have written after the
        // prompt already.
        leave_line();
    }
    return {failure, result == Read::byte ? signal_of_key(key) : 0, result == Read::lost};
}

// Without a terminal, one byte is a key; end of input, or no input at all,
// ends the wait at once.
Failure wait_for_byte()
{
    catch_signals();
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

// The name PAUSE was called by, without its folder, for its usage line:
// PAUSE, pause, or whatever a link names it. Where the caller gave an empty
// name, or none at all, it is PAUSE.
std::string_view called_name(std::string_view path)
{
    const size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.empty() ? "PAUSE" : name;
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

    // A caller may give no argv[0] at all.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's own arguments
    std::vector<std::string_view> arguments(argv, argv + argc);
    std::string_view path;
    if (!arguments.empty()) {
        path = arguments.front();
        arguments.erase(arguments.begin());
    }
    const Request request = request_of(arguments);
    if (request != Request::pause) {
        std::string answer = "PAUSE (" FISIKA_PACKAGE ") " FISIKA_VERSION "\n";
        if (request == Request::help) {
            // TRANSLATORS: %s is the name PAUSE was called by (PAUSE or
            // pause); the options keep their names.
            answer = tr("Usage: %s [--help | /? | --version]\n"
                        "Wait for one key press, as the pause command of the Windows\n"
                        "console does. Other arguments are ignored.\n"
                        "\n"
                        "  --help, /?  show this help and exit\n"
                        "  --version   show the version and exit\n");
            const size_t name_at = answer.find("%s");
            if (name_at != std::string::npos) {
                answer.replace(name_at, 2, called_name(path));
            }
        }
        // The answer is the point: one that cannot be written is a failure.
        if (!write_all(STDOUT_FILENO, answer)) {
            const int error = errno;
            write_all(STDERR_FILENO,
                      std::string("PAUSE: ") + tr("write error") + ": " + error_text(error) + "\n");
            return 1;
        }
        return 0;
    }

    // TRANSLATORS: the trailing space keeps the cursor off the dots.
    state.prompt = tr("Press any key to continue . . . ");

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
                                     error_text(failure.error) + "\n");
    }
    // A signal that came after the key ends PAUSE now.
    sigprocmask(SIG_SETMASK, &mask_found, nullptr);
    // A wait that nobody is left for has failed, but there is nobody to tell.
    return failure.what != nullptr || outcome.lost ? 1 : 0;
}
