// The interrupt and quit keys at a program's pause: they end the program
// that waits in system() for PAUSE, as on Windows, every time, also where it
// calls system() again at once; PAUSE run by a shell, or by a program that
// waits for it otherwise, ends as it always has. pause_caller.cpp is the
// program.

#include "checks.hpp"
#include "pty.hpp"
#include "stand_in.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string prompt = prompt_in("C");
const std::string line = prompt + "\r\n";

std::string times(int count, const std::string& text)
{
    std::string all;
    for (int i = 0; i < count; ++i) {
        all += text;
    }
    return all;
}

// What the program and its PAUSE showed. What runs them may tell of a
// program that a signal ended in lines of its own, which are not the
// program's: qemu-user, running them for another architecture, and
// valgrind, reporting what such a program still held ("==<pid>== ...").
bool is_runners_line(const std::string& text)
{
    if (text.rfind("qemu: uncaught target signal ", 0) == 0) {
        return true;
    }
    const std::size_t digits = text.find_first_not_of("0123456789", 2);
    return text.rfind("==", 0) == 0 && digits > 2 && digits != std::string::npos &&
           text.compare(digits, 2, "==") == 0;
}

std::string shown(const Pty& pty)
{
    std::string output = pty.output();
    if (std::getenv("FISIKA_TEST_EMULATOR") == nullptr && !under_launcher()) {
        return output;
    }
    std::string kept;
    for (std::size_t at = 0; at < output.size();) {
        const std::size_t end = output.find('\n', at);
        const std::size_t next = end == std::string::npos ? output.size() : end + 1;
        const std::string piece = output.substr(at, next - at);
        if (!is_runners_line(piece)) {
            kept += piece;
        }
        at = next;
    }
    return kept;
}

// What a command writes to its standard output.
std::string output_of(const char* command)
{
    FILE* pipe = popen(command, "r");
    if (pipe == nullptr) {
        return {};
    }
    std::string output = read_all(fileno(pipe));
    pclose(pipe);
    return output;
}

struct Key {
    const char* name;
    const char* bytes;
};
constexpr Key ctrl_c{"ctrl_c", "\x03"};
constexpr Key ctrl_backslash{"ctrl_backslash", "\x1c"};

// A program in a loop on its pause (pause_caller.cpp's way, how): a key
// ends the first pause and the loop goes on; the interrupt or quit key at
// the next one ends the program by SIGTERM, before it writes anything more,
// with the prompt's line ended and the terminal as it was.
struct Loop {
    const char* how;
    Key key;
};

class LoopingProgram : public testing::TestWithParam<Loop> {};

TEST_P(LoopingProgram, EndsAtTheKey)
{
    const Loop loop = GetParam();
    const std::string how = loop.how;
    if (how == "bash" && access("/bin/bash", X_OK) != 0) {
        GTEST_SKIP() << "no /bin/bash";
    }
    // Before each pause, what clear writes for the terminal, then the
    // program's line.
    std::string before_pause;
    std::vector<std::string> environment;
    if (how == "clear") {
        environment.emplace_back("TERM=xterm");
        before_pause = output_of("TERM=xterm clear");
        if (before_pause.empty()) {
            GTEST_SKIP() << "no clear";
        }
        before_pause += "menu\r\n";
    }
    Pty pty({PAUSE_CALLER, loop.how}, path_with_bin(), Pty::Session::leader, Pty::Blocking::yes,
            environment);
    ASSERT_TRUE(pty.read_until(before_pause + prompt));
    pty.send("k");
    ASSERT_TRUE(pty.read_until(before_pause + prompt));
    pty.send(loop.key.bytes);
    const int status = pty.wait();
    EXPECT_TRUE(ended_by(status, SIGTERM));
    EXPECT_EQ(shown(pty), times(2, before_pause + line));
    EXPECT_TRUE(settings_as_found(pty));
}

std::string loop_name(const testing::TestParamInfo<Loop>& param_info)
{
    return std::string(param_info.param.how) + "_" + param_info.param.key.name;
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopingProgram,
                         testing::Values(Loop{"pause", ctrl_c}, Loop{"pause", ctrl_backslash},
                                         Loop{"clear", ctrl_c}, Loop{"clear", ctrl_backslash},
                                         Loop{"bash", ctrl_c}, Loop{"bash", ctrl_backslash},
                                         // Its SIGINT handler never runs: system()
                                         // ignores SIGINT while the pause runs.
                                         Loop{"handler", ctrl_c}),
                         loop_name);

