// The level-up scene: rewards paid into the save file at once, the rewards
// shown in order, the growth of the squirrel at levels 2 and 4, the explain
// bubble of level 4, the skip, and the road from a round that raised the level.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Lobby.h"
#include "lobby/QuestView.h"
#include "quiz/LevelupScene.h"
#include "tests/quiz/result_fixture.h"
#include "tests/support/GameHarness.h"
#include "tests/support/KillSteps.h"
#include "tests/support/ScreenshotTest.h"

namespace {

using Reward = LevelupScene::LevelupReward;

// Waiting in steps this small lets a test stop close to the moment a state appears. A single long
// advance could run past short ones such as coins in flight.
constexpr double kFrame = 1.0 / 60.0;

/// The player at the first experience of level.
void setLevel(int level) { User::setXP(level <= 1 ? 0 : User::getXPForLevel(level - 1)); }

// Puts a prepared player into the level-up scene and watches it through its getters. The scene
// pays into the save file at once and then plays the rewards, so the tests compare two sets of
// numbers: the balance in User, which is final from the start, and the shown values, which catch
// up as pieces land.
class LevelupTest : public GameTest {
protected:
    /// The level-up scene running for a player who just reached level, with energy of the cap and coins.
    LevelupScene* open(int level, int energy, int coins = 20) {
        // Experience, energy and coins are set before the scene is created, because the displays
        // start from what the player had before the reward.
        setLevel(level);
        User::setEnergy(energy);
        User::setCoins(coins);
        // Set here so that a test can see the scene clear it.
        Storage::write("levelUp", true);
        LevelupScene* scene = LevelupScene::create();
        EXPECT_NE(scene, nullptr);
        keep = scene;
        game.director()->replaceScene(scene);
        // Gives the director time to make the replacement the running scene, which is checked
        // next.
        game.frames(2);
        EXPECT_EQ(game.runningScene(), scene);
        return scene;
    }

    /// Advances frame by frame until done() or seconds ran out; whether done() came.
    bool advanceUntil(const std::function<bool()>& done, double seconds) {
        // The check comes before the step, so a state already reached uses no game time, and the
        // final call sees the effect of the last step.
        for (double t = 0.0; t < seconds; t += kFrame) {
            if (done()) return true;
            game.advance(kFrame);
        }
        return done();
    }

