// The main window as a person meets it: what it shows, what its buttons do.
#include "program_fixture.h"

#include "pixel_art.h"
#include "resources/glyph_help.xpm"
#include "resources/glyph_help_150.xpm"
#include "resources/glyph_play.xpm"
#include "resources/glyph_play_150.xpm"
#include "resources/glyph_start.xpm"
#include "resources/glyph_start_150.xpm"
#include "resources/glyph_stop.xpm"
#include "resources/glyph_stop_150.xpm"

namespace quirandel_test {
namespace {

// Shows(1) waits until both panes are drawn, so the reads after it see settled text. It compares
// them with the key table itself, while the literals below spell the statements out, so a changed
// table entry fails here even though Shows(1) passes.
TEST(MainWindow, StartsOnCoupletOneWithTheAboutWindowHidden) {
  RunProgram([] {
    ASSERT_TRUE(Shows(1));
    EXPECT_EQ(ShownText(*Form1->char1),
              "Faccia superiore delle foglie verde, grigio-verde, verde-biancastro, verde-oliva, verde-porpora");
    EXPECT_EQ(ShownText(*Form1->char2), "faccia superiore non colorata come sopra indicato");
    EXPECT_TRUE(ViewOf(*Form1).visible);
    EXPECT_FALSE(ViewOf(*Form2).visible);
  });
}

// The sizes are the design's at 100 % and grow with the display: at 200 % the client area is 598
// by 412.
TEST(MainWindow, HasTheDesignedPlaceSizeAndFrame) {
  RunProgram([] {
    WindowView view = ViewOf(*Form1);
    EXPECT_EQ(view.title, "Quirandel By Pomeletto");
    EXPECT_EQ(view.client.width, DisplayScaled(299));
    EXPECT_EQ(view.client.height, DisplayScaled(206));
    EXPECT_FALSE(view.resizable);
    EXPECT_FALSE(view.minimizeBox);
    EXPECT_FALSE(view.maximizeBox);
    EXPECT_FALSE(view.toolWindow);
  });
}

TEST(MainWindow, ControlsStandWhereTheFormPlacesThem) {
  struct Row {
    const char* name;
    TBounds bounds;
  };
  // In reading order: each statement, the button that confirms it, then the three below.
  const Row rows[] = {
      {"char1", {16, 24, 241, 57}},  {"bc1", {264, 40, 23, 22}},    {"char2", {16, 88, 241, 57}},
      {"bc2", {264, 104, 23, 22}},   {"start", {96, 168, 23, 22}},  {"close", {128, 168, 23, 22}},
      {"help", {160, 168, 23, 22}},
  };
  RunProgram([&] {
    // Compared first, and fatally, because the loop indexes both lists with the same i.
    ASSERT_EQ(Form1->Controls().size(), std::size(rows));
    ScreenRect client = ClientRectOnScreen(*Form1);
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      const TControl& control = *Form1->Controls()[i];
      SCOPED_TRACE(rows[i].name);
      EXPECT_STREQ(control.Name(), rows[i].name) << "created in table order";
      ScreenRect r = RectOnScreen(control);
      // Measured from the client area's corner, so the window may stand anywhere on the screen.
      // Each of the four numbers is scaled by itself: at 150 %, bc1's left of 264 becomes 396.
      EXPECT_EQ(r.left - client.left, DisplayScaled(rows[i].bounds.left));
      EXPECT_EQ(r.top - client.top, DisplayScaled(rows[i].bounds.top));
      EXPECT_EQ(r.width, DisplayScaled(rows[i].bounds.width));
      EXPECT_EQ(r.height, DisplayScaled(rows[i].bounds.height));
    }
  });
}

TEST(MainWindow, EveryKeyTextFitsItsPaneInFourLines) {
  RunProgram([] {
    for (int n = 1; n <= kCoupletCount; ++n) {
      for (const char* text : {GetCouplet(n)->text1, GetCouplet(n)->text2}) {
        SCOPED_TRACE(testing::Message() << "couplet " << n << ": " << text);
        // LayoutOf takes the text as an argument, so no couplet has to be reached by clicking.
        // Both statements are measured in char1, which stands for char2 because the form gives the
        // two panes the same 241 by 57.
        TextLayout layout = LayoutOf(*Form1->char1, text);
        EXPECT_LE(layout.lines, 4);
        EXPECT_LE(layout.textHeight, layout.areaHeight);
        EXPECT_LE(layout.widestLine, layout.areaWidth);
      }
    }
  });
}

// At 100 % the art as drawn, at 150 % the art drawn for it, at 200 % the 100 %
// art with every pixel doubled; centred in the button, transparent where the
// art is, read back from the screen.
TEST(MainWindow, GlyphsAreDrawnAtTheirScaleAndCentred) {
  // A pointer to member, since the table is built before the program runs; it is resolved on Form1
  // inside the run.
  struct Row {
    TSpeedButton* TForm1::*button;
    const char* name;
    const char* const* art;
    const char* const* art150;
  };
  const Row rows[] = {
      {&TForm1::bc1, "bc1", glyph_play_xpm, glyph_play_150_xpm},
      {&TForm1::start, "start", glyph_start_xpm, glyph_start_150_xpm},
      {&TForm1::close, "close", glyph_stop_xpm, glyph_stop_150_xpm},
      {&TForm1::help, "help", glyph_help_xpm, glyph_help_150_xpm},
  };
  RunProgram([&] {
    // A pointer resting on a button could bring up its hint, and a tooltip over a glyph would be
    // counted as wrong pixels.
    MoveMouse({2, 2});
    ASSERT_TRUE(Shows(1));
    const int percent = DisplayScaled(100);
    // Scales in between take the nearest art below: 125 % uses the 100 % art undoubled, 175 % the
    // 150 % art, and above 200 % the zoom stays 2.
    const int zoom = percent >= 200 ? 2 : 1;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      PixelArt art = ReadArt(percent >= 150 && percent < 200 ? row.art150 : row.art);
      ScreenRect r = RectOnScreen(*(Form1->*row.button));
      // Declared outside the polling so that the failure message reports the count from the last
      // look. Each look reads the screen again and compares only the first of the two images side
      // by side in the art.
      int amiss = -1;
      // A compositing window manager puts the window on the screen a little later.
      EXPECT_TRUE(Eventually(
          [&] { return (amiss = GlyphPixelsAmiss(ScreenPixels(r), r.width, r.height, art, 2, zoom)) == 0; }))
          << amiss << " pixels amiss in the " << r.width << "x" << r.height << " button at " << percent << " %";
    }
  });
}

