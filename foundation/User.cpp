/*
 * Derives the player's progress from plain numbers in Storage and writes the results back. Levels
 * come from adding up LEVELTABLE until the sum passes the XP; energy is topped up from the time
 * elapsed since a stored stamp. Shop hints, new-item marks and open categories come from walking
 * the catalogue by id and matching it with per-item keys. Without a catalogue, the scans that need
 * item data log an error and give up.
 */
#include "foundation/User.h"

#include <algorithm>
#include <climits>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "foundation/Globals.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"

namespace {

// The first-run profile.
constexpr int kStartCoins = 20;
constexpr int kStartMaxEnergy = 10;
constexpr int kStartEnergy = 10;
constexpr int kStartBooster5050 = 3;
constexpr int kStartBoosterTime = 2;

// The store holds int values, so the 64-bit clock is clamped: a time before 1970 becomes 0 and one
// past the int range stays at INT_MAX.
int nowSeconds() {
    const int64_t now = engine::Clock::wallTimeSeconds();
    return static_cast<int>(std::clamp<int64_t>(now, 0, INT_MAX));
}

// checkEnergyTime divides by this, so a setting of zero or less falls back to kTimePerEnergy.
int timePerEnergy() { return GAME_TIME_PER_ENERGY > 0 ? GAME_TIME_PER_ENERGY : kTimePerEnergy; }

// May return null, after logging; callers test the result before scanning.
ShopConfig* shop() {
    if (!SHOP) VQ_ERROR("The catalogue is used before ShopConfig::create; no items are scanned.");
    return SHOP;
}

}  // namespace

bool User::isFirstRun() { return getMaxEnergy() == 0; }

void User::writeFirstRunDefaults() {
    // One save: a start killed half-way finds "maxEnergy" 0 again and starts over.
    Storage::Batch firstRun;
    Storage::write("background", 0);
    Storage::write("play_services", false);
    Storage::write("booster5050", kStartBooster5050);
    Storage::write("boosterTime", kStartBoosterTime);
    Storage::write("tutorial", 0);
    Storage::write("levelUp", false);
    Storage::write("showbooster", 1);
    Storage::write("music_muted", false);
    Storage::write("sound_muted", false);
    setCoins(kStartCoins);
    setMaxEnergy(kStartMaxEnergy);
    setEnergy(kStartEnergy);
    setXP(0);
    setLastEnergyTime();
}

int User::getCoins() { return Storage::read(kCoinsKey, 0); }
int User::getEnergy() { return Storage::read(kEnergyKey, 0); }
int User::getXP() { return Storage::read(kXPKey, 0); }
int User::getMaxEnergy() { return Storage::read(kMaxEnergyKey, 0); }
int User::getQuestPoints() { return Storage::read(kQuestPointsKey, 0); }
int User::getLastEnergyTime() { return Storage::read(kLastEnergyKey, 0); }

void User::setCoins(int coins) {
    // Must precede the coins write: that save takes the whole cache, so the cleared flag reaches
    // the file with it.
    Storage::writeToCacheOnly(kShopBuyableCheckKey, false);
    Storage::write(kCoinsKey, coins);
}
void User::setEnergy(int energy) { Storage::write(kEnergyKey, energy); }
void User::setXP(int xp) { Storage::write(kXPKey, xp); }
void User::setMaxEnergy(int maxEnergy) { Storage::write(kMaxEnergyKey, maxEnergy); }
void User::setQuestPoints(int points) { Storage::write(kQuestPointsKey, points); }
void User::setLastEnergyTime() { setLastEnergyTime(nowSeconds()); }
void User::setLastEnergyTime(int seconds) { Storage::write(kLastEnergyKey, seconds); }

int User::getXPForLevel(int n) {
    // An empty table makes this -1, so the loop is skipped and the result is 0.
    const int last = std::min(std::max(n, 0), static_cast<int>(LEVELTABLE.size()) - 1);
    int64_t sum = 0;
    for (int i = 0; i <= last; ++i) sum += LEVELTABLE[i];
    return static_cast<int>(std::min<int64_t>(sum, INT_MAX));
}

int User::getLevel() { return getLevelForXP(getXP()); }

// Were the table to begin 0, 100, 150, the running sums would be 0, 100, 250: XP 120 is first
// below the sum at index 2, so level 2. Index 0 is raised to level 1.
int User::getLevelForXP(int xp) {
    if (LEVELTABLE.empty()) {
        VQ_ERROR("Level asked before the level table is filled; reporting level 1.");
        return 1;
    }
    int64_t sum = 0;
    for (size_t i = 0; i < LEVELTABLE.size(); ++i) {
        sum += LEVELTABLE[i];
        if (xp < sum) return std::max(static_cast<int>(i), 1);
    }
    return kMaxLevel;
}

