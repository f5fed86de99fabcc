#include "caller.hpp"

#ifdef __linux__

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "reads.hpp"

namespace {

// What /proc tells of a process: its parent, and the signals it ignores.
struct Status {
    pid_t parent = 0;
    std::uint64_t ignored = 0;
};

// The value after a field's name ("PPid:") in /proc's status text, up to the
// end of its line; empty where the field is missing.
std::string_view field(std::string_view status, std::string_view name)
{
    for (std::size_t at = 0; at < status.size();) {
        std::size_t end = status.find('\n', at);
        if (end == std::string_view::npos) {
            end = status.size();
        }
        // Views made by hand: substr() would bring in the C++ runtime's
        // exceptions, which PAUSE links without.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): within status
        std::string_view line(status.data() + at, end - at);
        if (line.size() >= name.size() && std::string_view(line.data(), name.size()) == name) {
            line.remove_prefix(name.size());
            while (!line.empty() && (line.front() == '\t' || line.front() == ' ')) {
                line.remove_prefix(1);
            }
            return line;
        }
        at = end + 1;
    }
    return {};
}

constexpr unsigned decimal = 10;
constexpr unsigned hexadecimal = 16;

// A number as /proc writes it: digits alone, hexadecimal ones in lower case.
bool parse_number(std::string_view text, unsigned base, std::uint64_t& value)
{
    value = 0;
    for (const char digit : text) {
        unsigned next = 0;
        if (digit >= '0' && digit <= '9') {
            next = static_cast<unsigned>(digit - '0');
        } else if (base > decimal && digit >= 'a' && digit <= 'f') {
            next = static_cast<unsigned>(digit - 'a') + decimal;
        } else {
            return false;
        }
        value = value * base + next;
    }
    return !text.empty();
}

// A process's number in decimal, as /proc names it.
class Digits {
public:
    explicit Digits(pid_t pid)
    {
        auto left = static_cast<std::uint64_t>(pid < 0 ? 0 : pid);
        do {
            --start_;
            // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): it fits
            text_[start_] = static_cast<char>('0' + left % decimal);
            left /= decimal;
        } while (left != 0);
    }
    [[nodiscard]] std::string_view view() const
    {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): within text_
        return {text_.data() + start_, text_.size() - start_};
    }

private:
    std::array<char, std::numeric_limits<std::uint64_t>::digits10 + 1> text_{};
    std::size_t start_ = text_.size();
};

// "/proc/<pid>" and what follows it, as a C string.
class ProcPath {
public:
    explicit ProcPath(pid_t pid, std::string_view rest = "")
    {
        append("/proc/");
        append(Digits(pid).view());
        append(rest);
    }
    [[nodiscard]] const char* c_str() const { return text_.data(); }

private:
    void append(std::string_view part)
    {
        for (const char byte : part) {
            if (size_ + 1 < text_.size()) {
                // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
                text_[size_++] = byte;
            }
        }
    }
    static constexpr std::size_t longest = 64; // "/proc/<pid>/status", and room
    std::array<char, longest> text_{};
    std::size_t size_ = 0;
};

bool read_status(pid_t pid, Status& status)
{
    const ProcPath path(pid, "/status");
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open() has no other form
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The whole text is a few kB; the fields needed come early in it.
    constexpr std::size_t enough = 4096;
    std::array<char, enough> text{};
    const std::size_t size = read_up_to(fd, text.data(), text.size());
    close(fd);
    const std::string_view all(text.data(), size);
    std::uint64_t parent = 0;
    if (!parse_number(field(all, "PPid:"), decimal, parent) ||
        !parse_number(field(all, "SigIgn:"), hexadecimal, status.ignored)) {
        return false;
    }
    status.parent = static_cast<pid_t>(parent);
    return true;
}

// /proc shows PAUSE's own PID namespace: else its numbers would name other
// processes than those PAUSE knows by them.
bool proc_is_ours()
{
    constexpr std::size_t longest = 32; // a process's number, as text
    std::array<char, longest> self{};
    const ssize_t n = readlink("/proc/self", self.data(), self.size());
    return n > 0 &&
           std::string_view(self.data(), static_cast<std::size_t>(n)) == Digits(getpid()).view();
}

// A handle of the process that has the number pid now: whatever becomes of
// the number, it names that process alone, or none once it has ended.
// Before Linux 5.3 the process's folder in /proc is its handle; -1 where
// there is none.
int handle_of(pid_t pid)
{
#ifdef SYS_pidfd_open
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the C library may have no wrapper
    const long fd = syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0 || errno != ENOSYS) {
        return static_cast<int>(fd);
    }
#endif
    const ProcPath path(pid);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open() has no other form
    return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Signals the process of a handle; sig 0 asks only whether it still lives.
// Fails with ENOSYS before Linux 5.1, which can signal by number alone.
bool send_by_handle(int handle, int sig)
{
#ifdef SYS_pidfd_send_signal
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the C library may have no wrapper
    return syscall(SYS_pidfd_send_signal, handle, sig, nullptr, 0) == 0;
#else
    (void)handle;
    (void)sig;
    errno = ENOSYS;
    return false;
#endif
}

class Handle {
public:
    explicit Handle(int fd = -1) : fd_(fd) {}
    ~Handle()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&&) = delete;
    Handle& operator=(Handle&&) = delete;
    void take(Handle& other)
    {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    [[nodiscard]] int fd() const { return fd_; }

private:
    int fd_;
};

bool ignores(const Status& status, int sig)
{
    return (status.ignored >> (sig - 1) & 1U) != 0;
}

} // namespace

void end_caller()
{
    if (!proc_is_ours()) {
        return;
    }
    const pid_t group = getpgrp();
    // Up from PAUSE's parent: each step reads a process's parent, opens a
    // handle of that parent first, then reads it, then checks that the child
    // still has it as its parent and that both still live. Only then was
    // what was read that of the process the handle names.
    pid_t child = getpid();
    Handle child_handle;
    Status child_status{getppid(), 0};
    for (;;) {
        const pid_t parent = child_status.parent;
        if (parent <= 1) {
            return;
        }
        Handle handle(handle_of(parent));
        Status status;
        if (handle.fd() < 0 || !read_status(parent, status)) {
            return;
        }
        const pid_t parent_group = getpgid(parent);
        if (!send_by_handle(handle.fd(), 0)) {
            return;
        }
        if (child == getpid()) {
            if (getppid() != parent) {
                return;
            }
        } else {
            Status again;
            if (!read_status(child, again) || again.parent != parent ||
                !send_by_handle(child_handle.fd(), 0)) {
                return;
            }
        }
        // The first process outside PAUSE's group is none of its program's.
        if (parent_group != group) {
            return;
        }
        if (ignores(status, SIGINT) && ignores(status, SIGQUIT)) {
            send_by_handle(handle.fd(), SIGTERM);
            return;
        }
        child = parent;
        child_status = status;
        child_handle.take(handle);
    }
}

#else

// Elsewhere PAUSE knows no handle of a process: nothing is sent.
void end_caller() {}

#endif
