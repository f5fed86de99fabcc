// A command run on its own pseudo-terminal, as if a user had started it in a
// terminal window: the test types on the terminal, reads what it shows, and
// looks at its settings.

#pragma once

#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>
#include <termios.h>

class Pty {
public:
    // How the command runs on the terminal: as the session's leader, or as a
    // job of a minimal job-control shell, in the foreground or in the
    // background. That shell takes the terminal back when the job stops,
    // writes "[stopped]" and a newline, and on the next byte typed puts back
    // the terminal settings it started with and continues the job in the
    // foreground (fg). In the background mode, whenever the shell has the
    // terminal (from the start, and from a stop on, before it writes
    // "[stopped]"), it has it in a mode of its own, without echo and line
    // editing, as a shell reading its next command line with readline does.
    enum class Session { leader, job, background_job };
    // Whether the terminal is opened non-blocking, as some programs leave it.
    enum class Blocking { yes, no };
    // Changes the terminal's settings before the command starts, as stty
    // would.
    using Settings = std::function<void(termios&)>;

    // Starts argv in a new session whose controlling terminal is the slave
    // side, with PATH set to path, in the C locale, then with the variables
    // ("NAME=value") of environment, on a terminal that settings changes
    // first, with the signals of blocked blocked, as a caller may leave them.
    Pty(const std::vector<std::string>& argv, const std::string& path,
        Session session = Session::leader, Blocking blocking = Blocking::yes,
        const std::vector<std::string>& environment = {}, const Settings& settings = nullptr,
        const std::vector<int>& blocked = {});
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    // Reads what the terminal shows until needle appears in what earlier calls
    // have not yet matched, within timeout_ms.
    bool read_until(const std::string& needle, int timeout_ms = 30000);
    void send(const std::string& bytes) const;
    // Signals the command: the session's leader, that is the shell in the
    // job modes.
    void signal(int sig) const;
    // Signals the job's process group, as the shell's `kill %1` would.
    void signal_job(int sig) const;

    bool has_ended();
    // Waits for the command to end, killing it after 30 s (valgrind on a slow
    // machine needs a few), and collects all it wrote; returns its wait status.
    int wait();

    [[nodiscard]] std::string output() const { return output_; }
    // The command's process: the session's leader.
    [[nodiscard]] pid_t pid() const { return pid_; }
    [[nodiscard]] termios attributes() const;
    // Sets the terminal's settings, as a shell does before it continues a job.
    void set_attributes(const termios& settings) const;
    [[nodiscard]] termios attributes_at_start() const { return at_start_; }
    // The file status flags (O_NONBLOCK, say) of the terminal the command got.
    [[nodiscard]] int status_flags() const;
    // Input typed on the terminal that nobody has read; call after wait().
    std::string unread_input();

private:
    void read_available(int timeout_ms);
    void read_rest_of_output();
    void kill_all() const;

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    pid_t job_ = -1; // the job's process group, in the job modes
    int status_ = 0;
    bool ended_ = false;
    termios at_start_{};
    std::string output_;
    std::string::size_type searched_ = 0; // read_until looks only past this
};

// Reads fd to its end (or, when it would block, to what it holds).
std::string read_all(int fd);

// In a child process: sets each variable that settings give as "NAME=value".
void set_environment(const std::vector<std::string>& settings);

// The words of a command line as FISIKA_TEST_LAUNCHER gives them: separated
// by spaces; a word in double quotes may hold spaces too (a build folder's
// name may), and in it a backslash makes the " or backslash after it plain.
std::vector<std::string> words_of(const std::string& line);

// In a child process: runs argv, found on PATH, behind the launcher that
// FISIKA_TEST_LAUNCHER names (a command and its options, as words_of()
// reads them; valgrind, say), if any. For a cross build, a program given by its path (one
// of the build's) runs under the emulator that FISIKA_TEST_EMULATOR names in
// the same way; a command given by name is the machine's own (sh, say).
// Exits with 127 if it cannot.
[[noreturn]] void exec_launched(const std::vector<std::string>& argv);

// Whether FISIKA_TEST_LAUNCHER names a launcher: what runs is then the
// launcher, not the command (valgrind does not stop on SIGTTOU, say).
bool under_launcher();

// Empty when both settings are the same; otherwise which fields differ.
std::string describe_difference(const termios& before, const termios& after);

std::string describe_status(int status);
