// What a screen reader finds in the program, asked from another process
// through Microsoft Active Accessibility, as a reader asks: each control's
// role and name, and the buttons' default action walking the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "key/key_table.h"
#include "tests/wine/screen_reader.h"
#include "vcl/testing.h"

namespace {

using namespace screen_reader;
using namespace vcl::testing;

// The window a reader's object stands for, as it says through IOleWindow
// (what WindowFromAccessibleObject asks), or nullptr.
HWND WindowOf(IDispatch* object) {
  IOleWindow* window = nullptr;
  if (!object || FAILED(object->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)))) return nullptr;
  HWND handle = nullptr;
  window->GetWindow(&handle);
  window->Release();
  return handle;
}

TEST(Accessibility, AReaderFindsNamedControlsAndTheButtonsWalkTheKey) {
  Reader reader;
  ProgramProcess program(QUIRANDEL_EXE);
  HWND main = ShownMainWindow(program);
  ASSERT_TRUE(main);

  Answer window = Reader::Ask(main);
  std::cout << "main window: role " << window.role << ", name \"" << Narrow(window.name) << "\"\n";
  EXPECT_EQ(window.role, ROLE_SYSTEM_CLIENT);
  EXPECT_EQ(window.name, L"Quirandel By Pomeletto");

  struct Row {
    long role;
    std::wstring name;
  };
  const Couplet& first = *GetCouplet(1);
  const Row rows[] = {
      {ROLE_SYSTEM_PUSHBUTTON, L"carattere corretto"}, {ROLE_SYSTEM_PUSHBUTTON, L"carattere corretto"},
      {ROLE_SYSTEM_PUSHBUTTON, L"Vai all'inizio"},     {ROLE_SYSTEM_PUSHBUTTON, L"Esci dal programma"},
      {ROLE_SYSTEM_PUSHBUTTON, L"A proposito..."},     {ROLE_SYSTEM_STATICTEXT, Wide(first.text1)},
      {ROLE_SYSTEM_STATICTEXT, Wide(first.text2)},
  };
  std::vector<HWND> controls = ControlsOf(main);
  ASSERT_EQ(controls.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    Answer answer = Reader::Ask(controls[i]);
    std::cout << "  control " << i << ": role " << answer.role << ", name \"" << Narrow(answer.name)
              << "\", default action \"" << Narrow(answer.defaultAction) << "\"\n";
    SCOPED_TRACE(i);
    EXPECT_EQ(answer.role, rows[i].role);
    EXPECT_EQ(answer.name, rows[i].name);
    EXPECT_EQ(answer.defaultAction.empty(), rows[i].role != ROLE_SYSTEM_PUSHBUTTON);
    // Up to the control's own window object, whose parent is the form: the
    // object the system makes for any child window. (Under Wine that object,
    // handed across processes, answers IOleWindow but not IAccessible.)
    IAccessible* object = Reader::ObjectOf(controls[i]);
    ASSERT_TRUE(object);
    IDispatch* up = nullptr;
    EXPECT_EQ(object->get_accParent(&up), S_OK);
    EXPECT_EQ(WindowOf(up), controls[i]) << "the way up from the control";
    if (up) up->Release();
    object->Release();
  }

  HWND bc1 = controls[0], pane1 = controls[5];
  for (int next : {2, 3, 4}) {
    ASSERT_TRUE(Reader::DoDefaultAction(bc1));
    EXPECT_TRUE(Eventually([&] { return TextOf(pane1) == Wide(GetCouplet(next)->text1); })) << "couplet " << next;
  }
  ASSERT_TRUE(Reader::DoDefaultAction(bc1));
  HWND box = WaitForTopLevel(L"#32770", L"Lithops Identificato");
  ASSERT_TRUE(box) << "1, 1, 1, 1 announces the species";
  std::vector<std::wstring> texts;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM list) -> BOOL {
        reinterpret_cast<std::vector<std::wstring>*>(list)->push_back(TextOf(child));
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  EXPECT_NE(std::find(texts.begin(), texts.end(), L"Lithops Zandor localis"), texts.end());
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(Eventually([&] { return TextOf(pane1) == Wide(first.text1); })) << "the key starts over";

  HWND help = controls[4];
  ASSERT_TRUE(Reader::DoDefaultAction(help));
  HWND about = WaitForTopLevel(nullptr, L"A proposito...");
  ASSERT_TRUE(about);
  std::vector<HWND> aboutControls = ControlsOf(about);
  ASSERT_EQ(aboutControls.size(), 2u);
  Answer ok = Reader::Ask(aboutControls[1]);
  std::cout << "About window: OK role " << ok.role << ", name \"" << Narrow(ok.name) << "\"\n";
  EXPECT_EQ(ok.role, ROLE_SYSTEM_PUSHBUTTON);
  EXPECT_EQ(ok.name, L"OK");
  EXPECT_EQ(Reader::Ask(about).name, L"A proposito...");
  ASSERT_TRUE(Reader::DoDefaultAction(aboutControls[1]));
  EXPECT_TRUE(Eventually([&] { return !IsWindowVisible(about); })) << "its OK hides it";

  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), std::optional<int>(0));
}

}  // namespace

