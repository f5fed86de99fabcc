// Runs a command on a terminal of its own, as script(1) does, but with the
// command's standard input left as this program's (the outer terminal) and
// that terminal never read here: its keys reach only the command. What the
// command writes is copied to this program's standard output. Exits as the
// command did.
//
// inner_pty <command> [<argument>...]

#include <array>
#include <cstdio>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: inner_pty <command> [<argument>...]\n", stderr);
        return 2;
    }
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        std::perror("inner_pty: openpty");
        return 2;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(master);
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDOUT_FILENO);
        dup2(slave, STDERR_FILENO);
        close(slave);
        execvp(argv[1], argv + 1); // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
        _exit(127);
    }
    close(slave);
    std::array<char, 4096> buffer{};
    int status = 0;
    for (;;) {
        pollfd output{master, POLLIN, 0};
        if (poll(&output, 1, 100) > 0) {
            const ssize_t n = read(master, buffer.data(), buffer.size());
            if (n > 0 && write(STDOUT_FILENO, buffer.data(), static_cast<size_t>(n)) != n) {
                break;
            }
            if (n <= 0) { // the command's terminal is closed: it has ended
                waitpid(child, &status, 0);
                break;
            }
        } else if (waitpid(child, &status, WNOHANG) == child) {
            // What it wrote last, still on its way.
            ssize_t n = 0;
            while (poll(&output, 1, 0) > 0 &&
                   (n = read(master, buffer.data(), buffer.size())) > 0 &&
                   write(STDOUT_FILENO, buffer.data(), static_cast<size_t>(n)) == n) {
            }
            break;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
