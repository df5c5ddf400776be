// What the task bar shows: the one window of the program that may have a
// button there carries the application's title and icon, and owns the forms;
// the main window's caption stays in its own title bar.
#include <windows.h>
#undef MessageBox  // the form layer's own, declared below

#include <gtest/gtest.h>

#include <vector>

#include "ui/app.h"
#include "ui/main_window.h"
#include "ui/uAbout.h"
#include "vcl/testing.h"

namespace {

using namespace vcl::testing;

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// The visible top-level windows of this process that the task bar lists:
// owned windows and tool windows have no button there.
std::vector<HWND> TaskBarWindows() {
  std::vector<HWND> found;
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == GetCurrentProcessId() && IsWindowVisible(window) && !GetWindow(window, GW_OWNER) &&
            !(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW))
          reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

TEST(TaskBar, ShowsTheApplicationTitleAndIconNotTheMainWindowCaption) {
  RunWithUser(RunQuirandel, [] {
    OnUiThread([] {
      std::vector<HWND> buttons = TaskBarWindows();
      ASSERT_EQ(buttons.size(), 1u) << "one task bar button";
      HWND application = buttons.front();
      const std::string title = Application->Title();
      EXPECT_EQ(TextOf(application), std::wstring(title.begin(), title.end()));
      EXPECT_EQ(title, "taskbar_tests") << "the executable's name, without its extension";
      EXPECT_TRUE(SendMessageW(application, WM_GETICON, ICON_BIG, 0)) << "MAINICON";
      EXPECT_TRUE(SendMessageW(application, WM_GETICON, ICON_SMALL, 0));

      HWND main = FindWindowW(nullptr, L"Quirandel By Pomeletto");
      ASSERT_TRUE(main);
      EXPECT_EQ(GetWindow(main, GW_OWNER), application) << "the main window has no button of its own";
      EXPECT_TRUE(SendMessageW(main, WM_GETICON, ICON_SMALL, 0)) << "its title bar shows the icon";
    });
    Click(*Form1->help);
    ASSERT_TRUE(WaitUntil([] { return Form2->Visible(); }));
    OnUiThread([] {
      HWND about = FindWindowW(nullptr, L"A proposito...");
      ASSERT_TRUE(about);
      EXPECT_EQ(GetWindow(about, GW_OWNER), TaskBarWindows().front());
      EXPECT_EQ(TaskBarWindows().size(), 1u) << "the About window adds no button";
    });
  });
}

}  // namespace
