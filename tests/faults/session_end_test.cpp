// The desktop session ends while the program shows the About window or an
// announcement: the system asks every top-level window of it whether the
// session may end (WM_QUERYENDSESSION), then tells them that it does
// (WM_ENDSESSION). The program agrees, shows nothing more and ends.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "vcl/testing.h"

namespace {

using namespace vcl::testing;

constexpr const char* kMain = "Quirandel By Pomeletto";

std::vector<HWND> TopLevelWindowsOf(DWORD process, bool visibleOnly) {
  struct Search {
    DWORD process;
    bool visibleOnly;
    std::vector<HWND> found;
  } search{process, visibleOnly, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s.process && (!s.visibleOnly || IsWindowVisible(window))) s.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

struct Case {
  const char* name;
  int clicksOnChoice;         // on the first choice button: 4 reach an announcement
  const char* shownWindow;    // what is open when the session ends
};

TEST(SessionEnd, TheProgramAgreesAndEndsWhateverItShows) {
  const Case cases[] = {{"About window", 0, "A proposito..."}, {"announcement", 4, "Lithops Identificato"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramProcess program(QUIRANDEL_EXE);
    std::optional<ScreenRect> client = program.WaitForWindow(kMain);
    ASSERT_TRUE(client);
    if (c.clicksOnChoice == 0) Click({client->left + 160 + 11, client->top + 168 + 11});  // help
    for (int i = 0; i < c.clicksOnChoice; ++i) Click({client->left + 264 + 11, client->top + 40 + 11});
    ASSERT_TRUE(program.WaitForWindow(c.shownWindow));

    DWORD process = 0;
    GetWindowThreadProcessId(FindWindowW(nullptr, L"Quirandel By Pomeletto"), &process);
    ASSERT_NE(process, 0u);
    std::vector<HWND> shown = TopLevelWindowsOf(process, true);
    for (HWND window : TopLevelWindowsOf(process, false)) {
      DWORD_PTR agreed = FALSE;
      ASSERT_TRUE(SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                                      &agreed));
      EXPECT_TRUE(agreed) << "a window of it would keep the session";
    }
    EXPECT_EQ(TopLevelWindowsOf(process, true), shown) << "it asked nothing";
    for (HWND window : TopLevelWindowsOf(process, false))
      SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, nullptr);
    EXPECT_EQ(program.WaitForExit(), std::optional<int>(0));
  }
}

}  // namespace
