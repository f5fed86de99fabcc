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

[[noreturn]] void give_up(pid_t job)
{
    kill(-job, SIGKILL);
    _exit(126);
}

// Continues the job in the foreground, as fg does, in the settings the
// shell started with.
void continue_in_foreground(pid_t job, const termios& own)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &own);
    tcsetpgrp(STDIN_FILENO, job);
    kill(-job, SIGCONT);
}

// The minimal job-control shell: runs argv as its job, tells the job's
// process id through report, and exits as the job did.
[[noreturn]] void run_as_job(const std::vector<std::string>& argv, bool foreground, int report)
{
    // As a shell does: it may hand the terminal on from outside the
    // foreground, and so may the job before its exec.
    signal(SIGTTOU, SIG_IGN);
    termios own{};
    tcgetattr(STDIN_FILENO, &own);
    termios reading = own;
    reading.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    // With a background job, the shell reads its command line whenever it
    // has the terminal.
    const bool has_reading_mode = !foreground;
    if (has_reading_mode) {
        tcsetattr(STDIN_FILENO, TCSANOW, &reading);
    }
    const pid_t job = fork();
    if (job == 0) {
        close(report);
        setpgid(0, 0);
        if (foreground) {
            tcsetpgrp(STDIN_FILENO, getpid());
        }
        signal(SIGTTOU, SIG_DFL);
        exec_launched(argv);
    }
    setpgid(job, job);
    if (foreground) {
        tcsetpgrp(STDIN_FILENO, job);
    }
    if (write(report, &job, sizeof job) != static_cast<ssize_t>(sizeof job)) {
        give_up(job);
    }
    close(report);

    bool job_in_foreground = foreground;
    int status = 0;
    for (;;) {
        // A job in the background may end or stop while the shell waits for
        // the byte that brings it to the foreground.
        const pid_t changed = waitpid(job, &status, WUNTRACED | (job_in_foreground ? 0 : WNOHANG));
        if (changed == job && !WIFSTOPPED(status)) {
            break;
        }
        if (changed == job) {
            tcsetpgrp(STDIN_FILENO, getpgrp());
            if (has_reading_mode) {
                tcsetattr(STDIN_FILENO, TCSANOW, &reading);
            }
            const std::string stopped = "[stopped]\n";
            if (write(STDOUT_FILENO, stopped.data(), stopped.size()) < 0) {
                give_up(job);
            }
            job_in_foreground = false;
        } else if (changed < 0) {
            give_up(job);
        }
        pollfd terminal{STDIN_FILENO, POLLIN, 0};
        if (!job_in_foreground && poll(&terminal, 1, 10) > 0) {
            char go_on = 0;
            if (read(STDIN_FILENO, &go_on, 1) != 1) {
                give_up(job);
            }
            continue_in_foreground(job, own);
            job_in_foreground = true;
        }
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

} // namespace

Pty::Pty(const std::vector<std::string>& argv, const std::string& path, Session session,
         Blocking blocking, const std::vector<std::string>& environment, const Settings& settings,
         const std::vector<int>& blocked)
{
    if (openpty(&master_, &slave_, nullptr, nullptr, nullptr) != 0) {
        throw system_error("openpty");
    }
    if (tcgetattr(slave_, &at_start_) != 0) {
        throw system_error("tcgetattr");
    }
    if (settings) {
        settings(at_start_);
        if (tcsetattr(slave_, TCSANOW, &at_start_) != 0 || tcgetattr(slave_, &at_start_) != 0) {
            throw system_error("tcsetattr");
        }
    }
    // Set here, it holds for the command too: fork shares the open file.
    if (blocking == Blocking::no &&
        fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK) != 0) {
        throw system_error("fcntl");
    }
    std::array<int, 2> report{-1, -1};
    if (session != Session::leader && pipe(report.data()) != 0) {
        throw system_error("pipe");
    }
    pid_ = fork();
    if (pid_ < 0) {
        throw system_error("fork");
    }
    if (pid_ == 0) {
        close(master_);
        close(report[0]);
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
        // How long PAUSE waits for the rest of a key is its own, and which
        // keys the terminal has, unless the case names it: none.
        unsetenv("ESCDELAY");
        unsetenv("TERM");
        unsetenv("TERMINFO");
        unsetenv("TERMINFO_DIRS");
        set_environment(environment);
        // The mask holds across fork and exec, for the job too.
        sigset_t mask;
        sigemptyset(&mask);
        for (const int sig : blocked) {
            sigaddset(&mask, sig);
        }
        sigprocmask(SIG_BLOCK, &mask, nullptr);
        if (session != Session::leader) {
            run_as_job(argv, session == Session::job, report[1]);
        }
        exec_launched(argv);
    }
    if (session != Session::leader) {
        close(report[1]);
        if (read(report[0], &job_, sizeof job_) != static_cast<ssize_t>(sizeof job_)) {
            job_ = -1;
        }
        close(report[0]);
    }
    // The slave stays open here too, so that its settings and unread input
    // can still be looked at once the command has ended.
}

Pty::~Pty()
{
    if (!ended_ && pid_ > 0) {
        kill_all();
        waitpid(pid_, nullptr, 0);
    }

    close(master_);
    close(slave_);
}

void Pty::kill_all() const
{
    // The job first: without its shell nobody would end it.
    signal_job(SIGKILL);
    kill(pid_, SIGKILL);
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

void Pty::signal_job(int sig) const
{
    if (job_ > 0) {
        kill(-job_, sig);
    }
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
            kill_all();
            waitpid(pid_, &status_, 0);
            ended_ = true;
            break;
        }
        read_available(2);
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

void Pty::set_attributes(const termios& settings) const
{
    if (tcsetattr(slave_, TCSANOW, &settings) != 0) {
        throw system_error("tcsetattr");
    }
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

void set_environment(const std::vector<std::string>& settings)
{
    for (const std::string& setting : settings) {
        const auto equals = setting.find('=');
        setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
}

std::vector<std::string> words_of(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char letter = line[i];
        if (quoted && letter == '\\' && i + 1 < line.size() &&
            (line[i + 1] == '"' || line[i + 1] == '\\')) {
            word += line[++i];
        } else if (letter == '"') {
            quoted = !quoted;
            in_word = true;
        } else if (letter == ' ' && !quoted) {
            if (in_word) {
                words.push_back(word);
                word.clear();
                in_word = false;
            }
        } else {
            word += letter;
            in_word = true;
        }
    }
    if (in_word) {
        words.push_back(word);
    }
    return words;
}

void exec_launched(const std::vector<std::string>& argv)
{
    std::vector<std::string> command;
    const auto add_words = [&command](const char* variable) {
        if (const char* line = std::getenv(variable)) {
            const std::vector<std::string> words = words_of(line);
            command.insert(command.end(), words.begin(), words.end());
        }
    };
    add_words("FISIKA_TEST_LAUNCHER");
    if (argv.front().find('/') != std::string::npos) {
        add_words("FISIKA_TEST_EMULATOR");
    }
    command.insert(command.end(), argv.begin(), argv.end());
    std::vector<char*> args(command.size() + 1, nullptr);
    std::transform(command.begin(), command.end(), args.begin(),
                   [](std::string& arg) { return arg.data(); });
    execvp(args[0], args.data());
    _exit(127);
}

bool under_launcher()
{
    return std::getenv("FISIKA_TEST_LAUNCHER") != nullptr;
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