namespace {

VARIANT Child(VARTYPE type, LONG value) {
  VARIANT child{};
  child.vt = type;
  if (type == VT_I4) child.lVal = value;
  if (type == VT_I2) child.iVal = static_cast<SHORT>(value);
  if (type == VT_BSTR) child.bstrVal = nullptr;  // an empty string
  return child;
}

HRESULT NameOf(IAccessible* object, VARIANT child) {
  BSTR name = nullptr;
  HRESULT result = object->get_accName(child, &name);
  if (name) SysFreeString(name);
  return result;
}

// The answers the marshaller gives for a null out-pointer before the program sees the call.
const HRESULT kNullOut = HRESULT_FROM_WIN32(RPC_X_NULL_REF_POINTER);

// What a client of the tree that asks the wrong things, or asks too late, gets:
// an error or nothing, never a crash or a press.
TEST(Accessibility, WrongAndLateQuestionsGetAnErrorOrNothing) {
  Reader reader;
  ProgramProcess program(QUIRANDEL_EXE);
  HWND main = ShownMainWindow(program);
  ASSERT_TRUE(main);
  std::vector<HWND> controls = ControlsOf(main);
  ASSERT_EQ(controls.size(), 7u);
  HWND bc1 = controls[0], bc2 = controls[1], pane1 = controls[5];
  DWORD id = 0;
  GetWindowThreadProcessId(main, &id);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
  ASSERT_TRUE(process);
  ASSERT_TRUE(Reader::DoDefaultAction(controls[4]));  // the About window, opened and closed again
  HWND about = WaitForTopLevel(nullptr, L"A proposito...");
  ASSERT_TRUE(about);
  std::vector<HWND> aboutControls = ControlsOf(about);
  ASSERT_EQ(aboutControls.size(), 2u);
  ASSERT_TRUE(Reader::DoDefaultAction(aboutControls[1]));
  ASSERT_TRUE(Eventually([&] { return !IsWindowVisible(about); }));

  enum When { kRunning, kExited };
  struct Row {
    const char* what;
    HWND target;
    When when;
    std::function<HRESULT(IAccessible*, HWND)> ask;
    std::vector<HRESULT> allowed;
  };
  const Row rows[] = {
      {"name of child -1", bc1, kRunning, [](IAccessible* o, HWND) { return NameOf(o, Child(VT_I4, -1)); }, {E_INVALIDARG}},
      {"name of child 99", pane1, kRunning, [](IAccessible* o, HWND) { return NameOf(o, Child(VT_I4, 99)); },
       {E_INVALIDARG}},
      {"name of child VT_I2 0", bc1, kRunning, [](IAccessible* o, HWND) { return NameOf(o, Child(VT_I2, 0)); },
       {E_INVALIDARG}},
      {"name of child VT_BSTR", bc1, kRunning, [](IAccessible* o, HWND) { return NameOf(o, Child(VT_BSTR, 0)); },
       {E_INVALIDARG}},
      {"name of child VT_EMPTY", pane1, kRunning, [](IAccessible* o, HWND) { return NameOf(o, Child(VT_EMPTY, 0)); },
       {E_INVALIDARG}},
      {"role of child 99", bc1, kRunning,
       [](IAccessible* o, HWND) {
         VARIANT role{};
         return o->get_accRole(Child(VT_I4, 99), &role);
       },
       {E_INVALIDARG}},
      {"child 99", pane1, kRunning,
       [](IAccessible* o, HWND) {
         IDispatch* child = nullptr;
         HRESULT result = o->get_accChild(Child(VT_I4, 99), &child);
         if (child) child->Release();
         return result;
       },
       {E_INVALIDARG}},
      {"location of child 99", bc1, kRunning,
       [](IAccessible* o, HWND) {
         LONG x, y, w, h;
         return o->accLocation(&x, &y, &w, &h, Child(VT_I4, 99));
       },
       {E_INVALIDARG}},
      {"hit test off every window", bc1, kRunning,
       [](IAccessible* o, HWND) {
         VARIANT at{};
         HRESULT result = o->accHitTest(-32000, -32000, &at);
         return result == S_FALSE && at.vt == VT_EMPTY ? S_FALSE : E_UNEXPECTED;
       },
       {S_FALSE}},
      {"default action of child 7", bc1, kRunning,
       [](IAccessible* o, HWND) { return o->accDoDefaultAction(Child(VT_I4, 7)); }, {E_INVALIDARG}},
      {"default action of child VT_I2 0", bc1, kRunning,
       [](IAccessible* o, HWND) { return o->accDoDefaultAction(Child(VT_I2, 0)); }, {E_INVALIDARG}},
      {"default action of a pane", pane1, kRunning,
       [](IAccessible* o, HWND) { return o->accDoDefaultAction(kSelf); }, {DISP_E_MEMBERNOTFOUND}},
      {"name into a null pointer", bc1, kRunning,
       [](IAccessible* o, HWND) { return o->get_accName(kSelf, nullptr); }, {E_POINTER, kNullOut}},
      {"location into null pointers", pane1, kRunning,
       [](IAccessible* o, HWND) { return o->accLocation(nullptr, nullptr, nullptr, nullptr, kSelf); },
       {E_POINTER, kNullOut}},
      {"hit test into a null pointer", bc1, kRunning, [](IAccessible* o, HWND) { return o->accHitTest(0, 0, nullptr); },
       {E_POINTER, kNullOut}},
      {"hidden About window's text: invisible", aboutControls[0], kRunning,
       [](IAccessible* o, HWND) {
         VARIANT state{};
         HRESULT result = o->get_accState(kSelf, &state);
         return result == S_OK && state.vt == VT_I4 && (state.lVal & STATE_SYSTEM_INVISIBLE) ? S_OK : E_UNEXPECTED;
       },
       {S_OK}},
      {"hidden About window's OK pressed", aboutControls[1], kRunning,
       [](IAccessible* o, HWND) { return o->accDoDefaultAction(kSelf); }, {DISP_E_MEMBERNOTFOUND}},
      // Any process may send any window our own messages.
      // A question pointing at memory of the program's that is not a question:
      // left as it was (a wild pointer would crash it, or worse).
      {"a stray question into the program's memory", pane1, kRunning,
       [&](IAccessible*, HWND w) {
         char page[4096] = {}, after[4096] = {};
         void* there = VirtualAllocEx(process, nullptr, sizeof page, MEM_COMMIT, PAGE_READWRITE);
         if (!there) return E_FAIL;
         DWORD_PTR answer = 1;
         SendMessageTimeoutW(w, WM_APP + 1, 0, reinterpret_cast<LPARAM>(there), SMTO_ABORTIFHUNG, 5000, &answer);
         bool untouched = ReadProcessMemory(process, there, after, sizeof after, nullptr) &&
                          std::equal(page, page + sizeof page, after);
         VirtualFreeEx(process, there, 0, MEM_RELEASE);
         return answer == 0 && untouched ? S_FALSE : E_UNEXPECTED;
       },
       {S_FALSE}},
      {"a stray press posted", bc1, kRunning,
       [](IAccessible*, HWND w) { return PostMessageW(w, WM_APP + 2, 0, 0) ? S_OK : E_FAIL; }, {S_OK}},
      {"name of a button after the program ended", bc1, kExited,
       [](IAccessible* o, HWND) { return SUCCEEDED(NameOf(o, kSelf)) ? S_OK : E_FAIL; }, {E_FAIL}},
      {"name of a pane after the program ended", pane1, kExited,
       [](IAccessible* o, HWND) { return SUCCEEDED(NameOf(o, kSelf)) ? S_OK : E_FAIL; }, {E_FAIL}},
  };

  std::vector<IAccessible*> held;
  for (const Row& row : rows) {
    held.push_back(Reader::ObjectOf(row.target));
    ASSERT_TRUE(held.back()) << row.what;
  }
  auto ask = [&](When when) {
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      if (rows[i].when != when) continue;
      HRESULT result = rows[i].ask(held[i], rows[i].target);
      std::cout << "  " << rows[i].what << ": 0x" << std::hex << static_cast<unsigned long>(result) << std::dec << "\n";
      EXPECT_NE(std::find(rows[i].allowed.begin(), rows[i].allowed.end(), result), rows[i].allowed.end())
          << rows[i].what << ": 0x" << std::hex << static_cast<unsigned long>(result);
    }
  };
  ask(kRunning);

  // Nothing pressed: the first press after them, posted behind any of theirs,
  // leads from couplet 1.
  ASSERT_TRUE(Reader::DoDefaultAction(bc2));
  const int next = GetOutcome(1, 2)->next;
  EXPECT_TRUE(Eventually([&] { return TextOf(pane1) == Wide(GetCouplet(next)->text1); })) << "couplet " << next;
  EXPECT_FALSE(IsWindowVisible(about));

  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), std::optional<int>(0));
  ask(kExited);
  for (IAccessible* object : held) object->Release();
  CloseHandle(process);
}

}  // namespace
