// The test driver on X11: input through XTest from the user's own connection,
// questions about the program's state answered on the FLTK thread.
#include "vcl/testing.h"

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XRes.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "vcl/common/png_writer.h"
#include "vcl/common/screen_snapshot.h"
#include "vcl/common/text_encoding.h"
#include "vcl/fltk/message_box.h"
#include "vcl/fltk/native.h"
#include "vcl/fltk/pane_widget.h"
#include "vcl/fltk/testing/x11.h"
#include "vcl/fltk/window_hints.h"

namespace vcl::testing {

std::string WindowName(Display* display, Window window) {
  if (std::optional<std::string> name = fltk_backend::ReadBytes(
          display, window, XInternAtom(display, "_NET_WM_NAME", False), XInternAtom(display, "UTF8_STRING", False), 4096))
    return *name;
  std::string name;
  char* legacy = nullptr;
  if (XFetchName(display, window, &legacy) && legacy) {
    name = legacy;
    XFree(legacy);
  }
  return name;
}

// A connection of each thread's own, closed as the thread ends: a test's user
// thread ends with its session.
Display* UserDisplay() {
  struct Connection {
    Display* display = XOpenDisplay(nullptr);
    ~Connection() {
      if (display) XCloseDisplay(display);
    }
  };
  thread_local Connection connection;
  if (!connection.display) throw std::runtime_error("no X display for the test user");
  return connection.display;
}

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Whether the program runs in this process with no window manager between it
// and the server: its input can then be followed to the end.
std::atomic<bool> followInput{false};

// Input sent is input handled: once the server has taken it, the program is
// asked until it has nothing queued that the server sent it (each event has
// been dispatched, or a modal loop that one opened is running) and the
// server has done all that the program asked in answer (a box closed by a
// click is off the screen before the next). A window manager, or a program
// in another process, acts in its own time: a pause.
void Settle() {
  XSync(UserDisplay(), False);
  if (!followInput) {
    std::this_thread::sleep_for(30ms);
    return;
  }
  auto deadline = Clock::now() + kPatience;
  while (ReadOnUi<bool>([] {
    XSync(fl_display, False);
    return XQLength(fl_display) > 0;
  }) && Clock::now() < deadline) {
  }
}

unsigned XButton(MouseButton button) { return button == MouseButton::Left ? 1 : 3; }

ScreenRect RootRect(Display* display, Window window, int width, int height) {
  int x = 0, y = 0;
  Window child = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return {x, y, width, height};
}

ScreenRect WindowRectOnUi(Fl_Window& window) {
  return RootRect(fl_display, fl_xid(&window), window.w(), window.h());
}

ScreenRect FrameRect(Fl_Window& window) {
  fltk_backend::ScreenFrame frame = fltk_backend::FrameOf(window);
  return {frame.left, frame.top, frame.width, frame.height};
}

void SendDeleteWindow(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
}

fltk_backend::PaneWidget& Pane(const TStaticText& pane) {
  return *static_cast<fltk_backend::PaneWidget*>(pane.native().widget);
}

// Windows come and go while they are looked at: a window gone between two
// requests is no error of the test's.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

struct LookingAtOthers {
  LookingAtOthers() : before(XSetErrorHandler(IgnoreXError)) {}
  ~LookingAtOthers() {
    XSync(UserDisplay(), False);
    XSetErrorHandler(before);
  }
  LookingAtOthers(const LookingAtOthers&) = delete;
  LookingAtOthers& operator=(const LookingAtOthers&) = delete;
  XErrorHandler before;
};

// What the server has on top at a point of the screen, looking for one window.
enum class OnTop {
  Window,   // that window: mapped, framed and placed by a window manager if one runs
  Hint,     // a hint, which goes when the pointer moves on
  Other,    // another window, covering it there
  Manager,  // an input-only window of the manager's, which takes a click there:
            // mutter keeps a window that it has not yet shown under one that
            // covers the screen
};

OnTop OnTopAt(Display* display, Window xid, ScreenPoint at) {
  Window root = DefaultRootWindow(display), parent = root, child = 0;
  int x = 0, y = 0;
  while (XTranslateCoordinates(display, root, parent, at.x, at.y, &x, &y, &child) && child) {
    if (child == xid) return OnTop::Window;
    XWindowAttributes attributes{};
    if (parent == root && XGetWindowAttributes(display, child, &attributes) && attributes.override_redirect)
      return attributes.c_class == InputOnly ? OnTop::Manager : OnTop::Hint;
    parent = child;
  }
  return OnTop::Other;
}

// Whether the screen's pixels around `at` are the window's own: a compositing
// manager (mutter) puts a window on the screen some frames after the server
// maps it, and mutter 48 keeps a click there for itself until it has. The
// square compared, where they are, goes to `square`.
bool PixelsShownAt(Display* display, Window xid, ScreenPoint at, ScreenRect* square = nullptr) {
  constexpr int kReach = 5;  // a square of 11 x 11 pixels, clipped
  LookingAtOthers looking;
  Window root = DefaultRootWindow(display), child = 0;
  XWindowAttributes window{}, screen{};
  int x = 0, y = 0;
  if (!XGetWindowAttributes(display, xid, &window) || !XGetWindowAttributes(display, root, &screen) ||
      !XTranslateCoordinates(display, xid, root, 0, 0, &x, &y, &child))
    return false;
  int left = std::max({at.x - kReach, x, 0}), top = std::max({at.y - kReach, y, 0});
  int right = std::min({at.x + kReach + 1, x + window.width, screen.width});
  int bottom = std::min({at.y + kReach + 1, y + window.height, screen.height});
  if (left >= right || top >= bottom) return false;
  auto width = static_cast<unsigned>(right - left), height = static_cast<unsigned>(bottom - top);
  XImage* own = XGetImage(display, xid, left - x, top - y, width, height, AllPlanes, ZPixmap);
  XImage* shown = XGetImage(display, root, left, top, width, height, AllPlanes, ZPixmap);
  bool same = own && shown;
  for (int row = 0; same && row < bottom - top; ++row)
    for (int column = 0; same && column < right - left; ++column)
      same = (XGetPixel(own, column, row) & 0xFFFFFF) == (XGetPixel(shown, column, row) & 0xFFFFFF);
  if (own) XDestroyImage(own);
  if (shown) XDestroyImage(shown);
  if (same && square) *square = {left, top, right - left, bottom - top};
  return same;
}

// Squares of the screen that showed a program's windows, with what they
// showed: a compositing manager takes a closed window off the screen some
// frames later (mutter as it plays its closing effect), and a window opened at
// the same place with the same buttons before then, the next test's, would
// seem shown there before it is.
class ShownSquares {
public:
  void Add(const ScreenRect& square) {
    std::vector<std::uint32_t> pixels = ScreenPixels(square);
    std::lock_guard<std::mutex> lock(mutex_);
    auto same = std::find_if(squares_.begin(), squares_.end(), [&](const auto& seen) {
      const ScreenRect& r = seen.first;
      return r.left == square.left && r.top == square.top && r.width == square.width && r.height == square.height;
    });
    if (same != squares_.end())
      same->second = std::move(pixels);
    else
      squares_.emplace_back(square, std::move(pixels));
  }

