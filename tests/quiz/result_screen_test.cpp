// The result screen: payout table into the save file, bonus slots, the replay
// for coins, the try-again bubble, the berry-game quest counter and the way on.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "foundation/Avatar.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/Speechbubble.h"
#include "lobby/Quests.h"
#include "quiz/Nutbar.h"
#include "tests/quiz/result_fixture.h"

namespace resulttest {
namespace {

using Kind = SlotGame::ExtraRewards;

// The experience for nuts matches a running sum: 4 nuts give 1 + 2 + 3 + 4 = 10. The second flag
// adds 8, which makes 18. Coins begin with the fourth nut.
TEST(ResultPayoutFormula, ExperienceAndCoinsPerRound) {
    EXPECT_EQ(ResultScreen::experienceFor(0, false, false, false), 0);
    EXPECT_EQ(ResultScreen::experienceFor(4, false, false, false), 10);
    EXPECT_EQ(ResultScreen::experienceFor(5, true, true, true), 37);
    EXPECT_EQ(ResultScreen::experienceFor(4, false, true, false), 18);
    EXPECT_EQ(ResultScreen::coinsFor(3), 0);
    EXPECT_EQ(ResultScreen::coinsFor(4), 1);
    EXPECT_EQ(ResultScreen::coinsFor(5), 3);
}

// xp and coins are gains over the values before the round, not totals. GoogleTest uses name as the
// test's suffix, so it must be unique and made of letters, digits or underscores.
struct PayoutCase {
    const char* name;
    int level;
    int nuts;
    std::vector<Kind> extras;
    int xp;
    int coins;
    // Whether the continue button leads into the berry game. Among the cases below that needs both
    // level and nuts: four nuts at level 3 do not open it, and neither does one nut at level 5.
    bool berryGame;
};

class ResultPayoutTest : public ResultTest, public ::testing::WithParamInterface<PayoutCase> {};

TEST_P(ResultPayoutTest, PaysExperienceAndCoinsIntoTheSaveFile) {
    const PayoutCase& c = GetParam();
    // setLevel overwrites the experience, so it has to run before the starting values are read.
    setLevel(c.level);
    Storage::write("first_game_done", true);
    // Without this flag the first berry game is announced in a bubble that hides the continue
    // button, and tapContinue would fail.
    Storage::write("tut_extragame", true);
    const int xp0 = User::getXP();
    const int coins0 = User::getCoins();
    scene = startOpenRound();
    keep = scene;
    scene->pauseTimer();
    ResultScreen* result = scene->getResultScreen();
    result->setInformation(0, c.nuts);
    for (Kind kind : c.extras) result->addExtraReward(kind);
    result->toggleDisplay();
    result->startAnimation();
    game.advance(kFirstScreenSeconds);
    auto* label = result->getContinueButton()->getContent()->getChildByName<engine::Label>("label");
    ASSERT_NE(label, nullptr);
    // Comparing two booleans checks both directions: the berry game's text must appear when the
    // game is due and must be absent otherwise.
    EXPECT_EQ(label->getString() == ResultScreen::kBerryGameText, c.berryGame);
    tapContinue();
    EXPECT_EQ(result->getState(), c.berryGame ? ResultScreen::STATE_BERRY_GAME : ResultScreen::STATE_SECOND);
    // Does nothing unless the berry game is running, so both kinds of case meet again in the
    // second state below.
    endBerryGame(result);
    EXPECT_EQ(result->getState(), ResultScreen::STATE_SECOND);
    game.advance(kPayoutSeconds);
    EXPECT_EQ(User::getXP() - xp0, c.xp);
    EXPECT_EQ(User::getCoins() - coins0, c.coins);
    // Both are in the file, not only in memory.
    keep = nullptr;
    // The raw pointer is cleared together with the reference, since the restart takes the scene
    // away and nothing may reach for it afterwards.
    scene = nullptr;
    ASSERT_TRUE(game.restart());
    EXPECT_EQ(User::getXP() - xp0, c.xp);
    EXPECT_EQ(User::getCoins() - coins0, c.coins);
}

// The combo bonus is not listed in extras because five right answers earn it by themselves: 22 at
// level 1. CLOTH_BONUS lifts four nuts from 10 to 18, and together with BERRY_BONUS it lifts five
// from 22 to 37. Coins depend on the nuts alone.
INSTANTIATE_TEST_SUITE_P(
    Rounds, ResultPayoutTest,
    ::testing::Values(PayoutCase{"FourNutsLevel3", 3, 4, {}, 10, 1, false},
                      PayoutCase{"ThreeNutsLevel2", 2, 3, {}, 6, 0, false},
                      PayoutCase{"FiveNutsLevel1Combo", 1, 5, {}, 22, 3, false},
                      PayoutCase{"FourNutsLevel4ClothUnseen", 4, 4, {Kind::CLOTH_BONUS}, 18, 1, true},
                      PayoutCase{"FiveNutsLevel5AllBonuses", 5, 5, {Kind::CLOTH_BONUS, Kind::BERRY_BONUS}, 37, 3, true},
                      PayoutCase{"OneNutLevel5", 5, 1, {}, 1, 0, false}),
    [](const ::testing::TestParamInfo<PayoutCase>& info) { return std::string(info.param.name); });

TEST_F(ResultTest, ZeroNutsSaveNothingAndGoToTheLobby) {
    setLevel(2);
    const int xp0 = User::getXP();
    const int coins0 = User::getCoins();
    const int ratingCount = Storage::read("rating_count", 0);
    ResultScreen* result = showResult(0);
    EXPECT_EQ(result->getAvatar()->getMood(), Avatar::MOOD_NEGATIVE);
    tapContinue();
    game.advance(kPayoutSeconds);
    EXPECT_EQ(User::getXP(), xp0);
    EXPECT_EQ(User::getCoins(), coins0);
    EXPECT_EQ(Storage::read("rating_count", 0), ratingCount) << "no rating check during a payout without nuts";
    // The payout begins 0.25 s after the tap and the screen leaves 1.4 s later, at about 1.65 s.
    // By now 0.35 + 1.5 = 1.85 s have passed.
    game.advance(1.5);
    EXPECT_TRUE(result->isLeaving()) << "1.4 s after the payout began";
    EXPECT_TRUE(Storage::read("naviBack", false));
    game.advance(kLeaveSeconds);
    EXPECT_EQ(game.runningSceneType(), "Lobby");
}

TEST_F(ResultTest, CoinsAreSavedBeforeTheirFlightEnds) {
    setLevel(3);
    Storage::write("first_game_done", true);
    const int coins0 = User::getCoins();
    ResultScreen* result = showResult(5);
    Navi* navi = scene->getNavi();
    tapContinue();
    game.advance(kPayoutSeconds);
    // The save file has all 3 coins at the payout while the display still shows the old amount. An
    // app closed during the flights therefore loses nothing.
    EXPECT_EQ(User::getCoins(), coins0 + 3);
    EXPECT_EQ(navi->getCoinsDisplayAmount(), coins0) << "the counter still counts up with the flights";
    game.advance(5.0);
    EXPECT_EQ(navi->getCoinsDisplayAmount(), coins0 + 3);
    EXPECT_EQ(User::getCoins(), coins0 + 3) << "the flights pay nothing twice";
    EXPECT_TRUE(Storage::read("comm_good_game", false));
    EXPECT_TRUE(result->isBonusEarned(ResultScreen::kComboSlot));
}

TEST_F(ResultTest, BonusSlotsFollowTheLevel) {
    struct Case {
        int level;
        std::vector<bool> available;
    };
    // One slot at level 3, two at level 4 and three at level 5. Each pass starts a new scene, and
    // the level is set before it.
    for (const Case& c : {Case{3, {true, false, false}}, Case{4, {true, false, true}}, Case{5, {true, true, true}}}) {
        SCOPED_TRACE(c.level);
        setLevel(c.level);
        ResultScreen* result = showResult(3, {Kind::CLOTH_BONUS});
        int count = 0;
        for (int i = 0; i < ResultScreen::kBonusCount; ++i) {
            EXPECT_EQ(result->isBonusAvailable(i), c.available[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(result->getBonusSlots()[static_cast<size_t>(i)]->isVisible(), c.available[static_cast<size_t>(i)]);
            count += c.available[static_cast<size_t>(i)] ? 1 : 0;
        }
        EXPECT_EQ(result->getBonusSlotsAvailable(), count);
        EXPECT_FALSE(result->isBonusEarned(ResultScreen::kComboSlot)) << "combo needs five nuts";
        // Earned and available are separate: the added reward counts as earned in each pass,
        // whether or not the level shows its slot. The picture is therefore checked only from
        // kClothLevel on.
        EXPECT_TRUE(result->isBonusEarned(ResultScreen::kClothSlot));
        engine::Node* cloth = result->getBonusSlots()[ResultScreen::kClothSlot];
        if (c.level >= ResultScreen::kClothLevel) {
            EXPECT_TRUE(cloth->getChildByName("sprite")->isVisible()) << "an earned slot shows its picture";
            EXPECT_FALSE(cloth->getChildByName("sprite_disabled")->isVisible());
        }
        EXPECT_FALSE(result->getBonusSlots()[ResultScreen::kComboSlot]->getChildByName("sprite")->isVisible());
    }
}

TEST_F(ResultTest, FiveNutsHideTheReplayAndLightTheCombo) {
    setLevel(3);
    Storage::write("first_game_done", true);
    ResultScreen* result = showResult(5);
    EXPECT_FALSE(result->getReplayButton()->isVisible());
    // The button is locked as well as hidden, under the screen's own lock id. Five nuts are the
    // most a round can give, so a replay could not improve the result.
    EXPECT_TRUE(result->getReplayButton()->isLockedBy(ResultScreen::kLockId));
    auto* label = result->getContinueButton()->getContent()->getChildByName<engine::Label>("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), ResultScreen::kPerfectText);
    EXPECT_TRUE(result->getBonusSlots()[ResultScreen::kComboSlot]->getChildByName("sprite")->isVisible());
    EXPECT_FALSE(result->getContinueButton()->isLocked());
}

TEST_F(ResultTest, TheVeryFirstRoundOffersNoReplay) {
    // The test depends on an untouched save file; with the flag already set the replay would be
    // offered.
    ASSERT_FALSE(Storage::read("first_game_done", false));
    ResultScreen* result = showResult(2);
    // Here the button is scaled to nothing, whereas after five nuts it is made invisible. Code
    // that asks whether the replay is offered cannot rely on isVisible() alone.
    EXPECT_FLOAT_EQ(result->getReplayButton()->getScaleX(), 0.f);
    EXPECT_TRUE(result->getReplayButton()->isLocked());
    EXPECT_TRUE(Storage::read("first_game_done", false));
    EXPECT_FALSE(result->getContinueButton()->isLocked());
    keep = nullptr;
    scene = nullptr;
    ASSERT_TRUE(game.restart());
    EXPECT_FALSE(Storage::read("first_game_done", false)) << "cache only: it waits for the next ordinary write";
}

TEST_F(ResultTest, ReplayCostsFiveCoinsAndKeepsTheBestRound) {
    Storage::write("first_game_done", true);
    // 7 coins pay for exactly one replay: 7 - 5 = 2, which is too few for the second attempt at
    // the end of the test.
    User::setCoins(7);
    ResultScreen* result = showResult(3);
    EXPECT_FALSE(result->getReplayButton()->isLocked());
    tapReplay();
    EXPECT_EQ(User::getCoins(), 2);
    EXPECT_TRUE(result->getReplayButton()->isLocked());
    game.advance(2.0);
    EXPECT_FALSE(result->isVisible()) << "the game replays in the same scene";
    EXPECT_TRUE(scene->isReplay());
    EXPECT_EQ(result->getState(), ResultScreen::STATE_FIRST);
    // Scene and result screen are reused for the replay, so the reset has to hide the first
    // round's nuts before the screen is shown again.
    for (engine::Node* container : result->getNutContainers()) EXPECT_FALSE(container->isVisible());

    // A worse second round keeps the first round's nuts.
    scene->pauseTimer();
    result->setInformation(0, 1);
    // setInformation keeps the higher count: 3 from the first round against 1 now stays 3, and the
    // second display must light three nuts, not one.
    EXPECT_EQ(result->getNuts(), 3);
    result->toggleDisplay();
    result->startAnimation();
    game.advance(kFirstScreenSeconds);
    int shown = 0;
    for (engine::Node* container : result->getNutContainers()) shown += container->isVisible() ? 1 : 0;
    EXPECT_EQ(shown, 3);

    // Two coins are not enough for another replay.
    tapReplay();
    EXPECT_EQ(User::getCoins(), 2);
    // As long as an accepted replay needs to hide the screen. Still being visible after it means
    // the replay was refused, not merely delayed.
    game.advance(2.0);
    EXPECT_TRUE(result->isVisible());
}

TEST_F(ResultTest, TryAgainBubbleEverySecondEmptyRoundAndNotAfterTheReplay) {
    setLevel(3);
    Storage::write("first_game_done", true);
    // The counter starts at 1, so this empty round makes it 2. The bubble comes on even counts.
    Storage::write("comm_zero_points", 1);
    ResultScreen* result = showResult(0);
    EXPECT_EQ(Storage::read("comm_zero_points", 0), 2);
    EXPECT_TRUE(result->isTryAgainShown());
    auto* bubble = result->getChildByName(ResultScreen::kTryAgainBubbleName);
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->isVisible());

    // No coins are set in this test, so the starting balance has to cover the replay's price of 5.
    tapReplay();
    game.advance(2.0);
    EXPECT_FALSE(result->isTryAgainShown()) << "the flag goes with the screen's reset";
    // Another empty round: 3 is odd, no bubble, and none left over from the first.
    scene->pauseTimer();
    result->setInformation(0, 0);
    // setInformation does the counting itself, before the screen is shown. Calling it twice for
    // one round would shift the rhythm of the bubble.
    EXPECT_EQ(Storage::read("comm_zero_points", 0), 3);
    result->toggleDisplay();
    result->startAnimation();
    game.advance(kFirstScreenSeconds);
    // This is the same node as in the first round: it survives the reset, so its visibility has to
    // be taken back there.
    EXPECT_FALSE(bubble->isVisible());
}

TEST_F(ResultTest, EmptyRoundsBelowLevelThreeDoNotCount) {
    // Level 2 is the last level at which an empty round leaves the counter alone; the test before
    // this one counts at level 3.
    setLevel(2);
    showResult(0);
    EXPECT_EQ(Storage::read("comm_zero_points", 0), 0);
}

TEST_F(ResultTest, TheReplayedAvatarCheersOnlyWithAnimationsItHas) {
    Storage::write("first_game_done", true);
    ResultScreen* result = showResult(2);
    tapReplay();
    game.advance(2.0);
    Avatar* avatar = result->getAvatar();
    // Whether the cheer exists depends on the avatar's animation data, so both outcomes are
    // accepted. Without it the avatar must fall back to the default mood.
    if (avatar->findAnimation(ResultScreen::kCheerAnimation)) {
        EXPECT_EQ(avatar->getCurrentAnimationName(0), ResultScreen::kCheerAnimation);
    } else {
        EXPECT_EQ(avatar->getMood(), Avatar::MOOD_DEFAULT);
    }
}

// Returns the lowest quest id that counts berry games and is still open, or -1 if there is none.
// Ids run from 0 to one below the level: at level 8, quests 0 to 7 are searched.
int openBonusGameQuest() {
    for (int id = 0; id < User::getLevel(); ++id) {
        if (Quests::getRequirements(id).count(Quests::BONUS_GAMES) && !Quests::isFinished(id)) return id;
    }
    return -1;
}

TEST_F(ResultTest, TheBerryGameCountsOnceNotPerReplay) {
    setLevel(8);
    Storage::write("first_game_done", true);
    Storage::write("tut_extragame", true);
    User::setCoins(20);
    const int quest = openBonusGameQuest();
    // Without an open quest there is no counter to watch. -1 is not a quest id, so the key must
    // not be built from it.
    if (quest < 0) GTEST_SKIP() << "no open quest counts berry games at this level";
    const std::string key = Quests::counterKey(quest, Quests::BONUS_GAMES);
    const int before = Storage::read(key, 0);
    ResultScreen* result = showResult(4);
    auto* label = result->getContinueButton()->getContent()->getChildByName<engine::Label>("label");
    EXPECT_EQ(label->getString(), ResultScreen::kBerryGameText);
    // The berry game is offered once before and once after this replay. Counting at the offer
    // would give before + 2; only the tap on the continue button may add 1.
    tapReplay();
    game.advance(2.0);
    scene->pauseTimer();
    result->setInformation(0, 4);
    result->toggleDisplay();
    result->startAnimation();
    game.advance(kFirstScreenSeconds);
    EXPECT_EQ(Storage::read(key, 0), before) << "offering the berry game counts nothing";
    tapContinue();
    // Checked while the berry game is still running: the counter rises on entering it, so ending
    // it without a pick does not matter.
    EXPECT_EQ(Storage::read(key, 0), before + 1);
    endBerryGame(result);
    game.advance(kPayoutSeconds);
    EXPECT_TRUE(result->isPaidOut());
}

TEST_F(ResultTest, TheFirstBerryGameIsAnnouncedAndTheContinueButtonComesBack) {
    setLevel(4);
    Storage::write("first_game_done", true);
    ResultScreen* result = showResult(4);
    // tut_extragame is left unset on purpose here. Level 4 with four nuts opens the berry game,
    // and the unset flag brings up the announcement.
    EXPECT_TRUE(result->isBerryTutorial());
    auto* bubble = result->getChildByName<Speechbubble>(ResultScreen::kTutorialBubbleName);
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_FALSE(result->getContinueButton()->isVisible());
    game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.5f * DISPLAY_HEIGHT));
    EXPECT_TRUE(result->getContinueButton()->isVisible());
    // The button is back but takes no touches for a moment, so the tap that moved the bubble on
    // cannot be followed straight into the berry game. It unlocks within 0.6 s.
    EXPECT_TRUE(result->getContinueButton()->isLocked());
    // The second announcement is there to be read.
    EXPECT_TRUE(bubble->isVisible());
    ASSERT_NE(bubble->getLabel(), nullptr);
    EXPECT_EQ(bubble->getLabel()->getString(), "Beende diese Runde und gelange zum Bonus - Spiel!");
    game.advance(0.6);
    EXPECT_FALSE(result->getContinueButton()->isLocked());
    tapContinue();
    EXPECT_FALSE(bubble->isVisible()) << "the berry game takes its place";
    endBerryGame(result);
    game.advance(kPayoutSeconds);
    // The announcement is marked as seen, so later berry games start without it.
    EXPECT_TRUE(Storage::read("tut_extragame", false));
}

TEST_F(ResultTest, ALevelRiseLeadsToTheLevelUpScene) {
    Storage::write("first_game_done", true);
    // getXPForLevel(3) is where level 3 ends. Four nuts pay 10, which covers the missing 3 and
    // puts the player 7 into level 4.
    User::setXP(User::getXPForLevel(3) - 3);  // level 3, three short of level 4
    ASSERT_EQ(User::getLevel(), 3);
    ResultScreen* result = showResult(4);
    tapContinue();
    game.advance(kPayoutSeconds);
    EXPECT_EQ(User::getLevel(), 4);
    EXPECT_TRUE(Storage::read("levelUp", false));
    game.advance(1.0);
    EXPECT_FLOAT_EQ(result->getContinueButton()->getScaleX(), 0.f) << "the continue button scales out";
    game.advance(kLeaveSeconds);
    EXPECT_EQ(game.runningSceneType(), "LevelupScene");
}

TEST_F(ResultTest, WithoutALevelRiseTheWayLeadsToTheLobby) {
    // setLevel puts the player at the very start of level 3, from where the 10 experience for four
    // nuts do not reach level 4.
    setLevel(3);
    Storage::write("first_game_done", true);
    ResultScreen* result = showResult(4);
    tapContinue();
    game.advance(kPayoutSeconds);
    EXPECT_FALSE(Storage::read("levelUp", false));
    game.advance(3.0);
    // About 3.35 s after the tap. A round without nuts would have left after roughly 1.65 s, so
    // the wait comes from the nuts on their way.
    EXPECT_FALSE(result->isLeaving()) << "the nuts are still flying";
    game.advance(kLeaveSeconds);
    EXPECT_TRUE(result->isLeaving());
    EXPECT_EQ(game.runningSceneType(), "Lobby");
}

TEST_F(ResultTest, TheRatingRequestIsDueAfterFourChecks) {
    setLevel(3);
    Storage::write("first_game_done", true);
    Storage::write("rating_count", 4);
    showResult(4);
    tapContinue();
    game.advance(kPayoutSeconds);
    EXPECT_TRUE(Storage::read("rating_shown", false)) << "due: level 3, four nuts, count above 3";
    // A check that makes the request due does not raise the counter; it stays at 4.
    EXPECT_EQ(Storage::read("rating_count", 0), 4);
}

TEST_F(ResultTest, TheScreenTakesEveryTouchWhileShown) {
    Storage::write("first_game_done", true);
    ResultScreen* result = showResult(2);
    ASSERT_TRUE(result->isVisible());
    const int coins = User::getCoins();
    game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.9f * DISPLAY_HEIGHT));
    // Neither the coins nor the state may change: the touch must end at the result screen and not
    // reach the game scene behind it.
    EXPECT_EQ(User::getCoins(), coins);
    EXPECT_EQ(result->getState(), ResultScreen::STATE_FIRST);
}

}  // namespace
}  // namespace resulttest
