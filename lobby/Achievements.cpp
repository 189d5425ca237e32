/*
 * Maps counter keys to Storage entries and works on the stored ints; the class keeps no state of
 * its own. Access by enum value goes through getKey, whose empty result stops an unknown value
 * before it reaches Storage. inc adds one and, for three counters, advances a quest counter in the
 * same batch. sync walks a fixed table of thresholds and hands the counts to the multiplayer
 * module, while getTitleForAvatar turns the answer count into a title. checkItemsComplete rebuilds
 * one counter from the owned items, stepping through the shared catalogue SHOP.
 */
#include "lobby/Achievements.h"

#include <array>
#include <vector>

#include "engine/base/Log.h"
#include "foundation/Globals.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Quests.h"
#include "platform/MultiplayerModule.h"

namespace {

// One counter with its upload ids: an id is a threshold followed by the suffix, so 10 and
// "_answers" give "10_answers".
struct UploadGroup {
    Achievements::Key_Ach counter;
    std::vector<int> thresholds;
    const char* suffix;
};

// The game-services side knows these ids; their order and the thresholds are
// what was registered there, so they stay exactly as they are.
const std::vector<UploadGroup>& uploadGroups() {
    // The threshold lists add up to 14+13+13+6+7+8+12+9+5+5+5 = 97 ids.
    // Achievements::kUploadIdCount states that sum by hand, so the two must change together.
    static const std::vector<UploadGroup> groups = {
        {Achievements::ANSWERS,
         {10, 50, 100, 150, 200, 300, 400, 500, 1000, 1500, 2000, 3000, 4000, 5000},
         "_answers"},
        {Achievements::ANSWERS_APP_0,
         {10, 25, 50, 75, 100, 150, 200, 250, 500, 1000, 1500, 2000, 2500},
         "_answers_app_0"},
        {Achievements::ANSWERS_APP_1,
         {10, 25, 50, 75, 100, 150, 200, 250, 500, 1000, 1500, 2000, 2500},
         "_answers_app_1"},
        {Achievements::ITEMS_UNLOCKED, {2, 5, 10, 15, 20, 27}, "_cloth"},
        {Achievements::CATEGORYS, {2, 3, 4, 5, 6, 7, 8}, "_categorys"},
        {Achievements::ITEMS_COMPLETE, {1, 2, 3, 4, 5, 6, 7, 8}, "_set"},
        {Achievements::POINTS,
         {100, 200, 300, 400, 500, 1000, 2000, 3000, 4000, 5000, 7500, 10000},
         "_points"},
        {Achievements::MPGAMES, {10, 50, 100, 150, 200, 300, 400, 500, 1000}, "_multiplayer"},
        {Achievements::STREAK, {10, 25, 50, 75, 100}, "_streak"},
        {Achievements::STREAK_APP_0, {10, 25, 50, 75, 100}, "_streak_app_0"},
        {Achievements::STREAK_APP_1, {10, 25, 50, 75, 100}, "_streak_app_1"},
    };
    return groups;
}

struct AvatarTitle {
    int threshold;
    const char* title;
};

// Rows must stay in ascending order of threshold, because getTitleForAvatar keeps the last row
// that matches.
constexpr std::array<AvatarTitle, 14> kAvatarTitles = {{
    {10, "Rätsel-Anfänger"},
    {50, "Aufsteigender Rätsler"},
    {100, "Nuss-Schüler"},
    {150, "Nuss-Praktikant"},
    {200, "Nuss-Student"},
    {300, "Nuss-Bachelor"},
    {400, "Nuss-Master"},
    {500, "Doctorandus Nuss"},
    {1000, "Nuss-Ehrendoktor"},
    {1500, "Dr. Nuss"},
    {2000, "Dr. habil. Nuss"},
    {3000, "Prof. Nuss"},
    {4000, "Prof. Dr. Nuss"},
    {5000, "Prof. multiplex Nuss"},
}};

// The level score falls back to 1: a player is never on level 0.
constexpr int kDefaultLeaderLevel = 1;
// Owned items per category needed for a complete set; "Allgemein" has only
// two wearable items, so two complete it.
constexpr int kSetSize = 3;
constexpr int kGeneralSetSize = 2;
// Slots for the eight quiz categories plus one for items without a category.
constexpr int kSetGroups = kCategoryCount + 1;

}  // namespace

std::string Achievements::getKey(Key_Ach key) {
    // These strings are the names in the save file; renaming one makes its counter read as absent.
    // The switch has no default, so a compiler can warn when a new enumerator lacks a name, and
    // values cast from outside the enumeration fall through to "".
    switch (key) {
    case POINTS: return "ach_points";
    case ANSWERS: return "ach_answers";
    case ANSWERS_APP_0: return "ach_answers_0";
    case ANSWERS_APP_1: return "ach_answers_1";
    case STREAK: return "ach_streak";
    case STREAK_APP_0: return "ach_streak_0";
    case STREAK_APP_1: return "ach_streak_1";
    case ITEMS_UNLOCKED: return "ach_items_unlocked";
    case ITEMS_COMPLETE: return "ach_items_complete";
    case CATEGORYS: return "ach_categorys";
    case MPGAMES: return "ach_mpgames";
    }
    return "";
}

std::string Achievements::getKey(Key_Leaderboard key) {
    switch (key) {
    case LEADER_LEVEL: return "leader_level";
    case LEADER_STREAK: return "leader_streak";
    case LEADER_MPGAMES: return "leader_mpgames";
    }
    return "";
}