  // Once the windows are closed: waits until the screen shows none of them.
  void UntilGone() {
    std::vector<std::pair<ScreenRect, std::vector<std::uint32_t>>> squares;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      squares.swap(squares_);
    }
    auto deadline = Clock::now() + kPatience;
    for (const auto& [square, pixels] : squares)
      while (ScreenPixels(square) == pixels && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
  }

private:
  std::mutex mutex_;
  std::vector<std::pair<ScreenRect, std::vector<std::uint32_t>>> squares_;
};

// The squares of the program that runs in this process.
ShownSquares programSquares;

// Whether the screen shows the window `xid` at `at`, as a person sees it; the
// square found shown goes to `squares`.
bool ShowsAt(Display* display, Window xid, ScreenPoint at, ShownSquares& squares = programSquares) {
  ScreenRect square;
  switch (OnTopAt(display, xid, at)) {
    case OnTop::Window:
      if (!PixelsShownAt(display, xid, at, &square)) return false;
      squares.Add(square);
      return true;
    case OnTop::Hint: return true;
    default: return false;
  }
}

// Where the program's window that `locate` names (on the UI thread) has the
// spot that `locate` gives, once the screen shows it there and it stands
// still: a window manager frames, places and stacks windows in its own time,
// later still on a busy machine, and a press sent before lands elsewhere.
// After the patience, where it is then.
using Spot = std::pair<Window, ScreenPoint>;

template <class Locate>
ScreenPoint WhenShown(const Locate& locate) {
  auto read = [&] { return ReadOnUi<Spot>([&] { return locate(); }); };
  Display* display = UserDisplay();
  auto deadline = Clock::now() + kPatience;
  Spot spot = read();
  while (spot.first && Clock::now() < deadline) {
    XSync(display, False);
    if (ShowsAt(display, spot.first, spot.second)) {
      Spot again = read();
      if (again.second == spot.second) return spot.second;
      spot = again;
      continue;
    }
    std::this_thread::sleep_for(20ms);
    spot = read();
  }
  return spot.second;
}

const Fl_Widget& WidgetOf(const TControl& control) {
  if (auto* pane = dynamic_cast<const TStaticText*>(&control)) return *pane->native().widget;
  return *static_cast<const TSpeedButton&>(control).native().widget;
}

ScreenRect ControlRectOnUi(const TControl& control) {
  ScreenRect client = WindowRectOnUi(*control.Owner().native().window);
  const Fl_Widget& widget = WidgetOf(control);
  return {client.left + widget.x(), client.top + widget.y(), widget.w(), widget.h()};
}

// A control's window and middle (on the UI thread).
Spot SpotOf(const TControl& control) {
  return {fl_xid(control.Owner().native().window.get()), ControlRectOnUi(control).Centre()};
}

// A control's middle, once the screen shows it.
ScreenPoint ShownCentre(const TControl& control) {
  return WhenShown([&] { return SpotOf(control); });
}

}  // namespace

