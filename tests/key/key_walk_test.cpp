// Walking the key through a host that records what the main window would have been told.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "key/key_table.h"
#include "key/key_walk.h"

namespace {

// Couplet 1's texts are written out here and not read from the table, so a changed table entry
// fails these tests as well.
const std::string kEntry1 =
    "Faccia superiore delle foglie verde, grigio-verde, verde-biancastro, verde-oliva, "
    "verde-porpora";
const std::string kEntry2 = "faccia superiore non colorata come sopra indicato";

// Keeps the panes' latest texts and copies them, with the global `currentCouplet`, whenever a box
// is announced. The copy shows the order of events inside ChooseAlternative, which the state after
// the call no longer does.
class RecordingHost final : public KeyHost {
public:
  // What the host was told, in order: "1: text", "2: text", "box title: text".
  std::vector<std::string> log;
  // The panes and the couplet as they stood while each announcement was open.
  struct Announcement {
    std::string pane1, pane2;
    int couplet;
  };
  std::vector<Announcement> announcements;

  void SetAlternativeText(int alternative, const char* text) override {
    log.push_back(std::to_string(alternative) + ": " + text);
    (alternative == 1 ? pane1_ : pane2_) = text;
  }
  void ShowAnnouncement(const char* text, const char* title) override {
    log.push_back(std::string("box ") + title + ": " + text);
    announcements.push_back({pane1_, pane2_, currentCouplet});
  }

private:
  std::string pane1_, pane2_;
};

class KeyWalk : public testing::Test {
protected:
  void SetUp() override {
    SetKeyHost(&host);
    RestartKey();
    // RestartKey has just sent couplet 1's two texts; without this they would head the log of the
    // test.
    host.log.clear();
  }
  void TearDown() override {
    // `host` is a member and dies with the fixture, so the walk must let go of it first.
    SetKeyHost(nullptr);
    currentCouplet = 1;
  }
  static void Choose(const std::string& choices) {
    // A path is a string of digits: "221" chooses 2, 2, 1, since '2' - '0' is 2.
    for (char c : choices) ChooseAlternative(c - '0');
  }

