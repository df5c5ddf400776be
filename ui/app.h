#pragma once

// The program's start-up: creates the application's two windows and runs
// until the user quits. Returns the process's exit status.
int RunQuirandel();