namespace {

// On the screen where it will stay: a window manager has framed and placed it.
bool Viewable(Fl_Window& window) {
  XWindowAttributes attributes{};
  return window.shown() && XGetWindowAttributes(fl_display, fl_xid(&window), &attributes) &&
         attributes.map_state == IsViewable;
}

// What the screen shows of each control as the user leaves, once it shows
// what the server has on top there: a compositing manager catches up with a
// change some frames later, and moves a window within a frame that it redraws
// later still (mutter, as the desktop's text size changes its title bars).
void NoteShownControls() {
  std::vector<Spot> spots = ReadOnUi<std::vector<Spot>>([] {
    std::vector<Spot> found;
    for (const auto& form : Application->Forms()) {
      if (!form->Visible()) continue;
      for (const auto& control : form->Controls()) found.push_back(SpotOf(*control));
    }
    return found;
  });
  Display* display = UserDisplay();
  auto deadline = Clock::now() + kPatience;
  for (const auto& [xid, at] : spots) {
    XSync(display, False);
    while (!ShowsAt(display, xid, at) && OnTopAt(display, xid, at) == OnTop::Window && Clock::now() < deadline) {
      std::this_thread::sleep_for(20ms);
      XSync(display, False);
    }
  }
}

// The user sits down once the main window is on screen.
struct UserSession {
  const std::function<void()>* user;
  std::thread thread;
  std::atomic<bool> done{false};
  std::exception_ptr error;

  static void StartWhenShown(void* data) {
    auto* session = static_cast<UserSession*>(data);
    TForm* main = Application->MainForm();
    if (!main || !main->Visible() || !Viewable(*main->native().window)) return;
    Fl::remove_check(StartWhenShown, data);
    followInput = !fltk_backend::ManagerRuns();
    session->thread = std::thread([session] {
      try {
        (*session->user)();
        NoteShownControls();
      } catch (...) {
        session->error = std::current_exception();
      }
      session->done = true;
      Fl::awake([](void*) { Application->Terminate(); }, nullptr);
    });
  }
};

// The serial of the last message box seen in front, noted on the
// user-interface thread as its events come: a box that came up in front and
// lost it to another of the program's windows since (a click on a form that
// the box keeps disabled: mutter 48 activates that form) is answered where it
// stands, as a person answers it.
unsigned boxSeenInFront = 0;
void NoteBoxInFront(void*) {
  fltk_backend::OpenBox* box = fltk_backend::CurrentBox();
  if (box && box->serial != boxSeenInFront && fltk_backend::IsActive(*box->window)) boxSeenInFront = box->serial;
}

}  // namespace

