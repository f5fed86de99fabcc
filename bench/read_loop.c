/* What PAUSE's reading of a paste is measured against: the terminal set as
 * PAUSE sets it, the prompt, then a plain read(2) of one byte at a time up
 * to the paste's end marker, and the settings put back. */

#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(void)
{
    static const char prompt[] = "Press any key to continue . . . ";
    static const char end_marker[] = "\033[201~";
    const size_t marker_size = sizeof end_marker - 1;
    struct termios found;
    struct termios waiting;
    size_t matched = 0;
    char byte = 0;
    if (tcgetattr(STDIN_FILENO, &found) != 0) {
        return 1;
    }
    waiting = found;
    waiting.c_lflag &= (tcflag_t) ~(ICANON | ECHO);
    waiting.c_iflag &= (tcflag_t)~IXON;
    waiting.c_cc[VMIN] = 1;
    waiting.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &waiting);
    (void)!write(STDOUT_FILENO, prompt, sizeof prompt - 1);
    while (matched < marker_size && read(STDIN_FILENO, &byte, 1) == 1) {
        matched = byte == end_marker[matched] ? matched + 1 : (byte == end_marker[0] ? 1 : 0);
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &found);
    (void)!write(STDOUT_FILENO, "\n", 1);
    return matched == marker_size ? 0 : 1;
}