// With that same table, XP 120 is level 2, which starts at 100, leaving 20.
int User::getXPRelative() { return getXP() - getXPForLevel(getLevel() - 1); }

void User::checkEnergyTime() {
    const int64_t last = getLastEnergyTime();
    const int64_t now = nowSeconds();
    const int64_t elapsed = now - last;
    const int64_t period = timePerEnergy();
    const int maxEnergy = getMaxEnergy();
    // A clock set back must not give berries, nor keep the interval waiting
    // until the old time comes round again.
    const int64_t gained = elapsed > 0 ? elapsed / period : 0;
    // Added in 64 bits, since a stamp of 0 makes the gain enormous before the cap cuts it.
    const int64_t energy = static_cast<int64_t>(getEnergy()) + gained;
    setEnergy(energy > maxEnergy ? maxEnergy : static_cast<int>(energy));
    // With a period of 300, a stamp of 1000 and now 1750, two berries are gained and the stamp
    // becomes 1600, keeping the 150 seconds already waited. Whole intervals spent at full energy
    // are used up, not banked.
    setLastEnergyTime(static_cast<int>(elapsed > 0 ? now - elapsed % period : now));
}

bool User::canBuyItems() {
    // Level 3 itself passes; levels 1 and 2 get no hint.
    if (getLevel() < kShopHintMinLevel) return false;
    if (Storage::read(kShopBuyableCheckKey, false)) return false;
    ShopConfig* config = shop();
    if (!config) return false;
    const int coins = getCoins();
    for (int id = 0; id < config->count; ++id) {
        // The fields read below describe the selected item, so this comes first in each pass. The
        // selection on the shared catalogue is not restored afterwards.
        config->selectItem(id);
        if (ShopConfig::isSpecialBonus(config->bonusType)) continue;
        if (config->price > coins) continue;
        if (!Storage::read(shopItemKey(id), false)) {
            // Set only on a hit, so a fruitless scan is repeated at the next call. The write below
            // saves both flags.
            Storage::writeToCacheOnly(kShopBuyableCheckKey, true);
            Storage::write(kShopBuyableFlagKey, true);
            return true;
        }
    }
    return false;
}

void User::checkNewItems() {
    ShopConfig* config = shop();
    if (!config) return;
    const int level = getLevel();
    for (int id = 0; id < config->count; ++id) {
        config->selectItem(id);
        if (ShopConfig::isSpecialBonus(config->bonusType)) continue;
        // An exact match: a call at level 7 leaves items of level 6 alone. Each mark is a separate
        // save unless the caller holds a Batch.
        if (config->unlockThreshold == level) Storage::write(itemNewKey(id), true);
    }
}

bool User::hasNewItems() {
    // Only ids are needed here, so a missing catalogue is replaced by the fixed count without an
    // error.
    const int count = SHOP ? SHOP->count : ShopConfig::kItemCount;
    for (int id = 0; id < count; ++id)
        if (Storage::read(itemNewKey(id), false)) return true;
    return false;
}

void User::getPossibleCategorys(std::vector<Categorys>& out) {
    // Added before the catalogue check, so the list is never empty and getRandomCategory has an
    // entry to draw.
    out.push_back(CAT_ALLGEMEIN);
    ShopConfig* config = shop();
    if (!config) return;
    for (int id = 0; id < config->count; ++id) {
        config->selectItem(id);
        if (config->bonusType == ShopConfig::BONUS_CATEGORY && Storage::read(shopItemKey(id), false))
            out.push_back(static_cast<Categorys>(config->quizCategory));
    }
}

int User::getRandomCategory() {
    std::vector<Categorys> categories;
    getPossibleCategorys(categories);
    const int index = engine::Random::randomInt(0, static_cast<int>(categories.size()) - 1);
    return categories[static_cast<size_t>(index)];
}

int User::getInstallId() {
    int id = Storage::read(kInstallIdKey, 0);
    // Zero means absent; a stored negative is replaced too.
    if (id <= 0) {
        id = engine::Random::randomInt(1, INT_MAX);
        Storage::write(kInstallIdKey, id);
    }
    return id;
}

// These keys are part of the save format: with another prefix, items owned in existing saves would
// read as not owned.
std::string User::shopItemKey(int id) { return kShopItemPrefix + std::to_string(id); }
std::string User::itemNewKey(int id) { return kItemNewPrefix + std::to_string(id); }
