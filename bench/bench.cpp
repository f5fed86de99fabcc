// Times whole runs of each program against its floor, a static C program that
// writes the same bytes and runs the same PAUSE, and reports the median ratio
// of program to floor and the peak memory of each.
//
//   fisika_bench [--runs N] [--cpus A,B]
//
// Every timed run has standard input at end of file, standard output thrown
// away and the project's own PAUSE first on PATH. The program and its floor
// run in turns, each first every other time, so that drift in the machine's
// speed falls on both alike; each is a fresh copy, like PAUSE, and runs on
// a core of its own, the benchmark on another (same_start.hpp).

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "same_start.hpp"

namespace {

[[noreturn]] void fail(const std::string& what, int error = errno)
{
    std::cerr << "fisika_bench: " << what << ": " << std::generic_category().message(error) << '\n';
    std::exit(EXIT_FAILURE);
}

[[noreturn]] void fail_with(const std::string& message)
{
    std::cerr << "fisika_bench: " << message << '\n';
    std::exit(EXIT_FAILURE);
}

// PAUSE's prompt, from the golden file the tests compare it with, without
// the line end that follows it.
std::string read_prompt()
{
    std::ifstream file(STAND_IN_GOLDEN, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    std::string line = content.str();
    if (!file || line.empty() || line.back() != '\n') {
        fail_with(std::string(STAND_IN_GOLDEN) + " holds no line");
    }
    line.pop_back();
    return line;
}

// Reads fd into text until text holds needle. A run that ends its output
// without it, or is still silent about it after the time out, is a PAUSE
// that no longer writes that prompt: the benchmark stops rather than wait.
void read_until(int fd, const std::string& needle, std::string& text, const std::string& who)
{
    using clock = std::chrono::steady_clock;
    constexpr auto time_out = std::chrono::seconds(10);
    const auto deadline = clock::now() + time_out;
    std::array<char, BUFSIZ> buffer{};
    while (text.find(needle) == std::string::npos) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count();
        pollfd output{fd, POLLIN, 0};
        const int ready = left > 0 ? poll(&output, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            fail("poll");
        }
        const ssize_t n = ready > 0 ? read(fd, buffer.data(), buffer.size()) : 0;
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            fail("read");
        }
        if (n == 0) {
            std::ostringstream message;
            message << who << (ready == 0 ? " did not write" : " ended its output without")
                    << " the prompt \"" << needle << "\" (see " << STAND_IN_GOLDEN
                    << "); it wrote:\n"
                    << text;
            fail_with(message.str());
        }
        text.append(buffer.data(), static_cast<size_t>(n));
    }
}

// Starts path on the given core with the given standard input and
// output, and with the benchmark's own environment, PATH as main set it.
struct Streams {
    int input;
    int output;
};

pid_t spawn(const std::string& path, Streams streams, int core)
{
    const pid_t pid = fork();
    if (pid < 0) {
        fail("fork");
    }
    if (pid == 0) {
        pin_to(core);
        if (dup2(streams.input, STDIN_FILENO) < 0 || dup2(streams.output, STDOUT_FILENO) < 0) {
            _exit(EXIT_FAILURE);
        }
        closefrom(STDERR_FILENO + 1);
        std::string arg0 = path;
        std::array<char*, 2> argv{arg0.data(), nullptr};
        execv(path.c_str(), argv.data());
        _exit(EXIT_FAILURE);
    }
    return pid;
}

void wait_for_success(const std::string& path, pid_t pid)
{
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) {
        fail("waitpid");
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "fisika_bench: " << path << " did not exit with status 0\n";
        std::exit(EXIT_FAILURE);
    }
}

// One run of path, start to end, in seconds.
double time_once(const std::string& path, int core)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open() has no other form
    static const int nothing = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nothing < 0) {
        fail("/dev/null");
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawn(path, {nothing, nothing}, core);
    wait_for_success(path, pid);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(end - start).count();
}

// The peak resident memory of a process, in KiB, or -1 where the system does
// not tell.
long peak_kib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        const std::string field = "VmHWM:";
        if (line.compare(0, field.size(), field) == 0) {
            return std::stol(line.substr(field.size()));
        }
    }
    return -1;
}

