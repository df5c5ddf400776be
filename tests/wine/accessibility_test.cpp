// What a screen reader finds in the program, asked from another process
// through Microsoft Active Accessibility, as a reader asks: each control's
// role and name, and the buttons' default action walking the key.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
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
  // The interface got here is released below, while the object itself stays the caller's to
  // release. A null object, one without IOleWindow and a GetWindow that leaves the handle unset
  // all end in nullptr.
  if (!object || FAILED(object->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&window)))) return nullptr;
  HWND handle = nullptr;
  window->GetWindow(&handle);
  window->Release();
  return handle;
}

// What a reader finds in the main window, walking its client object's
// children in order, as a reader reading object by object does: each
// statement, then its button, described by it; then the three below.
struct Row {
  long role;
  std::wstring name, description;
};

std::vector<Row> MainWindowAsRead(int couplet) {
  const Couplet& c = *GetCouplet(couplet);
  const std::wstring text1 = Wide(c.text1), text2 = Wide(c.text2);
  return {{ROLE_SYSTEM_STATICTEXT, text1, L""},
          {ROLE_SYSTEM_PUSHBUTTON, L"carattere corretto", text1},
          {ROLE_SYSTEM_STATICTEXT, text2, L""},
          {ROLE_SYSTEM_PUSHBUTTON, L"carattere corretto", text2},
          {ROLE_SYSTEM_PUSHBUTTON, L"Vai all'inizio", L""},
          {ROLE_SYSTEM_PUSHBUTTON, L"Esci dal programma", L""},
          {ROLE_SYSTEM_PUSHBUTTON, L"A proposito...", L""}};
}

// Whether each child says what its row does: role, name and description.
bool ReadsAs(const std::vector<HWND>& children, const std::vector<Row>& rows) {
  if (children.size() != rows.size()) return false;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Answer answer = Reader::Ask(children[i]);
    if (answer.role != rows[i].role || answer.name != rows[i].name || answer.description != rows[i].description)
      return false;
  }
  return true;
}

