// The colours the desktop states, from its own daemons: a high-contrast
// theme in XSETTINGS (GNOME's gsd-xsettings from its accessibility switch,
// xsettingsd from its configuration), high contrast through the desktop
// portal (GNOME's switch again, which the portal's backend reads) and KDE's
// colours in the X resources (xrdb), at start and changed while the program
// runs. Every window is
// checked by its pixels: the face, the panes' edges and text, the buttons'
// bevels and glyphs, the About window and an open announcement.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "colour_checks.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace quirandel_test {
namespace {

void RunShell(const std::string& line) { ASSERT_EQ(std::system(line.c_str()), 0) << line; }

// As the desktop's own settings change it (cmake/desktop-theme.sh).
void StateTheme(const std::string& name) {
  const char* setter = std::getenv("QUIRANDEL_SET_DESKTOP_THEME");
  ASSERT_TRUE(setter) << "run by cmake/test-desktop.sh";
  RunShell(std::string(setter) + " " + name);
}

void MergeResources(const std::string& resources) { RunShell("printf '" + resources + "' | xrdb -nocpp -merge"); }

// What the desktop portal answers for its appearance "contrast", as gdbus
// prints it ("(<uint32 1>,)"), or the error.
std::string PortalContrast() {
  std::string said;
  if (FILE* gdbus = popen("gdbus call --session --dest org.freedesktop.portal.Desktop --object-path "
                          "/org/freedesktop/portal/desktop --method org.freedesktop.portal.Settings.ReadOne "
                          "org.freedesktop.appearance contrast 2>&1",
                          "r")) {
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, gdbus)) said += chunk;
    pclose(gdbus);
  }
  while (!said.empty() && said.back() == '\n') said.pop_back();
  return said;
}

// GNOME's accessibility switch, and the portal stating it.
void SwitchHighContrast(bool on) {
  RunShell(std::string("gsettings set org.gnome.desktop.a11y.interface high-contrast ") + (on ? "true" : "false"));
  const std::string wanted = on ? "(<uint32 1>,)" : "(<uint32 0>,)";
  std::string said;
  const bool stated = Eventually([&] { return (said = PortalContrast()) == wanted; });
  Require(stated, "the portal stating " + wanted + ", not " + said);
}

// The hint shown now, where it stands on the screen: FLTK's one
// override-redirect window.
std::optional<ScreenRect> HintRect() {
  return ReadOnUi<std::optional<ScreenRect>>([]() -> std::optional<ScreenRect> {
    for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window))
      if (window->override() && window->visible()) return ScreenRect{window->x(), window->y(), window->w(), window->h()};
    return std::nullopt;
  });
}

// A button's hint in the scheme's pair: its face, and its text on it.
void ExpectHintIn(const Scheme& s) {
  Hover(*Form1->start);
  std::string amiss;
  EXPECT_TRUE(Eventually([&] {
    amiss.clear();
    std::optional<ScreenRect> hint = HintRect();
    if (!hint || !VisibleTooltip()) return amiss = "no hint", false;
    if (PixelAt(hint->left + 2, hint->top + 2) != s.face) amiss += "face " + Hex(PixelAt(hint->left + 2, hint->top + 2));
    CheckText({hint->left + 1, hint->top + 1, hint->width - 2, hint->height - 2}, s, "the hint", amiss);
    return amiss.empty();
  })) << amiss;
}

void ShowAbout() {
  Click(*Form1->help);
  Require(Eventually([] { return ViewOf(*Form2).visible; }), "the About window");
}

void HideAbout() {
  Click(*Form2->SpeedButton1);  // it stands over the main window
  Require(Eventually([] { return !ViewOf(*Form2).visible; }), "the About window hidden");
}

// The open box in the scheme, then, the box closed, the main window.
void ExpectBoxThenMainWindowIn(const Scheme& s, bool ownEdges = true) {
  std::string amiss;
  EXPECT_TRUE(Eventually([&] { return BoxIn(s, amiss, ownEdges); })) << "announcement: " << amiss;
  Dismiss(Dismissal::Ok);
  Require(BoxIsClosed(), "the announcement closed");
  EXPECT_TRUE(Eventually([&] { return MainWindowIn(s, amiss, ownEdges); })) << "main window: " << amiss;
}

