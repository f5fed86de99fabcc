/*
 * Turns a wait status, a terminal's settings or its unread input into a test result whose failure
 * message says what was found instead. Settings are compared through describe_difference, whose
 * empty result counts as equal. wait_for_settings polls with a caller's predicate, and
 * settings_come_back joins that polling to the plain comparison.
 */
#include "checks.hpp"

#include <chrono>
#include <thread>

#include <sys/wait.h>

testing::AssertionResult exited_with(int status, int code)
{
    // WEXITSTATUS means something only once WIFEXITED holds, so the order of the two tests
    // matters.
    if (WIFEXITED(status) && WEXITSTATUS(status) == code) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << describe_status(status);
}

testing::AssertionResult ended_by(int status, int sig)
{
    if (WIFSIGNALED(status) && WTERMSIG(status) == sig) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << describe_status(status);
}

bool waits_for_one_key(const termios& settings)
{
    // Both flags must be clear: with ECHO off but ICANON still on, the result is false.
    return (settings.c_lflag & static_cast<tcflag_t>(ICANON | ECHO)) == 0;
}

testing::AssertionResult settings_are(const Pty& pty, const termios& expected)
{
    const std::string difference = describe_difference(expected, pty.attributes());
    if (difference.empty()) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the terminal's settings differ: " << difference;
}

testing::AssertionResult settings_as_found(const Pty& pty)
{
    return settings_are(pty, pty.attributes_at_start());
}

testing::AssertionResult left_for_the_shell(Pty& pty, const std::string& left)
{
    const std::string unread = pty.unread_input();
    if (unread == left) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "left for the shell: " << testing::PrintToString(unread)
                                       << ", not " << testing::PrintToString(left);
}

bool wait_for_settings(const Pty& pty, const std::function<bool(const termios&)>& wanted,
                       int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // The settings are looked at before the clock, so even a timeout of 0 checks them once.
    while (!wanted(pty.attributes())) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

testing::AssertionResult settings_come_back(const Pty& pty, const termios& expected)
{
    if (wait_for_settings(pty, [&expected](const termios& now) {
            return describe_difference(expected, now).empty();
        })) {
        return testing::AssertionSuccess();
    }
    // Time ran out: a fresh comparison names the fields that differ, or succeeds if the settings
    // came back just now.
    return settings_are(pty, expected);
}
