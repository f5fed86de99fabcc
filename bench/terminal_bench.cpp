// PAUSE on a pseudo-terminal, the way a user meets it: each round starts
// every contender on a terminal of its own, types a key as soon as the
// prompt is there, and times two spans apart: from the start to the prompt,
// and from the key to the end of the process. Contenders: PAUSE linked
// statically (as the .tar.gz has it) and dynamically (as the .deb has it), a
// minimal C pause (c_pause.c) linked each way, the least either link could
// start, and the stand-in users write themselves, bash's `read -rsn1`.
// Their times are reported as the medians of each round's ratios to the
// static C pause's, with each contender's peak memory and, where valgrind
// is there and asked for, its instruction count, which is the same on
// every run where times are noisy.
//
//   fisika_terminal_bench [--rounds N] [--cpus A,B] [--instructions]
//
// Three cases: the C locale and a letter; Indonesian (id_ID.UTF-8) and a
// letter; the C locale and an arrow key, whose bytes PAUSE reads as one key.
// TERM names xterm-256color, as on a common desktop, and the environment
// holds PATH and LC_ALL beside it, no more.

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include "same_start.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int rounds_by_default = 150;
constexpr int exec_failed = 127;
constexpr int output_timeout_ms = 10000;
constexpr std::size_t buffer_size = 4096;
constexpr int name_width = 18;
constexpr int ratio_width = 6;
constexpr int time_width = 7;
constexpr int span_width = ratio_width + time_width;
constexpr int memory_width = 7;
constexpr int count_width = 12;
constexpr double ms_per_second = 1000;

const std::string english_prompt = "Press any key to continue . . . ";

[[noreturn]] void fail(const std::string& what)
{
    std::cerr << "fisika_terminal_bench: " << what << '\n';
    std::exit(EXIT_FAILURE);
}

struct Case {
    const char* name;
    const char* locale;
    std::string key;
};

// The C pauses write their own prompt, in English; bash is given PAUSE's.
enum class Kind { c_pause, pause, bash };

struct Contender {
    const char* name;
    std::string program;
    Kind kind;
};

// One run's figures.
struct Run {
    double to_prompt = 0;
    double to_exit = 0;
    long peak_kib = 0;
};

// A contender's figures in one case.
struct Figures {
    std::vector<double> to_prompt;
    std::vector<double> to_exit;
    std::vector<double> whole;
    long peak_kib = 0;
    long long instructions = -1;
};

// The process's peak memory so far, as the system counts it (VmHWM); the
// rusage of its end would count the benchmark's own, forked, too.
long peak_memory_kib(pid_t pid)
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

// What the contender runs in a case: bash is given the prompt PAUSE shows
// in that locale, as an argument of its own.
std::vector<std::string> command_of(const Contender& contender, const std::string& prompt)
{
    if (contender.kind == Kind::bash) {
        return {contender.program, "-c", "read -rsn1 -p \"$1\"; echo", "bash", prompt};
    }
    return {contender.program};
}

struct Spawned {
    pid_t pid = -1;
    int master = -1;
};

Spawned spawn_on_terminal(const std::vector<std::string>& argv, const char* locale, int core)
{
    std::vector<char*> args(argv.size() + 1, nullptr);
    std::transform(argv.begin(), argv.end(), args.begin(), [](const std::string& arg) {
        return const_cast<char*>(arg.c_str()); // NOLINT: execv's type
    });
    Spawned spawned;
    spawned.pid = forkpty(&spawned.master, nullptr, nullptr, nullptr);
    if (spawned.pid < 0) {
        fail(std::string("forkpty: ") + std::strerror(errno));
    }
    if (spawned.pid == 0) {
        pin_to(core);
        use_bare_environment(locale);
        setenv("TERM", "xterm-256color", 1);
        execv(args[0], args.data());
        _exit(exec_failed);
    }
    return spawned;
}

