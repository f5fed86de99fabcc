// Reads of a file that the system may cut short or break off at a signal,
// taken up again until they are whole.

#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include <sys/types.h>
#include <unistd.h>

// Up to size bytes into into, read_some(where, left, done) asked for the rest
// until they are all there or it reads no more; how many it read.
template <typename ReadSome> std::size_t read_on(char* into, std::size_t size, ReadSome read_some)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            read_some(std::next(into, static_cast<std::ptrdiff_t>(done)), size - done, done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

// Up to size bytes of fd into into, as far as the file goes; how many.
inline std::size_t read_up_to(int fd, void* into, std::size_t size)
{
    return read_on(
        static_cast<char*>(into), size,
        [fd](char* where, std::size_t left, std::size_t) { return read(fd, where, left); });
}

// size bytes of fd at offset into into, whole; false where they are not
// all there. The C library's files have 32-bit offsets; one beyond off_t
// fails to be read.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): pread()'s order
inline bool read_at(int fd, std::uint32_t offset, void* into, std::size_t size)
{
    const auto start = static_cast<off_t>(offset);
    return read_on(static_cast<char*>(into), size,
                   [fd, start](char* where, std::size_t left, std::size_t done) {
                       return pread(fd, where, left, start + static_cast<off_t>(done));
                   }) == size;
}
