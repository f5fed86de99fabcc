// What both benchmarks do alike, so that their contenders start from the
// same state: every binary copied afresh into one folder before timing, the
// driver and the program timed each on a core of its own, and the machine
// named beside the figures.

#pragma once

#include <string>
#include <string_view>

// A temporary folder holding fresh copies of the contenders, removed when
// the benchmark ends. How a binary entered the page cache (written by the
// linker, read once, copied) moves its start-up time: copies made the same
// way, and each run once before the timing, put them all on the same footing.
class FreshCopies {
public:
    FreshCopies();
    ~FreshCopies();
    FreshCopies(const FreshCopies&) = delete;
    FreshCopies& operator=(const FreshCopies&) = delete;
    FreshCopies(FreshCopies&&) = delete;
    FreshCopies& operator=(FreshCopies&&) = delete;

    // Copies the file at path to relative (a path under the folder), with
    // its mode.
    void copy(const std::string& path, std::string_view relative) const;
    // Copies the folder at path, with all it holds, to relative.
    void copy_tree(const std::string& path, std::string_view relative) const;
    // The path of relative, under the folder.
    [[nodiscard]] std::string path(std::string_view relative) const;
    [[nodiscard]] const std::string& folder() const { return folder_; }

private:
    std::string folder_;
};

// The two cores the benchmark runs on: the driver on one, the program it
// times on the other, both from the cores this process may use. "--cpus
// A,B" chooses them; by default the last two, away from where a busy
// machine's other work tends to be pinned.
struct Cores {
    int driver = -1;
    int program = -1;
};
// Takes "--cpus A,B" out of args, if there, and pins the caller to the
// driver's core.
Cores pin_driver(int& argc, char** argv);
// Pins the calling process (a child about to exec the program) to core.
void pin_to(int core);

// One line on the machine: its processor, how many cores it has, the kernel
// and the C library.
std::string machine_description();
