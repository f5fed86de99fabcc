#include "prompt.hpp"

#include <cerrno>
#include <csignal>

#include <unistd.h>

#include "state.hpp"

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
    state.line_open = 1;
    write_all(STDOUT_FILENO, state.prompt);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void end_line()
{
    if (state.line_open != 0) {
        state.line_open = 0;
        write_all(STDOUT_FILENO, "\n");
    }
}

void leave_line()
{
    state.line_open = 0;
}
