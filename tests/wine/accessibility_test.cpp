// What a screen reader finds in the program, asked from another process
// through Microsoft Active Accessibility, as a reader asks: each control's
// role and name, and the buttons' default action walking the key.
#include <windows.h>
#include <oleacc.h>
#undef MessageBox

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "key/key_table.h"
#include "vcl/testing.h"

namespace {

using namespace vcl::testing;

const VARIANT kSelf = [] {
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  return self;
}();

struct Answer {
  long role = -1;
  std::wstring name;
  std::wstring defaultAction;
};

class Reader {
public:
  Reader() { CoInitialize(nullptr); }
  ~Reader() { CoUninitialize(); }

  static Answer Ask(HWND window, LONG object = OBJID_CLIENT) {
    Answer answer;
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(object), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible))))
      return answer;
    VARIANT role{};
    if (accessible->get_accRole(kSelf, &role) == S_OK && role.vt == VT_I4) answer.role = role.lVal;
    answer.name = Text(accessible, &IAccessible::get_accName);
    answer.defaultAction = Text(accessible, &IAccessible::get_accDefaultAction);
    accessible->Release();
    return answer;
  }

  static bool DoDefaultAction(HWND window) {
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&accessible))))
      return false;
    HRESULT result = accessible->accDoDefaultAction(kSelf);
    accessible->Release();
    return result == S_OK;
  }

private:
  static std::wstring Text(IAccessible* accessible, HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
    BSTR text = nullptr;
    std::wstring value;
    if ((accessible->*get)(kSelf, &text) == S_OK && text) value = text;
    if (text) SysFreeString(text);
    return value;
  }
};

std::wstring Wide(const char* windows1252) {
  std::wstring text;
  for (const char* c = windows1252; *c; ++c) text += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  return text;
}

std::string Narrow(const std::wstring& text) {
  std::string utf8;
  for (wchar_t c : text) utf8 += c < 0x80 ? std::string(1, static_cast<char>(c)) : "?";
  return utf8;
}

// The form's controls in the order the form made them.
std::vector<HWND> ControlsOf(HWND form) {
  std::vector<HWND> controls;
  EnumChildWindows(
      form,
      [](HWND child, LPARAM list) -> BOOL {
        if (GetParent(child) == GetAncestor(child, GA_PARENT))
          reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&controls));
  std::erase_if(controls, [form](HWND c) { return GetParent(c) != form; });
  std::sort(controls.begin(), controls.end(), [](HWND a, HWND b) { return GetDlgCtrlID(a) < GetDlgCtrlID(b); });
  return controls;
}

HWND WaitForTopLevel(const wchar_t* className, const wchar_t* title) {
  HWND found = nullptr;
  Eventually([&] { return (found = FindWindowW(className, title)) && IsWindowVisible(found); });
  return found;
}

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

TEST(Accessibility, AReaderFindsNamedControlsAndTheButtonsWalkTheKey) {
  Reader reader;
  ProgramProcess program(QUIRANDEL_EXE);
  ASSERT_TRUE(program.WaitForWindow("Quirandel By Pomeletto"));
  HWND main = FindWindowW(nullptr, L"Quirandel By Pomeletto");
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
