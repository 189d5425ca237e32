// The choice of the lobby's entry bubble, without a scene: a profile in, the
// bubble and the one-off keys of that entry out.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "lobby/EntryChecks.h"

namespace EntryChecks {
// Readable failures: the bubble's name and the writes as key=value.
void PrintTo(Bubble bubble, std::ostream* out) {
    // Indexed by the enum's numeric value, so the names must stay in the order of Bubble's
    // enumerators. A new bubble needs its name at the same place, or failures print the wrong name
    // or read past the end. GoogleTest finds PrintTo through the argument's namespace, which is
    // why both overloads sit in EntryChecks.
    static const char* const kNames[] = {"None",        "ShopTutorial", "GradeTutorial", "Teaser",
                                         "Comment",     "DuelShirt",    "OneDuelLeft",   "BadgeNotice",
                                         "FirstQuest",  "EnoughBadges", "QuestDone",     "Title"};
    *out << kNames[static_cast<int>(bubble)];
}
// A true value prints as 1 and a false one as 0, for example quest_first_back=1.
void PrintTo(const Write& write, std::ostream* out) { *out << write.key << "=" << write.value; }
}  // namespace EntryChecks

namespace {

using EntryChecks::Bubble;
using EntryChecks::Profile;
using EntryChecks::Write;

/// A level-5 player who has seen every tutorial so far: nothing is due.
Profile quiet() {
    // The baseline for the table: each case changes only what it is about, so whatever is chosen
    // comes from that change. Fields not set here keep Profile's defaults.
    Profile p;
    p.level = 5;
    p.backFromFirstShop = true;
    p.gradeTutorialSeen = true;
    p.levelTwoTeaserSeen = true;
    p.firstQuestHintShown = true;
    p.firstRewardDone = true;
    // Ascending, none hinted yet. The cases reach in by index: 0 is the breakpoint at 5 badges, 1
    // the one at 10.
    for (int badges : {5, 10, 20, 30, 40, 50}) p.breakpoints.push_back({badges, false});
    return p;
}

// One row: the change to the quiet profile, then the bubble and the exact list of keys expected.
// The check defaults to doing nothing, so a row may leave it out.
struct ChoiceCase {
    const char* name;
    std::function<void(Profile&)> profile;
    Bubble bubble;
    std::vector<Write> writes;
    /// Further checks of the choice (its numbers and flags).
    std::function<void(const EntryChecks::Choice&)> check = [](const EntryChecks::Choice&) {};
};

// The order of precedence is tested by rows that make two bubbles due at once and expect the
// earlier one.
const ChoiceCase kCases[] = {
    {"NothingDue", [](Profile&) {}, Bubble::None, {}},
    {"ShopTutorialUntilTheFirstShopVisit",
     [](Profile& p) {
         p.backFromFirstShop = false;
         // A teaser is due too, and must wait behind the shop tutorial.
         p.teaserDue = true;
     },
     Bubble::ShopTutorial, {}},
    {"NoShopTutorialWithTheCategoryItem",
     [](Profile& p) {
         p.backFromFirstShop = false;
         p.ownsCategoryItem = true;
     },
     Bubble::None, {}},
    {"NoShopTutorialAtLevelOne",
     [](Profile& p) {
         p.level = 1;
         p.backFromFirstShop = false;
     },
     Bubble::None, {}},
    {"GradeTutorialOnceAfterTheLevelTwoTeaser", [](Profile& p) { p.gradeTutorialSeen = false; },
     Bubble::GradeTutorial, {{"tut_cat_tut", true}}},
    {"NoGradeTutorialBeforeTheLevelTwoTeaser",
     [](Profile& p) {
         // The grade tutorial is unseen here as well; the unseen teaser alone holds it back, and
         // its key stays unwritten so that it can still come later.
         p.gradeTutorialSeen = false;
         p.levelTwoTeaserSeen = false;
     },
     Bubble::None, {}},
    {"TeaserBeforeComment",
     [](Profile& p) {
         p.teaserDue = true;
         p.commentDue = true;
     },
     Bubble::Teaser, {}},
    {"CommentBeforeTheDuelShirt",
     [](Profile& p) {
         p.commentDue = true;
         // Ten duels are enough for the shirt, so both bubbles are due and the comment wins.
         p.duelsPlayed = 10;
     },
     Bubble::Comment, {}},
    {"DuelShirtUntilFetched", [](Profile& p) { p.duelsPlayed = 12; }, Bubble::DuelShirt, {}},
    {"NoDuelShirtOnceFetched",
     [](Profile& p) {
         p.duelsPlayed = 12;
         p.shirtFetched = true;
     },
     Bubble::None, {}},
    {"OneDuelLeftAtNineDuels", [](Profile& p) { p.duelsPlayed = 9; }, Bubble::OneDuelLeft, {}},
    {"OneDuelLeftOnlyOnce",
     [](Profile& p) {
         p.duelsPlayed = 9;
         p.shirtHintSeen = true;
     },
     Bubble::None, {}},
    {"DuelShirtBeforeTheQuestHints",
     [](Profile& p) {
         p.duelsPlayed = 10;
         // Four badges would bring the badge notice. The empty list of writes shows that a bubble
         // passed over does not use up its key.
         p.badges = 4;
     },
     Bubble::DuelShirt, {}},
    {"OneBadgeShort", [](Profile& p) { p.badges = 4; }, Bubble::BadgeNotice, {{"quest_notice_breakpoint_4", true}},
     [](const EntryChecks::Choice& c) { EXPECT_EQ(c.badges, 4); }},
    {"OneBadgeShortOnlyOncePerCount",
     [](Profile& p) {
         p.badges = 4;
         // Stands for the key of this count, quest_notice_breakpoint_4, having been written on an
         // earlier entry.
         p.noticeShown = true;
     },
     Bubble::None, {}},
    {"OneBadgeShortOfTheNextBreakpointAfterAHintedOne",
     [](Profile& p) {
         p.badges = 9;
         // Nine badges also pass the breakpoint at 5. Marking it as hinted keeps that hint from
         // being due, which leaves the notice for 10, one badge away.
         p.breakpoints[0].hinted = true;
     },
     Bubble::BadgeNotice, {{"quest_notice_breakpoint_9", true}}},
    {"FirstQuestHintAtLevelOne",
     [](Profile& p) {
         // Throws the quiet baseline away and starts from a default profile, so none of the flags
         // set in quiet() apply.
         p = Profile{};
         p.firstQuestAnswersLeft = 3;
     },
     Bubble::FirstQuest, {{"quest_first_back", true}, {"quest_ignore_tut", true}},
     [](const EntryChecks::Choice& c) { EXPECT_EQ(c.answersLeft, 3); }},
    {"FirstQuestHintEndsSilentlyWhenQuestZeroIsDoneAndTheTitleFollows",
     [](Profile& p) {
         p.firstQuestHintShown = false;
         // With no answers left there is nothing to hint at, yet both quest keys are written and
         // the choice moves on. The title then adds its own key, so the writes of two steps end up
         // in one list, in that order.
         p.firstQuestAnswersLeft = 0;
         p.title = "Nussknacker";
         p.titleThreshold = 10;
     },
     Bubble::Title, {{"quest_first_back", true}, {"quest_ignore_tut", true}, {"ach_visual_update_10", true}}},
    {"FirstQuestHintBeforeEnoughBadges",
     [](Profile& p) {
         p.firstQuestHintShown = false;
         p.firstQuestAnswersLeft = 2;
         // Enough for the breakpoint at 5, but its keys are not among the writes, so that hint
         // remains due for a later entry.
         p.badges = 5;
     },
     Bubble::FirstQuest, {{"quest_first_back", true}, {"quest_ignore_tut", true}}},
    {"EnoughBadgesAtTheFirstBreakpointStartTheShopRewardTutorial", [](Profile& p) { p.badges = 5; },
     Bubble::EnoughBadges, {{"quest_buy_breakpoint_5", true}, {"quest_first_buy_tutorial", true}},
     [](const EntryChecks::Choice& c) {
         EXPECT_EQ(c.badges, 5);
         // The flag and the quest_first_buy_tutorial key go together: the key written as true
         // marks the tutorial as pending.
         EXPECT_TRUE(c.shopRewardTutorial);
     }},
    {"EnoughBadgesEndSilentlyOnceTheBadgeItemIsOwned",
     [](Profile& p) {
         p.badges = 5;
         // The hint is still marked as given, and the tutorial key is written as false, so nothing
         // stays pending although no bubble shows.
         p.ownsBadgeItem = true;
     },
     Bubble::None, {{"quest_buy_breakpoint_5", true}, {"quest_first_buy_tutorial", false}}},
    {"APendingShopRewardTutorialRepeatsAtTheFirstBreakpoint",
     [](Profile& p) {
         p.badges = 12;
         p.breakpoints[0].hinted = true;
         p.breakpoints[1].hinted = true;
         // With 12 badges both reached breakpoints are already hinted. The pending tutorial alone
         // brings the bubble back, and it returns to the breakpoint at 5, not to 10.
         p.firstBuyTutorialPending = true;
     },
     Bubble::EnoughBadges, {{"quest_buy_breakpoint_5", true}, {"quest_first_buy_tutorial", true}},
     [](const EntryChecks::Choice& c) { EXPECT_TRUE(c.shopRewardTutorial); }},
    {"EnoughBadgesAtALaterBreakpointOnceWithoutTheTutorial",
     [](Profile& p) {
         p.badges = 10;
         // With 5 done, the next reached breakpoint is 10: its number goes into the key, and the
         // tutorial belongs to the first breakpoint only.
         p.breakpoints[0].hinted = true;
     },
     Bubble::EnoughBadges, {{"quest_buy_breakpoint_10", true}},
     [](const EntryChecks::Choice& c) {
         EXPECT_EQ(c.badges, 10);
         EXPECT_FALSE(c.shopRewardTutorial);
     }},
    {"EveryBreakpointHintedLeavesTheBadgesQuiet",
     [](Profile& p) {
         p.badges = 12;
         p.breakpoints[0].hinted = true;
         // The same 12 badges as in the pending case but with no tutorial pending; the next
         // breakpoint, 20, is too far off for a notice.
         p.breakpoints[1].hinted = true;
     },
     Bubble::None, {}},
    {"TheFirstFinishedQuestStartsTheQuestTutorial",
     [](Profile& p) {
         p.finishedQuest = 2;
         // The only difference in kind from a later quest: the reward tutorial has not run, so its
         // key is written and firstReward is set.
         p.firstRewardDone = false;
     },
     Bubble::QuestDone, {{"quest_tutorial_first_reward", true}},
     [](const EntryChecks::Choice& c) {
         EXPECT_EQ(c.quest, 2);
         EXPECT_TRUE(c.firstReward);
     }},
    {"ALaterFinishedQuestOnlyAnnouncesItself", [](Profile& p) { p.finishedQuest = 4; }, Bubble::QuestDone, {},
     [](const EntryChecks::Choice& c) {
         EXPECT_EQ(c.quest, 4);
         EXPECT_FALSE(c.firstReward);
     }},
    {"ANewTitleFloatsOnce",
     [](Profile& p) {
         p.title = "Eichelprofi";
         // The threshold names the key, so each title has its own: 50 gives ach_visual_update_50.
         p.titleThreshold = 50;
     },
     Bubble::Title, {{"ach_visual_update_50", true}},
     [](const EntryChecks::Choice& c) {
         EXPECT_EQ(c.title, "Eichelprofi");
         EXPECT_EQ(c.titleThreshold, 50);
     }},
    {"ATitleShownBeforeStaysDown",
     [](Profile& p) {
         p.title = "Eichelprofi";
         p.titleThreshold = 50;
         p.titleShown = true;
     },
     Bubble::None, {}},
    {"NoTitleWithoutTheSquirrel",
     [](Profile& p) {
         p.title = "Eichelprofi";
         p.titleThreshold = 50;
         p.hasAvatar = false;
     },
     Bubble::None, {}},
    {"AQuestBubbleBeforeTheTitle",
     [](Profile& p) {
         p.finishedQuest = 4;
         // The title is due too, but its key is not written, so it can still float on a later
         // entry.
         p.title = "Eichelprofi";
     },
     Bubble::QuestDone, {}},
};

class EntryChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(EntryChoiceTest, ChoosesTheDueBubbleAndItsKeys) {
    const ChoiceCase& c = GetParam();
    // A new copy for each case, so a change made by one row cannot reach another.
    Profile profile = quiet();
    c.profile(profile);
    const EntryChecks::Choice choice = EntryChecks::choose(profile);
    EXPECT_EQ(choice.bubble, c.bubble);
    // Compares the whole list including its order, so an extra key fails the case as much as an
    // absent one.
    EXPECT_EQ(choice.writes, c.writes);
    c.check(choice);
}

// The row's name becomes part of the test's name, so names must be unique and use only characters
// GoogleTest accepts there, such as letters and digits.
INSTANTIATE_TEST_SUITE_P(Profiles, EntryChoiceTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

}  // namespace