// Reads the terminal until text holds needle, or, with an empty needle,
// until the other side is closed. False where it did not come in time.
bool read_until(int master, const std::string& needle, std::string& text)
{
    std::array<char, buffer_size> buffer{};
    while (needle.empty() || text.find(needle) == std::string::npos) {
        pollfd output{master, POLLIN, 0};
        const int ready = poll(&output, 1, output_timeout_ms);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        const ssize_t n = read(master, buffer.data(), buffer.size());
        if (n <= 0) {
            return needle.empty(); // the other side is closed: the run is over
        }
        text.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return true;
}

// One run on a fresh terminal.
Run run_once(const std::vector<std::string>& argv, const Case& kase, const std::string& prompt,
             int core)
{
    Run run;
    const auto started = Clock::now();
    const Spawned spawned = spawn_on_terminal(argv, kase.locale, core);
    std::string shown;
    bool typed = false;
    auto key_time = started;
    if (read_until(spawned.master, prompt, shown)) {
        run.to_prompt = std::chrono::duration<double>(Clock::now() - started).count();
        // Read between the prompt and the key, it counts in neither span;
        // reading the key adds nothing to the peak.
        run.peak_kib = peak_memory_kib(spawned.pid);
        key_time = Clock::now();
        typed = write(spawned.master, kase.key.data(), kase.key.size()) ==
                    static_cast<ssize_t>(kase.key.size()) &&
                read_until(spawned.master, "", shown);
    }
    if (!typed) {
        kill(spawned.pid, SIGKILL);
    }
    int status = 0;
    waitpid(spawned.pid, &status, 0);
    const auto ended = Clock::now();
    close(spawned.master);
    if (!typed || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "fisika_terminal_bench: " << argv[0] << " did not show \"" << prompt
                  << "\" and end after one key; it wrote:\n"
                  << shown << '\n';
        std::exit(EXIT_FAILURE);
    }
    run.to_exit = std::chrono::duration<double>(ended - key_time).count();
    return run;
}

// The prompt PAUSE shows in a locale: what it writes with no input at all,
// but its line end.
std::string prompt_in(const std::string& pause, const char* locale)
{
    std::array<int, 2> output{};
    if (pipe(output.data()) != 0) {
        fail(std::string("pipe: ") + std::strerror(errno));
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open() has no other form
        const int nothing = open("/dev/null", O_RDONLY);
        dup2(nothing, STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        close(output[0]);
        use_bare_environment(locale);
        std::string arg0 = pause;
        std::array<char*, 2> argv{arg0.data(), nullptr};
        execv(pause.c_str(), argv.data());
        _exit(exec_failed);
    }
    close(output[1]);
    std::string written;
    std::array<char, buffer_size> buffer{};
    for (ssize_t got = 0; (got = read(output[0], buffer.data(), buffer.size())) > 0;) {
        written.append(buffer.data(), static_cast<std::size_t>(got));
    }
    close(output[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (written.empty() || written.back() != '\n') {
        fail(pause + " wrote no prompt in " + locale);
    }
    written.pop_back();
    return written;
}

// The instructions one run executes, counted by callgrind: the loader's and
// the start-up's too. -1 where valgrind did not count them.
long long instructions_of(const std::string& valgrind, const FreshCopies& copies,
                          const std::vector<std::string>& argv, const Case& kase,
                          const std::string& prompt, int core)
{
    const std::string log = copies.path("callgrind.log");
    std::vector<std::string> counted = {valgrind, "--tool=callgrind", "--log-file=" + log,
                                        "--callgrind-out-file=" + copies.path("callgrind.out")};
    counted.insert(counted.end(), argv.begin(), argv.end());
    run_once(counted, kase, prompt, core);
    std::ifstream file(log);
    const std::string field = "Collected : ";
    for (std::string line; std::getline(file, line);) {
        const std::size_t found = line.find(field);
        if (found != std::string::npos) {
            return std::stoll(line.substr(found + field.size()));
        }
    }
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The median of the rounds' ratios of mine to the reference's, and my own
// median time, in milliseconds.
std::string ratio_and_time(const std::vector<double>& mine, const std::vector<double>& reference)
{
    std::vector<double> ratios;
    for (std::size_t round = 0; round < mine.size(); ++round) {
        ratios.push_back(mine[round] / reference[round]);
    }
    std::ostringstream text;
    text << std::fixed << std::setprecision(2) << std::setw(ratio_width) << median(ratios)
         << std::setprecision(3) << std::setw(time_width) << median(mine) * ms_per_second;
    return text.str();
}

void report(const Case& kase, const std::vector<Contender>& contenders,
            const std::vector<Figures>& figures)
{
    std::cout << '\n' << kase.name << ":\n" << std::setw(name_width + 2) << "";
    for (const char* span : {"to prompt", "key to exit", "whole run"}) {
        std::cout << "  " << std::setw(span_width) << span;
    }
    std::cout << "  " << std::setw(memory_width + 4) << "peak memory"
              << "  " << std::setw(count_width) << "instructions" << '\n';
    const Figures& reference = figures.front();
    for (std::size_t i = 0; i < contenders.size(); ++i) {
        const Figures& mine = figures[i];
        std::cout << "  " << std::left << std::setw(name_width) << contenders[i].name << std::right;
        std::cout << "  " << ratio_and_time(mine.to_prompt, reference.to_prompt);
        std::cout << "  " << ratio_and_time(mine.to_exit, reference.to_exit);
        std::cout << "  " << ratio_and_time(mine.whole, reference.whole);
        std::cout << "  " << std::setw(memory_width) << mine.peak_kib << " KiB";
        std::cout << "  " << std::setw(count_width);
        if (mine.instructions >= 0) {
            std::cout << mine.instructions;
        } else {
            std::cout << "-";
        }
        std::cout << '\n';
    }
}

bool locale_exists(const char* name)
{
    const locale_t found = newlocale(LC_ALL_MASK, name, locale_t{});
    if (found == locale_t{}) {
        return false;
    }
    freelocale(found);
    return true;
}

struct Options {
    int rounds = rounds_by_default;
    bool count_instructions = false;
    int core = -1; // the contenders'
};

// Every contender's figures in one case.
std::vector<Figures> time_case(const Case& kase, const std::vector<Contender>& contenders,
                               const FreshCopies& copies, const Options& options)
{
    // The C pauses show their own prompt, in English; the others the one
    // PAUSE shows in the case's locale.
    const auto pause =
        std::find_if(contenders.begin(), contenders.end(),
                     [](const Contender& contender) { return contender.kind == Kind::pause; });
    const std::string prompt = prompt_in(pause->program, kase.locale);
    if (std::string_view(kase.locale) != "C" && prompt == english_prompt) {
        std::cout << "(PAUSE found no catalog for " << kase.locale << ")\n";
    }
    const auto prompt_of = [&](const Contender& contender) {
        return contender.kind == Kind::c_pause ? english_prompt : prompt;
    };
    std::vector<Figures> figures(contenders.size());
    // Every copy read once, the same way, before the timing.
    for (const Contender& contender : contenders) {
        run_once(command_of(contender, prompt), kase, prompt_of(contender), options.core);
    }
    for (int round = 0; round < options.rounds; ++round) {
        // Each first in turn, so that drift in the machine's speed falls on all.
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            const std::size_t which = (i + static_cast<std::size_t>(round)) % contenders.size();
            const Contender& contender = contenders[which];
            const Run run =
                run_once(command_of(contender, prompt), kase, prompt_of(contender), options.core);
            Figures& mine = figures[which];
            mine.to_prompt.push_back(run.to_prompt);
            mine.to_exit.push_back(run.to_exit);
            mine.whole.push_back(run.to_prompt + run.to_exit);
            mine.peak_kib = std::max(mine.peak_kib, run.peak_kib);
        }
    }
    if (options.count_instructions) {
        for (std::size_t i = 0; i < contenders.size(); ++i) {
            figures[i].instructions =
                instructions_of(VALGRIND, copies, command_of(contenders[i], prompt), kase,
                                prompt_of(contenders[i]), options.core);
        }
    }
    return figures;
}

} // namespace

int main(int argc, char* argv[])
{
    const Cores cores = pin_driver(argc, argv);
    Options options;
    options.core = cores.program;
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's own arguments
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc) {
            options.rounds = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--instructions") {
            options.count_instructions = !std::string(VALGRIND).empty();
        } else {
            fail("usage: fisika_terminal_bench [--rounds N] [--cpus A,B] [--instructions]");
        }
    }
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)

    // The catalogs lie where PAUSE looks for them from its folder, in the
    // copies as in the build.
    const FreshCopies copies;
    const std::string catalogs = CATALOGS_FROM_BIN;
    // cppcheck-suppress knownConditionTrueFalse ; empty in a build without gettext
    if (!catalogs.empty() && fs::is_directory(CATALOGS)) {
        copies.copy_tree(CATALOGS, "bin/" + catalogs);
    }
    std::vector<Contender> contenders = {
        {"C pause", C_PAUSE, Kind::c_pause},
        {"PAUSE, static", STATIC_PAUSE, Kind::pause},
        {"C pause, dynamic", DYNAMIC_C_PAUSE, Kind::c_pause},
        {"PAUSE, dynamic", DYNAMIC_PAUSE, Kind::pause},
        {"bash read -rsn1", BASH, Kind::bash},
    };
    for (Contender& contender : contenders) {
        const std::string copy = "bin/" + fs::path(contender.program).filename().string();
        copies.copy(contender.program, copy);
        contender.program = copies.path(copy);
    }
    std::vector<Case> cases = {
        {"C locale, a letter", "C", "x"},
        {"id_ID.UTF-8, a letter", "id_ID.UTF-8", "x"},
        {"C locale, an arrow key (Up)", "C", "\x1b[A"},
    };
    if (!locale_exists("id_ID.UTF-8")) {
        std::cout << "id_ID.UTF-8 left out: the system has no such locale\n";
        cases.erase(cases.begin() + 1);
    }

    std::cout << "PAUSE on a terminal, " << options.rounds << " rounds a case; the driver on core "
              << cores.driver << ", each contender on core " << cores.program << ".\n"
              << "Each span: the median of the rounds' ratios to the C pause's, then the "
                 "median time in ms.\n"
              << "On " << machine_description() << ".\n";
    for (const Case& kase : cases) {
        report(kase, contenders, time_case(kase, contenders, copies, options));
    }
    return 0;
}
