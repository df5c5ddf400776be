// A screen reader that asks a running program anything, at random, through
// Microsoft Active Accessibility, from a process of its own, and times every
// answer: objects from its windows and from any point of the screen, and
// every question of IAccessible with child numbers of every kind, kept
// objects asked again after their windows have gone.
//
//   question_reader <process id> <seed> <questions>
//
// It never uses a default action of a live control on its own: what it
// presses, it presses when told on its standard input ("press main 0",
// "press about 1": a form by its part, a control by its place in the form's
// table), answering "pressed 0x<result>", so that whoever drives the program
// knows of every press. Once it has asked its questions it writes its
// account, one line, "asked ...", and asks on until its input ends, when it
// writes its account again: its questions last as long as the session.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/wine/screen_reader.h"

namespace {

using namespace screen_reader;
using Clock = std::chrono::steady_clock;

// A question may wait for the program's thread 2 s; beyond that, with a
// margin for a machine busy with other work, it is late.
constexpr double kLateMs = 3000;

std::mutex output;

void Say(const std::string& line) {
  std::lock_guard lock(output);
  std::string text = line + "\n";
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// The program's windows, top-level and child, shown or not.
std::vector<HWND> WindowsOf(DWORD process) {
  struct Search {
    DWORD process;
    std::vector<HWND> found;
  } search{process, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != s->process) return TRUE;
        s->found.push_back(window);
        EnumChildWindows(
            window,
            [](HWND child, LPARAM list) -> BOOL {
              reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
              return TRUE;
            },
            reinterpret_cast<LPARAM>(&s->found));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// An object the reader holds, with the window it stands for where known.
struct Held {
  IAccessible* object = nullptr;
  HWND window = nullptr;
};

class Questions {
public:
  Questions(DWORD process, unsigned long seed) : process_(process), random_(static_cast<std::mt19937::result_type>(seed)) {}
  // Until `stop` is set, with an account once `count` are asked; on the
  // thread whose COM the objects it holds belong to, which lets them go at
  // the end.
  void Run(long count, const std::atomic<bool>& stop) {
    started_ = Clock::now();
    while (!stop) {
      if (asked_ % 20 == 0) Look();
      Time(Ask());
      if (++asked_ % 10000 == 0) Say(Account("progress:"));
      if (asked_ == count) Say(Account("asked"));
    }
    Say(Account("asked"));
    for (std::vector<Held>* list : {&held_, &box_})
      for (Held& held : *list) held.object->Release();
    held_.clear();
    box_.clear();
  }

  // A question held far beyond the bound ends the reader with its account:
  // one that never returns would otherwise keep it waiting for good.
  void Watch(const std::atomic<bool>& stop) {
    while (!stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      std::lock_guard lock(asking_);
      if (!askedSince_ || Clock::now() - *askedSince_ < std::chrono::seconds(20)) continue;
      Say("late: " + askingWhat_ + ", held for more than 20 s");
      ++late_;
      Say(Account("asked"));
      ExitProcess(3);
    }
  }

private:
  std::string Account(const char* head) const {
    double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
    char line[400];
    std::snprintf(line, sizeof line, "%s %ld questions in %.1f s, %ld of them of windows gone; slowest %.1f ms: %s; late %ld",
                  head, asked_, seconds, ofGone_, slowest_, slowestWhat_.c_str(), late_);
    return line;
  }

  // One question: what it was, and how long its answer took.
  struct Asked {
    std::string what;
    double ms;
  };

  void Time(const Asked& asked) {
    if (asked.ms > slowest_) slowest_ = asked.ms, slowestWhat_ = asked.what;
    if (asked.ms > kLateMs) {
      ++late_;
      char line[200];
      std::snprintf(line, sizeof line, "late: %s, %.1f ms", asked.what.c_str(), asked.ms);
      Say(line);
    }
  }

  template <class Question>
  Asked Timed(std::string what, Question question) {
    auto start = Clock::now();
    {
      std::lock_guard lock(asking_);
      askedSince_ = start;
      askingWhat_ = what;
    }
    question();
    std::lock_guard lock(asking_);
    askedSince_.reset();
    return {std::move(what), std::chrono::duration<double, std::milli>(Clock::now() - start).count()};
  }

  // The program's windows; a message box's objects are kept until the next
  // box opens, to be asked again once it has closed.
  void Look() {
    windows_ = WindowsOf(process_);
    for (HWND window : windows_) {
      wchar_t name[16] = {};
      if (window == boxWindow_ || GetParent(window) || !GetClassNameW(window, name, 16) || name != std::wstring(L"#32770"))
        continue;
      for (Held& held : box_) held.object->Release();
      box_.clear();
      boxWindow_ = window;
      std::vector<HWND> parts = ControlsOf(window);
      parts.push_back(window);
      for (HWND part : parts)
        for (LONG id : {OBJID_CLIENT, OBJID_WINDOW}) {
          IAccessible* object = Reader::ObjectOf(part, id);
          if (object) box_.push_back({object, part});
        }
    }
  }

  unsigned Below(unsigned n) { return static_cast<unsigned>(random_() % n); }
  template <class T, std::size_t N>
  T OneOf(const T (&choices)[N]) { return choices[Below(N)]; }

  // Anywhere: on the screen mostly, off it, and at the ends of the range.
  POINT AnyPoint() {
    constexpr LONG kFar[] = {-1, -32000, INT_MIN, INT_MAX, 5000, 1 << 20};
    if (Below(5)) return {static_cast<LONG>(Below(1400)) - 60, static_cast<LONG>(Below(1100)) - 40};
    return {Below(2) ? OneOf(kFar) : static_cast<LONG>(Below(1280)), Below(2) ? OneOf(kFar) : static_cast<LONG>(Below(1024))};
  }

  // A child to ask about, of every type and value; the object itself most often.
  VARIANT AnyChild() {
    VARIANT child{};
    switch (Below(14)) {
      case 0: case 1: case 2: case 3: case 4: child.vt = VT_I4; child.lVal = CHILDID_SELF; break;
      case 5: child.vt = VT_I4; child.lVal = static_cast<LONG>(Below(10)) + 1; break;
      case 6: {
        constexpr LONG kOdd[] = {-1, -2, -4, INT_MIN, INT_MAX, 1 << 20, 100, 0x7FFF};
        child.vt = VT_I4;
        child.lVal = OneOf(kOdd);
        break;
      }
      case 7: break;  // VT_EMPTY
      case 8: child.vt = VT_I2; child.iVal = static_cast<SHORT>(static_cast<int>(Below(4)) - 1); break;
      case 9: child.vt = VT_UI4; child.ulVal = Below(2) ? Below(3) : 0xFFFFFFFFu; break;
      case 10:
        child.vt = VT_BSTR;
        child.bstrVal = Below(2) ? nullptr : SysAllocString(Below(2) ? L"0" : L"1");
        break;
      case 11: child.vt = VT_DISPATCH; child.pdispVal = nullptr; break;
      case 12: {
        const double kReals[] = {0.0, 1.0, -1.5, 1e300, std::nan("")};
        child.vt = VT_R8;
        child.dblVal = OneOf(kReals);
        break;
      }
      default: {
        constexpr VARTYPE kOthers[] = {VT_NULL, VT_BOOL, VT_ERROR, VT_I8, VT_UNKNOWN, VT_UI1};
        child.vt = OneOf(kOthers);
        if (child.vt != VT_UNKNOWN) child.llVal = Below(2);  // an interface only as null
        break;
      }
    }
    return child;
  }

  // Whether a child could mean the object itself: a number that is 0,
  // whatever its type, or nothing.
  static bool MaybeSelf(const VARIANT& child) {
    VARIANT number{}, asked = child;
    if (child.vt == VT_EMPTY || child.vt == VT_NULL || child.vt == VT_ERROR) return true;
    if (FAILED(VariantChangeType(&number, &asked, 0, VT_R8))) return child.vt != VT_DISPATCH && child.vt != VT_UNKNOWN;
    return number.dblVal == 0 || std::isnan(number.dblVal);
  }

  void Keep(IAccessible* object, HWND window) {
    if (!object) return;
    if (!window) WindowFromAccessibleObject(object, &window);
    if (held_.size() < 48) {
      held_.push_back({object, window});
      return;
    }
    Held& out = held_[Below(static_cast<unsigned>(held_.size()))];
    out.object->Release();
    out = {object, window};
  }
  void KeepDispatch(IDispatch* dispatch) {
    if (!dispatch) return;
    IAccessible* object = nullptr;
    if (SUCCEEDED(dispatch->QueryInterface(IID_IAccessible, reinterpret_cast<void**>(&object)))) Keep(object, nullptr);
    dispatch->Release();
  }
  // An answer of VT_DISPATCH is an object to ask later; any answer is cleared.
  void KeepAnswer(VARIANT& answer) {
    if (answer.vt == VT_DISPATCH && answer.pdispVal) {
      KeepDispatch(answer.pdispVal);
      answer.vt = VT_EMPTY;
    }
    VariantClear(&answer);
  }

  Asked FromWindow() {
    constexpr LONG kObjects[] = {OBJID_CLIENT, OBJID_CLIENT, OBJID_CLIENT, OBJID_WINDOW, OBJID_TITLEBAR,
                                 OBJID_MENU,   OBJID_SYSMENU, OBJID_VSCROLL, OBJID_CARET, OBJID_CURSOR,
                                 OBJID_ALERT,  OBJID_NATIVEOM, 1, 12345, INT_MIN, INT_MAX};
    if (windows_.empty()) return {"no window", 0};
    HWND window = windows_[Below(static_cast<unsigned>(windows_.size()))];
    LONG id = OneOf(kObjects);
    return Timed("AccessibleObjectFromWindow " + std::to_string(id), [&] {
      IAccessible* object = nullptr;
      if (SUCCEEDED(AccessibleObjectFromWindow(window, static_cast<DWORD>(id), IID_IAccessible,
                                               reinterpret_cast<void**>(&object))) && object)
        Keep(object, window);
    });
  }

  Asked FromPoint() {
    POINT at = AnyPoint();
    return Timed("AccessibleObjectFromPoint", [&] {
      IAccessible* object = nullptr;
      VARIANT child{};
      if (SUCCEEDED(AccessibleObjectFromPoint(at, &object, &child)) && object) Keep(object, nullptr);
      VariantClear(&child);
    });
  }

  Asked Ask() {
    if (held_.empty() || Below(8) == 0) return Below(3) ? FromWindow() : FromPoint();
    const std::vector<Held>& from = box_.empty() || Below(4) ? held_ : box_;
    Held held = from[Below(static_cast<unsigned>(from.size()))];
    held.object->AddRef();
    bool gone = held.window && !IsWindow(held.window);
    if (gone) ++ofGone_;
    VARIANT child = AnyChild();
    Asked asked = Method(held, gone, child);
    VariantClear(&child);
    held.object->Release();
    return asked;
  }

  Asked Method(const Held& held, bool gone, const VARIANT& child) {
    IAccessible* o = held.object;
    using Text = HRESULT (STDMETHODCALLTYPE IAccessible::*)(VARIANT, BSTR*);
    struct TextQuestion {
      const char* what;
      Text get;
    };
    static const TextQuestion kTexts[] = {
        {"get_accName", &IAccessible::get_accName},
        {"get_accValue", &IAccessible::get_accValue},
        {"get_accDescription", &IAccessible::get_accDescription},
        {"get_accHelp", &IAccessible::get_accHelp},
        {"get_accKeyboardShortcut", &IAccessible::get_accKeyboardShortcut},
        {"get_accDefaultAction", &IAccessible::get_accDefaultAction},
    };
    switch (Below(18)) {
      case 0: case 1: case 2: {
        const TextQuestion& q = OneOf(kTexts);
        return Timed(q.what, [&] {
          BSTR text = nullptr;
          (o->*q.get)(child, &text);
          SysFreeString(text);
        });
      }
      case 3:
        return Timed("get_accRole", [&] {
          VARIANT role{};
          o->get_accRole(child, &role);
          VariantClear(&role);
        });
      case 4:
        return Timed("get_accState", [&] {
          VARIANT state{};
          o->get_accState(child, &state);
          VariantClear(&state);
        });
      case 5:
        return Timed("accLocation", [&] {
          LONG x = 0, y = 0, w = 0, h = 0;
          o->accLocation(&x, &y, &w, &h, child);
        });
      case 6:
        return Timed("get_accHelpTopic", [&] {
          BSTR file = nullptr;
          LONG topic = 0;
          o->get_accHelpTopic(&file, child, &topic);
          SysFreeString(file);
        });
      case 7:
        return Timed("get_accChildCount", [&] {
          LONG count = 0;
          o->get_accChildCount(&count);
        });
      case 8:
        return Timed("get_accChild", [&] {
          IDispatch* found = nullptr;
          if (SUCCEEDED(o->get_accChild(child, &found))) KeepDispatch(found);
        });
      case 9:
        return Timed("get_accParent", [&] {
          IDispatch* parent = nullptr;
          if (SUCCEEDED(o->get_accParent(&parent))) KeepDispatch(parent);
        });
      case 10: {
        constexpr LONG kDirections[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 0x100, INT_MIN, INT_MAX};
        LONG direction = OneOf(kDirections);
        return Timed("accNavigate " + std::to_string(direction), [&] {
          VARIANT end{};
          if (SUCCEEDED(o->accNavigate(direction, child, &end))) KeepAnswer(end);
          else VariantClear(&end);
        });
      }
      case 11: {
        POINT at = AnyPoint();
        return Timed("accHitTest", [&] {
          VARIANT found{};
          if (SUCCEEDED(o->accHitTest(at.x, at.y, &found))) KeepAnswer(found);
          else VariantClear(&found);
        });
      }
      case 12:
        return Timed(Below(2) ? "get_accFocus" : "get_accSelection", [&] {
          VARIANT found{};
          HRESULT result = Below(2) ? o->get_accFocus(&found) : o->get_accSelection(&found);
          if (SUCCEEDED(result)) KeepAnswer(found);
          else VariantClear(&found);
        });
      case 13: {
        constexpr LONG kStarts[] = {0, 0, 1, 2, -1, INT_MAX};
        LONG start = OneOf(kStarts), count = static_cast<LONG>(Below(12));
        return Timed("AccessibleChildren", [&] {
          std::vector<VARIANT> children(static_cast<std::size_t>(count) + 1);
          LONG obtained = 0;
          if (SUCCEEDED(AccessibleChildren(o, start, count, children.data(), &obtained)))
            for (LONG i = 0; i < std::min(obtained, count); ++i) KeepAnswer(children[static_cast<std::size_t>(i)]);
        });
      }
      case 14: {
        // Neither the focus nor the selection: those would move the
        // program's focus, which a reader does only when its user asks.
        constexpr LONG kFlags[] = {SELFLAG_NONE, 0x20, 0x100};
        return Timed("accSelect", [&] { o->accSelect(OneOf(kFlags), child); });
      }
      default:
        // The default action: of a child that is not the object itself, or
        // of an object whose window has gone. A live control is pressed
        // only when the one driving the program says so.
        if (!gone && MaybeSelf(child)) return Timed("get_accDefaultAction", [&] {
            BSTR action = nullptr;
            o->get_accDefaultAction(child, &action);
            SysFreeString(action);
          });
        return Timed(gone ? "accDoDefaultAction, window gone" : "accDoDefaultAction of a child",
                     [&] { o->accDoDefaultAction(child); });
    }
  }

  DWORD process_;
  std::mt19937 random_;
  Clock::time_point started_;
  std::mutex asking_;  // what is being asked, and since when, for Watch
  std::optional<Clock::time_point> askedSince_;
  std::string askingWhat_;
  std::vector<HWND> windows_;
  std::vector<Held> held_, box_;
  HWND boxWindow_ = nullptr;
  long asked_ = 0, ofGone_ = 0, late_ = 0;
  double slowest_ = 0;
  std::string slowestWhat_ = "none";
};

// The control at `index` of the form whose title is `title`, in this process.
HWND ControlOf(DWORD process, const wchar_t* title, std::size_t index) {
  for (HWND window : WindowsOf(process)) {
    if (GetParent(window) || TextOf(window) != title) continue;
    std::vector<HWND> controls = ControlsOf(window);
    return index < controls.size() ? controls[index] : nullptr;
  }
  return nullptr;
}

// Presses, one a line, until the input ends.
void ServePresses(DWORD process) {
  Reader reader;
  std::string line;
  char c = 0;
  DWORD read = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &read, nullptr) && read == 1) {
    if (c != '\n') {
      line += c;
      continue;
    }
    char form[16] = {};
    unsigned index = 0;
    HRESULT result = E_INVALIDARG;
    if (std::sscanf(line.c_str(), "press %15s %u", form, &index) == 2) {
      HWND control = ControlOf(process, std::string(form) == "about" ? L"A proposito..." : L"Quirandel By Pomeletto",
                               index);
      IAccessible* object = control ? Reader::ObjectOf(control) : nullptr;
      result = object ? object->accDoDefaultAction(kSelf) : CO_E_OBJNOTCONNECTED;
      if (object) object->Release();
    }
    char answer[40];
    std::snprintf(answer, sizeof answer, "pressed 0x%08lx", static_cast<unsigned long>(result));
    Say(answer);
    line.clear();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: question_reader <process id> <seed> <questions>\n");
    return 2;
  }
  DWORD process = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
  unsigned long seed = std::strtoul(argv[2], nullptr, 10);
  long count = std::strtol(argv[3], nullptr, 10);
  std::atomic<bool> stop = false;
  Questions questions(process, seed);
  std::thread asking([&] {
    Reader reader;
    questions.Run(count, stop);
  });
  std::thread watching([&] { questions.Watch(stop); });
  ServePresses(process);
  // The input has ended: whoever drove the program is done with it.
  stop = true;
  asking.join();
  watching.join();
  return 0;
}
