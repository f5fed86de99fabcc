/*
 * Prepares a fair start for timed runs: contenders are copied into a temporary folder, the process
 * is tied to one core, and the machine is described for the report. A FreshCopies object owns its
 * folder from constructor to destructor, and paths given to it are resolved under that folder. The
 * driver is pinned before it forks, and since a child inherits that core, the child has to call
 * pin_to for its own before exec. Setup errors end the process with a message instead of
 * returning.
 */
#include "same_start.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string_view>
#include <system_error>
#include <vector>

#include <gnu/libc-version.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::cerr << "benchmark: " << what << '\n';
    std::exit(EXIT_FAILURE);
}

} // namespace

FreshCopies::FreshCopies()
{
    std::string pattern = (fs::temp_directory_path() / "fisika-bench.XXXXXX").string();
    // mkdtemp replaces the X's in place, so the name is kept only after the call.
    if (mkdtemp(pattern.data()) == nullptr) {
        fail(pattern + ": " + std::strerror(errno));
    }
    folder_ = pattern;
}

FreshCopies::~FreshCopies()
{
    // With an error code, remove_all reports a failed removal without throwing out of the
    // destructor.
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
}

std::string FreshCopies::path(std::string_view relative) const
{
    // Normalised as text alone: "bin/../share" becomes "share" under the folder even before bin
    // exists.
    return (fs::path(folder_) / relative).lexically_normal().string();
}

void FreshCopies::copy(const std::string& path, std::string_view relative) const
{
    const fs::path target = this->path(relative);
    std::error_code error;
    // A failure here surfaces below, when the target cannot be opened.
    fs::create_directories(target.parent_path(), error);
    // Byte by byte, as for every contender alike: a reflink or a hard link
    // would share the original's pages.
    std::ifstream source(path, std::ios::binary);
    std::ofstream copied(target, std::ios::binary);
    copied << source.rdbuf();
    // Closing flushes the last bytes, so the check below sees a failed write too. An empty source
    // also fails, as inserting no characters sets failbit.
    copied.close();
    if (!source || !copied) {
        fail("cannot copy " + path + " to " + target.string());
    }
    // A newly created file has no execute bit; without the original's mode, execv would refuse it.
    fs::permissions(target, fs::status(path).permissions(), error);
    if (error) {
        fail(target.string() + ": " + error.message());
    }
}

void FreshCopies::copy_tree(const std::string& path, std::string_view relative) const
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
        if (entry.is_regular_file()) {
            copy(entry.path().string(),
                 (fs::path(relative) / fs::relative(entry.path(), path)).string());
        }
    }
}

Cores pin_driver(int& argc, char** argv)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        fail(std::string("sched_getaffinity: ") + std::strerror(errno));
    }
    std::vector<int> cores;
    for (int core = 0; core < CPU_SETSIZE; ++core) {
        if (CPU_ISSET(static_cast<std::size_t>(core), &allowed)) {
            cores.push_back(core);
        }
    }
    // With cores 0 to 3 allowed, the defaults below are driver 2 and program 3.
    if (cores.empty()) {
        fail("may run on no core");
    }
    // With one core alone both share it, and the figures say so.
    Cores chosen{cores[cores.size() > 1 ? cores.size() - 2 : 0], cores.back()};
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's own arguments
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string_view(argv[i]) == "--cpus") {
            char comma = 0;
            std::istringstream pair(argv[i + 1]);
            if (!(pair >> chosen.driver >> comma >> chosen.program) || comma != ',' ||
                chosen.driver < 0 || chosen.program < 0) {
                fail("--cpus takes two cores: --cpus A,B");
            }
            // Closes the gap, moving the final null pointer too: "--cpus 2,3 --runs 50" leaves
            // "--runs 50", with argc down from 5 to 3.
            for (int j = i; j + 2 <= argc; ++j) {
                argv[j] = argv[j + 2];
            }
            argc -= 2;
            break;
        }
    }
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    pin_to(chosen.driver);
    return chosen;
}

void pin_to(int core)
{
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(static_cast<std::size_t>(core), &only);
    if (sched_setaffinity(0, sizeof only, &only) != 0) {
        std::cerr << "benchmark: cannot run on core " << core << ": " << std::strerror(errno)
                  << '\n';
        // In a forked child, exit() would run the parent's exit handlers and flush its copied
        // buffers again.
        _exit(EXIT_FAILURE);
    }
}

std::string machine_description()
{
    std::string processor = "an unknown processor";
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        const std::string field = "model name";
        const std::size_t colon = line.find(':');
        if (line.compare(0, field.size(), field) == 0 && colon != std::string::npos) {
            processor = line.substr(colon + 2);
            break;
        }
    }
    utsname system{};
    uname(&system);
    std::ostringstream line;
    // Counts the cores online, not just those this process may use.
    line << processor << ", " << sysconf(_SC_NPROCESSORS_ONLN) << " cores; "
         << std::data(system.sysname) << ' ' << std::data(system.release) << ", glibc "
         << gnu_get_libc_version();
    return line.str();
}
