// A program that runs its pause as a student's does, over and over until
// something ends it. The argument says how:
//   pause:    system("pause") in a loop;
//   clear:    system("clear"), a line of its own, then system("pause"), in
//             a loop, so that it is in system() again at once;
//   handler:  the loop, with a SIGINT handler of its own;
//   cleanup:  the loop, with a SIGTERM handler of its own;
//   ignoring: the loop, ignoring SIGINT itself;
//   bash:     the loop, with bash in place of sh, which runs the pause
//             itself, the way system() runs sh;
//   job:      the pause once, as a job of its own process group, in the
//             terminal's foreground; then the program goes on.
// Each handler writes its name and ends the program with status 3.

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace {

void say(const char* text)
{
    [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, text, std::strlen(text));
}

extern "C" void on_interrupt(int /*sig*/)
{
    say("handler\n");
    _exit(3);
}

extern "C" void on_terminate(int /*sig*/)
{
    say("cleanup\n");
    _exit(3);
}

// As system() does, but with bash -c.
void system_with_bash(const char* command)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction interrupt {};
    struct sigaction quit {};
    sigaction(SIGINT, &ignore, &interrupt);
    sigaction(SIGQUIT, &ignore, &quit);
    const pid_t child = fork();
    if (child == 0) {
        sigaction(SIGINT, &interrupt, nullptr);
        sigaction(SIGQUIT, &quit, nullptr);
        execl("/bin/bash", "bash", "-c", command, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    while (child > 0 && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    sigaction(SIGINT, &interrupt, nullptr);
    sigaction(SIGQUIT, &quit, nullptr);
}

int pause_as_a_job()
{
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    signal(SIGTTOU, SIG_IGN);
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        signal(SIGTTOU, SIG_DFL);
        execlp("PAUSE", "PAUSE", static_cast<char*>(nullptr));
        _exit(127);
    }
    setpgid(child, child);
    tcsetpgrp(STDIN_FILENO, child);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    tcsetpgrp(STDIN_FILENO, getpgrp());
    say("went on\n");
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const char* how = argc > 1 ? argv[1] : "pause"; // NOLINT: main's own arguments
    const auto asked = [how](const char* name) { return std::strcmp(how, name) == 0; };
    if (asked("job")) {
        return pause_as_a_job();
    }
    if (asked("handler")) {
        signal(SIGINT, on_interrupt);
    } else if (asked("cleanup")) {
        signal(SIGTERM, on_terminate);
    } else if (asked("ignoring")) {
        signal(SIGINT, SIG_IGN);
    }
    for (;;) {
        // What the shell makes of it is no matter here; the result is taken
        // only because fortified headers want it taken.
        if (asked("clear")) {
            [[maybe_unused]] const int cleared = std::system("clear");
            say("menu\n");
        }
        if (asked("bash")) {
            system_with_bash("pause");
        } else {
            [[maybe_unused]] const int paused = std::system("pause");
        }
    }
}
