// The first start of a fresh install, later starts, and stores that read as new.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <string>

#include "engine/base/Value.h"
#include "engine/core/Clock.h"
#include "engine/io/Plist.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "tests/support/GameHarness.h"

namespace {

using Entries = std::map<std::string, int64_t>;

constexpr int64_t kFirstStart = 1767225600;  // the harness's virtual wall time

/// The save file's integer entries and whether it has a digest string.
Entries readSaveFile(const GameHarness& game, bool* hasDigest = nullptr) {
    // Reads the file from disk through Plist and not through Storage, so the tests compare what
    // was really saved, not what the running store holds in its cache.
    const engine::ValueMap map = engine::Plist::readFile(game.savePath());
    Entries out;
    for (const auto& [key, value] : map) {
        if (key == Storage::kHashKey) {
            // The digest entry stays out of the returned map. Only its type and its length of 32
            // characters are tested here. Without the entry the flag is left untouched, so a
            // caller has to set it to false first.
            if (hasDigest) *hasDigest = value.getType() == engine::Value::Type::STRING && value.asString().size() == 32;
            continue;
        }
        // Flags come back as numbers too: a muted setting reads as 0 or 1.
        out[key] = value.asInt64();
    }
    return out;
}

/// What the first start writes, in the order it writes them.
const Entries kFirstRunEntries = {
    {"background", 0}, {"play_services", 0}, {"booster5050", 3}, {"boosterTime", 2},   {"tutorial", 0},
    {"levelUp", 0},    {"showbooster", 1},   {"music_muted", 0}, {"sound_muted", 0},   {"coins", 20},
    {"maxEnergy", 10}, {"energy", 10},       {"xp", 0},          {"last_energy", kFirstStart},
    // setCoins clears the per-run shop hint in the cache; the next write saves it.
    {"shop_buyable_check", 0},
};

TEST_F(GameTest, AFreshInstallWritesTheFirstRunProfileWithAValidDigest) {
    bool hasDigest = false;
    // Comparing whole maps also fails on a key that is missing or on one that nobody expected.
    EXPECT_EQ(readSaveFile(game, &hasDigest), kFirstRunEntries);
    EXPECT_TRUE(hasDigest);

    // The digest matches: the store opens the file again with every value.
    Storage::init("varnokQuiz");
    EXPECT_EQ(User::getCoins(), 20);
    EXPECT_EQ(User::getMaxEnergy(), 10);
    EXPECT_EQ(User::getLastEnergyTime(), kFirstStart);
}

TEST_F(GameTest, InstallTrackingIsReportedAfterTheDelayAndMarksTheUserAsExisting) {
    // At 0.1 s the 0.2 s module start is still ahead; the next step takes the clock to 0.25 s,
    // just past it.
    game.advance(0.1);
    EXPECT_EQ(readSaveFile(game).count("tune_existing_user"), 0u);
    EXPECT_TRUE(game.host().commands("platform", "initTuneTracking").empty());

    game.advance(0.15);
    const Entries saved = readSaveFile(game);
    ASSERT_EQ(saved.count("tune_existing_user"), 1u);
    EXPECT_EQ(saved.at("tune_existing_user"), 1);
    const auto tracking = game.host().commands("platform", "initTuneTracking");
    ASSERT_EQ(tracking.size(), 1u);
    const std::string userId = std::to_string(User::getInstallId());
    // The saved flag is already 1 at this point, yet the report says false: it describes the user
    // as found before the mark was set.
    EXPECT_EQ(tracking[0].data, "{\"userId\":\"" + userId + "\", \"isExistingUser\":\"false\"}");
}

TEST_F(GameTest, ASecondStartKeepsTheProfileAndReportsAnExistingUser) {
    // Long enough for the module start to save tune_existing_user; a restart before that would
    // find no mark of an earlier start.
    game.advance(0.3);
    const int installId = User::getInstallId();
    User::setCoins(77);
    Storage::write("tutorial", 1);

    ASSERT_TRUE(game.restart());
    // Drops the commands recorded so far, so the single report counted below must come from the
    // second start.
    game.host().clear();
    game.advance(0.3);
    EXPECT_EQ(User::getCoins(), 77);
    EXPECT_EQ(Storage::read("tutorial", 0), 1);
    const auto tracking = game.host().commands("platform", "initTuneTracking");
    ASSERT_EQ(tracking.size(), 1u);
    EXPECT_EQ(tracking[0].data,
              "{\"userId\":\"" + std::to_string(installId) + "\", \"isExistingUser\":\"true\"}");
}

TEST_F(GameTest, EnergyEarnedWhileClosedIsAddedAtTheNextStart) {
    User::setEnergy(3);
    // 3660 seconds after the first start, two full steps of 1800 have passed and 60 seconds are
    // left over, so energy goes from 3 to 5.
    engine::Clock::setWallTime(static_cast<double>(kFirstStart + 2 * 1800 + 60));
    ASSERT_TRUE(game.restart());
    EXPECT_EQ(User::getEnergy(), 5);
    // The time moves on by the two paid steps and not to the present, so the left-over 60 seconds
    // still count towards the next point.
    EXPECT_EQ(User::getLastEnergyTime(), kFirstStart + 2 * 1800);
}

TEST_F(GameTest, AStoreWithoutMaxEnergyIsANewStartButKeepsOtherKeys) {
    User::setCoins(500);
    Storage::write("shopitem_3", true);
    // A maximum of 0 alone makes the store read as new: coins fall from 500 back to 20, while the
    // shop item, which the first start doesn't write, survives.
    User::setMaxEnergy(0);
    ASSERT_TRUE(game.restart());
    EXPECT_EQ(User::getCoins(), 20);
    EXPECT_EQ(User::getMaxEnergy(), 10);
    EXPECT_TRUE(Storage::read("shopitem_3", false));
}

TEST(StartupFirstRun, ADamagedSaveFileStartsANewProfile) {
    GameHarness game;
    User::setCoins(900);
    game.shutdown();
    {
        // One value changed by hand: the digest no longer fits.
        std::ifstream in(game.savePath());
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string from = "<integer>900</integer>";
        const size_t at = text.find(from);
        // Stops here if the value isn't in the file, since replace would throw on a position of
        // npos.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, from.size(), "<integer>9000</integer>");
        // The temporary stream closes at the end of this statement, so the changed text is on disk
        // before the launch reads it.
        std::ofstream(game.savePath(), std::ios::trunc) << text;
    }
    ASSERT_TRUE(game.launch());
    EXPECT_EQ(User::getCoins(), 20);
    EXPECT_EQ(User::getMaxEnergy(), 10);
    EXPECT_EQ(game.runningSceneType(), "StartScene");
}

}  // namespace
