#include "input.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include <poll.h>
#include <unistd.h>

#include "key.hpp"
#include "terminal.hpp"
#include "terminfo.hpp"

namespace {

// The bytes of one key come in one write of the terminal (one packet over
// ssh), so they are all there at once. The key gap is how long to wait for
// the rest of a key that has begun: far longer than such bytes take to
// come, too short for a person to notice after Esc, and well under the
// 30 ms in which a held key repeats, so that each Esc of a held Esc is a key
// of its own and what is typed after them stays. A slow serial line may
// need longer: ESCDELAY, in milliseconds, sets it, as for curses programs.
int key_gap_ms()
{
    constexpr int default_gap_ms = 10;
    const char* setting = std::getenv("ESCDELAY");
    if (setting == nullptr || *setting == '\0') {
        return default_gap_ms;
    }
    char* end = nullptr;
    const long gap = std::strtol(setting, &end, 10);
    if (*end != '\0' || gap < 0 || gap > std::numeric_limits<int>::max()) {
        return default_gap_ms;
    }
    return static_cast<int>(gap);
}

// TERM's keys, read from its terminfo entry once, when the first key is
// read: only on a terminal, and only when its keys are needed.
const KeyTable& terminal_key_table()
{
    static const KeyTable table = [] {
        std::vector<NamedKey> keys = terminal_keys();
        std::vector<std::string> sequences(keys.size());
        std::transform(keys.begin(), keys.end(), sequences.begin(),
                       [](NamedKey& key) { return std::move(key.bytes); });
        return KeyTable(std::move(sequences));
    }();
    return table;
}

// Reads the next byte of the same key, if one comes within the key gap.
bool next_byte_of_key(unsigned char& byte, int gap_ms)
{
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&input, 1, gap_ms);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && read_byte(byte) == Read::byte;
}

} // namespace

Read read_byte(unsigned char& byte)
{
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, &byte, 1);
        if (n >= 0) {
            return n == 1 ? Read::byte : Read::end;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd input{STDIN_FILENO, POLLIN, 0};
            if (poll(&input, 1, -1) < 0 && errno != EINTR) {
                return Read::error;
            }
        } else if (errno != EINTR) {
            return Read::error;
        }
    }
}

// Its first byte whenever it comes, each further one while the key goes on
// and the byte comes within the key gap.
Read read_key_press(std::string& key)
{
    const Charset charset = charset_of_locale();
    const int gap_ms = key_gap_ms();
    const KeyTable& keys = terminal_key_table();
    for (;;) {
        if (!wait_for_key()) {
            return Read::lost;
        }
        unsigned char byte = 0;
        const Read result = read_byte(byte);
        if (result != Read::byte) {
            return result;
        }
        key.assign(1, static_cast<char>(byte));
        KeyState state = key_state(key, charset, keys);
        while (state == KeyState::incomplete && next_byte_of_key(byte, gap_ms)) {
            key += static_cast<char>(byte);
            state = key_state(key, charset, keys);
        }
        if (state != KeyState::report) {
            return Read::byte;
        }
    }
}
