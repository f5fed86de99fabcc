// A paste read by PAUSE on a pseudo-terminal, against a plain read(2) loop of
// one byte at a time (read_loop.c) that reads the same paste on the same
// kind of terminal: each round starts every contender on a terminal of its
// own, pastes as soon as the prompt is there, and times it from the paste's
// first byte to the end of the process. PAUSE should read a paste of any
// size within twice the loop's time.
//
//   fisika_paste_bench [--rounds N]
//
// TERM names xterm-256color and the locale is C, as on a common desktop.

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int rounds_by_default = 5;
constexpr int exec_failed = 127;
constexpr int output_timeout_ms = 60000;
constexpr std::size_t buffer_size = 65536;
constexpr int name_width = 20;
constexpr int figure_width = 8;
constexpr std::size_t bytes_per_megabyte = 1000000;

[[noreturn]] void fail(const std::string& what)
{
    std::cerr << "fisika_paste_bench: " << what << ": " << std::strerror(errno) << '\n';
    std::exit(EXIT_FAILURE);
}

// Text as a paste holds it: lines of letters.
std::string paste_of(std::size_t size)
{
    constexpr std::size_t line = 64;
    constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyz";
    std::string paste = "\x1b[200~";
    paste.reserve(size + line);
    for (std::size_t i = 0; i < size; ++i) {
        paste += (i % line == line - 1) ? '\r' : letters[i % letters.size()];
    }
    return paste + "\x1b[201~";
}

// The program on a fresh terminal, whose side of it is non-blocking.
pid_t start(const char* program, int& master)
{
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) {
        fail("forkpty");
    }
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C", 1);
        unsetenv("LANGUAGE");
        execl(program, program, static_cast<char*>(nullptr)); // NOLINT: execl's form
        _exit(exec_failed);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK); // NOLINT: fcntl's form
    return pid;
}

struct Pasted {
    std::chrono::steady_clock::time_point started;
    std::size_t written = 0;
    bool stuck = false; // the terminal went quiet, its other side open
};

// Writes the paste once the prompt is there, reading what the terminal
// shows, until its other side is closed.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): named at the call
Pasted paste_after_prompt(int master, const std::string& prompt, const std::string& paste)
{
    Pasted pasted;
    std::string shown;
    bool prompted = false;
    std::array<char, buffer_size> buffer{};
    for (;;) {
        const bool writing = prompted && pasted.written < paste.size();
        pollfd terminal{master, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0};
        if (poll(&terminal, 1, output_timeout_ms) <= 0) {
            pasted.stuck = true;
            return pasted;
        }
        if ((terminal.revents & POLLOUT) != 0) {
            const std::string_view rest = std::string_view(paste).substr(pasted.written);
            const ssize_t n = write(master, rest.data(), rest.size());
            pasted.written += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        if ((terminal.revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        const ssize_t n = read(master, buffer.data(), buffer.size());
        if (n <= 0 && errno != EAGAIN) {
            return pasted; // the terminal's other side is closed: the run is over
        }
        shown.append(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
        if (!prompted && shown.find(prompt) != std::string::npos) {
            prompted = true;
            pasted.started = std::chrono::steady_clock::now();
        }
    }
}

// One run on a fresh terminal: the seconds from the paste's first byte to
// the process's end.
double run_once(const char* program, const std::string& prompt, const std::string& paste)
{
    int master = -1;
    const pid_t pid = start(program, master);
    const Pasted pasted = paste_after_prompt(master, prompt, paste);
    if (pasted.stuck) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto ended = std::chrono::steady_clock::now();
    close(master);
    if (pasted.written != paste.size() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "fisika_paste_bench: " << program << " did not read the paste\n";
        std::exit(EXIT_FAILURE);
    }
    return std::chrono::duration<double>(ended - pasted.started).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    int rounds = rounds_by_default;
    if (argc == 3 && std::string(argv[1]) == "--rounds") { // NOLINT: main's own arguments
        rounds = std::max(1, std::atoi(argv[2]));          // NOLINT
    }
    const std::string prompt = "Press any key to continue . . . ";
    struct Contender {
        const char* name;
        const char* program;
    };
    const std::array<Contender, 3> contenders = {{
        {"read(2) loop", READ_LOOP},
        {"PAUSE, static", STATIC_PAUSE},
        {"PAUSE, dynamic", DYNAMIC_PAUSE},
    }};
    std::cout << "a paste's median time to read, and its ratio to the read(2) loop's:\n"
              << std::fixed;
    for (const std::size_t size : {std::size_t{1000000}, std::size_t{10000000}}) {
        const std::string paste = paste_of(size);
        std::array<std::vector<double>, contenders.size()> seconds;
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t i = 0; i < contenders.size(); ++i) {
                const std::size_t which = (i + static_cast<std::size_t>(round)) % contenders.size();
                // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
                seconds[which].push_back(run_once(contenders[which].program, prompt, paste));
            }
        }
        std::cout << "  " << size / bytes_per_megabyte << " MB:\n";
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            // NOLINTBEGIN(cppcoreguidelines-pro-bounds-constant-array-index): bounded above
            std::cout << "    " << std::left << std::setw(name_width) << contenders[i].name
                      << std::right << std::setprecision(3) << std::setw(figure_width)
                      << median(seconds[i]) << " s  " << std::setprecision(2)
                      << std::setw(figure_width) << median(seconds[i]) / median(seconds[0]) << '\n';
            // NOLINTEND(cppcoreguidelines-pro-bounds-constant-array-index)
        }
    }
    return 0;
}
