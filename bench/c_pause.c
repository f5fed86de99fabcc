/* The least a pause on a terminal could do: the terminal's settings read,
 * a key taken at once and unechoed, the prompt, one byte, the settings put
 * back and the line ended. What PAUSE is measured against on a terminal. */

#include <termios.h>
#include <unistd.h>

int main(void)
{
    static const char prompt[] = "Press any key to continue . . . ";
    struct termios found;
    struct termios waiting;
    char byte = 0;
    if (tcgetattr(STDIN_FILENO, &found) != 0) {
        return 1;
    }
    waiting = found;
    waiting.c_lflag &= (tcflag_t) ~(ICANON | ECHO);
    waiting.c_cc[VMIN] = 1;
    waiting.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &waiting);
    (void)!write(STDOUT_FILENO, prompt, sizeof prompt - 1);
    (void)!read(STDIN_FILENO, &byte, 1);
    tcsetattr(STDIN_FILENO, TCSANOW, &found);
    (void)!write(STDOUT_FILENO, "\n", 1);
    return 0;
}
