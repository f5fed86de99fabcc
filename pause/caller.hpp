// The program that waits in system() for PAUSE, and its end at the interrupt
// and quit keys, as the Windows console ends the program at Ctrl-C.
//
// system() ignores SIGINT and SIGQUIT in its caller until it has reaped the
// command, so the key's signal can never reach the program: one sent while
// it is ignored is lost, and once system() returns the program already runs
// on (into its next system(), as a menu's loop does). So PAUSE sends it
// SIGTERM, which system() leaves alone, while it still waits for PAUSE:
// that ends it every time, before it runs any more of its own code.

#pragma once

// Ends the program that waits in system() for PAUSE, where there is one: the
// nearest ancestor in PAUSE's process group that ignores both SIGINT and
// SIGQUIT, as system() leaves it (PAUSE's parent, or the parent of the shell
// that runs PAUSE). PAUSE run from a shell's prompt, from a script, or by a
// program that waits for it otherwise has no such ancestor: nothing is sent.
// Only through a handle of the process itself, so that no other process that
// comes to have its number can be hit; where the system has none, nothing is
// sent either.
void end_caller();
