// A long session at the program: a seeded random sequence of what a grower
// does with the mouse and the keyboard, sent through the window system, the
// program compared after every step with the walk model, and what it holds
// of the system counted as it goes.
//
//   QUIRANDEL_SOAK_SEED=n     replays the sequence of seed n (each run prints its seed)
//   QUIRANDEL_SOAK_ACTIONS=n  the number of steps (2000 unless told)
//   QUIRANDEL_SOAK_QUESTIONS=n  a screen reader in another process asks
//                             questions at random all along (Windows: through
//                             Active Accessibility), the soak going on until
//                             it has asked n at least; its presses are steps
//                             of the soak's own

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

#include "../ui/program_fixture.h"
#include "reader_process.h"
#include "walk_model.h"

namespace quirandel_soak {
namespace {

using namespace vcl::testing;
using quirandel_test::RunProgram;
using quirandel_test::Utf8;

// What the user does.
enum class Kind {
  Click, DoubleClick, RightClick, PressAway, Escape, Return,
  DismissOk, DismissCancel, CloseBox, CloseAbout, MoveAbout, CloseMain,
  ReaderPress,  // the screen reader uses the button's default action
};

// Where: the middle of one of the forms' controls.
enum class Target { None, Bc1, Bc2, Start, Help, Char1, Char2, AboutOk, AboutText };

struct Action {
  Kind kind;
  Target target = Target::None;
  ScreenPoint to{};  // where the About window is moved
};

const char* Name(Target target) {
  constexpr const char* kNames[] = {"", "bc1", "bc2", "start", "help", "char1", "char2", "About's OK", "About's text"};
  return kNames[static_cast<int>(target)];
}

std::string Describe(const Action& action) {
  constexpr const char* kVerbs[] = {"click", "double click", "right click", "press and release away from",
                                    "Escape", "Return", "the box's OK", "the box's Cancel", "the box's close box",
                                    "the About window's close box", "move the About window to",
                                    "the main window's close box", "the reader presses"};
  std::ostringstream text;
  text << kVerbs[static_cast<int>(action.kind)];
  if (action.target != Target::None) text << " " << Name(action.target);
  if (action.kind == Kind::MoveAbout) text << " " << action.to.x << "," << action.to.y;
  return text.str();
}

bool Inside(const ScreenRect& r, ScreenPoint p) {
  return p.x >= r.left && p.x < r.left + r.width && p.y >= r.top && p.y < r.top + r.height;
}

bool Within(const ScreenRect& inner, const ScreenRect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

// Empty (no width or no height) where they do not meet.
ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
  int left = std::max(a.left, b.left), top = std::max(a.top, b.top);
  int right = std::min(a.left + a.width, b.left + b.width), bottom = std::min(a.top + a.height, b.top + b.height);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Where the windows and their controls are. The main window never moves; the
// About window keeps its frame and controls around its client corner, which
// the model says; the box is where the window system opened it.
class Layout {
public:
  Layout() {
    mainFrame_ = FrameRectOnScreen(*Form1);
    mainClient_ = ClientRectOnScreen(*Form1);
    for (auto [target, control] : MainControls()) mainControls_[target] = RectOnScreen(*control);
    close_ = RectOnScreen(*Form1->close);
  }

  // Once the About window has shown: its frame and controls around its client corner.
  void LearnAbout() {
    ScreenRect client = ClientRectOnScreen(*Form2), frame = FrameRectOnScreen(*Form2);
    aboutFrame_ = {frame.left - client.left, frame.top - client.top, frame.width, frame.height};
    aboutClient_ = {0, 0, client.width, client.height};
    for (auto [target, control] : std::initializer_list<std::pair<Target, const TControl*>>{
             {Target::AboutOk, Form2->SpeedButton1}, {Target::AboutText, Form2->StaticText1}}) {
      ScreenRect r = RectOnScreen(*control);
      aboutControls_[target] = {r.left - client.left, r.top - client.top, r.width, r.height};
    }
  }

  ScreenRect AboutFrame(ScreenPoint at) const { return Moved(aboutFrame_, at); }

  // The client corners that keep the About window's whole frame, and so its
  // controls, within `area`.
  ScreenRect AboutCornersWithin(const ScreenRect& area) const {
    return {area.left - aboutFrame_.left, area.top - aboutFrame_.top, area.width - aboutFrame_.width + 1,
            area.height - aboutFrame_.height + 1};
  }

  const ScreenRect& MainFrame() const { return mainFrame_; }

  ScreenRect RectOf(Target target, const ModelState& state) const {
    if (target == Target::AboutOk || target == Target::AboutText) return Moved(aboutControls_.at(target), state.aboutAt);
    return mainControls_.at(target);
  }

  // The spot under p: the box in front of everything, the About window and
  // the main window in the order the model keeps them.
  Spot At(ScreenPoint p, const ModelState& state, const std::optional<MessageBoxView>& box) const {
    if (box && Inside(box->frame, p)) {
      // Its title bar and border, where the window system draws them: a
      // click on the close box there closes it.
      if (!Inside(box->client, p)) return Spot::Frame;
      for (std::size_t i = 0; i < box->buttonRects.size(); ++i)
        if (Inside(box->buttonRects[i], p)) return i == 0 ? Spot::BoxOk : Spot::BoxCancel;
      return Spot::BoxBlank;
    }
    bool onAbout = state.aboutShown && Inside(AboutFrame(state.aboutAt), p);
    if (onAbout && (state.aboutInFront || !Inside(mainFrame_, p))) {
      if (!Inside(Moved(aboutClient_, state.aboutAt), p)) return Spot::Frame;
      return Inside(RectOf(Target::AboutOk, state), p) ? Spot::AboutOk : Spot::AboutBlank;
    }
    if (!Inside(mainFrame_, p)) return Spot::Elsewhere;
    if (!Inside(mainClient_, p)) return Spot::Frame;
    if (Inside(close_, p)) return Spot::Quit;
    for (auto [target, spot] : kMainButtons)
      if (Inside(mainControls_.at(target), p)) return spot;
    return Spot::MainBlank;
  }

  // The button that a press at p goes down on, if any: it takes the release
  // too, wherever that comes, and clicks if it comes within it.
  std::optional<ScreenRect> ButtonUnder(ScreenPoint p, const ModelState& state,
                                        const std::optional<MessageBoxView>& box) const {
    if (box && Inside(box->frame, p)) {
      for (const ScreenRect& button : box->buttonRects)
        if (Inside(button, p)) return button;
      return std::nullopt;
    }
    Spot spot = At(p, state, box);
    if (spot == Spot::AboutOk) return RectOf(Target::AboutOk, state);
    if (spot == Spot::Quit) return close_;
    for (auto [target, button] : kMainButtons)
      if (button == spot) return mainControls_.at(target);
    return std::nullopt;
  }

private:
  static constexpr std::pair<Target, Spot> kMainButtons[] = {
      {Target::Bc1, Spot::Choice1}, {Target::Bc2, Spot::Choice2}, {Target::Start, Spot::Restart},
      {Target::Help, Spot::Help}};

  static std::vector<std::pair<Target, const TControl*>> MainControls() {
    return {{Target::Bc1, Form1->bc1},     {Target::Bc2, Form1->bc2},    {Target::Start, Form1->start},
            {Target::Help, Form1->help},   {Target::Char1, Form1->char1}, {Target::Char2, Form1->char2}};
  }
  static ScreenRect Moved(ScreenRect r, ScreenPoint by) { return {r.left + by.x, r.top + by.y, r.width, r.height}; }

  ScreenRect mainFrame_, mainClient_, close_, aboutFrame_, aboutClient_;
  std::map<Target, ScreenRect> mainControls_, aboutControls_;
};

// What the program shows, as the window system shows it.
struct Seen {
  std::string text1, text2;
  std::optional<MessageBoxView> box;
  WindowView main, about;
};

Seen Look() {
  return {ShownText(*Form1->char1), ShownText(*Form1->char2), OpenMessageBox(), ViewOf(*Form1), ViewOf(*Form2)};
}

const char* Name(Window window) {
  constexpr const char* kNames[] = {"none", "the main window", "the About window", "the announcement"};
  return kNames[static_cast<int>(window)];
}

// Empty when the program shows what the model expects; otherwise each difference.
std::string Differences(const ModelState& expected, const Seen& seen) {
  std::ostringstream out;
  const Couplet* couplet = GetCouplet(expected.couplet);
  if (seen.text1 != Utf8(couplet->text1) || seen.text2 != Utf8(couplet->text2))
    out << "  panes: \"" << seen.text1 << "\" / \"" << seen.text2 << "\", expected couplet " << expected.couplet
        << "\n";
  if (seen.box.has_value() != expected.box.has_value())
    out << "  announcement " << (seen.box ? "open: " + seen.box->text : std::string("closed")) << ", expected "
        << (expected.box ? "open: " + expected.box->text : std::string("closed")) << "\n";
  else if (seen.box && (seen.box->text != expected.box->text || seen.box->title != expected.box->title))
    out << "  announcement \"" << seen.box->text << "\" titled \"" << seen.box->title << "\", expected \""
        << expected.box->text << "\" titled \"" << expected.box->title << "\"\n";
  if (seen.about.visible != expected.aboutShown)
    out << "  About window " << (seen.about.visible ? "shown" : "hidden") << "\n";
  else if (seen.about.visible &&
           (seen.about.client.left != expected.aboutAt.x || seen.about.client.top != expected.aboutAt.y))
    out << "  About window at " << seen.about.client.left << "," << seen.about.client.top << ", expected "
        << expected.aboutAt.x << "," << expected.aboutAt.y << "\n";
  Window active = seen.box && seen.box->active ? Window::Box
                  : seen.main.active          ? Window::Main
                  : seen.about.active         ? Window::About
                                              : Window::None;
  if (active != expected.active) out << "  active: " << Name(active) << ", expected " << Name(expected.active) << "\n";
  bool enabled = !expected.box;
  if (seen.main.acceptsInput != enabled || (seen.about.visible && seen.about.acceptsInput != enabled))
    out << "  the forms " << (enabled ? "take no input" : "take input while the announcement is open") << "\n";
  return out.str();
}

unsigned long EnvNumber(const char* name, unsigned long otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::strtoul(value, nullptr, 10) : otherwise;
}

// The sequence: what may be done depends on what is on the screen.
class Chooser {
public:
  explicit Chooser(unsigned long seed) : random_(static_cast<std::mt19937::result_type>(seed)) {}

  void AllowReaderPresses() { readerPresses_ = true; }

  // Where the About window's client corner may be moved to: anywhere in
  // `anywhere`, and half the time within `overMain` (empty when it cannot).
  void AllowMoves(const ScreenRect& anywhere, const ScreenRect& overMain) {
    anywhere_ = anywhere;
    overMain_ = overMain;
  }

  Action Next(const ModelState& state) {
    struct Choice {
      int weight;
      Action action;
    };
    std::vector<Choice> choices;
    auto add = [&](int weight, Kind kind, Target target = Target::None) { choices.push_back({weight, {kind, target, {}}}); };
    const Target mainTargets[] = {Target::Bc1, Target::Bc2, Target::Start, Target::Help, Target::Char1, Target::Char2};
    for (Target target : mainTargets) {
      bool choice = target == Target::Bc1 || target == Target::Bc2;
      add(state.box ? 2 : choice ? 24 : 4, Kind::Click, target);
      add(choice ? 3 : 1, Kind::DoubleClick, target);
      add(1, Kind::RightClick, target);
      add(1, Kind::PressAway, target);
    }
    if (state.aboutShown) {
      add(8, Kind::Click, Target::AboutOk);
      add(2, Kind::Click, Target::AboutText);
      add(1, Kind::DoubleClick, Target::AboutText);
      add(1, Kind::RightClick, Target::AboutOk);
      add(1, Kind::PressAway, Target::AboutOk);
      add(4, Kind::CloseAbout);
      add(4, Kind::MoveAbout);
    }
    add(2, Kind::Escape);
    add(2, Kind::Return);
    if (readerPresses_) {
      for (Target target : {Target::Bc1, Target::Bc2}) add(4, Kind::ReaderPress, target);
      for (Target target : {Target::Start, Target::Help}) add(1, Kind::ReaderPress, target);
      add(state.aboutShown ? 2 : 1, Kind::ReaderPress, Target::AboutOk);
    }
    if (state.box) {
      for (Kind kind : {Kind::DismissOk, Kind::DismissCancel, Kind::CloseBox}) add(6, kind);
      add(2, Kind::CloseMain);
    }
    int total = 0;
    for (const Choice& c : choices) total += c.weight;
    int pick = static_cast<int>(random_() % static_cast<unsigned>(total));
    for (Choice& c : choices) {
      if ((pick -= c.weight) >= 0) continue;
      if (c.action.kind == Kind::MoveAbout) c.action.to = Somewhere();
      return c.action;
    }
    throw std::logic_error("no action chosen");
  }

private:
  ScreenPoint Somewhere() {
    bool overMain = random_() % 2 && overMain_.width > 0 && overMain_.height > 0;
    return PointIn(overMain ? overMain_ : anywhere_);
  }

  ScreenPoint PointIn(const ScreenRect& r) {
    int x = r.left + static_cast<int>(random_() % static_cast<unsigned>(r.width));
    return {x, r.top + static_cast<int>(random_() % static_cast<unsigned>(r.height))};
  }

  std::mt19937 random_;
  ScreenRect anywhere_, overMain_;
  bool readerPresses_ = false;
};

// The button that a reader presses as the target's, and where it is in its
// form's table.
Spot ButtonAt(Target target) {
  switch (target) {
    case Target::Bc1: return Spot::Choice1;
    case Target::Bc2: return Spot::Choice2;
    case Target::Start: return Spot::Restart;
    case Target::Help: return Spot::Help;
    case Target::AboutOk: return Spot::AboutOk;
    default: throw std::logic_error("a reader presses buttons only");
  }
}

// Where the target's button is in its form's table, as the program made it.
int IndexIn(const TForm& form, const TControl* control) {
  const auto& controls = form.Controls();
  auto at = std::find_if(controls.begin(), controls.end(), [&](const auto& c) { return c.get() == control; });
  if (at == controls.end()) throw std::logic_error("a control of another form");
  return static_cast<int>(at - controls.begin());
}

std::pair<ReaderForm, int> TableIndex(Target target) {
  switch (target) {
    case Target::Bc1: return {ReaderForm::Main, IndexIn(*Form1, Form1->bc1)};
    case Target::Bc2: return {ReaderForm::Main, IndexIn(*Form1, Form1->bc2)};
    case Target::Start: return {ReaderForm::Main, IndexIn(*Form1, Form1->start)};
    case Target::Help: return {ReaderForm::Main, IndexIn(*Form1, Form1->help)};
    case Target::AboutOk: return {ReaderForm::About, IndexIn(*Form2, Form2->SpeedButton1)};
    default: throw std::logic_error("a reader presses buttons only");
  }
}

// Counts of what the program holds, sampled at rest (no box, no About window,
// the pointer away): after the first 500 steps they must not grow. Only
// running figures are kept: the test shares the program's memory, and a
// growing list of samples would be counted as the program's.
class ResourceWatch {
public:
  static constexpr int kSettledAfter = 500, kEvery = 100;

  // Where the system keeps in the process what a reader's calls leave (its
  // own heaps are then not held: Wine 10), its modules do so in the C++
  // runtime's heap too: with a reader asking all along, Wine 10's grew
  // steadily after step 500 (101 -> 149 KiB by step 500 and 163 at step 720,
  // 127,000 questions; past 64 KiB above its settled high in a 2,400-step
  // session), and stays flat without a reader; the same program under Wine 8
  // held it flat with 133,000 questions (89 -> 91 KiB). So with a reader
  // there, the runtime heap is shown, not held.
  explicit ResourceWatch(bool readerAsks) : readerAsks_(readerAsks) {}

  void MaybeSample(int step, const ModelState& state) {
    if (step < next_ || state.box || state.aboutShown) return;
    MoveMouse({5, 5});
    // A hint left on the screen would be counted as the program's.
    Require(Eventually([] { return !VisibleTooltip(); }), "the hint to go once the pointer left");
    std::vector<ResourceCount> counts = ProgramResources();
    bool systemKeepsCalls = readerAsks_ && std::any_of(counts.begin(), counts.end(), [](const ResourceCount& c) {
      return c.kind == "system heaps KiB in use" && !c.held;
    });
    for (ResourceCount& c : counts) {
      if (systemKeepsCalls && c.kind == "runtime heap KiB in use") c.held = false;
      Figures& f = figures_.try_emplace(c.kind, Figures{c.count, 0, 0, 0, c.noise, c.held}).first->second;
      long& peak = step <= kSettledAfter ? f.settled : f.highestAfter;
      peak = std::max(peak, c.count);
      f.last = c.count;
    }
    if (firstStep_ < 0) firstStep_ = step;
    lastStep_ = step;
    next_ = step + kEvery;
  }

  void Check() const {
    ASSERT_GT(lastStep_, firstStep_) << "sampled fewer than twice";
    std::cout << "resources, at step " << firstStep_ << " -> at step " << lastStep_ << " (highest up to step "
              << kSettledAfter << ", highest after):\n";
    for (const auto& [kind, f] : figures_) {
      std::cout << "  " << kind << ": " << f.first << " -> " << f.last << " (" << f.settled << ", " << f.highestAfter
                << ")" << (f.held ? "" : ", not checked") << "\n";
      if (lastStep_ > kSettledAfter && f.held) {
        EXPECT_LE(f.highestAfter, f.settled + f.noise) << kind << " grew after step " << kSettledAfter;
      }
    }
  }

private:
  struct Figures {
    long first, settled, highestAfter, last, noise;
    bool held;
  };
  bool readerAsks_;
  int next_ = 0, firstStep_ = -1, lastStep_ = -1;
  std::map<std::string, Figures> figures_;
};

// As vcl/README.md has it: on X11 the About window is transient for the main
// window; on Windows every form belongs to the hidden application window.
#ifdef _WIN32
constexpr bool kAboutOwned = false;
#else
constexpr bool kAboutOwned = true;
#endif

class Soak {
public:
  Soak(unsigned long seed, int steps, ReaderProcess* reader)
      : seed_(seed), steps_(steps), chooser_(seed), reader_(reader),
        watch_(reader != nullptr) {
    if (reader_) chooser_.AllowReaderPresses();
  }

  void Run() {
    auto started = std::chrono::steady_clock::now();
    Layout layout;
    // Help and the About window's OK first: where the window system puts the
    // About window, and its controls within it.
    const Action help{Kind::Click, Target::Help, {}};
    Perform(layout, help, std::nullopt);
    ASSERT_TRUE(Eventually([] { return ViewOf(*Form2).visible; }));
    layout.LearnAbout();
    ASSERT_NO_FATAL_FAILURE(AllowMoves(layout));
    ScreenRect about = ClientRectOnScreen(*Form2);
    model_.MoveAbout({about.left, about.top});
    Apply(model_, layout, help, std::nullopt);
    ASSERT_NO_FATAL_FAILURE(Compare());
    step_ = 2;
    Step(layout, Action{Kind::Click, Target::AboutOk, {}});
    // A hint once, before anything is counted: the window system makes what
    // it draws hints with when the first one shows, whenever that is.
    Hover(*Form1->bc1);
    ASSERT_TRUE(Eventually([] { return VisibleTooltip().has_value(); }));

    for (step_ = 3; (step_ <= steps_ || ReaderAsking()) && !::testing::Test::HasFatalFailure(); ++step_) {
      Step(layout);
      watch_.MaybeSample(step_, model_.State());
    }
    if (::testing::Test::HasFatalFailure()) return;
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "soak: seed " << seed_ << ", " << step_ - 1 << " actions, no divergence, " << seconds << " s\n";
    watch_.Check();
    if (reader_) CheckReader();
  }

private:
  // Every move keeps the About window whole on the work area, whatever the
  // screen's size: a control moved off it could not be clicked. Half the
  // moves put it over the main window.
  void AllowMoves(const Layout& layout) {
    ScreenRect work = WorkArea(), main = layout.MainFrame();
    std::cout << "soak: work area " << work.width << "x" << work.height << " at " << work.left << "," << work.top
              << std::endl;
    ASSERT_TRUE(Within(main, work)) << "the main window is not whole on the screen";
    ScreenRect anywhere = layout.AboutCornersWithin(work);
    ASSERT_TRUE(anywhere.width > 0 && anywhere.height > 0) << "the About window does not fit on the screen";
    chooser_.AllowMoves(anywhere, Intersection(anywhere, main));
  }

  // Until the reader has asked all its questions; it must not leave before.
  bool ReaderAsking() {
    if (!reader_ || reader_->Account()) return false;
    if (reader_->Running()) return true;
    ADD_FAILURE() << Failure("the reader ended before it had asked its questions:\n" + reader_->Finish());
    return false;
  }

  // Not one of its questions waited beyond the bound.
  void CheckReader() {
    std::string others = reader_->Finish();
    std::optional<std::string> account = reader_->Account();
    ASSERT_TRUE(account) << "the reader gave no account\n" << others;
    std::cout << "reader: " << *account << "\n" << others << "reader: " << pressesTaken_ << " presses taken, "
              << pressesRefused_ << " refused, as the model said\n";
    std::size_t late = account->rfind("; late ");
    ASSERT_NE(late, std::string::npos) << *account;
    EXPECT_EQ(account->substr(late + 7), "0") << "questions answered beyond the bound:\n" << others;
  }

  void Step(const Layout& layout, std::optional<Action> chosen = std::nullopt) {
    std::optional<MessageBoxView> box = model_.State().box ? OpenMessageBox() : std::nullopt;
    Action action = chosen ? *chosen : Next(layout, box);
    bool taken = action.kind == Kind::ReaderPress && WalkModel(model_).Act(ButtonAt(action.target));
    Perform(layout, action, box);
    if (action.kind == Kind::ReaderPress) {
      ++(taken ? pressesTaken_ : pressesRefused_);
      ASSERT_EQ(readerAnswer_, taken ? "taken" : "refused") << Failure("the reader's press answered otherwise\n");
    }
    bool noBoxBefore = !model_.State().box;
    Apply(model_, layout, action, box);
    if (action.kind == Kind::DoubleClick && noBoxBefore && model_.State().box) {
      std::optional<MessageBoxView> now = OpenMessageBox();
      ScreenPoint at = layout.RectOf(action.target, model_.State()).Centre();
      ASSERT_FALSE(now && Inside(now->frame, at)) << Failure("the box opened under the double click");
    }
    Compare();
  }

  // `box` is the announcement open before, as in Apply.
  void Perform(const Layout& layout, const Action& action, const std::optional<MessageBoxView>& box) {
    history_.push_back(std::to_string(step_) + ": " + Describe(action));
    if (history_.size() > 10) history_.pop_front();
    ScreenPoint at = action.target == Target::None ? ScreenPoint{}
                                                   : layout.RectOf(action.target, model_.State()).Centre();
    switch (action.kind) {
      case Kind::Click: Click(at); break;
      case Kind::DoubleClick: DoubleClick(at); break;
      case Kind::RightClick: Click(at, MouseButton::Right); break;
      case Kind::PressAway: {
        // Released beside the button the press went down on, which may be
        // another window's over the target (the box's Cancel over the About
        // window's OK): released within it, the press would be a click.
        ScreenRect r = layout.ButtonUnder(at, model_.State(), box).value_or(layout.RectOf(action.target, model_.State()));
        PressMouse(at);
        ReleaseMouse({r.left - 6, at.y});
        break;
      }
      case Kind::Escape: PressKey(Key::Escape); break;
      case Kind::Return: PressKey(Key::Return); break;
      case Kind::DismissOk: Dismiss(Dismissal::Ok); break;
      case Kind::DismissCancel: Dismiss(Dismissal::Cancel); break;
      case Kind::CloseBox: Dismiss(Dismissal::CloseButton); break;
      case Kind::CloseAbout: RequestClose(*Form2); break;
      case Kind::MoveAbout: MoveForm(*Form2, action.to); break;
      case Kind::CloseMain: RequestClose(*Form1); break;
      case Kind::ReaderPress: {
        auto [form, index] = TableIndex(action.target);
        readerAnswer_ = reader_->Press(form, index);
        break;
      }
    }
  }

  // What the model expects of it, applied to `model`; `box` is the
  // announcement that was open before. Returns where its presses landed.
  static std::vector<Spot> Apply(WalkModel& model, const Layout& layout, const Action& action,
                                 const std::optional<MessageBoxView>& box) {
    ScreenPoint at = action.target == Target::None ? ScreenPoint{}
                                                   : layout.RectOf(action.target, model.State()).Centre();
    std::vector<Spot> presses;
    auto press = [&](const std::optional<MessageBoxView>& boxThen) {
      presses.push_back(layout.At(at, model.State(), boxThen));
      return presses.back();
    };
    switch (action.kind) {
      case Kind::Click: model.Click(press(box)); break;
      case Kind::DoubleClick:
        // Each press counts. The second lands where the first left things:
        // a box that the first opened leaves the choice buttons uncovered.
        model.Click(press(box));
        model.Click(press(model.State().box ? box : std::nullopt));
        break;
      case Kind::RightClick:
      case Kind::PressAway: model.Press(press(box)); break;
      case Kind::Escape:
      case Kind::Return: model.Key(); break;
      case Kind::DismissOk: model.Click(Spot::BoxOk); break;
      case Kind::DismissCancel: model.Click(Spot::BoxCancel); break;
      case Kind::CloseBox: model.CloseBox(); break;
      case Kind::CloseAbout: model.CloseAbout(); break;
      case Kind::MoveAbout: model.MoveAbout(action.to); break;
      case Kind::CloseMain: break;  // only while the box is open, which ignores it
      case Kind::ReaderPress: model.Act(ButtonAt(action.target)); break;
    }
    return presses;
  }

  // The next action that presses neither on the quit button nor on a window
  // frame: what a click on a title bar does (a move, the window menu, the
  // close box) is the window system's, not the program's.
  Action Next(const Layout& layout, const std::optional<MessageBoxView>& box) {
    while (true) {
      Action action = chooser_.Next(model_.State());
      WalkModel trial = model_;
      std::vector<Spot> presses = Apply(trial, layout, action, box);
      if (std::none_of(presses.begin(), presses.end(),
                       [](Spot spot) { return spot == Spot::Frame || spot == Spot::Quit; }))
        return action;
    }
  }

  void Compare() {
    std::string differences;
    ASSERT_TRUE(Eventually([&] { return (differences = Differences(model_.State(), Look())).empty(); },
                           std::chrono::milliseconds(5000)))
        << Failure("the program differs from the model:\n" + differences);
  }

  std::string Failure(const std::string& what) const {
    std::ostringstream out;
    out << "seed " << seed_ << ", step " << step_ << " of " << steps_ << ": " << what << "last actions:\n";
    for (const std::string& line : history_) out << "  " << line << "\n";
    out << "replay with QUIRANDEL_SOAK_SEED=" << seed_ << " QUIRANDEL_SOAK_ACTIONS=" << step_;
    return out.str();
  }

  unsigned long seed_;
  int steps_;
  int step_ = 1;
  Chooser chooser_;
  ReaderProcess* reader_;
  std::string readerAnswer_;  // to its last press
  int pressesTaken_ = 0, pressesRefused_ = 0;
  WalkModel model_{kAboutOwned};
  std::deque<std::string> history_;
  ResourceWatch watch_;
};

TEST(Soak, TheProgramFollowsTheModelAndHoldsNoMoreThanItNeeds) {
  unsigned long seed = EnvNumber("QUIRANDEL_SOAK_SEED", std::random_device{}());
  int steps = static_cast<int>(EnvNumber("QUIRANDEL_SOAK_ACTIONS", 2000));
  long questions = static_cast<long>(EnvNumber("QUIRANDEL_SOAK_QUESTIONS", 0));
  std::cout << "soak: seed " << seed << ", " << steps << " actions (QUIRANDEL_SOAK_SEED=" << seed << " replays it)"
            << std::endl;
  std::unique_ptr<ReaderProcess> reader = questions > 0 ? ReaderProcess::Start(seed, questions) : nullptr;
  if (questions > 0 && !reader) GTEST_SKIP() << "no screen reader process on this system";
  if (reader) std::cout << "soak: a screen reader asks " << questions << " questions meanwhile" << std::endl;
  RunProgram([&] { Soak(seed, steps, reader.get()).Run(); });
}

}  // namespace
}  // namespace quirandel_soak
