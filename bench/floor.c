/* The floor: the least any program with the same transcript could do. Its
 * bytes go out in one write before the pause and one after it, as the pause
 * comes between them, and the pause is run the same way, through system(). */

#include <stdlib.h>
#include <unistd.h>

/* before and after: the program's transcript, from its golden file. */
#include "floor_text.h"

int main(void)
{
    /* Like the programs, the floor ignores what its writes and its pause return. */
    const ssize_t written_before = write(STDOUT_FILENO, before, sizeof before - 1);
    const int paused = system("PAUSE");
    const ssize_t written_after = write(STDOUT_FILENO, after, sizeof after - 1);
    (void)written_before;
    (void)paused;
    (void)written_after;
    return 0;
}
