// The one owner of the terminal while PAUSE waits: what it found, what it
// set, and the rule of when it gives the terminal back and takes it again.
//
// PAUSE changes the settings only while its process group holds the
// terminal's foreground. Once it has, it puts the found ones back on every
// way out, whoever holds the foreground then, unless someone else has
// changed them meanwhile. Settings on the terminal that are not the wait's
// are someone else's (the shell's after a stop, a user's stty): they are the
// ones to leave from now on. A program that starts on the same terminal
// while PAUSE waits (a pager after it in a pipe) may save the wait's settings
// as its own to put back, after PAUSE has ended: nothing of PAUSE's can undo
// that (PAUSE(1) tells the user).
//
// The signal handlers (signals.cpp) only record what came, wake the wait,
// and call give_back_terminal().

#pragma once

#include <csignal>
#include <cstddef>
#include <string_view>

struct SignalCharacters; // key.hpp's: what the key grammar takes as signal keys

// What reading a byte gave. none: nothing is there now, as when another
// reader of the terminal took the byte that woke the wait.
enum class Read { byte, none, end, error };

// What the wait for input came to. lost: the foreground is elsewhere
// without PAUSE having been stopped, as when the program that ran it has
// ended and its shell has the terminal back: nobody is left to wait for.
enum class Ready { input, timeout, lost, error };

class TerminalSession {
public:
    // wake: the read end of the pipe on which the handlers wake the wait;
    // mask: the signal mask to wait with.
    TerminalSession(std::string_view prompt, int wake, const sigset_t& mask);

    // In the background the terminal belongs to the job in the foreground:
    // as other programs that set the terminal, PAUSE is stopped there until
    // a shell brings it to the foreground. Then it reads the settings to
    // leave, sets the wait's and shows the prompt. What failed, with errno,
    // where it cannot; the system refuses to stop a process group that no
    // shell could continue.
    enum class Take { taken, read_failed, set_failed };
    Take take();

    // The interrupt and quit characters that the wait takes as keys: their
    // signals end PAUSE. One that PAUSE ignores stays with the terminal.
    [[nodiscard]] static SignalCharacters signal_characters();

    // The one wait: until a byte is there to read, or timeout_ms has passed
    // (-1: never), holding the terminal meanwhile.
    Ready wait_for_input(int timeout_ms);

    // Reads what is there, up to size bytes, without ever blocking, and
    // without looking at the terminal again: for the bytes queued behind a
    // key's first, which belong to it. size becomes how many were read.
    // none, too, where another reader took them first, or where PAUSE was
    // stopped meanwhile: the wait looks first. From PAUSE's own descriptor
    // of the terminal, or from standard input, whose read a timer cuts
    // short.
    Read read_queued(unsigned char* bytes, std::size_t& size) const;

    // The key is taken, or the wait is over: the prompt's line ends, if
    // end_line, while the echo is still off, then the terminal goes back. A
    // signal that comes from now on waits until PAUSE has ended.
    void end(bool end_line);

private:
    enum class Hold { ours, not_yet, awaiting_continue, lost };
    Hold look();
    Hold look_while_held();
    [[nodiscard]] bool wait_for_foreground() const;
    void wait_for_wake(int timeout_ms) const;

    std::string_view prompt_;
    int wake_;
    sigset_t mask_;
    int input_ = -1; // a descriptor of the terminal of PAUSE's own, non-blocking
    int look_ms_;    // how often the foreground is looked at; -1: never, it cannot move
    sig_atomic_t seen_continues_ = 0;
    // Taken again since the prompt was last shown, as after a stop.
    bool taken_again_ = false;
};

// The clock the wait keeps its time by, in milliseconds.
long long monotonic_ms();

// Puts the found settings back, where PAUSE set the wait's and the terminal
// still has them, whoever holds the foreground. Call with SIGTTOU blocked.
// Async-signal-safe, for the signal handlers.
void give_back_terminal();
