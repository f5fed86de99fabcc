// PAUSE on a pseudo-terminal, the way a user meets it: each round starts
// every contender on a terminal of its own, types a key as soon as the
// prompt is there, and times the whole run, from the start to the end of
// the process. Contenders: PAUSE linked statically (as the .tar.gz has it)
// and dynamically (as the .deb has it), a minimal C pause (c_pause.c) and
// the stand-in users write themselves, bash's `read -rsn1`. Each round's times
// are reported as ratios to the C pause's, and at the end their medians,
// with each contender's peak memory.
//
//   fisika_terminal_bench [--rounds N]
//
// TERM names xterm-256color and the locale is C, as on a common desktop.

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <string>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int rounds_by_default = 150;
constexpr int exec_failed = 127;
constexpr int output_timeout_ms = 10000;
constexpr std::size_t buffer_size = 4096;
constexpr int name_width = 20;
constexpr int figure_width = 6;
constexpr double ms_per_second = 1000;

struct Contender {
    const char* name;
    std::vector<std::string> argv;
    std::vector<double> seconds;
    long peak_kb = 0;
};

[[noreturn]] void fail(const std::string& what)
{
    std::cerr << "fisika_terminal_bench: " << what << ": " << std::strerror(errno) << '\n';
    std::exit(EXIT_FAILURE);
}

// The process's peak memory so far, as the system counts it (VmHWM); the
// rusage of its end would count the benchmark's own, forked, too.
long peak_memory_kb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string field = "VmHWM:";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(field.size()));
        }
    }
    return 0;
}

// One run on a fresh terminal: the seconds it took, and its peak memory.
double run_once(const std::vector<std::string>& argv, const std::string& prompt, long& peak_kb)
{
    std::vector<char*> args(argv.size() + 1, nullptr);
    std::transform(argv.begin(), argv.end(), args.begin(), [](const std::string& arg) {
        return const_cast<char*>(arg.c_str()); // NOLINT: execv's type
    });
    const auto started = std::chrono::steady_clock::now();
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) {
        fail("forkpty");
    }
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C", 1);
        unsetenv("LANGUAGE");
        execv(args[0], args.data());
        _exit(exec_failed);
    }
    std::string shown;
    bool typed = false;
    std::array<char, buffer_size> buffer{};
    for (;;) {
        pollfd output{master, POLLIN, 0};
        if (poll(&output, 1, output_timeout_ms) <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = read(master, buffer.data(), buffer.size());
        if (n <= 0) {
            break; // the terminal's other side is closed: the run is over
        }
        shown.append(buffer.data(), static_cast<std::size_t>(n));
        if (!typed && shown.find(prompt) != std::string::npos) {
            // Reading the key adds nothing to the peak.
            peak_kb = std::max(peak_kb, peak_memory_kb(pid));
            typed = write(master, "x", 1) == 1;
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const auto ended = std::chrono::steady_clock::now();
    close(master);
    if (!typed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "fisika_terminal_bench: " << argv[0] << " did not wait for one key\n";
        std::exit(EXIT_FAILURE);
    }
    return std::chrono::duration<double>(ended - started).count();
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
    std::vector<Contender> contenders = {
        {"C pause", {C_PAUSE}, {}},
        {"PAUSE, static", {STATIC_PAUSE}, {}},
        {"PAUSE, dynamic", {DYNAMIC_PAUSE}, {}},
        {"bash read -rsn1", {BASH, "-c", "read -rsn1 -p \"" + prompt + "\"; echo"}, {}},
    };
    std::cout << "round";
    for (std::size_t i = 1; i < contenders.size(); ++i) {
        std::cout << "  " << contenders[i].name << " / C pause";
    }
    std::cout << '\n' << std::fixed << std::setprecision(2);
    for (int round = 0; round < rounds; ++round) {
        // Each first in turn, so that drift in the machine's speed falls on all.
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            Contender& contender =
                contenders[(i + static_cast<std::size_t>(round)) % contenders.size()];
            contender.seconds.push_back(run_once(contender.argv, prompt, contender.peak_kb));
        }
        std::cout << round + 1;
        for (std::size_t i = 1; i < contenders.size(); ++i) {
            std::cout << "  " << contenders[i].seconds.back() / contenders[0].seconds.back();
        }
        std::cout << '\n';
    }
    std::cout << "\nmedian of the rounds' ratios to the C pause, and peak memory:\n";
    for (const Contender& contender : contenders) {
        std::vector<double> ratios;
        for (std::size_t round = 0; round < contender.seconds.size(); ++round) {
            ratios.push_back(contender.seconds[round] / contenders[0].seconds[round]);
        }
        std::cout << "  " << std::left << std::setw(name_width) << contender.name << std::right
                  << std::setw(figure_width) << median(ratios) << "   " << std::setw(figure_width)
                  << contender.peak_kb << " KiB  (" << std::setprecision(3)
                  << median(contender.seconds) * ms_per_second << " ms)" << std::setprecision(2)
                  << '\n';
    }
    return 0;
}
