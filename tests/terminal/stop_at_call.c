/* Preloaded into PAUSE by a test: stops the process, as SIGSTOP from outside
 * would, just before its n-th call on the terminal's settings or foreground
 * (FISIKA_STOP_AT_CALL=n), so that a stop can be made to land at each point
 * of PAUSE's look at the terminal in turn, not found by luck. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

static int calls;

static void stop_if_due(void)
{
    static int due = -1;
    if (due < 0) {
        const char* setting = getenv("FISIKA_STOP_AT_CALL");
        due = setting != NULL ? atoi(setting) : 0;
    }
    if (++calls == due) {
        raise(SIGSTOP);
    }
}

int tcgetattr(int fd, struct termios* settings)
{
    int (*real)(int, struct termios*) =
        (int (*)(int, struct termios*))dlsym(RTLD_NEXT, "tcgetattr");
    stop_if_due();
    return real(fd, settings);
}

int tcsetattr(int fd, int when, const struct termios* settings)
{
    int (*real)(int, int, const struct termios*) =
        (int (*)(int, int, const struct termios*))dlsym(RTLD_NEXT, "tcsetattr");
    stop_if_due();
    return real(fd, when, settings);
}

pid_t tcgetpgrp(int fd)
{
    pid_t (*real)(int) = (pid_t(*)(int))dlsym(RTLD_NEXT, "tcgetpgrp");
    stop_if_due();
    return real(fd);
}
