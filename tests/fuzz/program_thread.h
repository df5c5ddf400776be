#pragma once

// The program, made as it makes itself, running its own loop on a thread of
// its own; the fuzzer's thread hands it steps to run inside that loop, in
// whichever loop is running then: the main one, or a message box's.

#include <functional>

namespace fuzzing {

// Creates the two forms, shows the main one and runs the application's loop
// (again, whenever the program is quit through its own button). Returns once
// the main form is on the screen.
void StartProgram();

// Runs `step` on the program's thread from within its event loop and waits
// for it. A step must not itself wait for the loop (open a box, say).
void OnProgram(const std::function<void()>& step);

// Ends the loop and the thread.
void StopProgram();

}  // namespace fuzzing
