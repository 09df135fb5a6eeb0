#pragma once
// The program's window is an executable of its own beside the program, so that the headless
// command never loads the graphical libraries.

// Replaces the process with the window's executable, handing it the same arguments. Returns only
// when that fails, after writing why to stderr; the result is then the exit status to end with.
int StartWindow(char** argv);