// Every window in the scheme: the main window, the About window shown and
// hidden again, and an announcement, left open when `boxLeftOpen`.
void ExpectEveryWindowIn(const Scheme& s, bool boxLeftOpen = false) {
  std::string amiss;
  EXPECT_TRUE(Eventually([&] { return MainWindowIn(s, amiss); })) << "main window: " << amiss;
  ShowAbout();
  EXPECT_TRUE(Eventually([&] { return AboutWindowIn(s, amiss); })) << "About window: " << amiss;
  HideAbout();
  ASSERT_NO_FATAL_FAILURE(Choose({1, 1, 1, 1}));
  Require(BoxIsOpen(), "the announcement");
  EXPECT_TRUE(Eventually([&] { return BoxIn(s, amiss); })) << "announcement: " << amiss;
  if (boxLeftOpen) return;
  Dismiss(Dismissal::Ok);
  Require(BoxIsClosed(), "the announcement closed");
}

// Switched live with the main window alone on the screen. mutter 43's
// compositor (Debian 12's) loses drawing that a window gets while it
// composites that window: it reads the window's pixels, then tells the X
// server it has taken all the damage so far, and drawing in between brings it
// no damage of its own, so the screen keeps the old pixels until the window is
// next drawn (mutter 46 mends it: "compositor/x11: Sync again at the end of
// before_paint"). It composites a window as it is shown and again as it is
// activated and its frame redrawn, so a switch followed in those moments is
// lost now and then, whatever the program draws: the About window or an
// announcement switched as soon as it shows (under mutter, with or without
// GNOME's daemon). Under openbox, without a compositor, a window in front
// shows the new colours at once, as XSettingsInverse tests.
TEST(GnomeHighContrast, AtLoginAndToggledLive) {
  RunProgram([] {
    ASSERT_TRUE(Shows(1));
    ASSERT_NO_FATAL_FAILURE(ExpectEveryWindowIn(kHighContrast));
    std::string amiss;
    // Off: GNOME states its gtk-theme again, and everything is as it always was.
    ASSERT_NO_FATAL_FAILURE(StateTheme("Adwaita"));
    EXPECT_TRUE(Eventually([&] { return MainWindowIn(kClassic, amiss, false); })) << "main window: " << amiss;
    ShowAbout();
    EXPECT_TRUE(Eventually([&] { return AboutWindowIn(kClassic, amiss); })) << "About window: " << amiss;
    HideAbout();
    // On again.
    ASSERT_NO_FATAL_FAILURE(StateTheme("HighContrast"));
    EXPECT_TRUE(Eventually([&] { return MainWindowIn(kHighContrast, amiss); })) << "main window: " << amiss;
    ShowAbout();
    EXPECT_TRUE(Eventually([&] { return AboutWindowIn(kHighContrast, amiss); })) << "About window: " << amiss;
  });
}

// The running mutter's major version (0 where it says none).
int MutterMajorVersion() {
  FILE* version = popen("mutter --version 2>/dev/null", "r");
  if (!version) return 0;
  int major = 0;
  if (std::fscanf(version, "mutter %d", &major) != 1) major = 0;
  pclose(version);
  return major;
}

// Switched live, either way, with the About window in front of the main
// window and then with an announcement open: where mutter keeps the drawing a
// window gets while it composites it (46 and later), every window shows the
// new colours at once.
TEST(GnomeHighContrast, ToggledLiveWithAWindowInFront) {
  if (const int major = MutterMajorVersion(); major < 46)
    GTEST_SKIP() << "mutter " << major << " loses drawing done as it composites a window (see above)";
  RunProgram([] {
    ASSERT_TRUE(Shows(1));
    std::string amiss;
    ShowAbout();
    ASSERT_NO_FATAL_FAILURE(StateTheme("Adwaita"));
    EXPECT_TRUE(Eventually([&] { return AboutWindowIn(kClassic, amiss); })) << "About window: " << amiss;
    ASSERT_NO_FATAL_FAILURE(StateTheme("HighContrast"));
    EXPECT_TRUE(Eventually([&] { return AboutWindowIn(kHighContrast, amiss); })) << "About window: " << amiss;
    HideAbout();
    ASSERT_NO_FATAL_FAILURE(Choose({1, 1, 1, 1}));
    Require(BoxIsOpen(), "the announcement");
    ASSERT_NO_FATAL_FAILURE(StateTheme("Adwaita"));
    EXPECT_TRUE(Eventually([&] { return BoxIn(kClassic, amiss, false); })) << "announcement: " << amiss;
    ASSERT_NO_FATAL_FAILURE(StateTheme("HighContrast"));
    ExpectBoxThenMainWindowIn(kHighContrast);
  });
}

