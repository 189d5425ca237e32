/*
 * Answers questions about quests by joining a constant table, indexed by quest id, with flags and
 * counters kept in Storage. The id and counter lookups are bounds-checked, so unknown values yield
 * empty strings or maps instead of reading past a table. Progress flows in through updateCounter,
 * which raises the stored counters of open quests, and out through getProgress, isRequirementMet
 * and isComplete, which compare them with the table. Item requirements bypass the counters and are
 * read from the shop's ownership entries each time. A claim ends the cycle: setQuestFinished sets
 * the flag that stops further counting.
 */
#include "lobby/Quests.h"

#include <algorithm>
#include <array>

#include "foundation/Storage.h"
#include "foundation/User.h"

namespace {

// No coin entry in the reward map (distinct from a coin entry of 0).
constexpr int kNoCoins = -1;
constexpr int kBadgesPerQuest = 1;

// One row of the catalogue. For counters 5 and 6 the amount is an item id, not a quantity, so 0 is
// a valid amount there; only the counter field tells whether a requirement exists.
struct QuestRecord {
    const char* title;
    // Up to two requirements, in counter order; a counter of -1 is unused.
    int counterA;
    int amountA;
    int counterB;
    int amountB;
    int xp;
    // kNoCoins leaves the coin entry out of the reward map, while 0 keeps an entry worth nothing.
    int coins;
};

// Tested for counterB only, so counterA must name a real counter in every row.
constexpr int kUnused = -1;

// The position of a row is its quest id, and that id is part of the Storage keys: inserting or
// reordering rows would attach saved progress to different quests. Row 1, for example, opens at
// level 2 and asks for 16 of counter 1 plus item 11. Too many rows fail to compile, but too few
// would leave trailing rows zeroed, with a null title.
constexpr std::array<QuestRecord, Quests::kQuestCount> kQuests = {{
    {"Löse 6x TopAntwort", 0, 6, kUnused, 0, 17, 5},
    {"Nuss-Style", 1, 16, 5, 11, 27, 10},
    {"Voller Durchblick", 0, 7, 5, 7, 32, 10},
    {"Pfoten-Duell", 1, 10, 2, 10, 51, kNoCoins},
    {"Geteilte Freude...", 3, 3, 4, 5, 56, 0},
    {"Nussige Nüsse", 0, 15, 5, 19, 63, 100},
    {"Go Hagebutte go!", 3, 5, 4, 15, 67, kNoCoins},
    {"Quiz Quiz Quiz", 1, 20, 2, 10, 74, kNoCoins},
    {"Rätsel-Vielfalt", 0, 15, 5, 0, 81, 20},
    {"Hagebutten-Quiz", 1, 25, 3, 10, 88, kNoCoins},
    {"Quiz-Hagebutte", 4, 20, 5, 1, 94, 30},
    {"Wo ist die Mütze?", 1, 30, 3, 10, 101, kNoCoins},
    {"Hoch die Pfoten!", 2, 10, 4, 22, 108, kNoCoins},
    {"1-2-3 Kniffelei!", 0, 30, 1, 35, 115, kNoCoins},
    {"Magischer Moment", 0, 35, 2, 15, 122, kNoCoins},
    {"Katzen-Lady", 2, 15, 5, 13, 128, 25},
    {"Haarige Sache", 0, 50, 5, 2, 135, 25},
    {"Freundesbande", 1, 50, 2, 15, 148, kNoCoins},
    {"Lupenrein!", 2, 20, 5, 21, 162, 30},
    {"Wissen in Raten!", 0, 55, 3, 15, 175, kNoCoins},
    {"Vielsicht!", 5, 8, 6, 9, 151, 100},
    {"Halb/halb", 0, 50, 1, 50, 162, kNoCoins},
    {"Warm und weich!", 2, 25, 5, 14, 172, 30},
    {"Geteiltes Wissen!", 1, 70, 4, 20, 183, kNoCoins},
    {"Rate-König", 0, 70, 3, 20, 194, kNoCoins},
    {"Teil-Erfolg!", 1, 100, 4, 30, 205, kNoCoins},
    {"Sir!", 2, 35, 5, 6, 216, 30},
    {"Modus-Schlacht", 0, 80, 1, 80, 237, kNoCoins},
    {"Literat!", 3, 30, 5, 22, 259, 40},
    {"Pfoten-Power", 1, 100, 2, 40, 280, kNoCoins},
    {"Einauge!", 4, 40, 5, 10, 302, 30},
    {"Pfoten-Freunde", 1, 120, 2, 50, 324, 35},
    {"Alles im Griff!", 0, 150, 5, 15, 345, 40},
    {"Freunde für immer!", 1, 150, 2, 60, 367, kNoCoins},
    {"Weises Hörnchen!", 3, 45, 5, 4, 388, 50},
    {"Hiffenmark?!", 3, 30, 4, 40, 410, kNoCoins},
    {"Bart-Trend", 1, 170, 5, 23, 432, 50},
    {"Pfotige Sache", 0, 150, 2, 70, 453, kNoCoins},
    {"Dr. Nuss", 3, 50, 5, 5, 475, 55},
    {"Wissen ist Macht!", 0, 200, 4, 40, 496, kNoCoins},
    {"Warmer Bauch", 1, 200, 5, 16, 518, 60},
    {"Top Magie!", 0, 200, 3, 80, 540, kNoCoins},
    {"Rechen-Genie", 4, 50, 5, 25, 594, 65},
    {"PfotenAntwort", 0, 200, 2, 70, 648, kNoCoins},
    {"Abenteuerer!", 3, 100, 5, 3, 702, 70},
    {"Top Freunde", 0, 250, 2, 90, 756, kNoCoins},
    {"Explosiv!", 1, 300, 5, 24, 810, 70},
    {"Pfoooooten!", 2, 95, 4, 60, 864, kNoCoins},
    {"Globetrotter!", 0, 350, 5, 26, 918, 80},
    {"Große Leistung", 1, 400, 3, 150, 972, kNoCoins},
}};

// What the quest list shows for a counter: its icon (items: the prefix the
// item id completes) and the verb in front of the amount.
struct CounterLook {
    const char* icon;
    const char* prefix;
};
// Indexed by the numeric value of Counter, so the rows must keep the enum's order.
constexpr std::array<CounterLook, 7> kCounterLooks = {{
    {"icons/apptype0.png", "Löse"},            // RIGHT_ANSWERS_APP_0
    {"icons/apptype1.png", "Löse"},            // RIGHT_ANSWERS_APP_1
    {"mp/icon_mulitplayer_solo.png", "Spiele"}, // MPGAMES
    {"icons/Berrygame.png", "Spiele"},         // BONUS_GAMES
    {"icons/share.png", "Teile"},              // SHARES
    {"items/item_", "Habe"},                   // ITEM
    {"items/item_", "Habe"},                   // ITEM_2
}};

// Catches a missing or surplus row, but not two rows swapped.
static_assert(kCounterLooks.size() == Quests::ITEM_2 + 1, "one look per counter");

const CounterLook* findLook(Quests::Counter counter) {
    const int index = static_cast<int>(counter);
    if (index < 0 || index >= static_cast<int>(kCounterLooks.size())) return nullptr;
    return &kCounterLooks[static_cast<size_t>(index)];
}

// The result points into the constant table, so it stays valid for the whole run and is not to be
// freed. Null means the id lies outside 0 to 49.
const QuestRecord* findQuest(int id) {
    if (id < 0 || id >= Quests::kQuestCount) return nullptr;
    return &kQuests[static_cast<size_t>(id)];
}

bool isItemCounter(Quests::Counter counter) {
    return counter == Quests::ITEM || counter == Quests::ITEM_2;
}

}  // namespace

