#pragma once
// The player's profile and economy over Storage: coins, energy (berries) with
// its refill clock, the energy cap, experience and the level derived from it
// through LEVELTABLE, quest points, the shop hints and the open quiz
// categories. User keeps no state: every value lives in the store and every
// setter is one ordinary store write. Values are not range-checked (callers cap).
//
// Needs LEVELTABLE (fillLevelTable) for the level functions and SHOP for the
// catalogue scans. Main thread only.

#include <string>
#include <vector>

#include "foundation/Utils.h"

class User {
public:
    User() = delete;

    /// Highest level; XP at or above its start stays at this level.
    static constexpr int kMaxLevel = 54;
    /// Players at or below this level get no shop hint.
    static constexpr int kShopHintMinLevel = 3;

    // Store keys of the profile.
    static constexpr const char* kCoinsKey = "coins";
    static constexpr const char* kEnergyKey = "energy";
    static constexpr const char* kMaxEnergyKey = "maxEnergy";
    static constexpr const char* kXPKey = "xp";
    static constexpr const char* kLastEnergyKey = "last_energy";
    static constexpr const char* kQuestPointsKey = "quest_points";
    static constexpr const char* kShopBuyableCheckKey = "shop_buyable_check";
    static constexpr const char* kShopBuyableFlagKey = "shop_buyable_flag";
    static constexpr const char* kItemNewPrefix = "item_new_";
    static constexpr const char* kShopItemPrefix = "shopitem_";
    static constexpr const char* kInstallIdKey = "install_id";

    /// True when "maxEnergy" reads 0: a new or wiped store.
    static bool isFirstRun();
    /// The first-run profile, saved together, in this order:
    /// "background" 0, "play_services" false, "booster5050" 3, "boosterTime" 2,
    /// "tutorial" 0, "levelUp" false, "showbooster" 1, "music_muted" false,
    /// "sound_muted" false, coins 20, max energy 10, energy 10, XP 0 and
    /// "last_energy" = now. Other keys are left as they are.
    static void writeFirstRunDefaults();

    static int getCoins();
    static int getEnergy();
    static int getXP();
    static int getMaxEnergy();
    static int getQuestPoints();
    static int getLastEnergyTime();

    /// Clears "shop_buyable_check" (cache only), then writes "coins": every coin
    /// change allows the next affordability check.
    static void setCoins(int coins);
    static void setEnergy(int energy);
    static void setXP(int xp);
    static void setMaxEnergy(int maxEnergy);
    static void setQuestPoints(int points);
    /// "last_energy" := now (the engine clock's wall time in seconds).
    static void setLastEnergyTime();
    static void setLastEnergyTime(int seconds);

    /// Total XP at which level n + 1 begins: sum of LEVELTABLE[0 .. n]. n below
    /// 0 counts as 0, n above the table's end as the last entry.
    static int getXPForLevel(int n);
    /// Level 1-54 of the stored XP.
    static int getLevel();
    /// Level 1-54 of an XP value (negative XP is level 1).
    static int getLevelForXP(int xp);
    /// XP gained inside the current level.
    static int getXPRelative();

    /// Offline refill: one energy per GAME_TIME_PER_ENERGY seconds since
    /// "last_energy", capped at the max energy (an energy above the cap is cut
    /// to it); the part of an interval already waited still counts. A clock
    /// that went backwards gains nothing and restarts the interval at now.
    static void checkEnergyTime();

    /// Shop hint: above level 2 and not yet found since the last coin change,
    /// true when an affordable, not owned item of bonus types 1-4 exists (then
    /// sets "shop_buyable_check" in the cache and writes "shop_buyable_flag").
    static bool canBuyItems();
    /// Writes "item_new_" + id = true for every item of bonus types 1-4 whose
    /// unlock level is the current level.
    static void checkNewItems();
    /// Any "item_new_" + id set.
    static bool hasNewItems();
    /// Appends the open categories to out (not cleared): 0, then the quiz
    /// category of every owned hat (bonus type 4) in catalogue order.
    static void getPossibleCategorys(std::vector<Categorys>& out);
    /// A category drawn uniformly from getPossibleCategorys with the engine's
    /// shared random generator.
    static int getRandomCategory();

    /// The per-install id that install tracking reports: drawn once from the
    /// engine's shared generator (1 .. INT_MAX) and kept under "install_id".
    /// A wiped store draws a new one.
    static int getInstallId();

    /// "shopitem_" + id / "item_new_" + id.
    static std::string shopItemKey(int id);
    static std::string itemNewKey(int id);
};