// The peak memory of the process itself, not of the shell and the PAUSE it
// starts. It is read while the process waits in its pause, when all but its
// last announcement is done: PAUSE holds it there until a byte comes on
// standard input.
long own_peak_kib(const std::string& path, const std::string& prompt, int core)
{
    std::array<int, 2> input{};
    std::array<int, 2> output{};
    if (pipe(input.data()) != 0 || pipe(output.data()) != 0) {
        fail("pipe");
    }
    const pid_t pid = spawn(path, {input[0], output[1]}, core);
    close(input[0]);
    close(output[1]);

    std::string written;
    read_until(output[0], prompt, written, path);
    const long peak = peak_kib(pid);

    if (write(input[1], "k", 1) != 1) {
        fail("write");
    }
    close(input[1]);
    std::array<char, BUFSIZ> buffer{};
    while (read(output[0], buffer.data(), buffer.size()) > 0) {
    }
    close(output[0]);
    wait_for_success(path, pid);
    return peak;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Subject {
    std::string name;
    std::string program;
    std::string floor;
    int core; // the one they run on
};

void bench(const Subject& subject, int runs, const std::string& prompt)
{
    constexpr int warm_up_runs = 10;
    for (int i = 0; i < warm_up_runs; ++i) {
        time_once(subject.program, subject.core);
        time_once(subject.floor, subject.core);
    }

    std::vector<double> program_times;
    std::vector<double> floor_times;
    std::vector<double> ratios;
    for (int i = 0; i < runs; ++i) {
        double program = 0;
        double floor = 0;
        if (i % 2 == 0) {
            program = time_once(subject.program, subject.core);
            floor = time_once(subject.floor, subject.core);
        } else {
            floor = time_once(subject.floor, subject.core);
            program = time_once(subject.program, subject.core);
        }
        program_times.push_back(program);
        floor_times.push_back(floor);
        ratios.push_back(program / floor);
    }

    const long program_peak = own_peak_kib(subject.program, prompt, subject.core);
    const long floor_peak = own_peak_kib(subject.floor, prompt, subject.core);
    constexpr double microseconds = 1e6;
    constexpr int name_width = 10;
    constexpr int time_width = 8;
    std::cout << std::left << std::setw(name_width) << subject.name << std::right << std::fixed
              << std::setprecision(1) << std::setw(time_width)
              << median(program_times) * microseconds << " us, floor " << std::setw(time_width)
              << median(floor_times) * microseconds << " us: ratio " << std::setprecision(3)
              << median(ratios) << "; peak memory " << program_peak << " KiB, floor " << floor_peak
              << " KiB\n";
}

int parse_runs(const std::vector<std::string>& args)
{
    constexpr int default_runs = 1000;
    if (args.empty()) {
        return default_runs;
    }
    if (args.size() == 2 && args[0] == "--runs") {
        const int runs = std::atoi(args[1].c_str());
        if (runs > 0) {
            return runs;
        }
    }
    std::cerr << "usage: fisika_bench [--runs N] [--cpus A,B]\n";
    std::exit(EXIT_FAILURE);
}

} // namespace

int main(int argc, char** argv)
{
    const Cores cores = pin_driver(argc, argv);
    const int core = cores.program;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): argv comes as a C array
    const int runs = parse_runs(std::vector<std::string>(argv + 1, argv + argc));

    // Fresh copies of the programs and their floors, and of the project's
    // own PAUSE beside them, which comes first on PATH.
    const FreshCopies copies;
    for (const char* name : {"sinyal", "kecepatan", "PAUSE"}) {
        copies.copy(std::string(BIN_DIR) + "/" + name, std::string("bin/") + name);
    }
    for (const char* name : {"floor_sinyal", "floor_kecepatan"}) {
        copies.copy(std::string(FLOOR_DIR) + "/" + name, std::string("bin/") + name);
    }
    const std::string bin = copies.path("bin");
    const char* path = std::getenv("PATH");
    const std::string bin_path = bin + ":" + (path != nullptr ? path : "");
    setenv("PATH", bin_path.c_str(), 1);
    // PAUSE writes the prompt of the golden file in the C locale only.
    setenv("LC_ALL", "C", 1);
    unsetenv("LANGUAGE");

    const std::string prompt = read_prompt();
    std::cout << "Median of " << runs << " runs each, against a static C floor; the benchmark on "
              << "core " << cores.driver << ", the programs on core " << core << ", on "
              << machine_description() << ":\n";
    bench({"sinyal", bin + "/sinyal", bin + "/floor_sinyal", core}, runs, prompt);
    bench({"kecepatan", bin + "/kecepatan", bin + "/floor_kecepatan", core}, runs, prompt);
    return EXIT_SUCCESS;
}
