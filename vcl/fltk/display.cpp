// Screen facts the FLTK backend shares: scale, font, images, activation.
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xresource.h>

#include <errno.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "resources/pixmaps.h"
#include "vcl/common/glyph_colours.h"
#include "vcl/fltk/desktop_scale.h"
#include "vcl/fltk/native.h"
#include "vcl/fltk/window_hints.h"

namespace fltk_backend {

namespace {

// X errors are reported and the program goes on, as FLTK's own handler does;
// Xlib's default would end the program.
int ReportXError(Display* display, XErrorEvent* error) {
  char text[128] = {};
  XGetErrorText(display, error->error_code, text, sizeof text);
  Fl::warning("X error: %s (request %d, resource 0x%lx)", text, error->request_code, error->resourceid);
  return 0;
}

// The atoms FLTK and the form layer intern as the display opens, the desktop's
// scale is asked and the first window is shown, one round trip each; asked for
// together, they cost one round trip, and Xlib answers the later single
// requests from its cache.
constexpr const char* kAtoms[] = {
    "WM_DELETE_WINDOW", "WM_PROTOCOLS", "_MOTIF_WM_HINTS", "TARGETS", "CLIPBOARD", "TIMESTAMP",
    "PRIMARY_TIMESTAMP", "CLIPBOARD_TIMESTAMP", "XdndAware", "XdndSelection", "XdndEnter", "XdndTypeList",
    "XdndPosition", "XdndLeave", "XdndDrop", "XdndStatus", "XdndActionCopy", "XdndFinished", "text/uri-list",
    "text/plain;charset=UTF-8", "text/plain;charset=utf-8", "text/plain", "TEXT", "COMPOUND_TEXT",
    "UTF8_STRING", "image/bmp", "image/png", "INCR", "_NET_WM_PID", "_NET_WM_NAME", "_NET_WM_ICON_NAME",
    "_NET_SUPPORTING_WM_CHECK", "_NET_WM_STATE", "_NET_WM_STATE_FULLSCREEN", "_NET_WM_FULLSCREEN_MONITORS",
    "_NET_WORKAREA", "_NET_WM_ICON", "_NET_ACTIVE_WINDOW", "WM_LOCALE_NAME", "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_DIALOG",
    "_NET_WM_STATE_MODAL", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_USER_TIME", "_NET_FRAME_EXTENTS",
    "_NET_CURRENT_DESKTOP",
    // The owner of the first screen's XSETTINGS, asked for the desktop's scale.
    "_XSETTINGS_S0",
};

// Without its display the program can do nothing more: one line, and the end.
[[noreturn]] void Quit(const char* what) {
  const char* name = XDisplayName(nullptr);
  if (*name)
    std::fprintf(stderr, "%s: %s the X display \"%s\"\n", program_invocation_short_name, what, name);
  else
    std::fprintf(stderr, "%s: %s an X display: DISPLAY is not set\n", program_invocation_short_name, what);
  // Not exit(): the forms' destructors would talk to a display that is gone.
  _exit(1);
}

int DisplayLost(Display*) { Quit("lost the connection to"); }

void Unsaid(const char*, ...) {}

// FLTK reads its options (tooltips, focus box, ...) from its system and user
// preference files the first time one is asked for or set, and as it lets
// them go writes both files back, creating them and their folders where they
// are missing (in the home folder, and in /etc as root): the program keeps no
// settings and must write nothing. FLTK offers no way to give the options
// without reading the files, so they are set here, as read, before anything
// asks: an explicit instantiation may name private members (and only that
// reaches them), and its friends hand the addresses over.
unsigned char* FltkOptions();
unsigned char* FltkOptionsRead();

template <unsigned char* Options, unsigned char* Read>
struct FltkOptionsAccess {
  friend unsigned char* FltkOptions() { return Options; }
  friend unsigned char* FltkOptionsRead() { return Read; }
};
template struct FltkOptionsAccess<Fl::options_, &Fl::options_read_>;

// Dynamic initialisation comes after FLTK's zeroed statics and before main.
const bool kOptionsGiven = [] {
  unsigned char* options = FltkOptions();
  options[Fl::OPTION_ARROW_FOCUS] = 0;
  options[Fl::OPTION_VISIBLE_FOCUS] = 0;  // no focus box: the forms take no keyboard focus
  options[Fl::OPTION_DND_TEXT] = 1;
  options[Fl::OPTION_SHOW_TOOLTIPS] = 1;  // the buttons' hints
  options[Fl::OPTION_FNFC_USES_GTK] = 0;
  *FltkOptionsRead() = 1;
  return true;
}();

}  // namespace
}  // namespace fltk_backend