TEST(XSettingsInverse, AtStartOverTheResourcesAndChangedLive) {
  // The theme comes before the colours the resources state.
  ASSERT_NO_FATAL_FAILURE(MergeResources(kBreezeDarkResources));
  RunProgram([] {
    ASSERT_TRUE(Shows(1));
    ASSERT_NO_FATAL_FAILURE(ExpectHintIn(kHighContrastInverse));
    ASSERT_NO_FATAL_FAILURE(ExpectEveryWindowIn(kHighContrastInverse, true));
    ASSERT_NO_FATAL_FAILURE(StateTheme("HighContrast"));
    ExpectBoxThenMainWindowIn(kHighContrast);
    // The About window shown through a change to another theme: the
    // resources' colours.
    ShowAbout();
    ASSERT_NO_FATAL_FAILURE(StateTheme("Adwaita"));
    std::string amiss;
    EXPECT_TRUE(Eventually([&] { return AboutWindowIn(kBreezeDark, amiss); })) << "About window: " << amiss;
    HideAbout();
    EXPECT_TRUE(Eventually([&] { return MainWindowIn(kBreezeDark, amiss); })) << "main window: " << amiss;
  });
}

// No theme in XSETTINGS here: the portal's high contrast alone, over the
// resources' scheme, heard after the first frame and followed both ways.
TEST(PortalContrast, OverTheResourcesAtStartAndSwitchedLive) {
  const std::string said = PortalContrast();
  if (said.rfind("(<uint32 ", 0) != 0)
    GTEST_SKIP() << "no desktop portal here serves org.freedesktop.appearance contrast (xdg-desktop-portal 1.20 "
                    "with a Settings backend does): "
                 << said;
  ASSERT_NO_FATAL_FAILURE(MergeResources(kBreezeDarkResources));
  ASSERT_NO_FATAL_FAILURE(SwitchHighContrast(true));
  RunProgram([] {
    ASSERT_TRUE(Shows(1));
    ASSERT_NO_FATAL_FAILURE(ExpectHintIn(kHighContrast));
    ASSERT_NO_FATAL_FAILURE(ExpectEveryWindowIn(kHighContrast, true));
    // Off with the announcement open: it and the main window in the resources' scheme.
    ASSERT_NO_FATAL_FAILURE(SwitchHighContrast(false));
    ExpectBoxThenMainWindowIn(kBreezeDark);
    // On again with the About window shown.
    ShowAbout();
    ASSERT_NO_FATAL_FAILURE(SwitchHighContrast(true));
    std::string amiss;
    EXPECT_TRUE(Eventually([&] { return AboutWindowIn(kHighContrast, amiss); })) << "About window: " << amiss;
    HideAbout();
    EXPECT_TRUE(Eventually([&] { return MainWindowIn(kHighContrast, amiss); })) << "main window: " << amiss;
  });
}

TEST(ResourceColours, BreezeDarkAtStartThenRemovedLive) {
  ASSERT_NO_FATAL_FAILURE(MergeResources(kBreezeDarkResources));
  RunProgram([] {
    ASSERT_TRUE(Shows(1));
    ASSERT_NO_FATAL_FAILURE(ExpectHintIn(kBreezeDark));
    ASSERT_NO_FATAL_FAILURE(ExpectEveryWindowIn(kBreezeDark));
    // The scheme taken off while the program runs: the classic grey again,
    // the scale the resources state kept.
    ASSERT_NO_FATAL_FAILURE(RunShell("xrdb -query | grep -v -e '^\\*background:' -e '^\\*foreground:' | xrdb -nocpp -load"));
    std::string amiss;
    EXPECT_TRUE(Eventually([&] { return MainWindowIn(kClassic, amiss, false); })) << "main window: " << amiss;
    ASSERT_NO_FATAL_FAILURE(ExpectHintIn({0xFFFFE1, 0x000000, 0, 0, 0, false}));  // the classic hint
    ASSERT_NO_FATAL_FAILURE(MergeResources(kBreezeDarkResources));
    EXPECT_TRUE(Eventually([&] { return MainWindowIn(kBreezeDark, amiss); })) << "main window: " << amiss;
  });
}

}  // namespace
}  // namespace quirandel_test