void Achievements::write(const std::string& key, int value) { Storage::write(key, value); }

void Achievements::set(Key_Ach key, int value) {
    const std::string name = getKey(key);
    if (name.empty()) {
        VQ_WARN("Achievements: no counter %d", static_cast<int>(key));
        return;
    }
    write(name, value);
}

void Achievements::set(Key_Leaderboard key, int value) {
    const std::string name = getKey(key);
    if (name.empty()) {
        VQ_WARN("Achievements: no leaderboard %d", static_cast<int>(key));
        return;
    }
    write(name, value);
}

void Achievements::_add(const std::string& key, int counter) {
    if (key.empty()) {
        VQ_WARN("Achievements: no counter %d", counter);
        return;
    }
    write(key, Storage::read(key, 0) + 1);
}

void Achievements::inc(Key_Ach key) {
    // The counter and the quest counters it advances are one save.
    Storage::Batch counters;
    // The batch above is declared first and so outlives both the counter write and the quest
    // update. _add gets even an empty name, because it logs the unknown counter; the return after
    // it then keeps the quests untouched.
    const std::string name = getKey(key);
    _add(name, static_cast<int>(key));
    if (name.empty()) return;
    // Only the named counter changes: inc(ANSWERS_APP_0) does not touch ANSWERS, so a caller that
    // wants both must count both.
    switch (key) {
    case ANSWERS_APP_0: Quests::updateCounter(Quests::RIGHT_ANSWERS_APP_0); break;
    case ANSWERS_APP_1: Quests::updateCounter(Quests::RIGHT_ANSWERS_APP_1); break;
    case MPGAMES: Quests::updateCounter(Quests::MPGAMES); break;
    default: break;
    }
}

void Achievements::inc(Key_Leaderboard key) { _add(getKey(key), static_cast<int>(key)); }

int Achievements::get(Key_Ach key) {
    const std::string name = getKey(key);
    return name.empty() ? 0 : Storage::read(name, 0);
}

int Achievements::get(Key_Leaderboard key) {
    const std::string name = getKey(key);
    return name.empty() ? 0 : Storage::read(name, 0);
}

void Achievements::sync() {
    for (const UploadGroup& group : uploadGroups()) {
        const int value = get(group.counter);
        for (int threshold : group.thresholds) {
            // The raw count goes out for each threshold, reached or not: with 60 answers,
            // "50_answers" and "100_answers" are both sent with 60.
            vn::MultiplayerModule::uploadAchievement(std::to_string(threshold) + group.suffix, value);
        }
    }
    // Read directly instead of through get, which would answer 0 for a level that was never
    // stored. The two scores below come from the achievement counters STREAK and MPGAMES, not from
    // the leaderboard counters of similar name.
    vn::MultiplayerModule::uploadScore(Storage::read(getKey(LEADER_LEVEL), kDefaultLeaderLevel), "level");
    vn::MultiplayerModule::uploadScore(get(STREAK), "streak");
    vn::MultiplayerModule::uploadScore(get(MPGAMES), "mpgames");
}

std::pair<int, std::string> Achievements::getTitleForAvatar() {
    const int answers = get(ANSWERS);
    std::pair<int, std::string> result{0, ""};
    for (const AvatarTitle& entry : kAvatarTitles) {
        // Later matches overwrite earlier ones. With 120 answers the rows 10, 50 and 100 match and
        // the result is {100, "Nuss-Schüler"}; with exactly 100 it is still the row for 50.
        if (entry.threshold < answers) result = {entry.threshold, entry.title};
    }
    return result;
}

void Achievements::checkItemsComplete() {
    if (SHOP == nullptr) {
        VQ_WARN("Achievements: no clothing catalogue, complete sets not counted");
        return;
    }
    std::array<int, kSetGroups> owned{};
    for (int id = 0; id < SHOP->count; ++id) {
        // Selecting an item makes the catalogue's fields describe it, so bonusType and
        // quizCategory are read only after a successful select. The selection is shared through
        // SHOP and is not put back afterwards.
        if (!SHOP->selectItem(id)) continue;
        const int bonus = SHOP->bonusType;
        if (bonus == ShopConfig::BONUS_ENERGY || bonus == ShopConfig::BONUS_DUEL ||
            bonus == ShopConfig::BONUS_QUEST) {
            continue;
        }
        if (Storage::read(User::shopItemKey(id), 0) != 1) continue;
        const int category = SHOP->quizCategory;
        // Guards the array index below. The value kSetGroups - 1 is still valid, being the slot
        // for items without a category.
        if (category < 0 || category >= kSetGroups) {
            VQ_WARN("Achievements: item %d has quiz category %d, not counted for sets", id, category);
            continue;
        }
        ++owned[static_cast<size_t>(category)];
    }
    int complete = 0;
    for (int group = 0; group < kSetGroups; ++group) {
        // Two owned items complete "Allgemein" but no other group. Owning 2 there, 3 in a second
        // category and 2 in a third gives complete = 2. The total replaces the stored one, so it
        // can also go down.
        const int needed = group == CAT_ALLGEMEIN ? kGeneralSetSize : kSetSize;
        if (owned[static_cast<size_t>(group)] >= needed) ++complete;
    }
    set(ITEMS_COMPLETE, complete);
}