    // Holds a reference to the scene, so tests can still read its counters after the lobby has
    // replaced it.
    engine::RefPtr<LevelupScene> keep;
};

TEST_F(LevelupTest, RewardsReachTheSaveFileAtOnce) {
    const int max = User::getMaxEnergy();
    // Starts with 20 coins and 2 energy. The reward makes that 30 coins and full energy, while the
    // displays still show 20 and 2.
    LevelupScene* scene = open(5, 2, 20);
    EXPECT_EQ(User::getCoins(), 30);
    EXPECT_EQ(User::getEnergy(), max);
    // With true as the default, a missing key would fail too: the scene has to leave an explicit
    // false.
    EXPECT_FALSE(Storage::read("levelUp", true));
    // The bar counts up from what the player had.
    EXPECT_EQ(scene->getCoinsShown(), 20);
    EXPECT_EQ(scene->getEnergyShown(), 2);
    EXPECT_EQ(scene->getNavi()->getCoinsDisplayAmount(), 20);
    // The save file, as the next start reads it.
    keep = nullptr;
    ASSERT_TRUE(game.restart());
    EXPECT_EQ(User::getCoins(), 30);
    EXPECT_EQ(User::getEnergy(), max);
}

// The level-up pays its rewards and clears "levelUp" in one save: killed
// before it the next start shows the level-up again, killed after it never
// pays it twice.
TEST_F(LevelupTest, AKillAtAnyStepPaysTheLevelUpOnceOrNotYet) {
    const int max = User::getMaxEnergy();
    // A level past the growth that opens an item.
    int level = 5;
    while (level < User::kMaxLevel && LevelupScene::itemForLevel(level) < 0) ++level;
    const int item = LevelupScene::itemForLevel(level);
    ASSERT_GE(item, 0);
    setLevel(level);
    User::setEnergy(2);
    User::setCoins(20);
    Storage::write("levelUp", true);
    const std::string itemNew = User::itemNewKey(item);
    killtest::KillSteps kill({"coins", "energy", "levelUp", itemNew});
    keep = LevelupScene::create();
    ASSERT_NE(keep, nullptr);
    kill.step("built");
    EXPECT_EQ(kill.saves(), 1);
    game.director()->replaceScene(keep.get());
    for (int i = 0; i < 12; ++i) {
        game.advance(1.0);
        kill.step("showing the rewards");
    }
    EXPECT_TRUE(kill.neverSplit({{"coins", 30}, {"energy", max}, {"levelUp", 0}, {itemNew, 1}}));
}

TEST_F(LevelupTest, RewardsOfEachLevelInTheirOrder) {
    struct Case {
        int level;
        bool energyBelowCap;
    };
    for (const Case& c : {Case{2, true}, Case{3, true}, Case{3, false}, Case{4, true}, Case{5, false}, Case{9, true}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        // Starts at a value that stands out, so an output parameter left unwritten would show in
        // the comparison below.
        int item = -2;
        const std::deque<Reward> rewards = LevelupScene::rewardsForLevel(c.level, c.energyBelowCap, item);
        EXPECT_EQ(item, LevelupScene::itemForLevel(c.level));
        std::deque<Reward> expected;
        // The expected order is items, coins, energy, bonus game. Level 3 below the cap gives
        // item, item, coins, energy; level 3 at the cap gives the same without the energy. A
        // negative item id means the level has no item.
        if (item >= 0) expected.push_back(LevelupScene::REWARD_ITEM);
        if (item >= 0 && c.level == 3) expected.push_back(LevelupScene::REWARD_ITEM);
        expected.push_back(LevelupScene::REWARD_COINS);
        if (c.energyBelowCap) expected.push_back(LevelupScene::REWARD_ENERGY);
        if (c.level == 4) expected.push_back(LevelupScene::REWARD_BONUS_GAME);
        EXPECT_EQ(rewards, expected);
    }
    // Level 3 opens a clothing item; the scene shows it and then item 7.
    ASSERT_GE(LevelupScene::itemForLevel(3), 0);
    // With energy at the cap the list is item, item, coins, so coins at the front mean that both
    // items have been shown.
    LevelupScene* scene = open(3, User::getMaxEnergy());
    EXPECT_EQ(scene->getShownItemId(), LevelupScene::itemForLevel(3));
    ASSERT_TRUE(advanceUntil([&] { return scene->getCurrentReward() == LevelupScene::REWARD_ITEM; }, 3.0));
    ASSERT_TRUE(advanceUntil([&] { return scene->getRewards().front() == LevelupScene::REWARD_COINS; }, 8.0));
    EXPECT_EQ(scene->getShownItemId(), LevelupScene::kSecondItemLevel3);
}

TEST_F(LevelupTest, WithoutGrowthTheLobbyComesWhenTheRewardsAreShown) {
    // Level 5 has neither a growth nor a bonus game, so nothing waits for a tap and the scene has
    // to reach the lobby by itself.
    LevelupScene* scene = open(5, 3);
    EXPECT_FALSE(scene->isGrowthPending());
    EXPECT_FALSE(scene->hasExplainBubble());
    ASSERT_TRUE(advanceUntil([&] { return game.runningSceneType() == "Lobby"; }, 25.0)) << game.runningSceneType();
    EXPECT_EQ(scene->getCoinsShown(), User::getCoins()) << "every coin landed";
    EXPECT_EQ(scene->getEnergyShown(), User::getEnergy());
    EXPECT_EQ(scene->getFlyingPieceCount(), 0u);
}

TEST_F(LevelupTest, TheSquirrelGrowsAtLevelsTwoAndFour) {
    struct Case {
        int level;
        Avatar::Stage before;
        Avatar::Stage after;
    };
    for (const Case& c : {Case{2, Avatar::STAGE_BABY, Avatar::STAGE_TEEN}, Case{4, Avatar::STAGE_TEEN, Avatar::STAGE_ADULT}}) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        LevelupScene* scene = open(c.level, User::getMaxEnergy());
        EXPECT_TRUE(scene->isGrowthPending());
        EXPECT_EQ(scene->getAvatar()->getStage(), c.before);
        if (c.level == 4) {
            // The bonus game's bubble waits for a tap before the growth.
            ASSERT_TRUE(advanceUntil([&] { return game.findNode(LevelupScene::kExplainBubbleName)->getScale() >= 1.f; }, 25.0));
            // Time passes without a tap, and the next avatar must still be absent. This shows that
            // the bubble really holds the growth back.
            game.advance(1.5);
            EXPECT_EQ(game.findNode(LevelupScene::kNextAvatarName), nullptr);
            game.tap(engine::Vec2(360.f, 640.f));
        }
        ASSERT_TRUE(advanceUntil([&] { return game.findNode(LevelupScene::kNextAvatarName) != nullptr; }, 25.0));
        auto* next = dynamic_cast<Avatar*>(game.findNode(LevelupScene::kNextAvatarName));
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->getStage(), c.after);
        // The new stage is already in the tree but hidden, so its becoming visible marks the end
        // of the whitening.
        EXPECT_FALSE(next->isVisible());
        // The old stage turns white (never past full white), then the new one shows.
        ASSERT_TRUE(advanceUntil([&] { return next->isVisible(); }, 5.0));
        EXPECT_FLOAT_EQ(scene->getWhiteness(), 1.f);
        EXPECT_FALSE(scene->getAvatar()->isVisible());
        ASSERT_TRUE(advanceUntil([&] { return game.runningSceneType() == "Lobby"; }, 15.0)) << game.runningSceneType();
        EXPECT_EQ(scene->getWhiteness(), 1.f);
        // Lets go of this case's scene before the next one is opened.
        keep = nullptr;
    }
}