TEST(MainWindow, RestartFromADeepCoupletShowsCoupletOne) {
  RunProgram([] {
    ASSERT_NO_FATAL_FAILURE(Choose({2, 2, 2, 1, 1}));  // 1 -> 17 -> 24 -> 25 -> 26 -> 27
    ASSERT_TRUE(Shows(27));
    Click(*Form1->start);
    EXPECT_TRUE(Shows(1));
    // The panes alone are not enough: Choose looks up its next outcome from currentCouplet, so the
    // two must go back together.
    EXPECT_EQ(currentCouplet, 1);
  });
}

TEST(MainWindow, OnlyALeftClickReleasedOverAButtonCounts) {
  RunProgram([] {
    ASSERT_TRUE(Shows(1));
    ScreenRect bc1 = RectOnScreen(*Form1->bc1);

    PressMouse(bc1.Centre());
    // Released 20 pixels past the button's right edge, at mid height.
    ReleaseMouse({bc1.left + bc1.width + 20, bc1.top + bc1.height / 2});
    Click(*Form1->bc1, MouseButton::Right);
    PressMouse(bc1.Centre(), MouseButton::Right);
    ReleaseMouse(bc1.Centre(), MouseButton::Right);
    // That nothing happens cannot be polled for, as couplet 1 is already showing and Shows(1)
    // would hold at once. A late reaction gets 200 ms to appear, then the panes are looked at
    // once.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(ShowsCouplet(1));

    // Without this step a program deaf to every click would pass too.
    Click(*Form1->bc1);
    EXPECT_TRUE(Shows(2)) << "a plain left click still works";
  });
}

TEST(MainWindow, EachButtonShowsItsHint) {
  struct Row {
    TSpeedButton* TForm1::*button;
    const char* hint;
  };
  const Row rows[] = {
      {&TForm1::bc1, "carattere corretto"},   {&TForm1::bc2, "carattere corretto"},
      {&TForm1::start, "Vai all'inizio"},     {&TForm1::close, "Esci dal programma"},
      {&TForm1::help, "A proposito..."},
  };
  RunProgram([&] {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.hint);
      MoveMouse({5, 5});  // away from the window: no tooltip
      // bc1 and bc2 share the same hint, so a tooltip left over from bc1 would satisfy the check
      // for bc2.
      ASSERT_TRUE(Eventually([] { return !VisibleTooltip(); }));
      Hover(*(Form1->*row.button));
      EXPECT_TRUE(Eventually([&] { return VisibleTooltip() == std::optional<std::string>(row.hint); }));
    }
  });
}

TEST(MainWindow, AnExceptionInAHandlerIsShownAndTheProgramGoesOn) {
  RunProgram([] {
    // This replaces what start does for the rest of the run, so the click below throws instead of
    // restarting the key.
    OnUiThread([] { Form1->start->OnClick = [](TObject*) { throw Exception("Prova di errore"); }; });
    Click(*Form1->start);
    ASSERT_TRUE(BoxIsOpen());
    std::optional<MessageBoxView> box = OpenMessageBox();
    EXPECT_EQ(box->title, Application->Title());
    EXPECT_EQ(box->text, "Prova di errore");
    EXPECT_TRUE(box->errorIcon);
    EXPECT_EQ(box->buttons.size(), 1u);
    Dismiss(Dismissal::Ok);
    ASSERT_TRUE(BoxIsClosed());

    Click(*Form1->bc1);
    EXPECT_TRUE(Shows(2));
  });
}

TEST(MainWindow, QuitButtonEndsTheApplication) {
  int status = RunProgram([] {
    ASSERT_TRUE(Shows(1));
    Click(*Form1->close);
    EXPECT_TRUE(Eventually([] { return !ViewOf(*Form1).visible; }));
  });
  // The status exists only once RunProgram has returned, so it is checked out here, after the
  // window was seen to go.
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace quirandel_test
