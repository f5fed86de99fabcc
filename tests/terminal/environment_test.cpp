// PAUSE in what its environment may hand it: TERM's entry damaged or not a
// file at all, a small stack, another user's terminal, a terminal reached
// by another name, a second PAUSE with other settings, no controlling
// terminal. In each the key ends the wait, the keys after it stay, and the
// terminal is left as it was found.

#include "checks.hpp"
#include "compiled_entry.hpp"
#include "pty.hpp"
#include "stand_in.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const std::string prompt = prompt_in("C");

// A folder of the test's own, removed with what it holds.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("environment_test-" + name + "." + std::to_string(getpid())))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ScratchFolder(ScratchFolder&&) = delete;
    ScratchFolder& operator=(ScratchFolder&&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The rest of a wait that a key ends: PAUSE ends at once, with the key
// unechoed, the terminal as it was, and what was typed after the key left.
void expect_key_ended_it(Pty& pty, const std::string& left = "")
{
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_EQ(pty.output().substr(0, prompt.size() + 2), prompt + "\r\n");
    EXPECT_TRUE(settings_as_found(pty));
    EXPECT_TRUE(left_for_the_shell(pty, left));
}

// --- TERM's entry ------------------------------------------------------------

constexpr const char* term_name = "fisika-odd";
const std::string typed_after = "yz";

struct OddEntry {
    const char* name;
    std::function<void(const std::filesystem::path&)> make; // at the entry's path
};

class TermEntry : public testing::TestWithParam<OddEntry> {};

// The entry is read when the first byte of a key comes that could begin
// one of TERM's keys; what it is must neither hold PAUSE nor take the keys.
TEST_P(TermEntry, TheArrowEndsTheWaitAtOnceAndTheKeysAfterItStay)
{
    const ScratchFolder database(GetParam().name);
    const std::filesystem::path entry = database.path() / "f" / term_name;
    std::filesystem::create_directories(entry.parent_path());
    GetParam().make(entry);

    Pty pty({PAUSE_PATH}, path_with_bin(), Pty::Session::leader, Pty::Blocking::yes,
            {std::string("TERM=") + term_name, "TERMINFO=" + database.path().string()});
    ASSERT_TRUE(pty.read_until(prompt));
    pty.send("\x1b[1;5A" + typed_after);
    expect_key_ended_it(pty, typed_after);
}

void write_entry(const std::filesystem::path& path, const Entry& entry)
{
    std::ofstream(path, std::ios::binary)
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the entry's bytes
        .write(reinterpret_cast<const char*>(entry.bytes.data()),
               static_cast<std::streamsize>(entry.bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TermEntry,
    testing::Values(OddEntry{"sound",
                             [](const std::filesystem::path& path) {
                                 write_entry(path, make_entry(legacy_magic));
                             }},
                    // kUP5's name cancelled: the arrow is one of kUP5's bytes.
                    OddEntry{"extended_name_cancelled",
                             [](const std::filesystem::path& path) {
                                 Entry entry = make_entry(wide_magic);
                                 entry.put(entry.extended_name(2), cancelled);
                                 write_entry(path, entry);
                             }},
                    // kUP5 longer than any key the reader takes, and the arrow
                    // its start: it is left out.
                    OddEntry{"key_longer_than_any",
                             [](const std::filesystem::path& path) {
                                 write_entry(path, make_entry(wide_magic,
                                                              "\x1b[1;5A" + std::string(70, 'y')));
                             }},
                    // Nobody ever writes to it: opening it to read would wait for ever.
                    OddEntry{"fifo",
                             [](const std::filesystem::path& path) {
                                 ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                             }},
                    // Reading it would read the keys typed on the terminal.
                    OddEntry{"link_to_the_terminal",
                             [](const std::filesystem::path& path) {
                                 std::filesystem::create_symlink("/dev/tty", path);
                             }}),
    [](const testing::TestParamInfo<OddEntry>& param_info) {
        return std::string(param_info.param.name);
    });

// --- a small stack -------------------------------------------------------------

class SmallStack : public testing::TestWithParam<int> {};

constexpr int smallest_sanitized_stack_kib = 32;

// Enter, a control byte, has TERM's entry read.
TEST_P(SmallStack, EnterEndsTheWaitAndTheTerminalIsLeftAsFound)
{
    if (under_launcher() || std::getenv("FISIKA_TEST_EMULATOR") != nullptr) {
        GTEST_SKIP() << "the launcher or the emulator would run on the small stack, not PAUSE";
    }
    // The sanitizers' frames and their runtime's (an intercepted call bound
    // lazily, say) are on the same stack: 16 KiB is then too small in some
    // runs, as where the stack happens to begin decides.
    if (SANITIZED && GetParam() < smallest_sanitized_stack_kib) {
        GTEST_SKIP() << "the sanitizers need more of the stack than PAUSE does";
    }
    // The stack holds the environment too, which a build's (dh's flags, say)
    // makes many kB long: PAUSE gets TERM alone, so that the limit is
    // PAUSE's own.
    const std::string limit = std::to_string(GetParam());
    Pty pty({"sh", "-c", "ulimit -s " + limit + R"( && exec env -i TERM=xterm "$0")", PAUSE_PATH},
            path_with_bin(), Pty::Session::leader, Pty::Blocking::yes, {"TERM=xterm"});
    ASSERT_TRUE(pty.read_until(prompt));
    pty.send("\r");
    expect_key_ended_it(pty);
}

// Not less than 20 KiB: below it, where the kernel happens to begin the
// stack makes one start in fifty of any program fail (16 KiB: /bin/true as
// well).
INSTANTIATE_TEST_SUITE_P(KiB, SmallStack, testing::Values(20, 32, 64, 96),
                         [](const testing::TestParamInfo<int>& param_info) {
                             return std::to_string(param_info.param);
                         });

// A stack overflow in the wait, where the stack has no room left for the
// SIGSEGV's handler: it runs on a stack of its own, and the terminal goes
// back before the signal ends PAUSE.
TEST(StackOverflow, InTheWaitLeavesTheTerminalAsFound)
{
    if (std::string(OVERFLOW_AT_READ).empty() || under_launcher()) {
        GTEST_SKIP() << "needs PAUSE linked dynamically, natively and without the sanitizers, "
                        "as the preloaded library does";
    }
    Pty pty({PAUSE_PATH}, path_with_bin(), Pty::Session::leader, Pty::Blocking::yes,
            {std::string("LD_PRELOAD=") + OVERFLOW_AT_READ});
    ASSERT_TRUE(pty.read_until(prompt));
    pty.send("k");
    const int status = pty.wait();
    EXPECT_TRUE(ended_by(status, SIGSEGV));
    EXPECT_EQ(pty.output(), prompt + "\r\n");
    EXPECT_TRUE(settings_as_found(pty));
}

// --- a stop -------------------------------------------------------------------

// The job's shell sees the job stopped once its first process (here the
// script's shell) has stopped, and continues it as soon as it has the
// terminal back as it was: PAUSE may still be in its stop's handler then,
// held there (slow_raise) as a busy machine may hold it. The continue is
// not lost: PAUSE goes on, and takes the terminal again.
TEST(Stop, ContinuedWhilePauseStillStopsGoesOn)
{
    if (std::string(SLOW_RAISE).empty() || under_launcher()) {
        GTEST_SKIP() << "needs PAUSE linked dynamically, natively and without the sanitizers, "
                        "as the preloaded library does";
    }
    Pty pty({"sh", "-c", R"("$0"; true)", PAUSE_PATH}, path_with_bin(), Pty::Session::job,
            Pty::Blocking::yes, {std::string("LD_PRELOAD=") + SLOW_RAISE});
    ASSERT_TRUE(pty.read_until(prompt));
    pty.send("\x1a"); // Ctrl-Z
    ASSERT_TRUE(pty.read_until("[stopped]"));
    const termios found = pty.attributes_at_start();
    ASSERT_TRUE(settings_come_back(pty, found)) << "the terminal did not come back";
    pty.send("\n"); // fg
    ASSERT_TRUE(pty.read_until(prompt, 10000)) << "the prompt did not come again";
    pty.send("k");
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    EXPECT_TRUE(settings_are(pty, found));
    EXPECT_TRUE(left_for_the_shell(pty, ""));
}

// --- another name of the terminal --------------------------------------------------

// Standard input opened as /dev/tty, with another terminal as the
// controlling one (inner_pty's, which never reads the outer): /dev/tty,
// opened again by PAUSE, would be that other terminal. The key typed on
// standard input's terminal ends the wait, unechoed.
TEST(AnotherName, StandardInputOpenedAsDevTtyInsideAnotherTerminal)
{
    if (under_launcher()) {
        GTEST_SKIP() << "the launcher would run the script's shell, not PAUSE";
    }
    Pty pty({"sh", "-c", R"(exec $FISIKA_TEST_EMULATOR "$0" $FISIKA_TEST_EMULATOR "$1" </dev/tty)",
             INNER_PTY, PAUSE_PATH},
            path_with_bin());
    ASSERT_TRUE(pty.read_until(prompt));
    pty.send("k" + typed_after);
    const int status = pty.wait();
    EXPECT_TRUE(exited_with(status, 0));
    // Each terminal makes the line end "\r\n": "\r\r\n" through both.
    EXPECT_EQ(pty.output(), prompt + "\r\r\n");
    EXPECT_TRUE(settings_as_found(pty));
    EXPECT_TRUE(left_for_the_shell(pty, typed_after));
}

// --- two PAUSEs ----------------------------------------------------------------------

// Two PAUSEs on one terminal, each a key; which takes which is the
// system's. Each ends on its key, none is left in a read, and the terminal
// is left as the first found it.
// The PAUSEs of a session.
std::vector<pid_t> pauses_in(pid_t session)
{
    std::vector<pid_t> found;
    for (const auto& process : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(process.path() / "stat");
        std::string pid;
        std::string comm;
        std::string state;
        pid_t ppid = 0;
        pid_t group = 0;
        pid_t its_session = 0;
        if (stat >> pid >> comm >> state >> ppid >> group >> its_session &&
            its_session == session && comm == "(PAUSE)") {
            found.push_back(static_cast<pid_t>(std::stol(pid)));
        }
    }
    return found;
}

// Where a process sleeps in the kernel: wait_woken is a read of a terminal.
std::string wait_channel(pid_t pid)
{
    std::string channel;
    std::ifstream(std::filesystem::path("/proc") / std::to_string(pid) / "wchan") >> channel;
    return channel;
}

// With the first key taken by one, the other waits on, but never in a
// read: a read that the key woke, after the other took it, would wait for
// the next byte with the terminal perhaps given back already.
void expect_no_read_left_waiting(const Pty& pty, int round)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::vector<pid_t> left = pauses_in(pty.pid());
    while (left.size() > 1 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        left = pauses_in(pty.pid());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    for (const pid_t pause : left) {
        EXPECT_NE(wait_channel(pause), "wait_woken") << "round " << round << ": in a read";
    }
}

void expect_two_pauses_each_take_a_key(const std::vector<std::string>& argv, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        Pty pty(argv, path_with_bin(), Pty::Session::job);
        ASSERT_TRUE(pty.read_until(prompt)) << "round " << round;
        ASSERT_TRUE(pty.read_until(prompt)) << "round " << round;
        pty.send("x");
        expect_no_read_left_waiting(pty, round);
        pty.send("y");
        const int status = pty.wait();
        EXPECT_TRUE(exited_with(status, 0)) << "round " << round;
        EXPECT_TRUE(settings_as_found(pty)) << "round " << round;
        EXPECT_TRUE(left_for_the_shell(pty, "")) << "round " << round;
    }
}

// The one in the background ignores SIGINT and SIGQUIT, as a shell without
// job control has it: its wait keeps the interrupt and quit keys, the
// other's does not.
TEST(TwoPauses, WithOtherSignalSettingsLeaveTheTerminalAsTheFirstFoundIt)
{
    if (under_launcher()) {
        GTEST_SKIP() << "the launcher would run the script's shell, not PAUSE";
    }
    expect_two_pauses_each_take_a_key(
        {"sh", "-c",
         R"(exec 3<&0; $FISIKA_TEST_EMULATOR "$0" <&3 & $FISIKA_TEST_EMULATOR "$0"; wait)",
         PAUSE_PATH},
        8);
}

// As another user PAUSE cannot open the terminal by its name: it reads
// standard input, which the two share.
TEST(TwoPauses, AsAnotherUserEachTakeAKey)
{
    if (under_launcher()) {
        GTEST_SKIP() << "the launcher would run the script's shell, not PAUSE";
    }
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can run PAUSE as another user";
    }
    if (std::system("runuser -u nobody -- test -x " PAUSE_PATH " 2>/dev/null") != 0) {
        GTEST_SKIP() << "the user nobody cannot run " PAUSE_PATH " here (no runuser, or a folder "
                        "closed to others)";
    }
    expect_two_pauses_each_take_a_key(
        {"runuser", "-u", "nobody", "--", "sh", "-c",
         R"(exec 3<&0; $FISIKA_TEST_EMULATOR "$0" <&3 & $FISIKA_TEST_EMULATOR "$0"; wait)",
         PAUSE_PATH},
        5);
}

// --- the look ------------------------------------------------------------------------------

long voluntary_switches(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        const std::string field = "voluntary_ctxt_switches:";
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(field.size()));
        }
    }
    return -1;
}

