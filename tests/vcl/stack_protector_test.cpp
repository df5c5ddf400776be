// The stack protector the Windows programs carry: a canary drawn afresh at
// every start, and an overwritten one ending the process with the status the
// system's own check ends with (STATUS_STACK_BUFFER_OVERRUN).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

struct Ended {
  DWORD status = 0;
  std::string out;
};

// The probe beside this test, run with `arguments`, until it ends.
Ended RunProbe(const std::string& arguments) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path(self);
  path = path.substr(0, path.find_last_of("\\/") + 1) + "stack_protector_probe.exe";
  std::string command = "\"" + path + "\" " + arguments;

  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr, write = nullptr;
  EXPECT_TRUE(CreatePipe(&read, &write, &inherit, 0));
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdOutput = write;
  start.hStdError = write;
  PROCESS_INFORMATION process{};
  Ended ended;
  if (!CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process)) {
    ADD_FAILURE() << "cannot start " << command;
    CloseHandle(read);
    CloseHandle(write);
    return ended;
  }
  CloseHandle(write);
  char chunk[256];
  DWORD got = 0;
  while (ReadFile(read, chunk, sizeof chunk, &got, nullptr) && got) ended.out.append(chunk, got);
  CloseHandle(read);
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &ended.status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ended;
}

TEST(StackProtector, TheCanaryIsDrawnAfreshAtEveryStart) {
  const Ended first = RunProbe("canary"), second = RunProbe("canary");
  ASSERT_EQ(first.status, 0u);
  ASSERT_EQ(second.status, 0u);
  const unsigned long long a = std::stoull(first.out, nullptr, 16), b = std::stoull(second.out, nullptr, 16);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b) << "the same canary twice: " << first.out;
  // Its lowest byte zero: a string copy that runs over cannot write it whole.
  EXPECT_EQ(a & 0xFF, 0u);
  EXPECT_EQ(b & 0xFF, 0u);
}

TEST(StackProtector, AnOverwrittenCanaryEndsTheProcessAsTheSystemsCheckDoes) {
  const Ended within = RunProbe("overrun 8");
  EXPECT_EQ(within.status, 0u) << within.out;
  const Ended over = RunProbe("overrun 64");
  EXPECT_EQ(over.status, 0xC0000409u) << "status " << std::hex << over.status << ": " << over.out;
}

}  // namespace
