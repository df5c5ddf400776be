#pragma once

// The test driver: real windows, real input through the window system.
// Each backend implements it (XTest on X11, SendInput on Windows).
//
// A UI test runs the program on the test's main thread and a "user" on a
// second thread, who looks at the screen and moves the mouse. Everything in
// this header except RunWithUser is called from the user thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "vcl/forms.h"

namespace vcl::testing {

using std::chrono::milliseconds;
inline constexpr milliseconds kPatience{10000};

enum class MouseButton { Left, Right };

struct ScreenPoint {
  int x = 0, y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

struct ScreenRect {
  int left = 0, top = 0, width = 0, height = 0;
  ScreenPoint Centre() const { return {left + width / 2, top + height / 2}; }
};

// Runs `program` (the program's start-up, which returns when the application
// ends) on this thread and `user` on a second thread. If the application is
// still running when `user` returns, it is terminated. Returns what `program`
// returned. The application's forms are destroyed before it returns.
int RunWithUser(const std::function<int()>& program, const std::function<void()>& user);

// Runs fn on the user-interface thread, also inside a modal box, and waits.
void OnUiThread(const std::function<void()>& fn);

template <class T>
T ReadOnUi(const std::function<T()>& read) {
  std::optional<T> value;
  OnUiThread([&] { value = read(); });
  return std::move(*value);
}

// Waits until condition, evaluated on the user-interface thread, holds.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& condition, milliseconds bound = kPatience);

// A wait that what follows cannot do without: one that runs out ends the
// test there, saying what it waited for, instead of going on to fail later
// for a reason that is hard to see.
inline void Require(bool held, const std::string& what) {
  if (!held) throw std::runtime_error("waited in vain: " + what);
}

// Waits until check, evaluated on the user thread (it may use this driver),
// holds.
[[nodiscard]] inline bool Eventually(const std::function<bool()>& check, milliseconds bound = kPatience) {
  auto deadline = std::chrono::steady_clock::now() + bound;
  while (!check()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

// Design pixels (96 DPI) as the form layer scales them on this display.
int DisplayScaled(int designPixels);

// Where windows may stand: the screen as large as it really is, less what the
// desktop keeps for itself (a panel, a taskbar). Real pixels.
ScreenRect WorkArea();

// Where things are on the screen now (real pixels).
ScreenRect ClientRectOnScreen(const TForm& form);
// The form's whole window, with the frame the window system draws around it
// (just the client area where nothing frames it).
ScreenRect FrameRectOnScreen(const TForm& form);
ScreenRect RectOnScreen(const TControl& control);

// Real input.
void MoveMouse(ScreenPoint at);
void PressMouse(ScreenPoint at, MouseButton button = MouseButton::Left);
void ReleaseMouse(ScreenPoint at, MouseButton button = MouseButton::Left);
void Click(ScreenPoint at, MouseButton button = MouseButton::Left);
void Click(const TControl& control, MouseButton button = MouseButton::Left);
// Two clicks in quick succession, well within the system's double-click
// time, the second once the program has taken the first, as a hand's are.
void DoubleClick(ScreenPoint at, MouseButton button = MouseButton::Left);
void Hover(const TControl& control);

enum class Key { Escape, Return };
// Presses and releases the key in whatever window has the keyboard focus.
void PressKey(Key key);

// The tooltip on screen, if one is showing.
std::optional<std::string> VisibleTooltip();

// The program's open message box, as the window system shows it.
struct MessageBoxView {
  std::string title;                 // UTF-8
  std::string text;                  // UTF-8
  std::vector<std::string> buttons;  // captions, left to right
  std::vector<ScreenRect> buttonRects;  // where each of them is on the screen
  std::string defaultButton;
  bool errorIcon = false;
  bool anyIcon = false;
  bool active = false;               // the active window, as the forms' WindowView::active
  ScreenRect frame;                  // the whole box on the screen
  ScreenRect client;                 // its client area; the rest of frame is the window system's
};
std::optional<MessageBoxView> OpenMessageBox();

enum class Dismissal { Ok, Cancel, Escape, CloseButton };
// Dismisses the open message box as a person would: a click on OK or Cancel,
// the Escape key, or the close button of its title bar.
void Dismiss(Dismissal how);

// A form as the window system sees it.
struct WindowView {
  std::string title;      // UTF-8
  ScreenRect client;
  bool visible = false;
  bool acceptsInput = false;
  bool active = false;
  bool resizable = true;
  bool minimizeBox = true;
  bool maximizeBox = true;
  bool toolWindow = false;
};
WindowView ViewOf(const TForm& form);

// What a text pane shows, in UTF-8.
std::string ShownText(const TStaticText& pane);

// How the pane lays out text with the font it really uses.
struct TextLayout {
  int lines = 0;         // after word wrapping
  int textHeight = 0;    // pixels the lines take
  int areaHeight = 0;    // pixels inside the sunken edge
  int widestLine = 0;
  int areaWidth = 0;
  // Each line's words in UTF-8, the pieces between its TABs joined by a TAB.
  std::vector<std::string> lineTexts;
  // Where each line's pieces are drawn, the first from the area's left edge
  // and each after a TAB from its tab stop: pixels from that edge to where
  // the piece starts and to where its last character ends.
  struct Piece {
    int left = 0, right = 0;
  };
  std::vector<std::vector<Piece>> pieces;
  int lineHeight = 0;
};
TextLayout LayoutOf(const TStaticText& pane, std::string_view text);

// As the window manager does when the user uses the close box or drags the
// title bar.
void RequestClose(const TForm& form);
void MoveForm(const TForm& form, ScreenPoint clientTopLeft);

// What the program holds of the window system and of memory, by kind: on
// Windows its windows, GDI and USER objects (where the system counts them) and
// what is in use in its heaps; on X11 its windows, pixmaps, graphics contexts,
// fonts and the like in the server, and its resident memory. `noise` is how
// far a count wanders with no leak (the allocator's pages for memory, nothing
// for handles). A count that is not `held` is shown for information only: it
// includes what the system keeps in the process on its own account.
struct ResourceCount {
  std::string kind;
  long count = 0;
  long noise = 0;
  bool held = true;
};
std::vector<ResourceCount> ProgramResources();

// The screen area's pixels as 0xRRGGBB, row by row; and as a PNG.
std::vector<std::uint32_t> ScreenPixels(const ScreenRect& area);
void SaveScreenshot(const ScreenRect& area, const std::string& pngPath);

// While one lives, ScreenPixels on the thread that made it answers for any
// part of `area` from the one read it made: checks of many parts of the
// screen then see one moment, for the cost of one read. Other areas are
// read from the screen as ever.
class ScreenSnapshot {
public:
  explicit ScreenSnapshot(const ScreenRect& area);
  ~ScreenSnapshot();
  ScreenSnapshot(const ScreenSnapshot&) = delete;
  ScreenSnapshot& operator=(const ScreenSnapshot&) = delete;
};

// The built program, run as its own process.
class ProgramProcess {
public:
  explicit ProgramProcess(const std::string& path);
  ~ProgramProcess();  // kills it if it still runs
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // The client area of its top-level window with this title, once shown.
  // Only this process's windows count: another instance's are not its own.
  std::optional<ScreenRect> WaitForWindow(std::string_view title, milliseconds bound = kPatience);
  // As the close box of that window does.
  void RequestClose(std::string_view title);
  // The exit status, once it has ended.
  std::optional<int> WaitForExit(milliseconds bound = kPatience);

  struct Native;

private:
  std::unique_ptr<Native> native_;
};

}  // namespace vcl::testing
