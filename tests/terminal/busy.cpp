#include "busy.hpp"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Processors a quota of CPU time per period gives, rounded up; 0 for none.
unsigned processors_for(long long quota, long long period)
{
    if (quota <= 0 || period <= 0) {
        return 0;
    }
    return static_cast<unsigned>((quota + period - 1) / period);
}

// The first line of a file, or nothing.
std::string first_line(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// The quota of a group, "quota period" or "max period" in cgroup v2's
// cpu.max, a quota of -1 in cgroup v1's cpu.cfs_quota_us.
unsigned quota_of(const std::string& group, bool unified)
{
    long long quota = 0;
    long long period = 0;
    if (unified) {
        std::istringstream max(first_line(group + "/cpu.max"));
        max >> quota >> period; // "max" leaves quota at 0: no quota
    } else {
        std::istringstream(first_line(group + "/cpu.cfs_quota_us")) >> quota;
        std::istringstream(first_line(group + "/cpu.cfs_period_us")) >> period;
    }
    return processors_for(quota, period);
}

// The smallest quota on the way from this process's group up to the root;
// 0 for none. Groups are read where Linux distributions mount them.
unsigned group_quota()
{
    std::ifstream groups("/proc/self/cgroup");
    unsigned smallest = 0;
    for (std::string line; std::getline(groups, line);) {
        // hierarchy-id:controllers:path
        const auto first = line.find(':');
        const auto second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) {
            continue;
        }
        const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
        const bool unified = controllers == ",,";
        if (!unified && controllers.find(",cpu,") == std::string::npos) {
            continue;
        }
        const std::string root = unified ? "/sys/fs/cgroup" : "/sys/fs/cgroup/cpu";
        std::string path = line.substr(second + 1);
        for (;;) {
            const unsigned quota = quota_of(root + path, unified);
            if (quota != 0 && (smallest == 0 || quota < smallest)) {
                smallest = quota;
            }
            if (path.empty() || path == "/") {
                break;
            }
            path.erase(path.rfind('/'));
        }
    }
    return smallest;
}

} // namespace

unsigned usable_processors()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    unsigned processors = 1;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        processors = static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
    }
    const unsigned quota = group_quota();
    return quota == 0 ? processors : std::min(processors, quota);
}

BusyMachine::BusyMachine()
{
    const pid_t test = getpid();
    const unsigned processors = usable_processors();
    for (unsigned i = 0; i < processors; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            // Ends with the test, however the test ends.
            while (getppid() == test) {
                for (volatile int spin = 0; spin < 1000000; spin = spin + 1) {
                }
            }
            _exit(0);
        }
        if (pid > 0) {
            busy_.push_back(pid);
        }
    }
}

BusyMachine::~BusyMachine()
{
    for (const pid_t pid : busy_) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}
