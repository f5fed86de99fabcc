/* Preloaded into PAUSE by a test: overflows the stack in PAUSE's read of a
 * key (a read of one byte), as a deep call anywhere would, so that the
 * SIGSEGV comes with no room left on the stack. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>

/* Each call takes a page of the stack, which the next call's use keeps. */
static int deeper(int depth)
{
    volatile char page[4096];
    page[0] = (char)depth;
    return deeper(depth + 1) + page[0];
}

ssize_t read(int fd, void* buffer, size_t count)
{
    ssize_t (*real)(int, void*, size_t) = (ssize_t(*)(int, void*, size_t))dlsym(RTLD_NEXT, "read");
    if (count == 1) {
        return deeper(0);
    }
    return real(fd, buffer, count);
}