// The child of parent whose program is named name, found within 10 s.
pid_t child_named(pid_t parent, const std::string& name)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& process : std::filesystem::directory_iterator("/proc")) {
            std::ifstream stat(process.path() / "stat");
            std::string pid;
            std::string comm;
            std::string state;
            pid_t ppid = 0;
            if (stat >> pid >> comm >> state >> ppid && ppid == parent &&
                comm == "(" + name + ")") {
                return static_cast<pid_t>(std::stol(pid));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// Without a controlling terminal nobody can take the foreground from
// PAUSE: it sleeps until the key, waking for nothing meanwhile.
TEST(Look, NoWakeUpsOfAnIdleWaitWithoutAControllingTerminal)
{
    if (under_launcher() || std::getenv("FISIKA_TEST_EMULATOR") != nullptr) {
        GTEST_SKIP() << "the process waiting would be the launcher's or the emulator's";
    }
    Pty pty({"setsid", "-w", PAUSE_PATH}, path_with_bin());
    ASSERT_TRUE(pty.read_until(prompt));
    const pid_t pause = child_named(pty.pid(), "PAUSE");
    ASSERT_GT(pause, 0);
    const long before = voluntary_switches(pause);
    std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    const long after = voluntary_switches(pause);
    ASSERT_GE(before, 0);
    // Twice a second would be 5.
    EXPECT_LE(after - before, 1) << "wake-ups in 2.6 s";
    pty.send("k");
    expect_key_ended_it(pty);
}

} // namespace
