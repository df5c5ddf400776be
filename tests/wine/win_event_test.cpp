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

  bool Matches(const WinEvent& seen) const {
    return seen.event == event && seen.window == window && seen.object == object && seen.child == CHILDID_SELF &&
           (name.empty() || seen.name == name);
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

// The couplet's two statements, each as its pane's name changes and as the
// live region that it is speaks.
std::vector<Expected> CoupletSaid(HWND pane1, HWND pane2, int couplet) {
  const Couplet& c = *GetCouplet(couplet);
  return {{EVENT_OBJECT_NAMECHANGE, pane1, OBJID_CLIENT, Wide(c.text1)},
          {EVENT_OBJECT_LIVEREGIONCHANGED, pane1, OBJID_CLIENT, Wide(c.text1)},
          {EVENT_OBJECT_NAMECHANGE, pane2, OBJID_CLIENT, Wide(c.text2)},
          {EVENT_OBJECT_LIVEREGIONCHANGED, pane2, OBJID_CLIENT, Wide(c.text2)}};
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
  IAccessible* client = Reader::ObjectOf(window);
  if (!client) return texts;
  VARIANT children[16];
  LONG count = 0;
  if (SUCCEEDED(AccessibleChildren(client, 0, 16, children, &count))) {
    for (LONG i = 0; i < count; ++i) {
      if (children[i].vt == VT_DISPATCH && children[i].pdispVal) {
        IAccessible* child = nullptr;
        if (SUCCEEDED(children[i].pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&child)))) {
          // A child window's window object: its client is what it shows.
          IAccessible* shown = nullptr;
          HWND childWindow = nullptr;
          if (SUCCEEDED(WindowFromAccessibleObject(child, &childWindow)) && childWindow)
            shown = Reader::ObjectOf(childWindow);
          VARIANT role{};
          if (shown && shown->get_accRole(kSelf, &role) == S_OK && role.vt == VT_I4 &&
              role.lVal == ROLE_SYSTEM_STATICTEXT)
            texts.push_back(Reader::Text(shown, &IAccessible::get_accName));
          if (shown) shown->Release();
          child->Release();
        }
      }
      VariantClear(&children[i]);
    }
  }
  client->Release();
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
  HWND bc1 = controls[0], help = controls[4], pane1 = controls[5], pane2 = controls[6];

  EXPECT_FALSE(Loaded(process, L"oleacc.dll")) << "nothing of accessibility loads before a reader asks";
  WinEventRecorder recorder(process);
  Reader::Ask(pane1);  // a reader looks at the panes, and from then on hears them
  Reader::Ask(pane2);
  EXPECT_TRUE(Loaded(process, L"oleacc.dll"));

  ASSERT_TRUE(Reader::DoDefaultAction(bc1));
  EXPECT_TRUE(Hear(recorder, "a choice: couplet 2", CoupletSaid(pane1, pane2, 2)));
  for (int next : {3, 4}) {
    ASSERT_TRUE(Reader::DoDefaultAction(bc1));
    EXPECT_TRUE(Hear(recorder, "a choice", CoupletSaid(pane1, pane2, next)));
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
  std::vector<Expected> boxCloses = CoupletSaid(pane1, pane2, 1);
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