int RunWithUser(const std::function<int()>& program, const std::function<void()>& user) {
  Fl::lock();  // lets the user thread wake the event loop
  UserSession session{&user, {}, {}, {}};
  Fl::add_check(UserSession::StartWhenShown, &session);
  Fl::add_check(NoteBoxInFront);
  int result = program();
  Fl::remove_check(UserSession::StartWhenShown, &session);
  Fl::remove_check(NoteBoxInFront);
  if (session.thread.joinable()) {
    while (!session.done) Fl::wait(0.05);
    session.thread.join();
    followInput = false;
  } else {
    session.error = std::make_exception_ptr(std::runtime_error("the program ended before its window was shown"));
  }
  Application->DestroyForms();
  Fl::flush();
  XSync(fl_display, False);
  programSquares.UntilGone();
  Fl::unlock();
  if (session.error) std::rethrow_exception(session.error);
  return result;
}

void OnUiThread(const std::function<void()>& fn) {
  struct Call {
    const std::function<void()>* fn;
    std::promise<void> done;
  } call{&fn, {}};
  std::future<void> done = call.done.get_future();
  Fl::awake(
      [](void* data) {
        auto* c = static_cast<Call*>(data);
        try {
          (*c->fn)();
          c->done.set_value();
        } catch (...) {
          c->done.set_exception(std::current_exception());
        }
      },
      &call);
  done.get();
}

bool WaitUntil(const std::function<bool()>& condition, milliseconds bound) {
  auto deadline = Clock::now() + bound;
  while (true) {
    if (ReadOnUi<bool>(condition)) return true;
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
}

void SettleInput() { Settle(); }

int DisplayScaled(int designPixels) {
  return ReadOnUi<int>([=] { return fltk_backend::Scale(designPixels); });
}

ScreenRect WorkArea() {
  return ReadOnUi<ScreenRect>([] {
    ScreenRect area;
    Fl::screen_work_area(area.left, area.top, area.width, area.height, 0);
    return area;
  });
}

ScreenRect ClientRectOnScreen(const TForm& form) {
  return ReadOnUi<ScreenRect>([&] { return WindowRectOnUi(*form.native().window); });
}

ScreenRect FrameRectOnScreen(const TForm& form) {
  return ReadOnUi<ScreenRect>([&] { return FrameRect(*form.native().window); });
}

ScreenRect RectOnScreen(const TControl& control) {
  return ReadOnUi<ScreenRect>([&] { return ControlRectOnUi(control); });
}

void MoveMouse(ScreenPoint at) {
  XTestFakeMotionEvent(UserDisplay(), -1, at.x, at.y, CurrentTime);
  Settle();
}

void PressMouse(ScreenPoint at, MouseButton button) {
  MoveMouse(at);
  XTestFakeButtonEvent(UserDisplay(), XButton(button), True, CurrentTime);
  Settle();
}

void ReleaseMouse(ScreenPoint at, MouseButton button) {
  MoveMouse(at);
  XTestFakeButtonEvent(UserDisplay(), XButton(button), False, CurrentTime);
  Settle();
}

void Click(ScreenPoint at, MouseButton button) {
  PressMouse(at, button);
  ReleaseMouse(at, button);
}

void Click(const TControl& control, MouseButton button) { Click(ShownCentre(control), button); }

void DoubleClick(ScreenPoint at, MouseButton button) {
  MoveMouse(at);
  Display* display = UserDisplay();
  for (int click = 0; click < 2; ++click) {
    XTestFakeButtonEvent(display, XButton(button), True, CurrentTime);
    XTestFakeButtonEvent(display, XButton(button), False, CurrentTime);
    Settle();
  }
}

void Hover(const TControl& control) { MoveMouse(ShownCentre(control)); }

void PressKey(Key key) {
  Display* display = UserDisplay();
  KeyCode code = XKeysymToKeycode(display, key == Key::Escape ? XK_Escape : XK_Return);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  Settle();
}

std::optional<std::string> VisibleTooltip() {
  return ReadOnUi<std::optional<std::string>>([]() -> std::optional<std::string> {
    Fl_Widget* target = Fl_Tooltip::current();
    if (!target || !target->tooltip()) return std::nullopt;
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window)) {
      // The tooltip is the one override-redirect window FLTK shows.
      if (window->override() && window->visible()) return std::string(target->tooltip());
    }
    return std::nullopt;
  });
}

