// The achievement record: counters and their keys, the quest counters that
// right answers and duels advance, the avatar titles, the upload after a
// login, and the count of complete clothing sets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Storage.h"
#include "foundation/User.h"
#include "lobby/Achievements.h"
#include "lobby/Quests.h"
#include "platform/MultiplayerModule.h"
#include "platform/PlatformBridge.h"
#include "tests/lobby/progress_fixture.h"
#include "tests/support/RecordingHost.h"

namespace progress_test {
namespace {

using A = Achievements;

// Drives the achievement counters directly and checks three results: the stored values, the
// commands sent to the platform on a sync, and the number of complete item sets. Counters live in
// the store under string keys, and some increments also move quest counters there, which depend on
// the player's level. Syncing reads the counters back and sends one command per achievement id,
// then the scores. The derived fixtures add a recording host for the sync and a way to mark items
// as owned.
class AchievementsTest : public ProgressTest {};

// One row per counter, with the quest values expected after two increments at level 4; 0 means the
// quest must not move.
struct IncCase {
    A::Key_Ach key;
    const char* storageKey;
    // Quest 0 asks for top-answer answers; quest 1 (level 2) for quiz answers;
    // quest 3 (level 4) for quiz answers and duels.
    int quest0;
    // Also expected for the quiz answers of quest 3, so one quiz answer moves two quests at once.
    int quest1;
    int quest3Duels;
};

TEST_F(AchievementsTest, EachCounterCountsUnderItsKeyAndOnlyThreeAdvanceQuests) {
    const IncCase cases[] = {
        {A::POINTS, "ach_points", 0, 0, 0},
        {A::ANSWERS, "ach_answers", 0, 0, 0},
        {A::ANSWERS_APP_0, "ach_answers_0", 2, 0, 0},
        {A::ANSWERS_APP_1, "ach_answers_1", 0, 2, 0},
        {A::STREAK, "ach_streak", 0, 0, 0},
        {A::STREAK_APP_0, "ach_streak_0", 0, 0, 0},
        {A::STREAK_APP_1, "ach_streak_1", 0, 0, 0},
        {A::ITEMS_UNLOCKED, "ach_items_unlocked", 0, 0, 0},
        {A::ITEMS_COMPLETE, "ach_items_complete", 0, 0, 0},
        {A::CATEGORYS, "ach_categorys", 0, 0, 0},
        {A::MPGAMES, "ach_mpgames", 0, 0, 2},
    };
    for (const IncCase& c : cases) {
        SCOPED_TRACE(c.storageKey);
        useScreen(kPhoneWidth, kPhoneHeight, kPhoneDpi);
        // Each row gets a store of its own, such as "achievements_ach_points", so counts from an
        // earlier row cannot leak into this one.
        Storage::init("achievements_" + std::string(c.storageKey));
        // Level 4 has quests 0, 1 and 3 all open; at a lower level a zero could just mean that the
        // quest is closed.
        setLevel(4);
        EXPECT_EQ(A::getKey(c.key), c.storageKey);
        EXPECT_EQ(A::get(c.key), 0);
        A::inc(c.key);
        A::inc(c.key);
        // The default of -1 tells a key that was never written from a stored 0.
        EXPECT_EQ(Storage::read(c.storageKey, -1), 2);
        EXPECT_EQ(A::get(c.key), 2);
        EXPECT_EQ(Storage::read(Quests::counterKey(0, 0), 0), c.quest0);
        EXPECT_EQ(Storage::read(Quests::counterKey(1, 1), 0), c.quest1);
        EXPECT_EQ(Storage::read(Quests::counterKey(3, 1), 0), c.quest1);
        EXPECT_EQ(Storage::read(Quests::counterKey(3, 2), 0), c.quest3Duels);
        A::set(c.key, 0);
        EXPECT_EQ(A::get(c.key), 0) << "a wrong answer resets a run";
    }
}

TEST_F(AchievementsTest, CountsReachTheSaveFileAtOnce) {
    setLevel(1);
    A::inc(A::ANSWERS_APP_0);
    A::set(A::LEADER_LEVEL, 7);
    A::inc(A::LEADER_MPGAMES);
    // Opens the store again, so the checks below see what was written to the file and not values
    // held in memory.
    Storage::init("varnokQuiz");
    EXPECT_EQ(A::get(A::ANSWERS_APP_0), 1);
    EXPECT_EQ(Storage::read(Quests::counterKey(0, 0), 0), 1) << "the quest counter was saved with the closing write";
    EXPECT_EQ(A::get(A::LEADER_LEVEL), 7);
    EXPECT_EQ(A::get(A::LEADER_MPGAMES), 1);
    EXPECT_EQ(A::getKey(A::LEADER_STREAK), "leader_streak");
}

// Values outside the enums have an empty key. Without a check, inc() and set() would write an
// entry under that key, so both the store's size and the empty key itself are looked at.
TEST_F(AchievementsTest, AnUnknownCounterReadsZeroAndStoresNothing) {
    const size_t before = Storage::size();
    A::inc(static_cast<A::Key_Ach>(11));
    A::set(static_cast<A::Key_Ach>(-1), 5);
    A::inc(static_cast<A::Key_Leaderboard>(3));
    EXPECT_EQ(A::getKey(static_cast<A::Key_Ach>(11)), "");
    EXPECT_EQ(A::getKey(static_cast<A::Key_Leaderboard>(3)), "");
    EXPECT_EQ(A::get(static_cast<A::Key_Ach>(11)), 0);
    EXPECT_EQ(Storage::size(), before);
    EXPECT_EQ(Storage::read("", -1), -1);
}

TEST_F(AchievementsTest, AvatarTitleComesOneAnswerAfterItsThreshold) {
    // The title changes only when the answers exceed the threshold. At 10 answers there is none,
    // at 11 the one for 10 applies, and at 5000 it is still the one for 4000.
    struct Case {
        int answers;
        int threshold;
        const char* title;
    };
    const Case cases[] = {
        {0, 0, ""},
        {10, 0, ""},
        {11, 10, "Rätsel-Anfänger"},
        {50, 10, "Rätsel-Anfänger"},
        {51, 50, "Aufsteigender Rätsler"},
        {101, 100, "Nuss-Schüler"},
        {151, 150, "Nuss-Praktikant"},
        {201, 200, "Nuss-Student"},
        {301, 300, "Nuss-Bachelor"},
        {401, 400, "Nuss-Master"},
        {501, 500, "Doctorandus Nuss"},
        {1001, 1000, "Nuss-Ehrendoktor"},
        {1501, 1500, "Dr. Nuss"},
        {2001, 2000, "Dr. habil. Nuss"},
        {3001, 3000, "Prof. Nuss"},
        {4001, 4000, "Prof. Dr. Nuss"},
        {5000, 4000, "Prof. Dr. Nuss"},
        {5001, 5000, "Prof. multiplex Nuss"},
        {100000, 5000, "Prof. multiplex Nuss"},
    };
    for (const Case& c : cases) {
        // set() overwrites the count, so the rows need no fresh store between them.
        A::set(A::ANSWERS, c.answers);
        const auto title = A::getTitleForAvatar();
        EXPECT_EQ(title.first, c.threshold) << c.answers;
        EXPECT_EQ(title.second, c.title) << c.answers;
    }
}

// The bridge's callbacks and the multiplayer module are shared by the whole process, so they are
// cleared before and after each test. The host is a member and is therefore built before SetUp()
// runs and destroyed after TearDown().
class AchievementsSyncTest : public AchievementsTest {
protected:
    void SetUp() override {
        AchievementsTest::SetUp();
        vn::PlatformBridge::clearCallbacks();
        vn::MultiplayerModule::reset();
    }
    void TearDown() override {
        vn::MultiplayerModule::reset();
        vn::PlatformBridge::clearCallbacks();
    }

