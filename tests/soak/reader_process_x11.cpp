#include "reader_process.h"

namespace quirandel_soak {

// On X11 another process's questions are asked of the accessibility bus by
// tests/accessibility (the robustness table), not during the soak.
std::unique_ptr<ReaderProcess> ReaderProcess::Start(unsigned long, long) { return nullptr; }

}  // namespace quirandel_soak
