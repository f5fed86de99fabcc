// libFuzzer: compiled terminfo entries, damaged in any way, read as PAUSE
// reads TERM's: through ncurses, then every key name and string looked at.
// A damaged entry is one with fewer keys, or none; never a crash.
//
// Each entry stays loaded (see terminfo.hpp), so leaks are not looked for.
//
// Input: the bytes of a compiled entry, written where TERMINFO points for
// a terminal of the fuzzer's own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sanitizer/common_interface_defs.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <term.h>
#include <unistd.h>

#include "terminfo.hpp"

namespace {

std::string entry_path;

void make_database()
{
    std::array<char, 64> folder{};
    std::snprintf(folder.data(), folder.size(), "/tmp/fuzz_terminfo.%d",
                  static_cast<int>(getpid()));
    const std::string root = folder.data();
    mkdir(root.c_str(), 0700);
    // Both layouts ncurses reads: by first letter, and by its hex code.
    mkdir((root + "/f").c_str(), 0700);
    mkdir((root + "/66").c_str(), 0700);
    entry_path = root + "/f/fuzz";
    symlink(entry_path.c_str(), (root + "/66/fuzz").c_str());
    setenv("TERMINFO", root.c_str(), 1);
    unsetenv("TERMINFO_DIRS");
    setenv("TERM", "fuzz", 1);
}

// Whether ncurses itself reads the entry without fault, tried in a child:
// its own reader falls over some damaged entries (a read past the end, a
// string copied past its buffer), which is ncurses' to mend, not PAUSE's.
// The fuzzer looks for what PAUSE does with what ncurses gives it.
bool ncurses_reads_it()
{
    const pid_t child = fork();
    if (child == 0) {
        // A fault here is the child's alone: no finding of the fuzzer's.
        __sanitizer_set_death_callback(nullptr);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        int status = 0;
        _exit(setupterm(nullptr, STDIN_FILENO, &status) == 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (entry_path.empty()) {
        make_database();
    }
    FILE* entry = std::fopen(entry_path.c_str(), "wb");
    if (entry == nullptr) {
        std::abort();
    }
    std::fwrite(data, 1, size, entry);
    std::fclose(entry);
    if (!ncurses_reads_it()) {
        return 0;
    }

    std::array<TerminfoKey, 512> keys{};
    const std::size_t count = terminal_keys(keys.data(), keys.size());
    std::size_t seen = 0;
    for (std::size_t i = 0; i < count; ++i) {
        seen += keys[i].name.size() + keys[i].bytes.size(); // every byte of them read
    }
    // Not freed: ncurses frees parts of a damaged entry twice.
    return seen == static_cast<std::size_t>(-1) ? 1 : 0;
}
