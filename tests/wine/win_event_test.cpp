// What a screen reader hears from the program without asking: the WinEvents
// it raises, received from another process by an out-of-context hook as a
// reader installs one, each with the name that its object gives at that moment.
#include "tests/wine/screen_reader.h"

#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "key/key_table.h"
#include "ui/uAbout.h"
#include "vcl/testing.h"

namespace {

using namespace screen_reader;
using vcl::testing::Eventually;
using vcl::testing::ProgramProcess;

struct Expected {
  DWORD event;
  HWND window;
  LONG object;
  std::wstring name;  // what the object says when the hook asks; empty: anything
  std::wstring description = {};  // likewise

  bool Matches(const WinEvent& seen) const {
    return seen.event == event && seen.window == window && seen.object == object && seen.child == CHILDID_SELF &&
           (name.empty() || seen.name == name) && (description.empty() || seen.description == description);
  }
};

// Whether the events heard hold these, in this order (others may come between).
bool HeardInOrder(const std::vector<WinEvent>& heard, const std::vector<Expected>& expected) {
  auto next = heard.begin();
  for (const Expected& e : expected) {
    next = std::find_if(next, heard.end(), [&](const WinEvent& seen) { return e.Matches(seen); });
    if (next == heard.end()) return false;
    ++next;
  }
  return true;
}

// Waits for them, then shows what was heard and starts listening afresh.
bool Hear(WinEventRecorder& recorder, const char* step, const std::vector<Expected>& expected) {
  bool heard = Eventually([&] { return HeardInOrder(recorder.Events(), expected); });
  std::cout << step << ":\n";
  for (const WinEvent& event : recorder.Events()) std::cout << "  " << event.ToString() << "\n";
  recorder.Clear();
  return heard;
}

// Whether the system tells a reader of its own message box as Windows does:
// the box comes to the foreground, the focus goes to its default button, and
// the dialog ends as it closes. Wine does from Wine 10 on; Wine 8 raises none
// of these.
bool SystemTellsOfItsMessageBox() {
  using Version = const char*(CDECL*)();
  auto version = reinterpret_cast<Version>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
  return !version || std::atoi(version()) >= 10;
}

bool Said(const std::vector<WinEvent>& heard, DWORD event) {
  return std::any_of(heard.begin(), heard.end(), [&](const WinEvent& seen) { return seen.event == event; });
}

// The main window's statements and the buttons that confirm them.
struct Choices {
  HWND pane1, bc1, pane2, bc2;
};

// The couplet's two statements, each as its pane's name changes and as the
// live region that it is speaks, and as the description of its button.
std::vector<Expected> CoupletSaid(const Choices& c, int couplet) {
  const Couplet& texts = *GetCouplet(couplet);
  const std::wstring text1 = Wide(texts.text1), text2 = Wide(texts.text2);
  return {{EVENT_OBJECT_NAMECHANGE, c.pane1, OBJID_CLIENT, text1},
          {EVENT_OBJECT_LIVEREGIONCHANGED, c.pane1, OBJID_CLIENT, text1},
          {EVENT_OBJECT_DESCRIPTIONCHANGE, c.bc1, OBJID_CLIENT, L"carattere corretto", text1},
          {EVENT_OBJECT_NAMECHANGE, c.pane2, OBJID_CLIENT, text2},
          {EVENT_OBJECT_LIVEREGIONCHANGED, c.pane2, OBJID_CLIENT, text2},
          {EVENT_OBJECT_DESCRIPTIONCHANGE, c.bc2, OBJID_CLIENT, L"carattere corretto", text2}};
}

// Whether the process has loaded the library. Wine loads ole32 into every
// program of its own accord; oleacc only our answers to a reader load.
bool Loaded(DWORD process, const wchar_t* library) {
  bool found = false;
  HANDLE handle = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, process);
  HMODULE modules[512];
  DWORD bytes = 0;
  if (handle && EnumProcessModules(handle, modules, sizeof modules, &bytes)) {
    for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < std::size(modules); ++i) {
      wchar_t name[MAX_PATH] = {};
      GetModuleBaseNameW(handle, modules[i], name, MAX_PATH);
      found = found || _wcsicmp(name, library) == 0;
    }
  }
  if (handle) CloseHandle(handle);
  return found;
}