std::string Quests::finishedKey(int id) { return "quest_" + std::to_string(id); }

// The counter goes in as its enum number, so counter 0 of quest 1 is stored as "quest_1_0".
// Renumbering the enum would cut players off from their saved counts.
std::string Quests::counterKey(int id, int counter) {
    return "quest_" + std::to_string(id) + "_" + std::to_string(counter);
}

std::string Quests::doneFlagKey(int id) { return "quest_" + std::to_string(id) + "_done_flag"; }

std::string Quests::newKey(int id) { return "quest_new_" + std::to_string(id); }

std::string Quests::getQuestTitle(int id) {
    const QuestRecord* quest = findQuest(id);
    return quest ? quest->title : "";
}

// The map holds one amount per counter, which is why a quest asking for two items needs both ITEM
// and ITEM_2: quest 20 gives {5: 8, 6: 9}.
Quests::Requirements Quests::getRequirements(int id) {
    Requirements requirements;
    const QuestRecord* quest = findQuest(id);
    if (!quest) return requirements;
    requirements[static_cast<Counter>(quest->counterA)] = quest->amountA;
    if (quest->counterB != kUnused) requirements[static_cast<Counter>(quest->counterB)] = quest->amountB;
    return requirements;
}

// Quest 4 yields 56 experience, a coin entry of 0 and one badge; quest 3 has no coin key at all,
// so look the key up with find rather than assuming it is there.
Quests::RewardMap Quests::getRewardsForQuest(int id) {
    RewardMap rewards;
    const QuestRecord* quest = findQuest(id);
    if (!quest) return rewards;
    rewards[REWARD_XP] = quest->xp;
    if (quest->coins != kNoCoins) rewards[REWARD_COINS] = quest->coins;
    rewards[REWARD_BADGE] = kBadgesPerQuest;
    return rewards;
}

