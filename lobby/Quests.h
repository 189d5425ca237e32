#pragma once
// The catalogue of fifty quests and their progress. Quest i opens at level
// i + 1, asks for one or two things (right answers per mode, duels, berry
// games, shares, owning a clothing item) and, once every requirement is met,
// can be claimed for experience, coins and one badge. Progress lives in
// Storage: "quest_<id>_<counter>" ints, "quest_<id>" (claimed),
// "quest_<id>_done_flag" (announced or claimed), "quest_new_<id>" (not looked
// at yet, default true). Static only, main thread only.

#include <map>
#include <string>
#include <vector>

class Quests {
public:
    Quests() = delete;

    /// What a requirement counts.
    enum Counter : int {
        RIGHT_ANSWERS_APP_0 = 0,  ///< right answers in top-answer mode (single-player and duel)
        RIGHT_ANSWERS_APP_1 = 1,  ///< right answers in quiz mode (single-player and duel)
        MPGAMES = 2,              ///< duels played to their end
        BONUS_GAMES = 3,          ///< bonus berry games reached
        SHARES = 4,               ///< shares sent
        ITEM = 5,                 ///< owning a clothing item (amount = item id)
        ITEM_2 = 6,               ///< owning a second clothing item (amount = item id)
    };

    /// Reward kinds (2 is unused).
    enum Rewards : int {
        REWARD_XP = 0,
        REWARD_COINS = 1,
        REWARD_BADGE = 3,
    };

    using Requirements = std::map<Counter, int>;
    using RewardMap = std::map<Rewards, int>;

    /// Number of quests (ids 0..kQuestCount-1).
    static constexpr int kQuestCount = 50;

    /// Title of a quest; "" for ids outside the catalogue.
    static std::string getQuestTitle(int id);
    /// Counter -> amount (for ITEM/ITEM_2 the item id); empty for unknown ids.
    static Requirements getRequirements(int id);
    /// Experience, coins (only where the quest has a coin entry) and one
    /// badge; empty for unknown ids.
    static RewardMap getRewardsForQuest(int id);
    /// Picture of a counter; for ITEM/ITEM_2 the prefix "items/item_" (the
    /// caller appends the item id and ".png"); "" for other values.
    static std::string getIconIdent(Counter counter);
    static std::string getIconIdent(Rewards reward);
    /// Picture of a requirement: getIconIdent, completed with the item id for items.
    static std::string getRequirementIcon(Counter counter, int amount);
    /// Verb shown before a requirement ("Löse", "Spiele", "Teile", "Habe").
    static std::string getRequirementPrefix(Counter counter);

    /// Fifty records in id order: "id", "level" (id + 1), "finished" (0/1).
    static std::vector<std::map<std::string, int>> getAllQuests();
    /// Ids open at the player's level, in id order (0..level-1).
    static std::vector<int> getPlayerQuestList();
    /// Counter -> progress per requirement: counted progress capped at the
    /// amount; for items 1 when the item counts as owned, else 0.
    static Requirements getProgress(int id);
    /// One requirement is met (counters: progress reaches the amount; items: owned).
    static bool isRequirementMet(int id, Counter counter);
    /// Finished, or every requirement met. Unknown ids count as complete.
    static bool isComplete(int id);
    /// The player owns a clothing item: its "shopitem_<id>" is above zero (a
    /// cloud import stores 0 for items not owned).
    static bool isItemOwned(int itemId);
    /// The reward was claimed ("quest_<id>").
    static bool isFinished(int id);
    /// Marks the quest claimed (ordinary write) with its done flag.
    static void setQuestFinished(int id);
    static bool isNewlyFinished(int id);
    /// Writes the done flag to the cache only (it reaches the file with the
    /// next ordinary write).
    static void setNewlyFinishedFlag(int id, bool flag);
    /// Not looked at yet ("quest_new_<id>", default true).
    static bool isNew(int id);
    /// Advances counter c of every open, unclaimed quest that asks for it, all
    /// in one save (or in the caller's batch). Items are never counted.
    static void updateCounter(Counter c);
    /// Badge totals at which the lobby announces a reward in the shop:
    /// {5, 10, 20, 30, 40, 50}.
    static std::vector<int> getBuyBreakpoints();

    /// Storage keys.
    static std::string finishedKey(int id);
    static std::string counterKey(int id, int counter);
    static std::string doneFlagKey(int id);
    static std::string newKey(int id);
};
