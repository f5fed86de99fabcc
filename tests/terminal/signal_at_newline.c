/* Preloaded into PAUSE by a test: sends PAUSE SIGTERM just before it writes
 * a lone newline to standard output, the end of the prompt's line, so that
 * the signal lands between PAUSE's look at the open line and its newline
 * every time, not by luck. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

ssize_t write(int fd, const void* bytes, size_t count)
{
    ssize_t (*real)(int, const void*, size_t) =
        (ssize_t(*)(int, const void*, size_t))dlsym(RTLD_NEXT, "write");
    if (fd == STDOUT_FILENO && count == 1 && *(const char*)bytes == '\n') {
        raise(SIGTERM);
    }
    return real(fd, bytes, count);
}
