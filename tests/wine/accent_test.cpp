// The one accented letter of the key, shown right on a system whose ANSI code
// page would read its Windows-1252 byte as another letter.
#include <windows.h>
#undef MessageBox  // the form layer's own, declared below

#include <gtest/gtest.h>

#include "key/key_table.h"
#include "key/key_walk.h"
#include "ui/app.h"
#include "ui/main_window.h"
#include "vcl/testing.h"

namespace {

using namespace vcl::testing;

TEST(Accent, CoupletEightShowsUGraveWhateverTheAnsiCodePage) {
  ASSERT_NE(GetACP(), 1252u) << "this test wants a system whose ANSI code page is not 1252";
  RunWithUser(RunQuirandel, [] {
    for (int alternative : {1, 2, 1, 2}) {  // 1 -> 2 -> 6 -> 7 -> 8
      int before = ReadOnUi<int>([] { return currentCouplet; });
      Click(alternative == 1 ? *Form1->bc1 : *Form1->bc2);
      ASSERT_TRUE(WaitUntil([before] { return currentCouplet != before; }));
    }
    ASSERT_EQ(ReadOnUi<int>([] { return currentCouplet; }), 8);
    std::string shown = ShownText(*Form1->char2);
    EXPECT_NE(shown.find("pi\xC3\xB9 "), std::string::npos) << "U+00F9 in: " << shown;
    EXPECT_EQ(shown.find("\xD1\x89"), std::string::npos) << "not U+0449, the byte read as code page 1251";
  });
}

}  // namespace