  RecordingHost host;
};

TEST_F(KeyWalk, EveryResultIsAnnouncedAtTheEndOfItsPathAndTheKeyStartsOver) {
  struct Path {
    const char* species;
    const char* choices;  // alternatives chosen from couplet 1 on
  };
  // There are 38 paths for 36 results: localis stands here three times, and the set folds it into
  // one.
  const Path paths[] = {
      {"localis", "1111"},           {"francisci", "1112"},
      {"pseudotruncatella", "1121"}, {"lesliei", "1122"},
      {"olivacea", "1211"},          {"optica", "12121"},
      {"marmorata", "1212211"},      {"elisae", "1212212"},
      {"helmutii", "1212221"},       {"comptonii", "1212222"},
      {"verruculosa", "12211"},      {"salicola", "122121"},
      {"archerae", "122122"},        {"otzeniana", "12221"},
      {"meyeri", "122221"},          {"herrei", "122222"},
      {"ruschiorum", "2111"},        {"vallis-mariae", "21221"},
      {"julii", "212221"},           {"karasmontana", "2122221"},
      {"erniana", "2122222"},        {"optica var.rubra", "221"},
      {"bromfeldii", "22211111"},    {"aucampiae", "22211211"},
      {"werneri", "222112212"},      {"schwantesii", "2221122112"},
      {"steineckeana", "222112221"}, {"fulviceps", "22211222211"},
      {"marginata", "22211222212"},  {"glaudinae", "2221122222"},
      {"villetii", "2221212"},       {"bella", "2221211122"},
      {"dorotheae", "222121122"},    {"turbiniformis", "2221221"},
      {"deboeri", "22221"},          {"dinteri", "2222211"},
      // The same species by other couplets (30 and 32) is announced in the same words.
      {"localis", "22211121"},       {"localis", "22211212"},
  };
  std::set<std::string> results;
  for (const Path& path : paths) {
    SCOPED_TRACE(std::string(path.species) + " by " + path.choices);
    results.insert(path.species);
    RestartKey();
    host.log.clear();

    Choose(path.choices);

    // Guards the end() - 3 below. The shortest path, "221", logs two texts for each of its two
    // go-tos, then the box and couplet 1's texts: seven lines.
    ASSERT_GE(host.log.size(), 3u);
    const std::vector<std::string> end(host.log.end() - 3, host.log.end());
    EXPECT_EQ(end, (std::vector<std::string>{
                       std::string("box Lithops Identificato: Lithops Zandor ") + path.species,
                       "1: " + kEntry1, "2: " + kEntry2}));
    EXPECT_EQ(host.announcements.size(), 1u) << "announced before the path's end";
    EXPECT_EQ(currentCouplet, 1);
    host.announcements.clear();
  }
  EXPECT_EQ(results.size(), 36u);
}

// From couplet 1, alternative 2 leads to 17. SetUp emptied the log, so these two lines, text 1
// first, must be all that one choice sends.
TEST_F(KeyWalk, ChoosingAGoToShowsBothTextsOfTheNextCouplet) {
  ChooseAlternative(2);

  EXPECT_EQ(currentCouplet, 17);
  const Couplet& next = *GetCouplet(17);
  EXPECT_EQ(host.log, (std::vector<std::string>{std::string("1: ") + next.text1,
                                                std::string("2: ") + next.text2}));
}

TEST_F(KeyWalk, RestartSetsBothTextsOfCoupletOneWhereverTheWalkIs) {
  const char* fromCouplet1 = "";
  const char* fromCouplet24 = "22";
  const char* fromCouplet38 = "22211222";
  for (const char* choices : {fromCouplet1, fromCouplet24, fromCouplet38}) {
    SCOPED_TRACE(std::string("after choosing \"") + choices + "\"");
    RestartKey();
    Choose(choices);
    // Leaves only what the second RestartKey sends. With no choices made it must still send both
    // texts, though they already stand in the panes.
    host.log.clear();

    RestartKey();

    EXPECT_EQ(currentCouplet, 1);
    EXPECT_EQ(host.log, (std::vector<std::string>{"1: " + kEntry1, "2: " + kEntry2}));
  }
}

// The recorded couplet is 4, not 1: the box must come before the reset to the entry, or the texts
// just decided on would be gone from the panes behind it.
TEST_F(KeyWalk, PanesShowTheDecidingCoupletWhileTheAnnouncementIsOpen) {
  Choose("1111");  // localis, decided at couplet 4

  ASSERT_EQ(host.announcements.size(), 1u);
  const Couplet& deciding = *GetCouplet(4);
  EXPECT_EQ(host.announcements[0].pane1, deciding.text1);
  EXPECT_EQ(host.announcements[0].pane2, deciding.text2);
  EXPECT_EQ(host.announcements[0].couplet, 4);
}

TEST_F(KeyWalk, ChoiceOutsideTheKeyDoesNothing) {
  struct Case {
    int couplet;
    int alternative;
  };
  // 0 and 50 lie just outside couplets 1 to 49; couplet 5 exists, but its alternatives 0 and 3 do
  // not.
  const Case cases[] = {{0, 1}, {0, 2}, {50, 1}, {50, 2}, {5, 0}, {5, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("couplet " + std::to_string(c.couplet) + ", alternative " +
                 std::to_string(c.alternative));
    currentCouplet = c.couplet;

    ChooseAlternative(c.alternative);

    EXPECT_EQ(currentCouplet, c.couplet);
    EXPECT_TRUE(host.log.empty());
  }
}

// The main window attaches itself after the walk's state exists; without it the walk still moves.
TEST_F(KeyWalk, WithoutAHostTheWalkMovesButShowsNothing) {
  SetKeyHost(nullptr);

  ChooseAlternative(1);
  EXPECT_EQ(currentCouplet, 2);
  // From couplet 2 on, these make up the rest of "1111"; the return to 1 shows that reaching a
  // species resets the walk without a host too.
  Choose("111");  // localis
  EXPECT_EQ(currentCouplet, 1);
  EXPECT_TRUE(host.log.empty());
}

// The announcement never writes past its buffer, whatever the epithet.
TEST_F(KeyWalk, AnAnnouncementTooLongForItsBufferIsCutShort) {
  AnnounceSpecies(std::string(200, 'x').c_str());

  ASSERT_FALSE(host.log.empty());
  const std::string prefix = "box Lithops Identificato: ";
  // The text is cut to 99 characters: "Lithops Zandor " takes 15, leaving room for 84 of the 200
  // x's.
  EXPECT_EQ(host.log[0], prefix + "Lithops Zandor " + std::string(99 - 15, 'x'));
}

}  // namespace
