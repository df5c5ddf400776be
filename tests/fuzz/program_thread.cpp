/*
 * Runs steps from one thread inside an event loop on another, one at a time. OnProgram publishes
 * the step's address in `pending` under the mutex, writes a byte to a pipe the loop watches, and
 * sleeps until RunStep has run the step and cleared `pending`. StartProgram comes first, since it
 * makes the pipe and the thread; StopProgram sends a last step that ends the loop, then joins.
 */
#include "tests/fuzz/program_thread.h"

#include <FL/Fl.H>
#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "ui/main_window.h"
#include "ui/uAbout.h"

namespace fuzzing {

namespace {

std::thread program;
int stepPipe[2] = {-1, -1};
std::mutex mutex;
std::condition_variable changed;
const std::function<void()>* pending = nullptr;
bool started = false, stopping = false;

void RunStep(int fd, void*) {
  char drained[16];
  while (read(fd, drained, sizeof drained) > 0) {
  }
  // Held while the step runs, so a step that called OnProgram would deadlock; it also covers the
  // write to `stopping`, which Run reads.
  std::unique_lock lock(mutex);
  if (!pending) return;
  (*pending)();
  pending = nullptr;
  changed.notify_all();
}

void Announce(void*) {
  std::lock_guard lock(mutex);
  started = true;
  changed.notify_all();
}

void Run() {
  Application->Initialize();
  Application->CreateForm(Form1);
  Application->CreateForm(Form2);
  Fl::add_fd(stepPipe[0], FL_READ, RunStep);
  Fl::add_timeout(0.0, Announce);
  // The quit button ends the loop as it ends the program; it starts again.
  for (;;) {
    Application->Run();
    std::lock_guard lock(mutex);
    if (stopping) break;
    Application->Initialize();
  }
  Fl::remove_fd(stepPipe[0]);
}

}  // namespace

void StartProgram() {
  // Nothing from the environment: no bus is looked for, nothing connects.
  unsetenv("AT_SPI_BUS_ADDRESS");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  if (pipe2(stepPipe, O_NONBLOCK | O_CLOEXEC) != 0) std::abort();
  program = std::thread(Run);
  std::unique_lock lock(mutex);
  changed.wait(lock, [] { return started; });
}

void OnProgram(const std::function<void()>& step) {
  std::unique_lock lock(mutex);
  pending = &step;
  if (write(stepPipe[1], "", 1) != 1) std::abort();
  changed.wait(lock, [] { return pending == nullptr; });
}

void StopProgram() {
  if (!program.joinable()) return;
  OnProgram([] {
    stopping = true;
    Application->Terminate();
  });
  program.join();
}

}  // namespace fuzzing
