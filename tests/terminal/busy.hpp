// A machine kept busy for a test that looks for what the scheduler does to
// processes that race.

#pragma once

#include <sys/types.h>

#include <vector>

// The processors this process may run on: those it is allowed, and no more
// than its control group's CPU quota (cgroup v2 or v1) lets it use.
unsigned usable_processors();

// Busy processes, one a usable processor, for as long as this lives: the
// scheduler then runs a program's shell, and the program, at moments an
// idle machine never shows. One more than the quota allows would not make
// the machine busier, only stop everyone in the group for the rest of
// each period.
class BusyMachine {
public:
    BusyMachine();
    ~BusyMachine();
    BusyMachine(const BusyMachine&) = delete;
    BusyMachine& operator=(const BusyMachine&) = delete;

private:
    std::vector<pid_t> busy_;
};
