// The key as a tree: which couplets lead where, and what every walk from couplet 1 ends in.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "key/key_table.h"

namespace {

// One walk from couplet 1 to a species: the couplets it passes and the species it names.
struct Walk {
  std::vector<int> couplets;
  std::string species;
};

// Depth-first, alternative 1 before 2. `passed` is one vector shared by the whole recursion and
// holds the path down to the current couplet. The recursion relies on go-tos that lead to existing
// couplets and never back to one already passed.
void WalkOn(int n, std::vector<int>& passed, std::vector<Walk>& walks) {
  passed.push_back(n);
  for (int a : {1, 2}) {
    const Outcome& outcome = *GetOutcome(n, a);
    if (outcome.IsSpecies()) {
      walks.push_back({passed, outcome.species});
    } else {
      WalkOn(outcome.next, passed, walks);
    }
  }
  // Undoes the push, so the caller's second alternative starts from its own path again.
  passed.pop_back();
}

std::vector<Walk> EveryWalk() {
  std::vector<int> passed;
  std::vector<Walk> walks;
  WalkOn(1, passed, walks);
  return walks;
}

// The 49 couplets have 98 alternatives: 50 name a species and the other 48 are go-tos, one for
// each couplet but the first. A species named twice counts twice.
TEST(KeyShape, EveryCoupletButTheEntryIsReachedByExactlyOneAlternative) {
  std::map<int, int> reachedBy;
  int species = 0;
  for (int n = 1; n <= kCoupletCount; ++n) {
    for (int a : {1, 2}) {
      const Outcome& outcome = *GetOutcome(n, a);
      if (outcome.IsSpecies()) {
        ++species;
      } else {
        ++reachedBy[outcome.next];
      }
    }
  }
  for (int n = 1; n <= kCoupletCount; ++n) {
    SCOPED_TRACE("couplet " + std::to_string(n));
    // Indexing the map gives zero for a couplet no go-to leads to, which is what couplet 1 must
    // show.
    EXPECT_EQ(reachedBy[n], n == 1 ? 0 : 1);
  }
  EXPECT_EQ(species, 50);
}

// The counts add up to 50, the number of alternatives that name a species, so none of those lies
// in a part cut off from couplet 1.
TEST(KeyShape, WalksFromTheEntryEndInThe36ResultsAsOftenAsTheKeyNamesThem) {
  const std::map<std::string, int> expected = {
      {"archerae", 1},     {"aucampiae", 1},         {"bella", 1},         {"bromfeldii", 1},
      {"comptonii", 1},    {"deboeri", 1},           {"dinteri", 1},       {"dorotheae", 1},
      {"elisae", 2},       {"erniana", 2},           {"francisci", 2},     {"fulviceps", 1},
      {"glaudinae", 1},    {"helmutii", 1},          {"herrei", 1},        {"julii", 2},
      {"karasmontana", 2}, {"lesliei", 2},           {"localis", 3},       {"marginata", 1},
      {"marmorata", 1},    {"meyeri", 1},            {"olivacea", 1},      {"optica", 1},
      {"optica var.rubra", 1}, {"otzeniana", 1},     {"pseudotruncatella", 3},
      {"ruschiorum", 1},   {"salicola", 2},          {"schwantesii", 2},   {"steineckeana", 1},
      {"turbiniformis", 1}, {"vallis-mariae", 1},    {"verruculosa", 2},   {"villetii", 1},
      {"werneri", 2},
  };
  ASSERT_EQ(expected.size(), 36u);

  std::map<std::string, int> reached;
  for (const Walk& walk : EveryWalk()) ++reached[walk.species];
  EXPECT_EQ(reached, expected);
}

// Both longest walks share all eleven couplets and part at 38, where alternative 1 gives fulviceps
// and 2 marginata; the order of the endings rests on WalkOn's order.
TEST(KeyShape, LongestWalksPassElevenCoupletsAndEndInFulvicepsOrMarginata) {
  const std::vector<int> deepest = {1, 17, 24, 25, 26, 27, 31, 33, 36, 37, 38};
  std::vector<std::string> endings;
  for (const Walk& walk : EveryWalk()) {
    SCOPED_TRACE(walk.species);
    EXPECT_LE(walk.couplets.size(), deepest.size());
    if (walk.couplets.size() == deepest.size()) {
      EXPECT_EQ(walk.couplets, deepest);
      endings.push_back(walk.species);
    }
  }
  EXPECT_EQ(endings, (std::vector<std::string>{"fulviceps", "marginata"}));
}

TEST(KeyShape, OnlyWalkOfThreeCoupletsIsTheShortestAndEndsInOpticaVarRubra) {
  std::vector<std::string> shortWalks;
  for (const Walk& walk : EveryWalk()) {
    // Walks of one or two couplets are not skipped, so they would fail the comparison below.
    if (walk.couplets.size() > 3) continue;
    EXPECT_EQ(walk.couplets, (std::vector<int>{1, 17, 24}));
    shortWalks.push_back(walk.species);
  }
  EXPECT_EQ(shortWalks, std::vector<std::string>{"optica var.rubra"});
}

TEST(KeyLookup, NumbersOutsideTheKeyHaveNoCoupletAndNoOutcome) {
  struct Case {
    int n;
    int a;
    bool hasCouplet;
    bool hasOutcome;
  };
  // Couplets 0 and 50 lie just outside the range; couplets 1 and 49 exist, but have no outcome for
  // alternative 0 or 3.
  const Case cases[] = {
      {1, 1, true, true},    {1, 2, true, true},    {49, 1, true, true},  {49, 2, true, true},
      {0, 1, false, false},  {50, 1, false, false}, {-1, 2, false, false},
      {1, 0, true, false},   {1, 3, true, false},   {49, 3, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("couplet " + std::to_string(c.n) + ", alternative " + std::to_string(c.a));
    const Couplet* couplet = GetCouplet(c.n);
    const Outcome* outcome = GetOutcome(c.n, c.a);
    EXPECT_EQ(couplet != nullptr, c.hasCouplet);
    EXPECT_EQ(outcome != nullptr, c.hasOutcome);
    if (outcome != nullptr && couplet != nullptr) {
      // Compares addresses: GetOutcome must hand out the member inside the couplet, not a copy.
      EXPECT_EQ(outcome, c.a == 1 ? &couplet->outcome1 : &couplet->outcome2);
    }
  }
}

}  // namespace
