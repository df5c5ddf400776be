// The program on a desktop with a window manager, as a user sees it: frames
// and placement, the actions the manager offers, the announcement as a modal
// dialog, minimising. CTest runs these under each manager the project tries.
#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "../ui/program_fixture.h"
#include "vcl/fltk/testing/desktop.h"

namespace quirandel_test {
namespace {

using namespace vcl::testing::desktop;

bool Has(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

// The manager has taken the window on: framed, placed, its actions set.
ManagedView Managed(ManagedWindow window) {
  // The manager works in its own process, so its answer comes some time after the window is shown.
  // Waiting for a non-empty action list matters: read too early, the list would lack "RESIZE"
  // simply because nothing was set yet. If the wait runs out, the failure is recorded and the test
  // goes on.
  EXPECT_TRUE(Eventually([&] {
    ManagedView view = View(window);
    return view.viewable && !view.allowedActions.empty();
  }));
  // Read afresh, since the view inside the lambda is gone by now.
  return View(window);
}

// Polled, because activation also reaches the desktop with a delay.
bool BecomesActive(ManagedWindow window) { return Eventually([&] { return ActiveWindow() == window.xid; }); }

// openbox offers minimising on every window, whatever the window asks for.
bool ManagerAlwaysOffersMinimize() { return ManagerName() == "Openbox"; }

void Report(const char* what, const ManagedView& view) {
  std::cout << ManagerName() << ", " << what << ": frame " << view.frame.left << "," << view.frame.top << " "
            << view.frame.width << "x" << view.frame.height << ", client " << view.client.left << ","
            << view.client.top << " " << view.client.width << "x" << view.client.height << ", allowed";
  for (const std::string& action : view.allowedActions) std::cout << " " << action;
  std::cout << "\n";
}

// Minimising is compared with what the manager is known to do: under Openbox it must be offered,
// under any other manager it must not.
void ExpectMoveAndCloseOnly(const ManagedView& view) {
  EXPECT_TRUE(Has(view.allowedActions, "MOVE"));
  EXPECT_TRUE(Has(view.allowedActions, "CLOSE"));
  for (const char* action : {"RESIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT"})
    EXPECT_FALSE(Has(view.allowedActions, action)) << action;
  EXPECT_EQ(Has(view.allowedActions, "MINIMIZE"), ManagerAlwaysOffersMinimize());
}

TEST(Desktop, WindowsStandAtTheirDesignedCornersAndOfferOnlyMoveAndClose) {
  RunProgram([] {
    // A failed ASSERT leaves only the function it stands in, here the lambda, so RunProgram still
    // gets control back.
    ASSERT_TRUE(Shows(1));
    ManagedWindow main = WindowOf(*Form1);
    ManagedView mainView = Managed(main);
    Report("main window", mainView);
    EXPECT_EQ(mainView.frame.left, 324);
    EXPECT_EQ(mainView.frame.top, 115);
    EXPECT_EQ(mainView.type, "NORMAL");
    // Zero means that the window has no owner. The About window below must name the main window
    // instead.
    EXPECT_EQ(mainView.transientFor, 0u);
    ExpectMoveAndCloseOnly(mainView);
    EXPECT_TRUE(BecomesActive(main));

    Click(*Form1->help);
    ASSERT_TRUE(Eventually([] { return ViewOf(*Form2).visible; }));
    ManagedWindow about = WindowOf(*Form2);
    ManagedView aboutView = Managed(about);
    Report("About window", aboutView);
    EXPECT_EQ(aboutView.frame.left, 295);
    EXPECT_EQ(aboutView.frame.top, 159);
    EXPECT_EQ(aboutView.type, "UTILITY");
    EXPECT_EQ(aboutView.transientFor, main.xid);
    EXPECT_TRUE(Has(aboutView.state, "SKIP_TASKBAR")) << "a tool window, as on Windows";
    ExpectMoveAndCloseOnly(aboutView);
    EXPECT_TRUE(BecomesActive(about));

    for (const ManagedView& view : {mainView, aboutView}) {
      EXPECT_EQ(view.instanceName, "quirandel");
      EXPECT_EQ(view.className, "Quirandel");
    }
    // The frame is measured in two ways, by the program's own layer and by the test's view of the
    // desktop, and the two must agree.
    ScreenRect frame = FrameRectOnScreen(*Form2);
    EXPECT_EQ(frame.left, aboutView.frame.left) << "the layer and the manager agree on the frame";
    EXPECT_EQ(frame.width, aboutView.frame.width);
  });
}

TEST(Desktop, TheAnnouncementIsAModalDialogCentredOverItsOwnerWithItsWholeTitle) {
  // The manager's title font and the room beside the title in its title bar
  // (for its buttons and edges), as its default theme has them.
  const char* titleFont = std::getenv("QUIRANDEL_TITLE_FONT");
  // Either variable may be unset, giving a null pointer; the title's width is then not checked at
  // all.
  const char* titleRoom = std::getenv("QUIRANDEL_TITLE_ROOM");
  RunProgram([&] {
    ManagedWindow main = WindowOf(*Form1);
    ASSERT_TRUE(BecomesActive(main));
    // The choices go through couplets 1, 2, 3 and 4 to "localis", which opens the announcement.
    // The macro is needed because a fatal failure inside Choose returns only from Choose.
    ASSERT_NO_FATAL_FAILURE(Choose({1, 1, 1, 1}));
    std::optional<ManagedWindow> box = BoxWindow();
    ASSERT_TRUE(box);
    ManagedView view = Managed(*box);
    Report("announcement", view);
    EXPECT_EQ(view.type, "DIALOG");
    EXPECT_EQ(view.transientFor, main.xid);
    EXPECT_TRUE(Has(view.state, "MODAL"));
    EXPECT_TRUE(Has(view.state, "SKIP_TASKBAR"));
    ExpectMoveAndCloseOnly(view);
    EXPECT_TRUE(BecomesActive(*box));
    if (titleFont && titleRoom) {
      // With a title 150 pixels wide and a room of 60, the frame would have to be at least 210
      // wide.
      int needed = TextWidthInFont(titleFont, "Lithops Identificato") + std::atoi(titleRoom);
      EXPECT_GE(view.frame.width, needed) << "the whole title in " << titleFont;
      std::cout << ManagerName() << ": the title needs a frame " << needed << " wide\n";
    }

    ManagedView owner = View(main);
    // Halving whole numbers drops half a pixel for odd sizes, so the centres are compared with a
    // tolerance of 2 pixels instead of exactly.
    int boxCentreX = view.frame.left + view.frame.width / 2, ownerCentreX = owner.frame.left + owner.frame.width / 2;
    int boxCentreY = view.frame.top + view.frame.height / 2, ownerCentreY = owner.frame.top + owner.frame.height / 2;
    EXPECT_LE(std::abs(boxCentreX - ownerCentreX), 2);
    EXPECT_LE(std::abs(boxCentreY - ownerCentreY), 2);

    Dismiss(Dismissal::Ok);
    ASSERT_TRUE(BoxIsClosed());
    EXPECT_TRUE(BecomesActive(main)) << "the owner is active again";
  });
}

// A task bar that takes the screen's lower part: the About window, which
// would reach behind it at its designed place, opens above it, moved up no
// more than it takes, and the main window stays where it was designed.
TEST(Desktop, TheAboutWindowOpensAboveAPanelThatWouldCoverItsOk) {
  RunProgram([] {
    const ScreenRect screen = WorkArea();
    const ScreenRect designed = FrameRectOnScreen(*Form1);
    const int edges = designed.height - ClientRectOnScreen(*Form1).height;
    const int aboutBottom = Form2->Settings().top + DisplayScaled(Form2->Settings().clientHeight) + edges;
    // Over the About window's OK, as designed; a manager may take no more
    // than half the screen for its panels (openbox).
    const int panelHeight = std::min(screen.top + screen.height - aboutBottom + DisplayScaled(30), screen.height / 2 - 1);
    const int workBottom = screen.top + screen.height - panelHeight;
    if (workBottom >= aboutBottom) GTEST_SKIP() << "a screen too tall for a panel to reach the About window";
    BottomPanel panel(screen.top + screen.height - workBottom);
    ScreenRect work;
    ASSERT_TRUE(Eventually([&] {
      work = WorkArea();
      return work.top + work.height == workBottom;
    }))
        << "the manager did not leave the panel out of the work area: " << Described(work);

    Click(*Form1->help);
    ASSERT_TRUE(Eventually([] { return ViewOf(*Form2).visible && ViewOf(*Form2).active; }));
    ScreenRect about;
    EXPECT_TRUE(Eventually([&] {
      about = FrameRectOnScreen(*Form2);
      return about.top + about.height == workBottom;
    })) << "About window " << Described(about) << ", work area " << Described(work);
    EXPECT_EQ(about.left, Form2->Settings().left) << "moved no more than it takes";
    EXPECT_EQ(FrameRectOnScreen(*Form1).top, designed.top);
    Click(*Form2->SpeedButton1);
    EXPECT_TRUE(Eventually([] { return !ViewOf(*Form2).visible; }));
  });
}

TEST(Desktop, MinimisedWindowsComeBackAsTheyWereAndTheProgramGoesOn) {
  struct Case {
    const char* name;
    bool aboutShown;
    bool minimiseAbout;  // else the main window
  };
  // The cases share one run of the program, so each pass has to leave the About window hidden for
  // the next.
  const Case cases[] = {
      {"main window, About hidden", false, false},
      {"main window, About shown", true, false},
      {"About window", true, true},
  };
  RunProgram([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      // The previous pass ended at couplet 26, and the choices below lead to 25 only from couplet
      // 1.
      Click(*Form1->start);
      ASSERT_NO_FATAL_FAILURE(Choose({2, 2, 2}));  // 1 -> 17 -> 24 -> 25
      if (c.aboutShown) {
        Click(*Form1->help);
        ASSERT_TRUE(Eventually([] { return ViewOf(*Form2).visible; }));
        // Moves it away from its designed corner at 295,159, so that a window put back there
        // instead of where it stood would be noticed.
        MoveForm(*Form2, {640, 100});
      }
      ManagedWindow main = WindowOf(*Form1), about = WindowOf(*Form2);
      ManagedWindow target = c.minimiseAbout ? about : main;
      Managed(target);
      // Both frames are noted before minimising, as the manager may take the other window along.
      ScreenRect mainBefore = View(main).frame, aboutBefore = View(about).frame;

      Minimize(target);
      bool minimized = Eventually([&] { return View(target).minimized && !View(target).viewable; },
                                  std::chrono::seconds(3));
      // Refusing is accepted only when minimising was not offered. The checks after it still run,
      // and must hold for a window that never went away.
      if (!minimized) {
        // A manager that honours the window's hints to the letter refuses.
        EXPECT_FALSE(Has(View(target).allowedActions, "MINIMIZE")) << "offered, but refused";
        std::cout << ManagerName() << " refuses to minimise the " << c.name << "\n";
      }
      EXPECT_TRUE(Application->MainForm() && ViewOf(*Form1).visible) << "the program goes on";

      Restore(target);
      EXPECT_TRUE(Eventually([&] { return !View(target).minimized && View(target).viewable; }));
      // Where they were: a manager may minimise the owner with the About
      // window (openbox does), and animate the frames on their way back.
      auto backInPlace = [](ManagedWindow window, ScreenRect before) {
        ScreenRect now = View(window).frame;
        return now.left == before.left && now.top == before.top && now.width == before.width;
      };
      EXPECT_TRUE(Eventually([&] { return backInPlace(main, mainBefore); }));
      if (c.aboutShown) {
        EXPECT_TRUE(Eventually([&] { return backInPlace(about, aboutBefore); }));
      }
      EXPECT_TRUE(BecomesActive(target));
      EXPECT_TRUE(ShowsCouplet(25));
      EXPECT_TRUE(Eventually([&] { return View(main).viewable; }));
      // Restoring must not bring up an About window that was hidden before.
      EXPECT_EQ(View(about).viewable, c.aboutShown);
      EXPECT_EQ(ViewOf(*Form2).visible, c.aboutShown);

      // Couplet 25 leads to 26 by its first alternative, which shows that the key kept its place
      // and still responds.
      Click(*Form1->bc1);
      EXPECT_TRUE(Shows(26)) << "the key goes on";
      if (c.aboutShown) RequestClose(*Form2);
      ASSERT_TRUE(Eventually([] { return !ViewOf(*Form2).visible; }));
    }
  });
}

}  // namespace
}  // namespace quirandel_test
