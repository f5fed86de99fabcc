/* Preloaded into PAUSE by a test: each raise() waits a while before the
 * signal is raised, as a busy machine may hold a process at any point, so
 * that what comes meanwhile from outside (a continue) comes there, not by
 * luck. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <time.h>

int raise(int sig)
{
    int (*real)(int) = (int (*)(int))dlsym(RTLD_NEXT, "raise");
    const struct timespec a_while = {0, 300 * 1000 * 1000};
    nanosleep(&a_while, NULL);
    return real(sig);
}
