// What the terminal tests check of a run, each in one place: how it ended,
// the terminal's settings, and what was left for the shell.

#pragma once

#include "pty.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <termios.h>

// Whether a wait status is an exit with that code; if not, what it is.
testing::AssertionResult exited_with(int status, int code);

// Whether a wait status is an end by that signal; if not, what it is.
testing::AssertionResult ended_by(int status, int sig);

// The terminal is set to take one key at once, without Enter and echo.
bool waits_for_one_key(const termios& settings);

// Whether the terminal's settings are now the expected ones; if not, which
// fields differ.
testing::AssertionResult settings_are(const Pty& pty, const termios& expected);

// Whether the terminal's settings are those the command found.
testing::AssertionResult settings_as_found(const Pty& pty);

// Whether what was typed and nobody read, which the shell reads next, is
// left; call after wait().
testing::AssertionResult left_for_the_shell(Pty& pty, const std::string& left);

// Waits, within timeout_ms, until the terminal's settings are as wanted
// says; they change when a process that is not the test's child ends.
bool wait_for_settings(const Pty& pty, const std::function<bool(const termios&)>& wanted,
                       int timeout_ms = 10000);

// Waits until the terminal's settings are the expected ones again, as they
// are once whoever had them has put them back.
testing::AssertionResult settings_come_back(const Pty& pty, const termios& expected);