namespace {

ScreenRect BoxButtonRect(fltk_backend::OpenBox& box, Fl_Widget* button) {
  ScreenRect client = WindowRectOnUi(*box.window);
  return {client.left + button->x(), client.top + button->y(), button->w(), button->h()};
}

}  // namespace

std::optional<MessageBoxView> OpenMessageBox() {
  return ReadOnUi<std::optional<MessageBoxView>>([]() -> std::optional<MessageBoxView> {
    fltk_backend::OpenBox* box = fltk_backend::CurrentBox();
    if (!box || !box->window->shown()) return std::nullopt;
    MessageBoxView view;
    view.title = box->window->label() ? box->window->label() : "";
    view.text = box->content.text;
    for (Fl_Widget* button : box->buttons) {
      view.buttons.emplace_back(button->label());
      view.buttonRects.push_back(BoxButtonRect(*box, button));
    }
    view.defaultButton = view.buttons.front();
    view.errorIcon = box->content.errorIcon;
    view.anyIcon = box->content.errorIcon;
    view.active = fltk_backend::IsActive(*box->window);
    view.frame = FrameRect(*box->window);
    view.client = WindowRectOnUi(*box->window);
    return view;
  });
}

void Dismiss(Dismissal how) {
  // The button's middle once the screen shows it; nowhere if the box is gone.
  auto button = [](bool ok) {
    return WhenShown([ok] {
      fltk_backend::OpenBox* box = fltk_backend::CurrentBox();
      if (!box) return Spot{};
      Fl_Widget* button = ok ? box->buttons.front() : box->buttons.back();
      return Spot{fl_xid(box->window), BoxButtonRect(*box, button).Centre()};
    });
  };
  auto xid = ReadOnUi<Window>([] {
    fltk_backend::OpenBox* box = fltk_backend::CurrentBox();
    return box ? fl_xid(box->window) : Window{0};
  });
  if (!xid) throw std::runtime_error("no message box to dismiss");
  // As a person waits for the box to come up in front before answering it:
  // a manager that is still bringing it up (mutter) takes a press on it for
  // itself, and the key goes where the keyboard focus is. A box that has
  // come up in front, and lost it since, is up.
  auto whenActive = [] {
    Require(WaitUntil([] {
              fltk_backend::OpenBox* box = fltk_backend::CurrentBox();
              return !box || box->serial == boxSeenInFront || fltk_backend::IsActive(*box->window);
            }),
            "the message box to come up in front");
  };
  switch (how) {
    case Dismissal::Ok: whenActive(); Click(button(true)); break;
    case Dismissal::Cancel: whenActive(); Click(button(false)); break;
    case Dismissal::Escape:
      button(true);
      whenActive();
      PressKey(Key::Escape);
      break;
    case Dismissal::CloseButton: SendDeleteWindow(UserDisplay(), xid); break;
  }
}

WindowView ViewOf(const TForm& form) {
  return ReadOnUi<WindowView>([&] {
    fltk_backend::FormWindow& window = *form.native().window;
    WindowView view;
    view.title = window.label() ? window.label() : "";
    view.visible = form.Visible();
    if (view.visible) view.client = WindowRectOnUi(window);
    view.acceptsInput = window.inputEnabled;
    view.active = fltk_backend::IsActive(window);
    fltk_backend::WindowHints hints = fltk_backend::ReadWindowHints(window);
    view.resizable = hints.resizable;
    view.minimizeBox = hints.minimizeBox;
    view.maximizeBox = hints.maximizeBox;
    view.toolWindow = hints.toolWindow;
    return view;
  });
}