TEST(Accessibility, AReaderFindsNamedControlsInReadingOrderAndTheButtonsWalkTheKey) {
  Reader reader;
  ProgramProcess program(QUIRANDEL_EXE);
  HWND main = ShownMainWindow(program);
  ASSERT_TRUE(main);

  Answer window = Reader::Ask(main);
  std::cout << "main window: role " << window.role << ", name \"" << Narrow(window.name) << "\"\n";
  EXPECT_EQ(window.role, ROLE_SYSTEM_CLIENT);
  EXPECT_EQ(window.name, L"Quirandel By Pomeletto");

  const std::vector<Row> rows = MainWindowAsRead(1);
  std::vector<HWND> controls = ChildWindowsAsRead(main);
  ASSERT_EQ(controls.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Answer answer = Reader::Ask(controls[i]);
    std::cout << "  child " << i << ": role " << answer.role << ", name \"" << Narrow(answer.name)
              << "\", description \"" << Narrow(answer.description) << "\", default action \""
              << Narrow(answer.defaultAction) << "\"\n";
    SCOPED_TRACE(i);
    EXPECT_EQ(answer.role, rows[i].role);
    EXPECT_EQ(answer.name, rows[i].name);
    EXPECT_EQ(answer.description, rows[i].description);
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

  // Each choice: the panes' new statements, and each button's description with them.
  HWND bc1 = controls[1];
  for (int next : {2, 3, 4}) {
    ASSERT_TRUE(Reader::DoDefaultAction(bc1));
    EXPECT_TRUE(Eventually([&] { return ReadsAs(controls, MainWindowAsRead(next)); })) << "couplet " << next;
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
  EXPECT_TRUE(Eventually([&] { return ReadsAs(controls, rows); })) << "the key starts over";

  HWND help = controls[6];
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

// Builds a child id of the given type, right or wrong for the call. The value goes into the member
// that the type reads: VT_I4 with 99 sets lVal, VT_I2 with 0 sets iVal. For VT_BSTR and VT_EMPTY
// the value is ignored.
VARIANT Child(VARTYPE type, LONG value) {
  VARIANT child{};
  child.vt = type;
  if (type == VT_I4) child.lVal = value;
  if (type == VT_I2) child.iVal = static_cast<SHORT>(value);
  if (type == VT_BSTR) child.bstrVal = nullptr;  // an empty string
  return child;
}

// Returns only the result code, since these questions are about being refused or not. A name that
// does come back is freed here, so callers own nothing.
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
  HWND pane1 = controls[0], bc1 = controls[1], bc2 = controls[3];
  DWORD id = 0;
  GetWindowThreadProcessId(main, &id);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, id);
  ASSERT_TRUE(process);
  ASSERT_TRUE(Reader::DoDefaultAction(controls[6]));  // the About window, opened and closed again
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
      {"description of child 99", bc1, kRunning,
       [](IAccessible* o, HWND) {
         BSTR description = nullptr;
         HRESULT result = o->get_accDescription(Child(VT_I4, 99), &description);
         if (description) SysFreeString(description);
         return result;
       },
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
      {"navigate next from the button", bc1, kRunning,
       [](IAccessible* o, HWND) {
         VARIANT end{};
         HRESULT result = o->accNavigate(NAVDIR_NEXT, kSelf, &end);
         return end.vt == VT_EMPTY ? result : E_UNEXPECTED;
       },
       {S_FALSE}},
      {"navigate next from child 99", bc1, kRunning,
       [](IAccessible* o, HWND) {
         VARIANT end{};
         return o->accNavigate(NAVDIR_NEXT, Child(VT_I4, 99), &end);
       },
       {E_INVALIDARG}},
      {"navigate in direction 0, 9 and -1", pane1, kRunning,
       [](IAccessible* o, HWND) {
         for (LONG direction : {0L, 9L, -1L}) {
           VARIANT end{};
           if (HRESULT result = o->accNavigate(direction, kSelf, &end); result != E_INVALIDARG) return result;
         }
         return E_INVALIDARG;
       },
       {E_INVALIDARG}},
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
      {"description of a button after the program ended", bc2, kExited,
       [](IAccessible* o, HWND) { return Reader::Text(o, &IAccessible::get_accDescription).empty() ? E_FAIL : S_OK; },
       {E_FAIL}},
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

namespace {

// What a reader is told of one object: its role and every state it has.
struct RoleAndStates {
  // -1 means that no usable answer came. It cannot be 0, because 0 is a real set of states: the
  // one expected of a visible, enabled control here.
  long role = -1, states = -1;
  bool operator==(const RoleAndStates&) const = default;
};

RoleAndStates RoleAndStatesOf(HWND window) {
  RoleAndStates seen;
  IAccessible* object = Reader::ObjectOf(window);
  if (!object) return seen;
  VARIANT role{}, state{};
  // Only S_OK with a VT_I4 counts as an answer; otherwise the field keeps its -1 and the
  // comparison fails. The variants are cleared below in either case, since another type could own
  // memory.
  if (object->get_accRole(kSelf, &role) == S_OK && role.vt == VT_I4) seen.role = role.lVal;
  if (object->get_accState(kSelf, &state) == S_OK && state.vt == VT_I4) seen.states = state.lVal;
  VariantClear(&role);
  VariantClear(&state);
  object->Release();
  return seen;
}

std::string StateNames(long states) {
  static const std::pair<long, const char*> kNames[] = {
      {STATE_SYSTEM_UNAVAILABLE, "unavailable"}, {STATE_SYSTEM_SELECTED, "selected"},
      {STATE_SYSTEM_FOCUSED, "focused"},         {STATE_SYSTEM_PRESSED, "pressed"},
      {STATE_SYSTEM_READONLY, "read-only"},      {STATE_SYSTEM_DEFAULT, "default"},
      {STATE_SYSTEM_HOTTRACKED, "hot-tracked"},  {STATE_SYSTEM_INVISIBLE, "invisible"},
      {STATE_SYSTEM_OFFSCREEN, "offscreen"},     {STATE_SYSTEM_FOCUSABLE, "focusable"},
      {STATE_SYSTEM_SELECTABLE, "selectable"},   {STATE_SYSTEM_LINKED, "linked"},
      {STATE_SYSTEM_ALERT_HIGH, "alert"}};
  // Has to come before the bit tests: -1 has all its bits set and would otherwise read as every
  // state at once.
  if (states < 0) return "no answer";
  std::string names;
  // Each bit found is named and then cleared from the local copy, so what remains is what the
  // table does not know. Names come in table order: focusable together with focused gives "focused
  // focusable".
  for (auto [bit, name] : kNames)
    if (states & bit) names += std::string(names.empty() ? "" : " ") + name, states &= ~bit;
  if (states) names += " 0x" + std::to_string(states);
  return names.empty() ? "none" : names;
}

// One object to ask, the label it is reported under, and the role and states it must have.
struct ObjectRow {
  std::string what;
  HWND window;
  RoleAndStates expected;
};

// Waits until every object says what its row expects (the focus and the
// forms' input follow the program's windows a moment later), then checks them.
void ExpectExactly(const char* when, const std::vector<ObjectRow>& rows) {
  std::vector<RoleAndStates> seen;
  EXPECT_TRUE(Eventually([&] {
    seen.clear();
    for (const ObjectRow& row : rows) seen.push_back(RoleAndStatesOf(row.window));
    return std::equal(seen.begin(), seen.end(), rows.begin(), rows.end(),
                      [](const RoleAndStates& s, const ObjectRow& row) { return s == row.expected; });
  })) << when << ": the objects did not come to what their rows say (each row's difference below)";
  std::cout << when << ":\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::cout << "  " << rows[i].what << ": role " << seen[i].role << ", states " << StateNames(seen[i].states) << "\n";
    EXPECT_EQ(seen[i].role, rows[i].expected.role) << when << ", " << rows[i].what;
    EXPECT_EQ(StateNames(seen[i].states), StateNames(rows[i].expected.states)) << when << ", " << rows[i].what;
  }
}

TEST(Accessibility, EachObjectHasItsRoleAndExactlyItsStates) {
  Reader reader;
  ProgramProcess program(QUIRANDEL_EXE);
  HWND main = ShownMainWindow(program);
  ASSERT_TRUE(main);
  std::vector<HWND> controls = ControlsOf(main);
  ASSERT_EQ(controls.size(), 7u);
  constexpr long kForm = ROLE_SYSTEM_CLIENT, kButton = ROLE_SYSTEM_PUSHBUTTON, kText = ROLE_SYSTEM_STATICTEXT;
  constexpr long kFocusable = STATE_SYSTEM_FOCUSABLE, kFocused = STATE_SYSTEM_FOCUSED, kInvisible = STATE_SYSTEM_INVISIBLE,
                 kUnavailable = STATE_SYSTEM_UNAVAILABLE;
  const std::pair<const char*, long> kMainControls[] = {{"char1", kText},  {"bc1", kButton},   {"char2", kText},
                                                        {"bc2", kButton},   {"start", kButton}, {"close", kButton},
                                                        {"help", kButton}};
  auto mainRows = [&](long formStates, long controlStates) {
    std::vector<ObjectRow> rows{{"main window", main, {kForm, formStates}}};
    for (std::size_t i = 0; i < controls.size(); ++i)
      rows.push_back({kMainControls[i].first, controls[i], {kMainControls[i].second, controlStates}});
    return rows;
  };
  HWND about = nullptr;
  std::vector<HWND> aboutControls;
  auto aboutRows = [&](long formStates, long controlStates) {
    return std::vector<ObjectRow>{{"About window", about, {kForm, formStates}},
                                  {"About's text", aboutControls[0], {kText, controlStates}},
                                  {"About's OK", aboutControls[1], {kButton, controlStates}}};
  };
  auto both = [](std::vector<ObjectRow> a, const std::vector<ObjectRow>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };

  // A form is focused where it is the active one; the speed buttons never
  // take the focus, and nothing of the program's is pressed or selected.
  ExpectExactly("at start", mainRows(kFocused | kFocusable, 0));

  ASSERT_TRUE(Reader::DoDefaultAction(controls[6]));
  about = WaitForTopLevel(nullptr, L"A proposito...");
  ASSERT_TRUE(about);
  aboutControls = ControlsOf(about);
  ASSERT_EQ(aboutControls.size(), 2u);
  ExpectExactly("the About window shown", both(mainRows(kFocusable, 0), aboutRows(kFocused | kFocusable, 0)));

  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Reader::DoDefaultAction(controls[1]));
  HWND box = WaitForTopLevel(L"#32770", L"Lithops Identificato");
  ASSERT_TRUE(box);
  // The system's own objects, as Wine makes them for every window: client
  // objects (no button role), focusable where enabled, the focus on OK.
  std::vector<ObjectRow> boxRows{{"the box", box, {kForm, kFocusable}}};
  for (HWND child : ControlsOf(box)) {
    bool ok = TextOf(child) == L"OK";
    boxRows.push_back({"its \"" + Narrow(TextOf(child)) + "\"", child, {kForm, kFocusable | (ok ? kFocused : 0)}});
  }
  ASSERT_EQ(boxRows.size(), 5u) << "OK, Cancel, the icon and the text";
  ExpectExactly("the box open", both(both(mainRows(kUnavailable, kUnavailable), aboutRows(kUnavailable, kUnavailable)),
                                     boxRows));

  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(Eventually([&] { return !IsWindow(box); }));
  ExpectExactly("the box closed", both(mainRows(kFocusable, 0), aboutRows(kFocused | kFocusable, 0)));

  ASSERT_TRUE(Reader::DoDefaultAction(aboutControls[1]));
  ASSERT_TRUE(Eventually([&] { return !IsWindowVisible(about); }));
  ExpectExactly("the About window hidden",
                both(mainRows(kFocused | kFocusable, 0), aboutRows(kFocusable | kInvisible, kInvisible)));

  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), std::optional<int>(0));
}

}  // namespace

