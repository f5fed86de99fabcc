/* The floor: the least any program with the same transcript could do. Its
 * bytes go out in one write before the pause and one after it, as the pause
 * comes between them, and the pause is run the same way, through system(). */

#include <stdlib.h>
#include <unistd.h>

#if defined(FLOOR_SINYAL)
static const char before[] = "Jalan!\n\n10\n\n0.1\n\n10\n\nMati!\n\n";
static const char after[] = "Mati!\n\n";
#elif defined(FLOOR_KECEPATAN)
static const char before[] = "Perhitungan dimulai!\n\n5\n\n9\n\n0.555556\n\nProgram Selesai!\n\n";
static const char after[] = "Program Selesai!\n\n";
#else
#error "define FLOOR_SINYAL or FLOOR_KECEPATAN"
#endif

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
