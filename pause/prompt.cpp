#include "prompt.hpp"

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shared.hpp"

namespace {

// Where the prompt is seen: standard output is the terminal PAUSE reads.
bool output_is_the_terminal()
{
    struct stat input {};
    struct stat output {};
    return fstat(STDIN_FILENO, &input) == 0 && fstat(STDOUT_FILENO, &output) == 0 &&
           S_ISCHR(input.st_mode) && S_ISCHR(output.st_mode) && input.st_rdev == output.st_rdev;
}

// Every signal blocked while it lives, so that what it guards is one step
// for the handlers.
class AllSignalsBlocked {
public:
    AllSignalsBlocked()
    {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &before_);
    }
    ~AllSignalsBlocked() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    AllSignalsBlocked(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;
    AllSignalsBlocked(AllSignalsBlocked&&) = delete;
    AllSignalsBlocked& operator=(AllSignalsBlocked&&) = delete;

private:
    sigset_t before_{};
};

} // namespace

bool write_all(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Non-blocking, as whoever shares the open file may make it for a
        // while: once there is room.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd room{fd, POLLOUT, 0};
            if (poll(&room, 1, -1) >= 0 || errno == EINTR) {
                continue;
            }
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
void show_prompt(std::string_view prompt)
{
    const AllSignalsBlocked blocked;
    shared.line_open = 1;
    write_all(STDOUT_FILENO, prompt);
}

void show_prompt_again(std::string_view prompt)
{
    if (shared.line_open != 0 && output_is_the_terminal()) {
        write_all(STDOUT_FILENO, prompt);
    }
}

// The look at the mark, the newline and the mark cleared go together too: a
// signal in between would find the line ended, its newline not yet written,
// and end PAUSE without it.
void end_line()
{
    // Only the prompt opens the line, and never inside this: one found
    // ended stays ended, and needs no signal blocked.
    if (shared.line_open == 0) {
        return;
    }
    const AllSignalsBlocked blocked;
    if (shared.line_open != 0) {
        write_all(STDOUT_FILENO, "\n");
        shared.line_open = 0;
    }
}

void leave_line()
{
    shared.line_open = 0;
}