// The names of the static texts that a reader finds in a window's client
// object, walking its children as it does to read a dialog box's text.
std::vector<std::wstring> TextsInside(HWND window) {
  std::vector<std::wstring> texts;
  for (HWND child : ChildWindowsAsRead(window)) {
    // A child window's window object: its client is what it shows.
    Answer shown = child ? Reader::Ask(child) : Answer{};
    if (shown.role == ROLE_SYSTEM_STATICTEXT) texts.push_back(shown.name);
  }
  return texts;
}

TEST(WinEvents, AReaderHearsEachCoupletTheAnnouncementsEndAndTheAboutWindow) {
  Reader reader;
  ProgramProcess program(QUIRANDEL_EXE);
  HWND main = ShownMainWindow(program);
  ASSERT_TRUE(main);
  DWORD process = 0;
  GetWindowThreadProcessId(main, &process);
  std::vector<HWND> controls = ControlsOf(main);
  ASSERT_EQ(controls.size(), 7u);
  const Choices choices{controls[0], controls[1], controls[2], controls[3]};
  HWND bc1 = choices.bc1, help = controls[6];

  EXPECT_FALSE(Loaded(process, L"oleacc.dll")) << "nothing of accessibility loads before a reader asks";
  WinEventRecorder recorder(process);
  Reader::Ask(choices.pane1);  // a reader looks at the panes, and from then on hears them
  Reader::Ask(choices.pane2);
  EXPECT_TRUE(Loaded(process, L"oleacc.dll"));

  ASSERT_TRUE(Reader::DoDefaultAction(bc1));
  EXPECT_TRUE(Hear(recorder, "a choice: couplet 2", CoupletSaid(choices, 2)));
  for (int next : {3, 4}) {
    ASSERT_TRUE(Reader::DoDefaultAction(bc1));
    EXPECT_TRUE(Hear(recorder, "a choice", CoupletSaid(choices, next)));
  }

  ASSERT_TRUE(Reader::DoDefaultAction(bc1));
  HWND box = WaitForTopLevel(L"#32770", L"Lithops Identificato");
  ASSERT_TRUE(box) << "1, 1, 1, 1 announces the species";
  EXPECT_FALSE(Said(recorder.Events(), EVENT_OBJECT_LIVEREGIONCHANGED)) << "nothing talks over the announcement";
  const bool toldOfTheBox = SystemTellsOfItsMessageBox();
  std::vector<Expected> boxOpens;
  if (toldOfTheBox)
    boxOpens = {{EVENT_SYSTEM_FOREGROUND, box, OBJID_WINDOW, {}},
                {EVENT_OBJECT_FOCUS, GetDlgItem(box, IDOK), OBJID_CLIENT, {}}};
  EXPECT_TRUE(Hear(recorder, "the announcement opens (the system's message box)", boxOpens));
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  std::vector<Expected> boxCloses = CoupletSaid(choices, 1);
  if (toldOfTheBox) boxCloses.insert(boxCloses.begin(), {EVENT_SYSTEM_DIALOGEND, box, OBJID_WINDOW, {}});
  EXPECT_TRUE(Hear(recorder, "the announcement closes: couplet 1", boxCloses));

  ASSERT_TRUE(Reader::DoDefaultAction(help));
  HWND about = WaitForTopLevel(nullptr, L"A proposito...");
  ASSERT_TRUE(about);
  EXPECT_TRUE(Hear(recorder, "the About window opens", {{EVENT_SYSTEM_DIALOGSTART, about, OBJID_WINDOW, {}}}));
  // What a reader then reads of the dialog box: its title, and its text.
  EXPECT_EQ(Reader::Ask(about).name, L"A proposito...");
  std::vector<std::wstring> texts = TextsInside(about);
  EXPECT_EQ(texts, std::vector<std::wstring>{Wide(AboutText)});
  ASSERT_TRUE(Reader::DoDefaultAction(ControlsOf(about)[1]));
  EXPECT_TRUE(Hear(recorder, "the About window closes", {{EVENT_SYSTEM_DIALOGEND, about, OBJID_WINDOW, {}}}));

  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), std::optional<int>(0));
}

}  // namespace