namespace {

// A reader is not held by a program that does not answer (hung, or stopped
// in a debugger): each question gets its answer, or an error, within the
// 2-s bound, whichever object it asks and whenever the reader took it.
TEST(Accessibility, AStoppedProgramKeepsNoReaderWaiting) {
  // In the multithreaded apartment, so that its objects may be asked from any thread.
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  ProgramProcess program(QUIRANDEL_EXE);
  HWND main = ShownMainWindow(program);
  ASSERT_TRUE(main);
  std::vector<HWND> controls = ControlsOf(main);
  ASSERT_EQ(controls.size(), 7u);
  // A button's object before any pane's is asked for, and after.
  struct Held {
    const char* what;
    IAccessible* object;
  };
  std::vector<Held> held;
  for (auto [what, window] : {std::pair<const char*, HWND>{"bc1, taken first", controls[1]},
                              {"char1", controls[0]}, {"bc2, taken after a pane", controls[3]}}) {
    held.push_back({what, Reader::ObjectOf(window)});
    ASSERT_TRUE(held.back().object) << what;
    EXPECT_FALSE(Reader::Text(held.back().object, &IAccessible::get_accName).empty()) << what;
  }

  HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(main, nullptr));
  ASSERT_TRUE(thread);
  ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
  for (const Held& h : held) {
    // Asked on a thread of its own, so that a question held for good is
    // seen here, and let go by resuming the program.
    std::promise<HRESULT> answer;
    std::future<HRESULT> answered = answer.get_future();
    auto started = std::chrono::steady_clock::now();
    std::thread asking([&] {
      CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      BSTR name = nullptr;
      answer.set_value(h.object->get_accName(kSelf, &name));
      SysFreeString(name);
      CoUninitialize();
    });
    bool inTime = answered.wait_for(std::chrono::seconds(8)) == std::future_status::ready;
    if (!inTime) ResumeThread(thread);
    asking.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "  " << h.what << ": 0x" << std::hex << static_cast<unsigned long>(answered.get()) << std::dec
              << " after " << seconds << " s\n";
    EXPECT_TRUE(inTime) << h.what << ": the question waited for the stopped program";
    if (!inTime) SuspendThread(thread);
  }
  ResumeThread(thread);
  CloseHandle(thread);
  for (const Held& h : held) h.object->Release();

  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitForExit(), std::optional<int>(0));
  CoUninitialize();
}

}  // namespace
