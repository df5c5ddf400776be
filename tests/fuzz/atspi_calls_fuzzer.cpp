// The AT-SPI export's answers to whatever another process of the session
// sends it, against the program's real forms on the screen. An input is the
// state to find the program in, then up to eight messages:
//   state:u8 { kind:u8 (kind % 4 == 0: length:u16le wire-bytes;
//                       else: path interface member arguments, kind & 4: no reply) }
// The messages go where the connection's filter sends them; the answers are
// released unsent, as with no bus. QUIRANDEL_FUZZ_STATE=N keeps the program
// in state N whatever the input says (a long run of one state goes some
// hundred times faster than one that moves windows at every input).
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "tests/fuzz/call_bytes.h"
#include "tests/fuzz/method_calls.h"
#include "tests/fuzz/program_states.h"
#include "tests/fuzz/program_thread.h"
#include "vcl/fltk/atspi/bus.h"
#include "vcl/fltk/atspi/listeners.h"
#include "vcl/fltk/message_box.h"

namespace {

constexpr int kCallsPerInput = 8;

unsigned long long delivered = 0;  // messages handed to the program
int pinnedState = -1;

void ReportCalls() { std::fprintf(stderr, "fuzz harness: %llu messages delivered\n", delivered); }

// What the connection's filter does with a message from the bus. Another
// process's signal reaches the program only addressed to it: the bus passes
// on a signal said to everyone only where a match rule asks for it, and the
// program's one rule asks for the registry's.
void Deliver(DBusMessage* message) {
  using namespace fltk_backend::atspi;
  if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_SIGNAL && !dbus_message_get_destination(message)) return;
  if (TakeListenerNews(message)) return;
  if (dbus_message_get_type(message) == DBUS_MESSAGE_TYPE_METHOD_CALL) HandleMethodCall(message);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!fltk_backend::atspi::LoadDBus()) {
    std::fprintf(stderr, "fuzz harness: libdbus-1.so.3 did not load\n");
    std::abort();
  }
  if (const char* state = std::getenv("QUIRANDEL_FUZZ_STATE")) pinnedState = std::atoi(state) % fuzzing::kProgramStates;
  fuzzing::StartProgram();
  std::atexit(fuzzing::StopProgram);
  std::atexit(ReportCalls);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::CallBytes bytes(data, size);
  int state = bytes.Byte() % fuzzing::kProgramStates;
  fuzzing::EnterState(static_cast<fuzzing::ProgramState>(pinnedState >= 0 ? pinnedState : state));
  fuzzing::OnProgram([&] {
    for (int i = 0; i < kCallsPerInput && !bytes.Empty(); ++i) {
      fltk_backend::OpenBox* box = fltk_backend::CurrentBox();
      if (DBusMessage* message = fuzzing::NextCall(bytes, box ? box->serial : 0)) {
        Deliver(message);
        dbus_message_unref(message);
        ++delivered;
      }
    }
  });
  // Presses run from the loop after the answers: twice round it, and they
  // have run (or opened their box, whose loop runs now).
  fuzzing::OnProgram([] {});
  fuzzing::OnProgram([] {});
  return 0;
}