namespace fltk_backend {

void OpenDisplay() {
  if (fl_display) return;
  // FLTK's own opening first sets the user's locale for its input method,
  // which reads that locale's whole compose table and builds a font set for
  // it: a third of the start-up, for forms that take no typed text. Opened
  // here, the program keeps the C locale; texts are UTF-8 either way.
  Display* display = XOpenDisplay(nullptr);
  if (!display) Quit("cannot open");
  XSetErrorHandler(ReportXError);
  XSetIOErrorHandler(DisplayLost);
  Atom atoms[std::size(kAtoms)];
  XInternAtoms(display, const_cast<char**>(kAtoms), static_cast<int>(std::size(kAtoms)), False, atoms);
  // Without an input method FLTK warns once, as it opens the display.
  void (*warning)(const char*, ...) = Fl::warning;
  Fl::warning = Unsaid;
  fl_open_display(display);
  Fl::warning = warning;
}

namespace {
int dpiNow = 0;  // the DPI the windows are laid out for
}  // namespace

int Dpi() {
  if (!dpiNow) dpiNow = StartingDpi();
  return dpiNow;
}

void SetDpi(int dpi) { dpiNow = dpi; }

int Scale(int designPixels) { return (designPixels * Dpi() + 48) / 96; }

Fl_Font FormFont() {
  // The forms' bitmap face is a Windows font; Liberation Sans has its metrics
  // family and, at 11 px, 13-pixel lines: four of them fit a 57-pixel pane.
  static const Fl_Font face = [] {
    Fl::set_font(FL_FREE_FONT, " Liberation Sans");
    return FL_FREE_FONT;
  }();
  return face;
}

namespace {

struct FittedSizes {
  int design;  // at 96 DPI, which the lines break by
  int screen;  // on this display
};

FittedSizes FitSizes(int designHeight) {
  static std::map<std::pair<int, int>, FittedSizes> fitted;  // by design height and DPI
  const std::pair<int, int> key{designHeight, Dpi()};
  if (auto known = fitted.find(key); known != fitted.end()) return known->second;
  // Where Liberation Sans is missing, fontconfig gives another sans in its
  // place, DejaVu Sans as a rule: at 11 pixels its lines are 14 pixels tall,
  // and four no longer fit a pane. The face is taken at the largest size
  // whose lines are no taller than the design font's (13 pixels at 11).
  const int designLine = (designHeight * 13 + 5) / 11;
  int design = designHeight;
  for (fl_font(FormFont(), design); design > 1 && fl_height() > designLine; fl_font(FormFont(), --design)) {
  }
  // Scaled, rounded down, and further down while the face is wider than in
  // proportion: hinted at a larger size, a face grows a little more than in
  // proportion, and a line that fits the design width must fit the scaled one.
  constexpr const char* kSample = "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ 0123456789,.";
  // Unscaled, the face is the design's: nothing to measure, and no glyph to
  // render that the first frame does not show.
  int screen = design * Scale(96) / 96;
  if (screen > design) {
    const double widest = fl_width(kSample) * Scale(96) / 96;
    for (fl_font(FormFont(), screen); screen > design && fl_width(kSample) > widest; fl_font(FormFont(), --screen)) {
    }
  }
  return fitted[key] = {design, screen};
}

}  // namespace

int DesignFontSize(const TFont& font) { return FitSizes(font.height < 0 ? -font.height : font.height).design; }

int FormFontSize(const TFont& font) { return FitSizes(font.height < 0 ? -font.height : font.height).screen; }

namespace {

// An XPM held as strings, so that its colours can be changed.
class EditableXpm {
public:
  EditableXpm(const char* const* xpm, const ButtonColours* mapped) {
    int w = 0, h = 0, colours = 0, perPixel = 0;
    std::sscanf(xpm[0], "%d %d %d %d", &w, &h, &colours, &perPixel);
    lines_.assign(xpm, xpm + 1 + colours + h);
    const std::string& lastRow = lines_.back();
    const std::string key = lastRow.substr(0, static_cast<std::size_t>(perPixel));
    for (int i = 1; i <= colours; ++i) {
      // Any colour FLTK cannot parse is transparent; unlike "None", this
      // spelling is refused by Xlib at once, not by a round trip to the server.
      if (lines_[i].compare(0, key.size(), key) == 0)
        lines_[i] = key + " c #transparent";
      else if (mapped)
        Map(lines_[i], *mapped);
    }
    for (const std::string& line : lines_) pointers_.push_back(line.c_str());
  }
  const char* const* data() const { return pointers_.data(); }

private:
  // "k c #RRGGBB" in the colour the art's colour stands for.
  static void Map(std::string& line, const ButtonColours& colours) {
    const std::size_t hash = line.rfind(" c #");
    if (hash == std::string::npos || line.size() - hash != 10) return;
    const std::uint32_t art = static_cast<std::uint32_t>(std::stoul(line.substr(hash + 4), nullptr, 16));
    char colour[8];
    std::snprintf(colour, sizeof colour, "%06X", GlyphColour(art, colours) & 0xFFFFFF);
    line.replace(hash + 4, 6, colour);
  }

