#include "pty.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__APPLE__)
#include <util.h>
#else
#include <pty.h>
#include <utmp.h>
#endif

namespace {

std::runtime_error system_error(const char* what)
{
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// The minimal job-control shell: runs argv as its foreground job and exits
// as the job did.
[[noreturn]] void run_as_job(const std::vector<std::string>& argv)
{
    // As a shell does: it may hand the terminal on from outside the
    // foreground, and so may the job before its exec.
    signal(SIGTTOU, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGTTOU, SIG_DFL);
        exec_launched(argv);
    }
    setpgid(job, job);
    tcsetpgrp(STDIN_FILENO, job);
    int status = 0;
    while (waitpid(job, &status, WUNTRACED) == job && WIFSTOPPED(status)) {
        tcsetpgrp(STDIN_FILENO, getpgrp());
        const std::string stopped = "[stopped]\n";
        if (write(STDOUT_FILENO, stopped.data(), stopped.size()) < 0) {
            _exit(126);
        }
        char go_on = 0;
        if (read(STDIN_FILENO, &go_on, 1) != 1) {
            _exit(126);
        }
        tcsetpgrp(STDIN_FILENO, job);
        kill(-job, SIGCONT);
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

} // namespace

Pty::Pty(const std::vector<std::string>& argv, const std::string& path, Session session,
         Blocking blocking, const std::vector<std::string>& environment)
{
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
        throw system_error("openpty");
    }
    if (tcgetattr(slave_, &at_start_) != 0) {
        throw system_error("tcgetattr");
    }
    // Set here, it holds for the command too: fork shares the open file.
    if (blocking == Blocking::no &&
        fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK) != 0) {
        throw system_error("fcntl");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throw system_error("fork");
    }
    if (pid_ == 0) {
        close(master_);
        if (login_tty(slave_) != 0) {
            _exit(126);
        }
        // Ctrl-\ must not leave core files behind.
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        setenv("PATH", path.c_str(), 1);
        // What PAUSE writes is English, whatever the developer's locale.
        unsetenv("LANGUAGE");
        setenv("LC_ALL", "C", 1);
        // How long PAUSE waits for the rest of a key is its own.
        unsetenv("ESCDELAY");
        for (const std::string& setting : environment) {
            const auto equals = setting.find('=');
            setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        if (session == Session::job) {
            run_as_job(argv);
        }
        exec_launched(argv);
    }
    // The slave stays open here too, so that its settings and unread input
    // can still be looked at once the command has ended.
}

Pty::~Pty()
{
    if (!ended_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    close(master_);
    close(slave_);
}

void Pty::read_available(int timeout_ms)
{
    pollfd terminal{master_, POLLIN, 0};
    while (poll(&terminal, 1, timeout_ms) > 0) {
        std::array<char, 512> buffer{};
        const ssize_t n = read(master_, buffer.data(), buffer.size());
        if (n <= 0) {
            return;
        }
        output_.append(buffer.data(), static_cast<size_t>(n));
        timeout_ms = 0;
    }
}

bool Pty::read_until(const std::string& needle, int timeout_ms)
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto found = output_.find(needle, searched_);
        if (found != std::string::npos) {
            searched_ = found + needle.size();
            return true;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        if (left <= 0) {
            return false;
        }
        read_available(static_cast<int>(left < 20 ? left : 20));
    }
}

void Pty::send(const std::string& bytes) const
{
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw system_error("write to the terminal");
    }
}

void Pty::signal(int sig) const
{
    kill(pid_, sig);
}

bool Pty::has_ended()
{
    if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) {
        ended_ = true;
    }
    return ended_;
}

int Pty::wait()
{
    using clock = std::chrono::steady_clock;
    const auto deadline = clock::now() + std::chrono::seconds(30);
    while (!has_ended()) {
        if (clock::now() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status_, 0);
            ended_ = true;
            break;
        }
        read_available(20);
    }
    read_rest_of_output();
    return status_;
}

// What the command wrote reaches the master side a moment later, on a busy
// machine a long one. A mark written behind it on the same terminal comes
// out after all of it.
void Pty::read_rest_of_output()
{
    const std::string mark = "\x01end of output\x01";
    if (write(slave_, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) {
        throw system_error("write to the terminal");
    }
    const auto searched = searched_;
    if (!read_until(mark, 10000)) {
        throw std::runtime_error("the terminal's output did not come to its end");
    }
    output_.erase(output_.size() - mark.size());
    searched_ = std::min(searched, output_.size());
}

termios Pty::attributes() const
{
    termios now{};
    if (tcgetattr(slave_, &now) != 0) {
        throw system_error("tcgetattr");
    }
    return now;
}

int Pty::status_flags() const
{
    return fcntl(slave_, F_GETFL);
}

std::string Pty::unread_input()
{
    termios raw = attributes();
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave_, TCSANOW, &raw);
    std::string unread = read_all(slave_);
    tcsetattr(slave_, TCSANOW, &at_start_);
    return unread;
}

std::string read_all(int fd)
{
    std::string text;
    std::array<char, 256> buffer{};
    ssize_t n = 0;
    while ((n = read(fd, buffer.data(), buffer.size())) > 0) {
        text.append(buffer.data(), static_cast<size_t>(n));
    }
    return text;
}

void exec_launched(const std::vector<std::string>& argv)
{
    std::vector<std::string> command;
    if (const char* launcher = std::getenv("FISIKA_TEST_LAUNCHER")) {
        std::istringstream words(launcher);
        for (std::string word; words >> word;) {
            command.push_back(word);
        }
    }
    command.insert(command.end(), argv.begin(), argv.end());
    std::vector<char*> args(command.size() + 1, nullptr);
    std::transform(command.begin(), command.end(), args.begin(),
                   [](std::string& arg) { return arg.data(); });
    execvp(args[0], args.data());
    _exit(127);
}

std::string describe_difference(const termios& before, const termios& after)
{
    std::ostringstream out;
    const auto compare = [&out](const char* field, unsigned long old_value,
                                unsigned long new_value) {
        if (old_value != new_value) {
            out << field << " was " << std::hex << old_value << ", is " << new_value << std::dec
                << "; ";
        }
    };
    compare("c_iflag", before.c_iflag, after.c_iflag);
    compare("c_oflag", before.c_oflag, after.c_oflag);
    compare("c_cflag", before.c_cflag, after.c_cflag);
    compare("c_lflag", before.c_lflag, after.c_lflag);
    compare("input speed", cfgetispeed(&before), cfgetispeed(&after));
    compare("output speed", cfgetospeed(&before), cfgetospeed(&after));
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index): termios has a C array
    for (size_t i = 0; i < NCCS; ++i) {
        if (before.c_cc[i] != after.c_cc[i]) {
            out << "c_cc[" << i << "] was " << +before.c_cc[i] << ", is " << +after.c_cc[i] << "; ";
        }
    }
    // NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)
    return out.str();
}

std::string describe_status(int status)
{
    std::ostringstream out;
    if (WIFEXITED(status)) {
        out << "exited with status " << WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        out << "ended by signal " << WTERMSIG(status);
    } else {
        out << "wait status " << status;
    }
    return out.str();
}