// A program that catches SIGTERM runs its handler: that is where it cleans
// up.
TEST(LoopingProgram, CatchingSigtermRunsItsHandler)
{
    Pty pty({PAUSE_CALLER, "cleanup"}, path_with_bin());
    ASSERT_TRUE(pty.read_until(prompt));
    pty.send(ctrl_c.bytes);
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 3));
    EXPECT_EQ(shown(pty), line + "cleanup\r\n");
    EXPECT_TRUE(settings_as_found(pty));
}

// A program that ignores SIGINT itself hands that on to PAUSE, for which
// Ctrl-C is then no key: the pause goes on to the next key. Ctrl-\, whose
// signal it does not ignore, ends it. The terminal keeps what is typed after
// Ctrl-C (noflsh), so that the next key is there whenever Ctrl-C is seen.
TEST(LoopingProgram, IgnoringSigintItselfKeepsCtrlC)
{
    Pty pty({PAUSE_CALLER, "ignoring"}, path_with_bin(), Pty::Session::leader, Pty::Blocking::yes,
            {}, [](termios& settings) { settings.c_lflag |= static_cast<tcflag_t>(NOFLSH); });
    ASSERT_TRUE(pty.read_until(prompt));
    pty.send(std::string(ctrl_c.bytes) + "k");
    ASSERT_TRUE(pty.read_until("\r\n" + prompt)) << "the pause did not go on";
    pty.send(ctrl_backslash.bytes);
    const int status = pty.wait();
    EXPECT_TRUE(ended_by(status, SIGTERM));
    EXPECT_EQ(shown(pty), times(2, line));
    EXPECT_TRUE(settings_as_found(pty));
}

// A program that runs PAUSE as a job of its own, in the terminal's
// foreground, ignoring the keys' signals meanwhile as system() does: it is
// not in PAUSE's process group, and goes on after PAUSE has ended.
TEST(OtherCaller, InAnotherProcessGroupGoesOn)
{
    for (const Key key : {ctrl_c, ctrl_backslash}) {
        SCOPED_TRACE(key.name);
        Pty pty({PAUSE_CALLER, "job"}, path_with_bin());
        ASSERT_TRUE(pty.read_until(prompt));
        pty.send(key.bytes);
        const int status = pty.wait();
        EXPECT_TRUE(exited_with(status, 0));
        EXPECT_EQ(shown(pty).substr(0, line.size() + 9), line + "went on\r\n");
        EXPECT_TRUE(settings_as_found(pty));
    }
}

// PAUSE in a shell script: the keys end the script, as they always have.
TEST(OtherCaller, ShellScriptEndsByTheKeysSignal)
{
    if (under_launcher()) {
        GTEST_SKIP() << "the launcher would run the script's shell, not PAUSE";
    }
    const std::vector<std::pair<Key, int>> keys = {{ctrl_c, SIGINT}, {ctrl_backslash, SIGQUIT}};
    for (const auto& [key, sig] : keys) {
        SCOPED_TRACE(key.name);
        Pty pty({"sh", "-c", "PAUSE; echo went on"}, path_with_bin(), Pty::Session::job);
        ASSERT_TRUE(pty.read_until(prompt));
        pty.send(key.bytes);
        const int status = pty.wait();
        EXPECT_TRUE(exited_with(status, 128 + sig)) << "the script's shell";
        EXPECT_EQ(shown(pty), line);
        EXPECT_TRUE(settings_as_found(pty));
    }
}

// PAUSE at an interactive shell's prompt: the keys end PAUSE alone, and the
// shell reads on.
TEST(OtherCaller, ShellPromptReadsOn)
{
    if (under_launcher()) {
        GTEST_SKIP() << "the launcher would run the shell, not PAUSE";
    }
    for (const Key key : {ctrl_c, ctrl_backslash}) {
        SCOPED_TRACE(key.name);
        Pty pty({"sh", "-i"}, path_with_bin(), Pty::Session::leader, Pty::Blocking::yes,
                {"PS1=$ ", "ENV="});
        ASSERT_TRUE(pty.read_until("$ "));
        pty.send("PAUSE\r");
        ASSERT_TRUE(pty.read_until(prompt));
        pty.send(key.bytes);
        ASSERT_TRUE(pty.read_until("$ "));
        pty.send("echo went $((1 + 1)); exit 5\r");
        ASSERT_TRUE(pty.read_until("went 2\r\n"));
        const int status = pty.wait();
        EXPECT_TRUE(exited_with(status, 5)) << "the shell";
    }
}

} // namespace