std::string ShownText(const TStaticText& pane) {
  return ReadOnUi<std::string>([&] { return Pane(pane).Text(); });
}

TextLayout LayoutOf(const TStaticText& pane, std::string_view text) {
  std::string utf8 = Utf8FromWindows1252(text);
  return ReadOnUi<TextLayout>([&] {
    fltk_backend::PaneWidget& widget = Pane(pane);
    TextLayout layout;
    std::vector<fltk_backend::TextLine> lines = widget.LayoutOf(utf8);
    layout.lines = static_cast<int>(lines.size());
    layout.lineHeight = widget.LineHeight();
    layout.textHeight = layout.lines * layout.lineHeight;
    layout.areaHeight = widget.h() - 2 * widget.Edge();
    layout.areaWidth = widget.w() - 2 * widget.Edge();
    for (const auto& line : lines) {
      layout.widestLine = std::max(layout.widestLine, line.width);
      layout.lineTexts.push_back(JoinedRuns(line));
      auto& pieces = layout.pieces.emplace_back();
      for (const auto& run : line.runs) pieces.push_back({run.x, run.x + run.width});
    }
    return layout;
  });
}

void RequestClose(const TForm& form) {
  Window xid = ReadOnUi<Window>([&] { return fl_xid(form.native().window.get()); });
  SendDeleteWindow(UserDisplay(), xid);
}

void MoveForm(const TForm& form, ScreenPoint clientTopLeft) {
  struct Move {
    Window xid;
    ScreenPoint to;
  };
  // Once a window manager has framed and placed it, or it would place it
  // after the move. The program's windows place their frame's corner: the
  // client lies within.
  Require(WaitUntil([&] { return Viewable(*form.native().window); }), "the window to be viewable before it is moved");
  Move move = ReadOnUi<Move>([&] {
    Fl_Window& window = *form.native().window;
    fltk_backend::ScreenFrame frame = fltk_backend::FrameOf(window);
    return Move{fl_xid(&window), {clientTopLeft.x - frame.leftEdge, clientTopLeft.y - frame.topEdge}};
  });
  auto clientCorner = [&] {
    ScreenRect client = ReadOnUi<ScreenRect>([&] { return WindowRectOnUi(*form.native().window); });
    return ScreenPoint{client.left, client.top};
  };
  ScreenPoint before = clientCorner();
  XMoveWindow(UserDisplay(), move.xid, move.to.x, move.to.y);
  Settle();
  // A manager moves it in its own time, and may keep it elsewhere (mutter
  // keeps a window whole on a small screen): once it is where it was asked,
  // or has left where it was and stands still, the caller goes on from there.
  auto deadline = Clock::now() + kPatience;
  ScreenPoint now = clientCorner();
  while (now != clientTopLeft && Clock::now() < deadline) {
    std::this_thread::sleep_for(100ms);
    ScreenPoint next = clientCorner();
    if (now != before && next == now) break;
    now = next;
  }
}

