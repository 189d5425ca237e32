// The quest catalogue and its progress: every quest's opening level,
// requirements, progress and rewards; counters that only open, unclaimed
// quests take; item ownership; and what reaches the save file.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/Storage.h"
#include "foundation/User.h"
#include "lobby/Achievements.h"
#include "lobby/Quests.h"
#include "tests/lobby/progress_fixture.h"

namespace progress_test {
namespace {

using Q = Quests;

// Holds the quest catalogue to a hand-kept table and checks how counters, claims and saved flags
// behave around it. The position of a row is the quest id, and quest id opens at level id + 1; the
// big test walks through all rows, while the others pick single quests. Progress goes in through
// updateCounter or Achievements::inc, and the stored result is read back with the keys that Quests
// builds itself. Calling Storage::init again on the same profile drops what was not yet saved, so
// reads after it tell what the save file holds.
struct QuestRow {
    const char* title;
    // Maps a counter to its amount, except for ITEM and ITEM_2, where the number is the id of the
    // item: {ITEM, 11} asks for item 11, not for eleven items. A key can occur just once in the
    // map, so a quest for two items, such as 8 and 9 in "Vielsicht!", needs ITEM_2 for the second.
    Q::Requirements requirements;
    int xp;
    // 0 differs from -1: quest 4 has 0 and must return a coin entry of 0, while -1 must return no
    // coin key at all. The reward maps are compared whole, so mixing the two up fails.
    int coins;  // -1: no coin entry
};

// The catalogue as the game designers wrote it down.
const std::vector<QuestRow>& catalogue() {
    // The order is part of the data: rows[3] is quest 3, which opens at level 4. A row put in the
    // middle moves the id and the opening level of every row after it.
    static const std::vector<QuestRow> rows = {
        {"Löse 6x TopAntwort", {{Q::RIGHT_ANSWERS_APP_0, 6}}, 17, 5},
        {"Nuss-Style", {{Q::RIGHT_ANSWERS_APP_1, 16}, {Q::ITEM, 11}}, 27, 10},
        {"Voller Durchblick", {{Q::RIGHT_ANSWERS_APP_0, 7}, {Q::ITEM, 7}}, 32, 10},
        {"Pfoten-Duell", {{Q::RIGHT_ANSWERS_APP_1, 10}, {Q::MPGAMES, 10}}, 51, -1},
        {"Geteilte Freude...", {{Q::BONUS_GAMES, 3}, {Q::SHARES, 5}}, 56, 0},
        {"Nussige Nüsse", {{Q::RIGHT_ANSWERS_APP_0, 15}, {Q::ITEM, 19}}, 63, 100},
        {"Go Hagebutte go!", {{Q::BONUS_GAMES, 5}, {Q::SHARES, 15}}, 67, -1},
        {"Quiz Quiz Quiz", {{Q::RIGHT_ANSWERS_APP_1, 20}, {Q::MPGAMES, 10}}, 74, -1},
        {"Rätsel-Vielfalt", {{Q::RIGHT_ANSWERS_APP_0, 15}, {Q::ITEM, 0}}, 81, 20},
        {"Hagebutten-Quiz", {{Q::RIGHT_ANSWERS_APP_1, 25}, {Q::BONUS_GAMES, 10}}, 88, -1},
        {"Quiz-Hagebutte", {{Q::SHARES, 20}, {Q::ITEM, 1}}, 94, 30},
        {"Wo ist die Mütze?", {{Q::RIGHT_ANSWERS_APP_1, 30}, {Q::BONUS_GAMES, 10}}, 101, -1},
        {"Hoch die Pfoten!", {{Q::MPGAMES, 10}, {Q::SHARES, 22}}, 108, -1},
        {"1-2-3 Kniffelei!", {{Q::RIGHT_ANSWERS_APP_0, 30}, {Q::RIGHT_ANSWERS_APP_1, 35}}, 115, -1},
        {"Magischer Moment", {{Q::RIGHT_ANSWERS_APP_0, 35}, {Q::MPGAMES, 15}}, 122, -1},
        {"Katzen-Lady", {{Q::MPGAMES, 15}, {Q::ITEM, 13}}, 128, 25},
        {"Haarige Sache", {{Q::RIGHT_ANSWERS_APP_0, 50}, {Q::ITEM, 2}}, 135, 25},
        {"Freundesbande", {{Q::RIGHT_ANSWERS_APP_1, 50}, {Q::MPGAMES, 15}}, 148, -1},
        {"Lupenrein!", {{Q::MPGAMES, 20}, {Q::ITEM, 21}}, 162, 30},
        {"Wissen in Raten!", {{Q::RIGHT_ANSWERS_APP_0, 55}, {Q::BONUS_GAMES, 15}}, 175, -1},
        {"Vielsicht!", {{Q::ITEM, 8}, {Q::ITEM_2, 9}}, 151, 100},
        {"Halb/halb", {{Q::RIGHT_ANSWERS_APP_0, 50}, {Q::RIGHT_ANSWERS_APP_1, 50}}, 162, -1},
        {"Warm und weich!", {{Q::MPGAMES, 25}, {Q::ITEM, 14}}, 172, 30},
        {"Geteiltes Wissen!", {{Q::RIGHT_ANSWERS_APP_1, 70}, {Q::SHARES, 20}}, 183, -1},
        {"Rate-König", {{Q::RIGHT_ANSWERS_APP_0, 70}, {Q::BONUS_GAMES, 20}}, 194, -1},
        {"Teil-Erfolg!", {{Q::RIGHT_ANSWERS_APP_1, 100}, {Q::SHARES, 30}}, 205, -1},
        {"Sir!", {{Q::MPGAMES, 35}, {Q::ITEM, 6}}, 216, 30},
        {"Modus-Schlacht", {{Q::RIGHT_ANSWERS_APP_0, 80}, {Q::RIGHT_ANSWERS_APP_1, 80}}, 237, -1},
        {"Literat!", {{Q::BONUS_GAMES, 30}, {Q::ITEM, 22}}, 259, 40},
        {"Pfoten-Power", {{Q::RIGHT_ANSWERS_APP_1, 100}, {Q::MPGAMES, 40}}, 280, -1},
        {"Einauge!", {{Q::SHARES, 40}, {Q::ITEM, 10}}, 302, 30},
        {"Pfoten-Freunde", {{Q::RIGHT_ANSWERS_APP_1, 120}, {Q::MPGAMES, 50}}, 324, 35},
        {"Alles im Griff!", {{Q::RIGHT_ANSWERS_APP_0, 150}, {Q::ITEM, 15}}, 345, 40},
        {"Freunde für immer!", {{Q::RIGHT_ANSWERS_APP_1, 150}, {Q::MPGAMES, 60}}, 367, -1},
        {"Weises Hörnchen!", {{Q::BONUS_GAMES, 45}, {Q::ITEM, 4}}, 388, 50},
        {"Hiffenmark?!", {{Q::BONUS_GAMES, 30}, {Q::SHARES, 40}}, 410, -1},
        {"Bart-Trend", {{Q::RIGHT_ANSWERS_APP_1, 170}, {Q::ITEM, 23}}, 432, 50},
        {"Pfotige Sache", {{Q::RIGHT_ANSWERS_APP_0, 150}, {Q::MPGAMES, 70}}, 453, -1},
        {"Dr. Nuss", {{Q::BONUS_GAMES, 50}, {Q::ITEM, 5}}, 475, 55},
        {"Wissen ist Macht!", {{Q::RIGHT_ANSWERS_APP_0, 200}, {Q::SHARES, 40}}, 496, -1},
        {"Warmer Bauch", {{Q::RIGHT_ANSWERS_APP_1, 200}, {Q::ITEM, 16}}, 518, 60},
        {"Top Magie!", {{Q::RIGHT_ANSWERS_APP_0, 200}, {Q::BONUS_GAMES, 80}}, 540, -1},
        {"Rechen-Genie", {{Q::SHARES, 50}, {Q::ITEM, 25}}, 594, 65},
        {"PfotenAntwort", {{Q::RIGHT_ANSWERS_APP_0, 200}, {Q::MPGAMES, 70}}, 648, -1},
        {"Abenteuerer!", {{Q::BONUS_GAMES, 100}, {Q::ITEM, 3}}, 702, 70},
        {"Top Freunde", {{Q::RIGHT_ANSWERS_APP_0, 250}, {Q::MPGAMES, 90}}, 756, -1},
        {"Explosiv!", {{Q::RIGHT_ANSWERS_APP_1, 300}, {Q::ITEM, 24}}, 810, 70},
        {"Pfoooooten!", {{Q::MPGAMES, 95}, {Q::SHARES, 60}}, 864, -1},
        {"Globetrotter!", {{Q::RIGHT_ANSWERS_APP_0, 350}, {Q::ITEM, 26}}, 918, 80},
        {"Große Leistung", {{Q::RIGHT_ANSWERS_APP_1, 400}, {Q::BONUS_GAMES, 150}}, 972, -1},
    };
    return rows;
}

// Item requirements are met by an ownership key in Storage, not by counting, so the tests keep
// them away from updateCounter and write the key instead.
bool isItem(Q::Counter counter) { return counter == Q::ITEM || counter == Q::ITEM_2; }

class QuestsTest : public ProgressTest {};

// Each quest is taken through its whole life: closed, just open, one step short, complete.
// Stopping one short proves that the exact amount is the threshold, which a jump straight to the
// goal would not show.
TEST_F(QuestsTest, EveryQuestOpensAtItsLevelCountsToItsAmountAndPaysItsReward) {
    // Must stop the test on a mismatch: the loop below indexes the table with ids up to
    // kQuestCount - 1 and would read past the end of a shorter one.
    ASSERT_EQ(catalogue().size(), static_cast<size_t>(Q::kQuestCount));
    for (int id = 0; id < Q::kQuestCount; ++id) {
        const QuestRow& row = catalogue()[static_cast<size_t>(id)];
        SCOPED_TRACE("quest " + std::to_string(id));
        // A storage name of its own per quest, so that counters, items and levels set for the
        // quest before do not carry over into this one.
        Storage::init("quest_" + std::to_string(id));
        EXPECT_EQ(Q::getQuestTitle(id), row.title);
        EXPECT_EQ(Q::getRequirements(id), row.requirements);
        // Experience and one badge are expected from every quest in the table; the coins are the
        // one optional part.
        Q::RewardMap rewards = {{Q::REWARD_XP, row.xp}, {Q::REWARD_BADGE, 1}};
        if (row.coins >= 0) rewards[Q::REWARD_COINS] = row.coins;
        EXPECT_EQ(Q::getRewardsForQuest(id), rewards);

        // Closed one level below, open at its own level.
        if (id > 0) {
            // Level id is one below the opening level id + 1. Quest 0 opens at level 1 and has no
            // level below, hence the guard.
            setLevel(id);
            const std::vector<int> open = Q::getPlayerQuestList();
            EXPECT_TRUE(std::find(open.begin(), open.end(), id) == open.end());
            for (const auto& [counter, amount] : row.requirements) {
                if (!isItem(counter)) Q::updateCounter(counter);
            }
            // updateCounter must pass over closed quests. If it did not, the first counter would
            // stand at 1 here and the quest would open with progress already made.
            EXPECT_EQ(Storage::read(Q::counterKey(id, row.requirements.begin()->first), 0), 0)
                << "a quest that opens later starts from 0";
        }
        setLevel(id + 1);
        const std::vector<int> open = Q::getPlayerQuestList();
        // At level id + 1 the list holds the quests 0 to id, newest last: level 4 gives four
        // entries ending with 3.
        ASSERT_EQ(open.size(), static_cast<size_t>(id + 1));
        EXPECT_EQ(open.back(), id);

        EXPECT_FALSE(Q::isComplete(id));
        // Long runs are stored as earlier play would have left them; the last
        // two steps go through the counter.
        for (const auto& [counter, amount] : row.requirements) {
            if (isItem(counter)) {
                // For an item requirement the amount is the item id, so it goes into the key and
                // not into the value.
                Storage::write(User::shopItemKey(amount), true);
            } else {
                // Two below the goal, then one real step: for quest 0 that is 6 - 2 = 4, raised to
                // 5. The smallest amount in the table is 3, so the stored start never falls below
                // 1.
                Storage::writeToCacheOnly(Q::counterKey(id, counter), amount - 2);
                Q::updateCounter(counter);
            }
        }
        // Quest 20 asks for two items and nothing else, so there is no counted requirement to
        // find. It is complete as soon as both ownership keys are written and skips the one-short
        // check.
        const auto counted = std::find_if(row.requirements.begin(), row.requirements.end(),
                                          [](const auto& r) { return !isItem(r.first); });
        if (counted != row.requirements.end()) {
            EXPECT_FALSE(Q::isComplete(id)) << "one short of " << counted->second;
            EXPECT_EQ(Q::getProgress(id).at(counted->first), counted->second - 1);
            Q::updateCounter(counted->first);
            for (const auto& [counter, amount] : row.requirements) {
                if (!isItem(counter) && counter != counted->first) Q::updateCounter(counter);
            }
        }
        EXPECT_TRUE(Q::isComplete(id));
        for (const auto& [counter, amount] : Q::getProgress(id)) {
            // Progress of an item is a 0 or 1 flag, even though its requirement holds an id: quest
            // 5 asks for item 19 and reports 1 when it is owned.
            EXPECT_EQ(amount, isItem(counter) ? 1 : row.requirements.at(counter));
        }
    }
}

TEST_F(QuestsTest, AtLevelOneOnlyTheFirstQuestCounts) {
    setLevel(1);
    EXPECT_EQ(Q::getPlayerQuestList(), std::vector<int>{0});
    // Five of the six needed answers. The two other achievement counters raised next must not
    // supply the sixth, which the check before the last inc proves.
    for (int i = 0; i < 5; ++i) Achievements::inc(Achievements::ANSWERS_APP_0);
    Achievements::inc(Achievements::ANSWERS_APP_1);
    Achievements::inc(Achievements::ANSWERS);
    EXPECT_FALSE(Q::isComplete(0));
    Achievements::inc(Achievements::ANSWERS_APP_0);
    EXPECT_TRUE(Q::isComplete(0));
    // The default of -1 tells a key that was never written from one stored as 0. Counter number 1
    // is RIGHT_ANSWERS_APP_1.
    EXPECT_EQ(Storage::read(Q::counterKey(0, 1), -1), -1) << "quest 0 does not count quiz answers";
    EXPECT_EQ(Storage::read(Q::counterKey(1, 1), -1), -1) << "quest 1 is not open yet";
}

TEST_F(QuestsTest, ProgressShowsCappedWhileTheStoredCounterGoesOnUntilTheClaim) {
    setLevel(4);
    // At level 4 both quest 1 and quest 3 are open and want this counter, so one call raises both.
    // Quest 3 needs 10 and quest 1 needs 16.
    for (int i = 0; i < 14; ++i) Q::updateCounter(Q::RIGHT_ANSWERS_APP_1);
    EXPECT_EQ(Q::getProgress(3).at(Q::RIGHT_ANSWERS_APP_1), 10);
    EXPECT_EQ(Storage::read(Q::counterKey(3, 1), 0), 14);
    EXPECT_FALSE(Q::isComplete(3)) << "the duels are still missing";

    // setQuestFinished does not look at the requirements: the ten duels are still missing, yet the
    // quest counts as finished and complete from here on.
    Q::setQuestFinished(3);
    EXPECT_TRUE(Q::isComplete(3)) << "a claimed quest stays complete";
    Q::updateCounter(Q::RIGHT_ANSWERS_APP_1);
    EXPECT_EQ(Storage::read(Q::counterKey(3, 1), 0), 14) << "nothing counts after the claim";
    EXPECT_EQ(Storage::read(Q::counterKey(1, 1), 0), 15) << "quest 1 goes on counting";
}

TEST_F(QuestsTest, CountersReachTheSaveFileWithOneClosingWrite) {
    setLevel(2);
    // Setting the level may have saved already, so the test compares the difference and not the
    // total.
    const uint64_t saves = Storage::getSaveCount();
    Q::updateCounter(Q::RIGHT_ANSWERS_APP_1);
    EXPECT_EQ(Storage::getSaveCount() - saves, 1u);
    EXPECT_EQ(Storage::read("force", -1), -1) << "no dummy key is needed for the save";
    // Reopening the profile shows that the counter is in the file and not just in memory.
    Storage::init("varnokQuiz");
    EXPECT_EQ(Storage::read(Q::counterKey(1, 1), 0), 1);
}

TEST_F(QuestsTest, AnItemCountsOnlyWhenItsOwnershipKeyIsSet) {
    setLevel(9);
    // Meets the other half of quest 8, so that item 0 alone decides whether it is complete.
    for (int i = 0; i < 15; ++i) Q::updateCounter(Q::RIGHT_ANSWERS_APP_0);
    struct Case {
        int stored;  // -1: no key
        bool owned;
    };
    // The order matters, as all cases share one profile and nothing removes the key again: the
    // case without a key has to come first. A key stored as 0 exists but does not mean ownership.
    for (const Case c : {Case{-1, false}, Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.stored);
        if (c.stored >= 0) Storage::write(User::shopItemKey(0), c.stored);
        EXPECT_EQ(Q::isItemOwned(0), c.owned);
        EXPECT_EQ(Q::isComplete(8), c.owned) << "quest 8 asks for item 0";
        EXPECT_EQ(Q::getProgress(8).at(Q::ITEM), c.owned ? 1 : 0);
    }
}

TEST_F(QuestsTest, TheDoneFlagOfAClaimIsSavedWithIt) {
    setLevel(1);
    Q::setQuestFinished(0);
    EXPECT_TRUE(Q::isFinished(0));
    EXPECT_TRUE(Q::isNewlyFinished(0));
    Storage::init("varnokQuiz");
    EXPECT_TRUE(Q::isFinished(0));
    EXPECT_TRUE(Q::isNewlyFinished(0)) << "the claim's own write carries the flag";

    // Set on its own, without a claim, the flag changes memory but triggers no save, so reopening
    // the profile loses it.
    Q::setNewlyFinishedFlag(1, true);
    EXPECT_TRUE(Q::isNewlyFinished(1));
    Storage::init("varnokQuiz");
    EXPECT_FALSE(Q::isNewlyFinished(1)) << "the lobby's flag alone waits for the next ordinary write";
}

TEST_F(QuestsTest, RecordsFlagsAndTablesOutsideTheCatalogue) {
    setLevel(3);
    Q::setQuestFinished(1);
    const auto all = Q::getAllQuests();
    ASSERT_EQ(all.size(), 50u);
    for (int id = 0; id < 50; ++id) {
        // The level is the quest's own opening level, so quest 49 reports 50 although the player
        // is at level 3. The maps are compared whole, so an additional field fails too.
        const std::map<std::string, int> expected = {{"id", id}, {"level", id + 1}, {"finished", id == 1 ? 1 : 0}};
        EXPECT_EQ(all[static_cast<size_t>(id)], expected);
    }
    // Without a stored key a quest counts as new, even quest 5, which is not open at level 3.
    // Writing false marks it as seen.
    EXPECT_TRUE(Q::isNew(5));
    Storage::write(Q::newKey(5), false);
    EXPECT_FALSE(Q::isNew(5));

    // -1 and 50 are the nearest ids outside the catalogue. They have no requirements and count as
    // complete, so isComplete cannot tell whether a quest exists.
    for (int id : {-1, 50, 1000}) {
        EXPECT_EQ(Q::getQuestTitle(id), "");
        EXPECT_TRUE(Q::getRequirements(id).empty());
        EXPECT_TRUE(Q::getRewardsForQuest(id).empty());
        EXPECT_TRUE(Q::isComplete(id));
    }
    EXPECT_EQ(Q::getBuyBreakpoints(), (std::vector<int>{5, 10, 20, 30, 40, 50}));

    EXPECT_EQ(Q::getIconIdent(Q::RIGHT_ANSWERS_APP_0), "icons/apptype0.png");
    EXPECT_EQ(Q::getIconIdent(Q::RIGHT_ANSWERS_APP_1), "icons/apptype1.png");
    EXPECT_EQ(Q::getIconIdent(Q::MPGAMES), "mp/icon_mulitplayer_solo.png");
    EXPECT_EQ(Q::getIconIdent(Q::BONUS_GAMES), "icons/Berrygame.png");
    EXPECT_EQ(Q::getIconIdent(Q::SHARES), "icons/share.png");
    EXPECT_EQ(Q::getRequirementIcon(Q::ITEM_2, 9), "items/item_9.png");
    // getIconIdent is overloaded for counters and rewards, so the cast also picks which table is
    // asked. A value without a picture gives an empty string.
    EXPECT_EQ(Q::getIconIdent(static_cast<Q::Counter>(7)), "");
    EXPECT_EQ(Q::getIconIdent(Q::REWARD_XP), "game/nutslots/container1.png");
    EXPECT_EQ(Q::getIconIdent(Q::REWARD_COINS), "ui/QuizCoin.png");
    EXPECT_EQ(Q::getIconIdent(Q::REWARD_BADGE), "mp/icon_success.png");
    EXPECT_EQ(Q::getIconIdent(static_cast<Q::Rewards>(2)), "");
    const std::map<Q::Counter, std::string> prefixes = {
        {Q::RIGHT_ANSWERS_APP_0, "Löse"}, {Q::RIGHT_ANSWERS_APP_1, "Löse"}, {Q::MPGAMES, "Spiele"},
        {Q::BONUS_GAMES, "Spiele"},       {Q::SHARES, "Teile"},            {Q::ITEM, "Habe"},
        {Q::ITEM_2, "Habe"},              {static_cast<Q::Counter>(9), ""}};
    for (const auto& [counter, prefix] : prefixes) EXPECT_EQ(Q::getRequirementPrefix(counter), prefix);
}

}  // namespace
}  // namespace progress_test