    // Compared character by character, so the blanks count, including the one inside the value's
    // quotes: id "10_answers" with 120 gives {"achievement":"10_answers", "value":" 120"}.
    static std::string achievementText(const std::string& id, int value) {
        return "{\"achievement\":\"" + id + "\", \"value\":\" " + std::to_string(value) + "\"}";
    }
    // Here two blanks follow the comma and the number has none before it, unlike the achievement
    // text.
    static std::string scoreText(int score, const std::string& type) {
        return "{\"score\":\"" + std::to_string(score) + "\",  \"leaderboardtype\":\"" + type + "\"}";
    }

    vn::testing::RecordingHost host;
};

TEST_F(AchievementsSyncTest, UploadsEveryIdInOrderThenTheThreeScores) {
    // One counter feeds several ids, each made of a threshold and the suffix: 10 and "_answers"
    // give "10_answers".
    struct Group {
        A::Key_Ach key;
        std::vector<int> thresholds;
        const char* suffix;
        int value;
    };
    const std::vector<int> modeSteps = {10, 25, 50, 75, 100, 150, 200, 250, 500, 1000, 1500, 2000, 2500};
    const std::vector<int> runSteps = {10, 25, 50, 75, 100};
    const std::vector<Group> groups = {
        {A::ANSWERS, {10, 50, 100, 150, 200, 300, 400, 500, 1000, 1500, 2000, 3000, 4000, 5000}, "_answers", 120},
        {A::ANSWERS_APP_0, modeSteps, "_answers_app_0", 70},
        {A::ANSWERS_APP_1, modeSteps, "_answers_app_1", 50},
        {A::ITEMS_UNLOCKED, {2, 5, 10, 15, 20, 27}, "_cloth", 3},
        {A::CATEGORYS, {2, 3, 4, 5, 6, 7, 8}, "_categorys", 4},
        {A::ITEMS_COMPLETE, {1, 2, 3, 4, 5, 6, 7, 8}, "_set", 1},
        {A::POINTS, {100, 200, 300, 400, 500, 1000, 2000, 3000, 4000, 5000, 7500, 10000}, "_points", 640},
        {A::MPGAMES, {10, 50, 100, 150, 200, 300, 400, 500, 1000}, "_multiplayer", 12},
        {A::STREAK, runSteps, "_streak", 8},
        {A::STREAK_APP_0, runSteps, "_streak_app_0", 6},
        {A::STREAK_APP_1, runSteps, "_streak_app_1", 2},
    };
    std::vector<vn::testing::RecordingHost::Command> expected;
    // Sets the counters and builds the expected list in one pass, so the order of the groups is
    // the order the upload must keep. Every id carries the plain count, reached or not:
    // "5000_answers" is sent with 120 as well.
    for (const Group& g : groups) {
        A::set(g.key, g.value);
        for (int threshold : g.thresholds) {
            expected.push_back({"mp", "uploadAchievement", achievementText(std::to_string(threshold) + g.suffix, g.value)});
        }
    }
    // The groups add up to 14 + 13 + 13 + 6 + 7 + 8 + 12 + 9 + 5 + 5 + 5 = 97 ids. A new id has to
    // be added to this table and to the constant alike.
    ASSERT_EQ(expected.size(), static_cast<size_t>(A::kUploadIdCount));
    A::set(A::LEADER_LEVEL, 9);
    expected.push_back({"mp", "uploadScore", scoreText(9, "level")});
    // The leaderboard streak and duel counts are not set in this test: the 8 and the 12 are the
    // values of the STREAK and MPGAMES counters from the table.
    expected.push_back({"mp", "uploadScore", scoreText(8, "streak")});
    expected.push_back({"mp", "uploadScore", scoreText(12, "mpgames")});

    host.clear();
    A::sync();
    EXPECT_EQ(host.commands(), expected);
    EXPECT_TRUE(host.malformedCommands().empty());
}

TEST_F(AchievementsSyncTest, AFreshProfileUploadsZeroesAndLevelOne) {
    host.clear();
    A::sync();
    ASSERT_EQ(host.count("mp", "uploadAchievement"), static_cast<size_t>(A::kUploadIdCount));
    for (const auto& command : host.commands("mp", "uploadAchievement")) {
        // The closing quote is part of the pattern, so only a value of exactly 0 matches.
        EXPECT_NE(command.data.find("\"value\":\" 0\""), std::string::npos) << command.data;
    }
    const auto scores = host.commands("mp", "uploadScore");
    // Asserted before the entries are indexed, since a shorter list would be read past its end.
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[0].data, scoreText(1, "level")) << "a player is never on level 0";
    EXPECT_EQ(scores[1].data, scoreText(0, "streak"));
    EXPECT_EQ(scores[2].data, scoreText(0, "mpgames"));
}

class CompleteSetsTest : public AchievementsTest {
protected:
    // Writes the ownership entries straight into the store, without a purchase. The value can be
    // changed to test entries that do not mean owned.
    static void own(std::initializer_list<int> ids, int value = 1) {
        for (int id : ids) Storage::write(User::shopItemKey(id), value);
    }
};

TEST_F(CompleteSetsTest, CountsOwnedSetsPerCategory) {
    A::checkItemsComplete();
    EXPECT_EQ(A::get(A::ITEMS_COMPLETE), 0);

    own({11, 20});  // both wearable "Allgemein" items
    A::checkItemsComplete();
    EXPECT_EQ(A::get(A::ITEMS_COMPLETE), 1) << "two complete Allgemein";

    own({0, 12});  // two of Kultur
    A::checkItemsComplete();
    // Still 1 after another run over the same "Allgemein" set: the count is worked out afresh each
    // time, not added to the last one.
    EXPECT_EQ(A::get(A::ITEMS_COMPLETE), 1) << "two of any other category are not a set";

    own({19});  // the third of Kultur
    A::checkItemsComplete();
    EXPECT_EQ(A::get(A::ITEMS_COMPLETE), 2);
}

TEST_F(CompleteSetsTest, EnergyDuelAndQuestRewardsNeverCount) {
    own({7, 8, 9, 10});          // energy glasses of category 0
    own({27, 28, 29, 30});       // duel rewards
    own({37, 38, 39, 40, 41});   // quest rewards
    A::checkItemsComplete();
    EXPECT_EQ(A::get(A::ITEMS_COMPLETE), 0);
}

TEST_F(CompleteSetsTest, TheCrownWithoutCategoryHasItsOwnGroup) {
    // If items without a category fell in with category 0, the crown could help to fill a set
    // there. On its own it completes nothing either.
    own({36});
    A::checkItemsComplete();
    EXPECT_EQ(A::get(A::ITEMS_COMPLETE), 0);
}

TEST_F(CompleteSetsTest, OnlyAStoredOneCountsAsOwned) {
    own({11}, 0);  // what a cloud import stores for an item not owned
    // Any value other than 1 counts as not owned, so a test for non-zero would wrongly accept this
    // one.
    own({20}, 2);
    A::checkItemsComplete();
    EXPECT_EQ(A::get(A::ITEMS_COMPLETE), 0);
    own({11, 20}, 1);
    A::checkItemsComplete();
    EXPECT_EQ(A::get(A::ITEMS_COMPLETE), 1);
}

}  // namespace
}  // namespace progress_test