TEST_F(LevelupTest, ATapWhileCoinsFlySkipsToTheNextRewardWithTheRealBalance) {
    // 50 coins plus the reward of 10 make the 60 that the display must show right after the skip.
    LevelupScene* scene = open(5, 4, 50);
    // Both conditions matter: the coins must be the current reward, and the scene must already
    // accept a skip, or the tap would come too early.
    ASSERT_TRUE(advanceUntil(
        [&] { return scene->getCurrentReward() == LevelupScene::REWARD_COINS && scene->isSkipEnabled(); }, 10.0));
    // Lets some coins take off while the display is still short of 60. The two assertions that
    // follow confirm the tap lands in mid-flight.
    game.advance(0.3);
    ASSERT_GT(scene->getFlyingPieceCount(), 0u);
    ASSERT_LT(scene->getCoinsShown(), User::getCoins());
    game.tap(engine::Vec2(360.f, 640.f));
    game.frames(1);
    EXPECT_EQ(scene->getFlyingPieceCount(), 0u);
    EXPECT_EQ(scene->getCoinsShown(), 60);
    EXPECT_EQ(scene->getNavi()->getCoinsDisplayAmount(), 60);
    // The count of flying pieces could drop to zero while their nodes stay behind, so the nodes
    // are looked up by name as well.
    for (int i = 0; i < LevelupScene::kMaxPieces; ++i) {
        EXPECT_EQ(game.findNode(LevelupScene::kPiecePrefix + std::to_string(i)), nullptr);
    }
    // The energy comes next, and counts up to the real value.
    ASSERT_TRUE(advanceUntil([&] { return scene->getCurrentReward() == LevelupScene::REWARD_ENERGY; }, 3.0));
    ASSERT_TRUE(advanceUntil([&] { return game.runningSceneType() == "Lobby"; }, 20.0));
    EXPECT_EQ(scene->getEnergyShown(), User::getEnergy());
    // A coin that still landed after the skip would push the display past 60.
    EXPECT_EQ(scene->getCoinsShown(), 60);
}

