// The announcement: an application-modal box, and couplet 1 once it closes.
#include "program_fixture.h"

namespace quirandel_test {
namespace {

TEST(Announcement, NamesTheSpeciesAndRestartsHoweverItIsClosed) {
  const Dismissal dismissals[] = {Dismissal::Ok, Dismissal::Cancel, Dismissal::Escape, Dismissal::CloseButton};
  RunProgram([&] {
    // All the dismissals share one run of the program, so each round also depends on the one
    // before: the walk 1, 1, 1, 1 reaches localis only if the last box led back to couplet 1.
    for (Dismissal how : dismissals) {
      SCOPED_TRACE(testing::Message() << "dismissal " << static_cast<int>(how));
      ASSERT_NO_FATAL_FAILURE(Choose({1, 1, 1, 1}));  // 1 -> 2 -> 3 -> 4 -> localis
      // Choose has already waited for the box, since its last step names a species, so it can be
      // read at once.
      std::optional<MessageBoxView> box = OpenMessageBox();
      ASSERT_TRUE(box);
      EXPECT_EQ(box->title, "Lithops Identificato");
      EXPECT_EQ(box->text, "Lithops Zandor localis");
      EXPECT_EQ(box->buttons.size(), 2u);
      EXPECT_EQ(box->defaultButton, "OK");
      EXPECT_FALSE(box->anyIcon);
      EXPECT_TRUE(ShowsCouplet(4)) << "the deciding couplet stays on screen while the box is open";

      Dismiss(how);
      ASSERT_TRUE(BoxIsClosed());
      EXPECT_TRUE(Shows(1));
      EXPECT_TRUE(Eventually([] { return ViewOf(*Form1).acceptsInput; }));
    }
  });
}

TEST(Announcement, TheMainWindowTakesNoInputWhileItIsOpen) {
  RunProgram([] {
    ASSERT_NO_FATAL_FAILURE(Choose({2, 2, 1}));  // 1 -> 17 -> 24 -> optica var.rubra
    ASSERT_TRUE(OpenMessageBox());
    EXPECT_EQ(OpenMessageBox()->text, "Lithops Zandor optica var.rubra");
    EXPECT_FALSE(ViewOf(*Form1).acceptsInput);

    // Each of these would leave a trace if it got through: the first two would change the couplet,
    // help would show the About window, and the close request would hide the main one. The checks
    // after the pause look for each of them.
    Click(*Form1->bc2);
    Click(*Form1->start);
    Click(*Form1->help);
    RequestClose(*Form1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(OpenMessageBox().has_value());
    EXPECT_TRUE(ShowsCouplet(24));
    EXPECT_FALSE(ViewOf(*Form2).visible);
    EXPECT_TRUE(ViewOf(*Form1).visible);

    Dismiss(Dismissal::Ok);
    ASSERT_TRUE(BoxIsClosed());
    EXPECT_TRUE(Shows(1));
    // Alternative 1 of couplet 1 leads to 2, so a click that is still swallowed would leave the
    // panes on 1.
    Click(*Form1->bc1);
    EXPECT_TRUE(Shows(2)) << "input comes back once the box has closed";
  });
}

}  // namespace
}  // namespace quirandel_test
