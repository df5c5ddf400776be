// The reader is question_reader.exe (tests/wine), asking through Active
// Accessibility; it takes its presses on its standard input and answers
// on its standard output, one line each.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "reader_process.h"

namespace quirandel_soak {
namespace {

using Clock = std::chrono::steady_clock;

// Each char becomes one wide character, which is right only for ASCII text.
std::wstring Wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// No thread listens to the reader: its output is taken in only when Press, Account or Finish calls
// NextLine, which sorts the lines as they pass.
class QuestionReader final : public ReaderProcess {
public:
  QuestionReader(unsigned long seed, long questions) {
    // TRUE makes both ends of each pipe inheritable, as the child needs for the two it is given.
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr;
    if (!CreatePipe(&childIn, &toReader_, &inherited, 0) || !CreatePipe(&fromReader_, &childOut, &inherited, 0))
      throw std::runtime_error("question reader: no pipes");
    // The ends kept here must not be inherited: a child holding a copy of the write end of its own
    // input would never see that input end, and Finish relies on that.
    SetHandleInformation(toReader_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromReader_, HANDLE_FLAG_INHERIT, 0);
    std::wstring file = Wide(QUIRANDEL_QUESTION_READER);
    // A Unix path from the build, under Wine: its drive Z: is the Unix root.
    if (!file.empty() && file.front() == L'/') file = L"Z:" + file;
    std::wstring commandLine = L"\"" + file + L"\" " + std::to_wstring(GetCurrentProcessId()) + L" " +
                               std::to_wstring(seed) + L" " + std::to_wstring(questions);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    bool started = CreateProcessW(file.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &process_);
    // The child has its own copies by now. While this process held childOut open, the output pipe
    // would not break when the reader exits.
    CloseHandle(childIn);
    CloseHandle(childOut);
    if (!started) throw std::runtime_error("question reader: cannot start " + std::string(QUIRANDEL_QUESTION_READER));
  }

  ~QuestionReader() override {
    // Must come before the handles are closed, as it still reads the pipe and waits on the
    // process. After an earlier Finish it does nothing more.
    Finish();
    CloseHandle(fromReader_);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

  std::string Press(ReaderForm form, int index) override {
    std::string command = std::string("press ") + (form == ReaderForm::About ? "about " : "main ") +
                          std::to_string(index) + "\n";
    DWORD written = 0;
    if (!toReader_ || !WriteFile(toReader_, command.data(), static_cast<DWORD>(command.size()), &written, nullptr))
      return "no reader";
    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
      std::optional<std::string> line = NextLine();
      if (!line) {
        if (!Running()) return "no reader";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      // Other lines can come before the answer; NextLine has already dealt with them.
      if (line->rfind("pressed ", 0) != 0) continue;
      std::string result = line->substr(8);
      // "pressed 0x80020003" loses its first 8 characters and gives "refused"; a code that is
      // neither of these two is returned as it stands.
      return result == "0x00000000" ? "taken" : result == "0x80020003" ? "refused" : result;
    }
    return "no answer in 10 s";
  }

  std::optional<std::string> Account() override {
    while (NextLine()) {
    }
    return account_;
  }

  bool Running() override { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }

  std::string Finish() override {
    if (toReader_) {
      CloseHandle(toReader_);  // its input ends: it stops asking and goes
      toReader_ = nullptr;
      auto deadline = Clock::now() + std::chrono::seconds(30);
      while (Running() && Clock::now() < deadline) {
        // Emptied while waiting, since a reader blocked on a full pipe could not exit.
        while (NextLine()) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      // Takes what was written between the last look and the exit.
      while (NextLine()) {
      }
      if (Running()) TerminateProcess(process_.hProcess, 1);
    }
    return others_;
  }

private:
  // A whole line it has written, without waiting; its account and its other
  // lines are kept aside as they pass.
  std::optional<std::string> NextLine() {
    std::size_t end;
    while ((end = pending_.find('\n')) == std::string::npos) {
      DWORD available = 0;
      // Asked first because ReadFile would block on an empty pipe. A broken pipe also gives
      // nullopt, so callers tell the two apart with Running.
      if (!PeekNamedPipe(fromReader_, nullptr, 0, nullptr, &available, nullptr) || available == 0) return std::nullopt;
      std::string chunk(available, '\0');
      DWORD read = 0;
      if (!ReadFile(fromReader_, chunk.data(), available, &read, nullptr)) return std::nullopt;
      pending_.append(chunk, 0, read);
    }
    // From "asked 5\npres" this gives "asked 5" and leaves "pres" in pending_ until its newline
    // comes.
    std::string line = pending_.substr(0, end);
    pending_.erase(0, end + 1);
    if (line.rfind("asked ", 0) == 0) account_ = line;
    else if (line.rfind("progress: ", 0) == 0) std::cout << "reader: " << line << std::endl;
    else if (line.rfind("pressed ", 0) != 0) others_ += line + "\n";
    return line;
  }

  PROCESS_INFORMATION process_{};
  // A null toReader_ marks the reader as finished: Press then answers "no reader".
  HANDLE toReader_ = nullptr, fromReader_ = nullptr;
  std::string pending_, others_;
  std::optional<std::string> account_;
};

}  // namespace

std::unique_ptr<ReaderProcess> ReaderProcess::Start(unsigned long seed, long questions) {
  // Never nullptr here: a reader that cannot be started throws from the constructor.
  return std::make_unique<QuestionReader>(seed, questions);
}

}  // namespace quirandel_soak
