// The built program as its own process: the quit button and the close box
// each end it, with status 0.
#include <gtest/gtest.h>

#include "vcl/testing.h"

namespace {

using namespace vcl::testing;

enum class Quit { Button, CloseBox };

TEST(ProgramProcess, QuitButtonAndCloseBoxEndItWithStatusZero) {
  for (Quit how : {Quit::Button, Quit::CloseBox}) {
    SCOPED_TRACE(how == Quit::Button ? "quit button" : "close box");
    ProgramProcess program(QUIRANDEL_EXE);
    std::optional<ScreenRect> client = program.WaitForWindow("Quirandel By Pomeletto");
    ASSERT_TRUE(client);
    EXPECT_EQ(client->width, 299);
    if (how == Quit::Button)
      Click({client->left + 128 + 11, client->top + 168 + 11});  // the quit button's centre
    else
      program.RequestClose("Quirandel By Pomeletto");
    EXPECT_EQ(program.WaitForExit(), std::optional<int>(0));
  }
}

}  // namespace