  std::vector<std::string> lines_;
  std::vector<const char*> pointers_;
};

}  // namespace

std::unique_ptr<Fl_Pixmap> LoadTransparentPixmap(const char* name, const ButtonColours* mapped) {
  const char* const* xpm = FindPixmap(name);
  if (!xpm) return nullptr;
  EditableXpm editable(xpm, mapped);
  // Fl_Pixmap only points at its data; a copy owns it, and outlives `editable`.
  Fl_Pixmap borrowing(editable.data());
  return std::unique_ptr<Fl_Pixmap>(static_cast<Fl_Pixmap*>(borrowing.copy()));
}

namespace {

Window ActiveWindow() {
  if (!ManagerRuns()) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(fl_display, &focus, &revert);
    return focus;
  }
  Window root = RootWindow(fl_display, fl_screen), active = 0;
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(fl_display, root, XInternAtom(fl_display, "_NET_ACTIVE_WINDOW", False), 0, 1, False,
                         XA_WINDOW, &type, &format, &count, &after, &data) == Success && data && count == 1)
    active = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  return active;
}

}  // namespace

void Activate(Fl_Window& window) {
  WaitUntilExposed(window);
  if (!window.shown()) return;
  if (ManagerRuns()) {
    // Before any input, the manager activates a new window by its own rules.
    if (!fl_event_time) return;
    // A request from the application, dated by the user's last input, so that
    // a manager that prevents focus stealing can tell it follows a click.
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = fl_xid(&window);
    request.xclient.message_type = XInternAtom(fl_display, "_NET_ACTIVE_WINDOW", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = 1;
    request.xclient.data.l[1] = static_cast<long>(fl_event_time);
    request.xclient.data.l[2] = static_cast<long>(ActiveWindow());
    XSendEvent(fl_display, RootWindow(fl_display, fl_screen), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &request);
  } else {
    XSetInputFocus(fl_display, fl_xid(&window), RevertToParent, CurrentTime);
  }
  XFlush(fl_display);
}

bool IsActive(Fl_Window& window) { return window.shown() && ActiveWindow() == fl_xid(&window); }

}  // namespace fltk_backend
