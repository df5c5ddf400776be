#pragma once

// The states of the program a screen reader's call may find it in, and the
// way there, through the program's own buttons and the window manager.

#include <cstdint>

namespace fuzzing {

enum class ProgramState : std::uint8_t {
  Main,                // the main form alone
  About,               // the About window shown over it
  Box,                 // an identification announced: the modal box open
  BoxOverAbout,        // the box open while the About window shows
  Minimised,           // the main form minimised
  MinimisedWithAbout,  // minimised while the About window shows
};
inline constexpr int kProgramStates = 6;

// Brings the program into `state` from whatever state it is in. Minimising
// needs a window manager; without one the minimised states are the main one.
void EnterState(ProgramState state);

}  // namespace fuzzing