TEST_F(LevelupTest, ATapDuringTheBonusGameRewardDoesNothing) {
    // Energy at the cap leaves out the energy reward, so the bonus game follows the coins
    // directly.
    LevelupScene* scene = open(4, User::getMaxEnergy());
    ASSERT_TRUE(advanceUntil(
        [&] { return scene->getCurrentReward() == LevelupScene::REWARD_BONUS_GAME && scene->isSkipEnabled(); }, 20.0));
    // The node is kept to be compared after the tap. Finding the same one again shows that the
    // reward was neither removed nor rebuilt.
    engine::Node* icon = game.findNode(std::string(LevelupScene::kContainerName) + "/" + LevelupScene::kRewardIconName);
    ASSERT_NE(icon, nullptr);
    game.tap(engine::Vec2(360.f, 640.f));
    game.frames(1);
    EXPECT_EQ(game.findNode(std::string(LevelupScene::kContainerName) + "/" + LevelupScene::kRewardIconName), icon);
    EXPECT_EQ(game.runningSceneType(), "LevelupScene");
}

class LevelupRoundTest : public resulttest::ResultTest {
protected:
    /// From the level-up scene on: the lobby comes and its bottom bar slides
    /// up; the first shop visit's tutorial asks for the shop, or the new
    /// level's teaser is tapped through; then a tap where the shop button
    /// stands opens the shop.
    void expectTheLobbysShopOpensByATap() {
        for (double t = 0.0; t < 40.0 && game.runningSceneType() != "Lobby"; t += kFrame) game.advance(kFrame);
        ASSERT_EQ(game.runningSceneType(), "Lobby");
        game.advance(1.0);
        auto* lobby = game.runningSceneAs<Lobby>();
        ASSERT_NE(lobby, nullptr);
        if (!Storage::read("tut_back_first", false)) {
            EXPECT_NE(lobby->getChildByName(Lobby::kTutorialBubbleName), nullptr) << "the shop tutorial is due";
            EXPECT_TRUE(Utils::isPulsing(lobby->getNavi()->getShopButton())) << "the shop button pulses";
        } else {
            EXPECT_NE(lobby->getTeaserBubble(), nullptr) << "the new level's teaser is due";
            for (int page = 0; page < 10 && lobby->getTeaserBubble(); ++page) {
                game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.5f * DISPLAY_HEIGHT));
                game.advance(1.0);
            }
            ASSERT_EQ(lobby->getTeaserBubble(), nullptr);
        }
        ASSERT_TRUE(game.tap("_navi/_shopNode"));
        game.advance(0.3);
        EXPECT_EQ(game.runningSceneType(), "Shop");
    }
};

// The round's experience, the level rise it makes and its coins are one
// save: never the experience of a new level without the level-up to show.
TEST_F(LevelupRoundTest, AKillAtAnyStepOfThePayoutLeavesTheRoundUnpaidOrPaidWithItsLevelUp) {
    Storage::write("first_game_done", true);
    User::setXP(User::getXPForLevel(1) - 2);  // level 1, two short of level 2
    const int xp = User::getXP();
    const int coins = User::getCoins();
    showResult(5);
    killtest::KillSteps kill({"xp", "levelUp", "coins", "comm_good_game"});
    tapContinue();
    kill.step("at the tap");
    for (int i = 0; i < 8; ++i) {
        game.advance(0.5);
        kill.step("while the nuts and coins fly");
    }
    ASSERT_NE(game.runningSceneType(), "LevelupScene") << "the steps end before the level-up scene pays its own";
    EXPECT_TRUE(kill.neverSplit(
        {{"xp", xp + ResultScreen::experienceFor(5, true, false, false)}, {"levelUp", 1}, {"coins", coins + 3},
         {"comm_good_game", 1}}));
    EXPECT_EQ(kill.saves(), 1);
}