namespace {

// The resident pages of this process, the program's, in KiB.
[[maybe_unused]] long ResidentKib() {
  long pages = 0, resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

std::vector<ResourceCount> ProgramResources() {
  // The program's connection is the client that made its main window.
  Window own = ReadOnUi<Window>([] { return fl_xid(Application->MainForm()->native().window.get()); });
  Display* display = UserDisplay();
  std::vector<ResourceCount> counts;
  int clientCount = 0;
  XResClient* clients = nullptr;
  XID base = 0;
  if (own && XResQueryClients(display, &clientCount, &clients)) {
    for (int i = 0; i < clientCount; ++i)
      if ((own & ~clients[i].resource_mask) == clients[i].resource_base) base = clients[i].resource_base;
    XFree(clients);
  }
  int typeCount = 0;
  XResType* types = nullptr;
  if (base && XResQueryClientResources(display, base, &typeCount, &types)) {
    for (int i = 0; i < typeCount; ++i) {
      char* name = XGetAtomName(display, types[i].resource_type);
      counts.push_back({std::string("X ") + (name ? name : "?"), static_cast<long>(types[i].count), 0});
      if (name) XFree(name);
    }
    XFree(types);
  }
  if (counts.empty()) throw std::runtime_error("the X server does not tell the program's resources");
#ifndef __SANITIZE_ADDRESS__  // which keeps freed memory aside; its leak check stands in
  counts.push_back({"resident KiB", ResidentKib(), 1024});
#endif
  return counts;
}

std::vector<std::uint32_t> ReadScreen(const ScreenRect& area) {
  Display* display = UserDisplay();
  XSync(display, False);
  XImage* image = XGetImage(display, DefaultRootWindow(display), area.left, area.top,
                            static_cast<unsigned>(area.width), static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  if (!image) throw std::runtime_error("cannot read the screen");
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(area.width) * area.height);
  for (int y = 0; y < area.height; ++y)
    for (int x = 0; x < area.width; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF);
  XDestroyImage(image);
  return pixels;
}

void SaveScreenshot(const ScreenRect& area, const std::string& pngPath) {
  if (!WritePng(pngPath, area.width, area.height, ScreenPixels(area)))
    throw std::runtime_error("cannot write " + pngPath);
}

// The program as its own process.

struct ProgramProcess::Native {
  pid_t pid = -1;
  std::optional<int> status;
  ShownSquares squares;
};

ProgramProcess::ProgramProcess(const std::string& path) : native_(std::make_unique<Native>()) {
  native_->pid = fork();
  if (native_->pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // not left running if the test dies
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (native_->pid < 0) throw std::runtime_error("cannot start " + path);
}

ProgramProcess::~ProgramProcess() {
  if (!native_->status) {
    kill(native_->pid, SIGKILL);
    waitpid(native_->pid, nullptr, 0);
  }
  try {
    native_->squares.UntilGone();
  } catch (const std::exception&) {  // no screen to read: nothing shown on it
  }
}

namespace {

bool OfProcess(Display* display, Window window, pid_t pid) {
  std::vector<unsigned long> owner =
      fltk_backend::ReadLongs(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 1);
  return owner.size() == 1 && static_cast<pid_t>(owner.front()) == pid;
}

// A top-level window is the root's child, or, under a window manager, inside
// the manager's frame windows.
std::optional<Window> FindViewableWindow(Display* display, std::string_view title, pid_t pid, Window under = 0,
                                         int depth = 0) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  std::optional<Window> found;
  if (!under) under = DefaultRootWindow(display);
  if (depth > 3 || !XQueryTree(display, under, &root, &parent, &children, &count)) return found;
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    if (WindowName(display, children[i]) == title && OfProcess(display, children[i], pid))
      found = children[i];
    else
      found = FindViewableWindow(display, title, pid, children[i], depth + 1);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

std::optional<ScreenRect> ProgramProcess::WaitForWindow(std::string_view title, milliseconds bound) {
  Display* display = UserDisplay();
  LookingAtOthers looking;
  auto deadline = Clock::now() + bound;
  while (Clock::now() < deadline) {
    if (auto window = FindViewableWindow(display, title, native_->pid)) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(display, *window, &attributes)) {
        ScreenRect client = RootRect(display, *window, attributes.width, attributes.height);
        // Once the manager has shown it; where nothing covers it, once the
        // screen shows it there.
        switch (OnTopAt(display, *window, client.Centre())) {
          case OnTop::Window:
            if (ShowsAt(display, *window, client.Centre(), native_->squares)) return client;
            break;
          case OnTop::Manager: break;
          default: return client;
        }
      }
    }
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

void ProgramProcess::RequestClose(std::string_view title) {
  Display* display = UserDisplay();
  LookingAtOthers looking;
  if (auto window = FindViewableWindow(display, title, native_->pid)) SendDeleteWindow(display, *window);
}

std::optional<int> ProgramProcess::WaitForExit(milliseconds bound) {
  auto deadline = Clock::now() + bound;
  while (!native_->status && Clock::now() < deadline) {
    int status = 0;
    if (waitpid(native_->pid, &status, WNOHANG) == native_->pid) {
      native_->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      native_->squares.UntilGone();
    } else
      std::this_thread::sleep_for(20ms);
  }
  return native_->status;
}

}  // namespace vcl::testing
