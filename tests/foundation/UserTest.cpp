/*
 * Checks the experience table, the energy refill, the shop hints and the category choice against
 * values worked out by hand. The table tests are plain tests that fill the global table
 * themselves, while the others use a fixture that writes the first-run defaults and then sets the
 * experience, coins, energy or owned items they need. Time is moved by hand through the engine
 * clock, so waits of hours cost nothing. Owned items are faked by writing their "shopitem_" keys
 * straight into the storage that User reads.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/io/Plist.h"
#include "foundation/Globals.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "FoundationFixture.h"

namespace {

class UserTest : public FoundationFixture {
protected:
    void SetUp() override {
        FoundationFixture::SetUp();
        User::writeFirstRunDefaults();
    }
};

// Entries are the experience needed per step, not running totals. A second fill must leave the
// size unchanged, since appended entries would double every threshold above the old end.
TEST(LevelTable, HasItsFiftyFiveSteps) {
    fillLevelTable();
    ASSERT_EQ(LEVELTABLE.size(), static_cast<size_t>(kLevelTableSize));
    const std::vector<int> head = {0, 26, 54, 64, 205, 226, 253, 270, 297};
    EXPECT_EQ(std::vector<int>(LEVELTABLE.begin(), LEVELTABLE.begin() + 9), head);
    EXPECT_EQ(LEVELTABLE[17], 540);
    EXPECT_EQ(LEVELTABLE[18], 594);
    EXPECT_EQ(LEVELTABLE[42], 2700);
    EXPECT_EQ(LEVELTABLE[43], 2970);
    EXPECT_EQ(LEVELTABLE[51], 5130);
    EXPECT_EQ(LEVELTABLE[54], 6480);
    fillLevelTable();
    EXPECT_EQ(LEVELTABLE.size(), static_cast<size_t>(kLevelTableSize)) << "refilling replaces";
}

// A level starts at the sum of the steps before it: 26 + 54 = 80 opens level 3, so 79 is still
// level 2. Negative values count as level 1, and nothing goes beyond 54, not even INT_MAX.
TEST(LevelTable, LevelForExperience) {
    fillLevelTable();
    const std::pair<int, int> cases[] = {
        {0, 1},       {25, 1},      {26, 2},      {79, 2},      {80, 3},       {143, 3},
        {144, 4},     {349, 5},     {575, 6},     {1719, 10},   {6525, 20},    {16137, 30},
        {35037, 40},  {69273, 50},  {74133, 51},  {90602, 53},  {90603, 54},  {97083, 54},   {INT_MAX, 54},
        {-1, 1},      {INT_MIN, 1},
    };
    for (const auto& [xp, level] : cases) EXPECT_EQ(User::getLevelForXP(xp), level) << "xp " << xp;
    // getXPForLevel(n) is the total that completes level n, hence the start of level n + 1. Both
    // sides of each boundary are tried, so an off-by-one in either function shows up.
    for (int level = 2; level <= User::kMaxLevel; ++level) {
        const int start = User::getXPForLevel(level - 1);
        EXPECT_EQ(User::getLevelForXP(start), level);
        EXPECT_EQ(User::getLevelForXP(start - 1), level - 1);
    }
}

// Arguments are clamped at both ends: below zero gives 0, above 54 gives the full sum 97083, which
// is 90603 plus the last step of 6480.
TEST(LevelTable, ExperienceForLevel) {
    fillLevelTable();
    const std::pair<int, int> cases[] = {
        {0, 0}, {1, 26}, {-5, 0}, {INT_MIN, 0}, {9, 1719}, {53, 90603}, {54, 97083}, {55, 97083}, {INT_MAX, 97083},
    };
    for (const auto& [n, xp] : cases) EXPECT_EQ(User::getXPForLevel(n), xp) << "n " << n;
}

// Level 3 starts at 80, so 100 points leave 20 inside the level.
TEST_F(UserTest, ExperienceInsideTheLevel) {
    User::setXP(100);
    EXPECT_EQ(User::getLevel(), 3);
    EXPECT_EQ(User::getXPRelative(), 20);
    User::setXP(0);
    EXPECT_EQ(User::getXPRelative(), 0);
}

// One offline wait. A point takes 1800 seconds, and the remainder has to survive in the refill
// mark: 4000 seconds give two points and leave the mark 400 seconds back.
struct RefillCase {
    const char* name;
    int energy;
    int maxEnergy;
    int64_t waited;       // wall seconds between the last refill mark and now; negative = clock set back
    int expectedEnergy;
    int64_t markBeforeNow;  // expected now - "last_energy"
};

// The remainder is kept even when the cap swallows points: 20 intervals and 5 seconds fill 0 to 10
// and leave 5. A clock set back gives no energy and moves the mark to now, otherwise the player
// would wait for the lost time again.
const RefillCase kRefills[] = {
    {"two_points_and_a_part", 3, 10, 4000, 5, 400},
    {"above_cap_is_cut", 12, 10, 0, 10, 0},
    {"just_short_of_one", 9, 10, 1799, 9, 1799},
    {"exactly_one", 9, 10, 1800, 10, 0},
    {"capped", 0, 10, 1800 * 20 + 5, 10, 5},
    {"full_stays_full", 10, 10, 7200, 10, 0},
    {"clock_set_back", 5, 10, -3600, 5, 0},
    {"clock_set_back_above_cap", 12, 10, -60, 10, 0},
};

class UserRefillTest : public UserTest, public ::testing::WithParamInterface<RefillCase> {};

TEST_P(UserRefillTest, OfflineRefill) {
    const RefillCase& c = GetParam();
    User::setMaxEnergy(c.maxEnergy);
    User::setEnergy(c.energy);
    // The mark has to be set before the clock moves, because the wait is measured from it.
    User::setLastEnergyTime();
    const int64_t now = kStartTime + c.waited;
    engine::Clock::setWallTime(static_cast<double>(now));
    User::checkEnergyTime();
    EXPECT_EQ(User::getEnergy(), c.expectedEnergy);
    EXPECT_EQ(now - User::getLastEnergyTime(), c.markBeforeNow);
}

// The case names become part of the test names, so they may hold only letters, digits and
// underscores and must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, UserRefillTest, ::testing::ValuesIn(kRefills),
                         [](const auto& info) { return std::string(info.param.name); });

// If a check without a gain moved the mark to now, the second one would see only 800 seconds, and
// a player who looks in often would never gain a point.
TEST_F(UserTest, RefillKeepsTheWaitedPartAcrossChecks) {
    User::setEnergy(0);
    User::setLastEnergyTime();
    engine::Clock::advance(1000);
    User::checkEnergyTime();
    EXPECT_EQ(User::getEnergy(), 0);
    engine::Clock::advance(800);
    User::checkEnergyTime();
    EXPECT_EQ(User::getEnergy(), 1);
    EXPECT_EQ(User::getLastEnergyTime(), kStartTime + 1800);
}

TEST_F(UserTest, NoShopHintUpToLevelTwo) {
    User::setXP(79);
    User::setCoins(5000);
    EXPECT_FALSE(User::canBuyItems());
}

TEST_F(UserTest, ShopHintOncePerCoinChange) {
    User::setXP(80);  // level 3; 20 coins buy only the free red body (item 11)
    EXPECT_TRUE(User::canBuyItems());
    // Reading the file directly shows that the flag has reached the disk, not just the memory of
    // Storage.
    EXPECT_TRUE(engine::Plist::readFile(savePath()).at("shop_buyable_flag").asBool());
    EXPECT_FALSE(User::canBuyItems()) << "already found since the last coin change";
    // Setting the same amount again is enough to re-arm the hint.
    User::setCoins(20);
    EXPECT_TRUE(User::canBuyItems());

    Storage::write("shopitem_11", true);
    User::setCoins(69);
    EXPECT_FALSE(User::canBuyItems()) << "the duel, quest and premium items do not count";
    User::setCoins(70);
    EXPECT_TRUE(User::canBuyItems()) << "the adult glasses cost 70";
}

TEST_F(UserTest, NewItemsAreTheOnesOfTheCurrentLevel) {
    const struct {
        int xp;
        std::set<int> ids;
    } cases[] = {
        {26, {11}},     // level 2
        {80, {0, 7}},   // level 3; the crown (threshold 0) is premium
        {349, {19}},    // level 5; the flowers (quest points 5) are not a level item
        {1719, {}},     // level 10; only duel and quest items have 10
        {User::getXPForLevel(42), {3}},  // level 43
    };
    for (const auto& c : cases) {
        // Flags stay set until cleared, so each case starts by wiping those of the one before.
        for (int id = 0; id < ShopConfig::kItemCount; ++id) Storage::write(User::itemNewKey(id), false);
        EXPECT_FALSE(User::hasNewItems());
        User::setXP(c.xp);
        User::checkNewItems();
        std::set<int> flagged;
        for (int id = 0; id < ShopConfig::kItemCount; ++id)
            if (Storage::read(User::itemNewKey(id), false)) flagged.insert(id);
        EXPECT_EQ(flagged, c.ids) << "xp " << c.xp;
        EXPECT_EQ(User::hasNewItems(), !c.ids.empty());
    }
}

TEST_F(UserTest, OpenCategoriesComeFromOwnedHats) {
    std::vector<Categorys> out;
    User::getPossibleCategorys(out);
    EXPECT_EQ(out, std::vector<Categorys>{CAT_ALLGEMEIN});

    Storage::write("shopitem_3", true);   // hat, Geografie
    Storage::write("shopitem_0", true);   // hat, Kultur
    Storage::write("shopitem_12", true);  // body of Kultur: time bonus, opens nothing
    Storage::write("shopitem_36", true);  // crown: no category
    // The list is appended to, not cleared: the entry already there stays in front. The hats come
    // out in a fixed order, although item 3 was written before item 0.
    out = {CAT_SPORT};
    User::getPossibleCategorys(out);
    EXPECT_EQ(out, (std::vector<Categorys>{CAT_SPORT, CAT_ALLGEMEIN, CAT_KULTUR, CAT_GEOGRAFIE}));
}

TEST_F(UserTest, RandomCategoryDrawsFromTheOpenOnes) {
    for (int i = 0; i < 50; ++i) EXPECT_EQ(User::getRandomCategory(), CAT_ALLGEMEIN);
    Storage::write("shopitem_0", true);
    Storage::write("shopitem_3", true);
    std::set<int> seen;
    // With three open categories, 300 even draws practically never miss one.
    for (int i = 0; i < 300; ++i) seen.insert(User::getRandomCategory());
    EXPECT_EQ(seen, (std::set<int>{CAT_ALLGEMEIN, CAT_KULTUR, CAT_GEOGRAFIE}));
}

TEST_F(UserTest, InstallIdIsDrawnOnceAndKept) {
    const int id = User::getInstallId();
    EXPECT_GT(id, 0);
    EXPECT_EQ(User::getInstallId(), id);
    // A new seed makes a second draw very likely to differ, so an equal id must come from the
    // store.
    engine::Random::seed(99);
    Storage::init(kStoreName);
    EXPECT_EQ(User::getInstallId(), id) << "kept in the save file";
}

}  // namespace