TEST_F(LevelupRoundTest, ARoundThatRaisesTheLevelLeadsToTheLevelUpSceneAndOnToTheLobby) {
    Storage::write("first_game_done", true);
    User::setXP(User::getXPForLevel(1) - 2);  // level 1, two short of level 2
    User::setEnergy(1);
    const int coinsBefore = User::getCoins();
    showResult(5);
    tapContinue();
    ASSERT_TRUE([&] {
        for (double t = 0.0; t < 20.0; t += kFrame) {
            if (game.runningSceneType() == "LevelupScene") return true;
            game.advance(kFrame);
        }
        return false;
    }());
    EXPECT_EQ(User::getLevel(), 2);
    EXPECT_FALSE(Storage::read("levelUp", true));
    EXPECT_EQ(User::getCoins(), coinsBefore + ResultScreen::coinsFor(5) + LevelupScene::kRewardCoins);
    EXPECT_EQ(User::getEnergy(), User::getMaxEnergy());
    auto* scene = game.runningSceneAs<LevelupScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getAvatar()->getStage(), Avatar::STAGE_BABY);
    EXPECT_TRUE(User::hasNewItems() || LevelupScene::itemForLevel(2) < 0);
    expectTheLobbysShopOpensByATap();
}

TEST_F(LevelupRoundTest, ALaterLevelUpsTeaserLeavesTheBottomBarWhereItSlid) {
    Storage::write("first_game_done", true);
    Storage::write("tut_back_first", true);
    Storage::write("shopitem_11", true);
    User::setXP(User::getXPForLevel(2) - 2);  // level 2, two short of level 3
    User::setEnergy(1);
    showResult(5);
    tapContinue();
    for (double t = 0.0; t < 20.0 && game.runningSceneType() != "LevelupScene"; t += kFrame) game.advance(kFrame);
    ASSERT_EQ(game.runningSceneType(), "LevelupScene");
    EXPECT_EQ(User::getLevel(), 3);
    expectTheLobbysShopOpensByATap();
}

TEST_F(LevelupRoundTest, AQuestRewardThatRaisesTheLevelLeadsThroughTheLevelUpToALobbyWhoseShopOpens) {
    Storage::write("quest_first_back", true);
    Lobby* lobby = Lobby::create();
    ASSERT_NE(lobby, nullptr);
    game.director()->replaceScene(lobby);
    game.frames(2);
    game.advance(0.5);
    ASSERT_TRUE(game.tap(Lobby::kQuestButtonName));
    game.advance(1.0);
    ASSERT_TRUE(lobby->getQuestView()->isActive());
    // The claim's experience reached level 2; its end takes the quest list's road to the level-up.
    User::setXP(User::getXPForLevel(1));
    lobby->startSwitchingToGame();
    for (double t = 0.0; t < 3.0 && game.runningSceneType() != "LevelupScene"; t += kFrame) game.advance(kFrame);
    ASSERT_EQ(game.runningSceneType(), "LevelupScene");
    expectTheLobbysShopOpensByATap();
}

/// The shot, which must show the scene's background picture.
void snap(GameHarness& game, const std::string& name) {
    if (!game.hasGL()) GTEST_SKIP() << "no headless GL here";
    const std::string path = GameHarness::screenshotFolder() + name;
    ASSERT_TRUE(game.screenshot(path));
    EXPECT_TRUE(pixels::showsPicture(path, game.findNode(LevelupScene::kBackgroundName)));
}

TEST(LevelupScreenshot, CoinsFlyingAndTheGrowthFlash) {
    GameHarness::Options options;
    options.offscreenGL = true;
    GameHarness game(options);
    game.advance(1.2);
    // Level 2 offers both pictures in one run: coins in flight first, then the white flash of the
    // growth.
    setLevel(2);
    User::setEnergy(3);
    engine::RefPtr<LevelupScene> scene(LevelupScene::create());
    ASSERT_NE(scene.get(), nullptr);
    game.director()->replaceScene(scene.get());
    game.frames(2);
    double t = 0.0;
    // Waits for more than five pieces so that the picture shows a stream of coins. The counter t
    // runs on into the second loop, whose limit of 40 s therefore includes the time spent here.
    while (t < 15.0 && !(scene->getCurrentReward() == LevelupScene::REWARD_COINS && scene->getFlyingPieceCount() > 5)) {
        game.advance(kFrame);
        t += kFrame;
    }
    game.advance(0.5);
    snap(game, "levelup_coins.png");
    // Stops once the squirrel is more than half white, before or at the full flash.
    while (t < 40.0 && !(scene->getWhiteness() > 0.5f)) {
        game.advance(kFrame);
        t += kFrame;
    }
    snap(game, "levelup_growth.png");
}

}  // namespace