std::string Quests::getIconIdent(Counter counter) {
    const CounterLook* look = findLook(counter);
    return look ? look->icon : "";
}

std::string Quests::getIconIdent(Rewards reward) {
    switch (reward) {
    case REWARD_XP: return "game/nutslots/container1.png";
    case REWARD_COINS: return "ui/QuizCoin.png";
    case REWARD_BADGE: return "mp/icon_success.png";
    }
    return "";
}

// For ITEM with amount 11 this gives "items/item_11.png"; for the other counters the amount is
// ignored.
std::string Quests::getRequirementIcon(Counter counter, int amount) {
    if (isItemCounter(counter)) return getIconIdent(counter) + std::to_string(amount) + ".png";
    return getIconIdent(counter);
}

std::string Quests::getRequirementPrefix(Counter counter) {
    const CounterLook* look = findLook(counter);
    return look ? look->prefix : "";
}

std::vector<std::map<std::string, int>> Quests::getAllQuests() {
    std::vector<std::map<std::string, int>> all;
    all.reserve(kQuestCount);
    for (int id = 0; id < kQuestCount; ++id) {
        all.push_back({{"id", id}, {"level", id + 1}, {"finished", isFinished(id) ? 1 : 0}});
    }
    return all;
}

// Level 3 gives ids 0, 1 and 2. A level below 1 gives an empty list, and any level from 50 up
// gives the whole catalogue. Claimed quests stay in the list.
std::vector<int> Quests::getPlayerQuestList() {
    const int level = User::getLevel();
    std::vector<int> ids;
    for (const auto& quest : getAllQuests()) {
        if (quest.at("level") <= level) ids.push_back(quest.at("id"));
    }
    return ids;
}

bool Quests::isItemOwned(int itemId) { return Storage::read(User::shopItemKey(itemId), 0) > 0; }

// Item progress is 0 or 1 while the matching requirement holds the item id, so the two maps can't
// be compared directly for items. With a stored count of 20 and item 11 owned, quest 1 reports {1:
// 16, 5: 1}.
Quests::Requirements Quests::getProgress(int id) {
    Requirements progress;
    for (const auto& [counter, amount] : getRequirements(id)) {
        if (isItemCounter(counter)) {
            progress[counter] = isItemOwned(amount) ? 1 : 0;
        } else {
            progress[counter] = std::min(Storage::read(counterKey(id, counter), 0), amount);
        }
    }
    return progress;
}

bool Quests::isRequirementMet(int id, Counter counter) {
    const Requirements requirements = getRequirements(id);
    const auto found = requirements.find(counter);
    // A counter the quest doesn't ask for can't hold it back, so it counts as met.
    if (found == requirements.end()) return true;
    if (isItemCounter(counter)) return isItemOwned(found->second);
    return Storage::read(counterKey(id, counter), 0) >= found->second;
}

bool Quests::isComplete(int id) {
    // Checked first so that a claimed quest stays complete even if one of its items no longer
    // reads as owned.
    if (isFinished(id)) return true;
    for (const auto& [counter, amount] : getRequirements(id)) {
        if (!isRequirementMet(id, counter)) return false;
    }
    return true;
}

bool Quests::isFinished(int id) { return Storage::read(finishedKey(id), false); }

// Sets only the two flags: isComplete isn't consulted and no reward is paid out here.
void Quests::setQuestFinished(int id) {
    // The done flag goes into the cache first so the claim's own save carries
    // it; set afterwards it would wait for some later write and could be lost.
    setNewlyFinishedFlag(id, true);
    Storage::write(finishedKey(id), true);
}

bool Quests::isNewlyFinished(int id) { return Storage::read(doneFlagKey(id), false); }

void Quests::setNewlyFinishedFlag(int id, bool flag) {
    Storage::writeToCacheOnly(doneFlagKey(id), flag);
}

bool Quests::isNew(int id) { return Storage::read(newKey(id), true); }

void Quests::updateCounter(Counter counter) {
    if (isItemCounter(counter)) return;
    // Every open quest's counter in one save.
    Storage::Batch counters;
    // Only quests already open at the current level advance, so events before a quest opens don't
    // count towards it.
    for (int id : getPlayerQuestList()) {
        const Requirements requirements = getRequirements(id);
        if (requirements.empty() || isFinished(id)) continue;
        // One event can advance several quests: at level 3 with none claimed, counter 0 raises
        // quests 0 and 2 and skips quest 1.
        if (requirements.count(counter) == 0) continue;
        const std::string key = counterKey(id, counter);
        // The stored count may run past the required amount; getProgress caps it when reading.
        Storage::write(key, Storage::read(key, 0) + 1);
    }
}

std::vector<int> Quests::getBuyBreakpoints() { return {5, 10, 20, 30, 40, 50}; }
