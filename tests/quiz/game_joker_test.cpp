// The time joker and the joker tutorial at the first half time of a round.

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/ShopConfig.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "quiz/GameBase.h"
#include "quiz/TimerNode.h"
#include "tests/quiz/game_fixture.h"

namespace gametest {
namespace {

std::string badgeText(GameHarness& game) {
    auto* label = dynamic_cast<engine::Label*>(game.findNode("displayTime/label"));
    return label ? label->getString() : "<none>";
}

// The joker restarts the pair's clock at zero and lengthens it by what was left. Used at 8 s of 12
// s, 4 s remain, so the new length is 16 s. The extra time belongs to that pair, and the next one
// is back at 12 s.
TEST_F(GameRoundTest, TimeJokerAddsTheRemainingTimeForThisPairOnly) {
    Storage::write("boosterTime", 2);
    Storage::write("tutorial_combo", true);
    GameBase* scene = startOpenRound();
    EXPECT_EQ(badgeText(game), "2");
    TimerNode* timer = scene->getTimer();
    while (timer->getCurrentTime() < 8.f) game.frames(1);
    // Has to be read before the tap, because the joker changes both the length and the elapsed
    // time this is worked out from.
    const float left = timer->getMaxTime() - timer->getCurrentTime();
    ASSERT_TRUE(game.tap(GameBase::kBoosterTimeName));
    EXPECT_NEAR(timer->getMaxTime(), 12.f + left, 0.05f);
    EXPECT_LT(timer->getCurrentTime(), 0.1f);
    EXPECT_EQ(Storage::read("boosterTime", -1), 1);
    EXPECT_TRUE(Storage::read("tutorial_booster_time", false));
    EXPECT_EQ(badgeText(game), "1");

    // A tag of 0 means both answers were named equally often. No tile would then be the wrong one,
    // yet wrongTag would still return 1, so the tests stop here on such a pair.
    ASSERT_NE(rightTag(scene), 0);
    tapTile(scene, rightTag(scene));
    game.advance(kPairSeconds);
    EXPECT_EQ(scene->getPairIndex(), 2);
    EXPECT_FLOAT_EQ(timer->getMaxTime(), 12.f) << "the next pair has the default length again";
}

TEST_F(GameRoundTest, LastTimeJokerLeavesAPlusAndAnEmptyTapDoesNothing) {
    Storage::write("boosterTime", 1);
    GameBase* scene = startOpenRound();
    TimerNode* timer = scene->getTimer();
    game.advance(1.0);
    ASSERT_TRUE(game.tap(GameBase::kBoosterTimeName));
    EXPECT_EQ(badgeText(game), "+");
    // The fallback of -1 tells a stored 0 from a key that is missing.
    EXPECT_EQ(Storage::read("boosterTime", -1), 0);
    game.advance(1.0);
    const float length = timer->getMaxTime();
    const float elapsed = timer->getCurrentTime();
    ASSERT_TRUE(game.tap(GameBase::kBoosterTimeName));
    EXPECT_FLOAT_EQ(timer->getMaxTime(), length);
    // The clock keeps running, so equality cannot be asked for. A joker that took effect would
    // have sent it from about 1 s back to zero.
    EXPECT_GE(timer->getCurrentTime(), elapsed);
    EXPECT_EQ(Storage::read("boosterTime", -1), 0);
}

TEST_F(GameRoundTest, JokerTutorialAtTheFirstHalfTimeAboveLevelTwo) {
    User::setXP(User::getXPForLevel(3));
    ASSERT_GT(User::getLevel(), 2);
    Storage::write("boosterTime", 2);
    GameBase* scene = startOpenRound();
    TimerNode* timer = scene->getTimer();
    // Half time of a 12 s pair is 6 s, and the clock already runs when the round is handed over,
    // so its reading is subtracted. The first look is at 5.95 s, the second at 6.05 s.
    game.advance(6.0 - timer->getCurrentTime() - 0.05);
    EXPECT_EQ(game.findNode("boosterFade1"), nullptr);
    game.advance(0.1);
    ASSERT_NE(game.findNode("boosterFade1"), nullptr);
    Speechbubble* bubble = scene->getTutorialBubble();
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->getLabel()->getString(), "Entspannt rätselt es sich viel leichter! Wähle den Zeit-Joker!");
    EXPECT_TRUE(scene->actionsRunning());
    const float frozen = timer->getCurrentTime();
    game.advance(10.0);
    EXPECT_FLOAT_EQ(timer->getCurrentTime(), frozen) << "the round waits for the joker";

    // Tiles take no tap now; only the joker moves the round on.
    tapTile(scene, 1);
    EXPECT_EQ(scene->getChosenTile(), nullptr);
    ASSERT_TRUE(game.tap(GameBase::kBoosterTimeName));
    EXPECT_EQ(game.findNode("boosterFade1"), nullptr);
    EXPECT_FALSE(scene->actionsRunning());
    EXPECT_FALSE(bubble->isVisible());
    // The same sum as for a joker used without the tutorial: frozen at about 6 s, the pair becomes
    // about 18 s long.
    EXPECT_NEAR(timer->getMaxTime(), 12.f + (12.f - frozen), 0.05f);
    game.advance(1.0);
    EXPECT_GT(timer->getCurrentTime(), 0.9f);
    EXPECT_EQ(scene->getTimeButton()->getLocalZOrder(), 10);

    // Once per scene: the next pair's half time brings no tutorial.
    ASSERT_NE(rightTag(scene), 0);
    tapTile(scene, rightTag(scene));
    // The next pair loads about 2.66 s after the tap, so its clock stands near 7.25 s here, past
    // the half time and short of the time-out. One of the two jokers is still in stock.
    game.advance(kPairSeconds + 6.5);
    EXPECT_EQ(game.findNode("boosterFade1"), nullptr);
    EXPECT_FALSE(scene->actionsRunning());
}

TEST_F(GameRoundTest, ItemTimeBonusHintHoldsTheNextPairUntilATap) {
    Storage::write("tutorial_combo", true);
    GameBase* scene = startOpenRound();
    ASSERT_NE(rightTag(scene), 0);
    tapTile(scene, rightTag(scene));
    // The progress bar asks for the hint when it books the first time bonus.
    game.advance(1.5);
    // Set by hand at 1.5 s, after the answer is revealed (1.41 s) and before the next pair would
    // load (2.66 s). Later than that, there would be no load left to hold back.
    scene->setItemTimeBonusTutorial(true);
    game.advance(kPairSeconds);
    EXPECT_EQ(scene->getPairIndex(), 0) << "the next pair waits";
    game.advance(2.5);
    ASSERT_NE(game.findNode("timeTutBubble"), nullptr);
    game.advance(5.0);
    EXPECT_EQ(scene->getPairIndex(), 0);

    game.tap(engine::Vec2(360.f, 640.f));
    game.advance(0.3);
    EXPECT_EQ(scene->getPairIndex(), 2);
    EXPECT_EQ(game.findNode("timeTutBubble"), nullptr);
    EXPECT_TRUE(Storage::read("tutorial_item_time_bonus", false));
    EXPECT_FLOAT_EQ(scene->getTimer()->getMaxTime(), 17.f) << "the default length + 5 s";
    game.advance(1.0);
    EXPECT_FALSE(scene->actionsRunning());
    ASSERT_NE(rightTag(scene), 0);
    tapTile(scene, rightTag(scene));
    game.advance(kPairSeconds);
    EXPECT_EQ(scene->getPairIndex(), 4);
    EXPECT_FLOAT_EQ(scene->getTimer()->getMaxTime(), 12.f);
}

// The fourth right answer's time bonus lands while the combo hint holds the
// round; the fifth pair still gets its 5 s more when the hint is tapped away.
TEST_F(GameRoundTest, TheComboHintKeepsTheTimeBonusOfTheNextPair) {
    Storage::write("tutorial_combo", false);
    // Marks the time bonus hint as already seen, so that the combo hint is the one that holds this
    // round.
    Storage::write("tutorial_item_time_bonus", true);
    for (int id = 0; id < SHOP->count; ++id) {
        // selectItem has to come first, since bonusType then describes the selected item. Each
        // time bonus item is stored as owned before the scene is created.
        if (SHOP->selectItem(id) && SHOP->bonusType == ShopConfig::BONUS_TIME)
            Storage::write(User::shopItemKey(id), true);
    }
    GameBase* scene = startOpenRound();
    ASSERT_TRUE(scene->getItemTimeBonus());
    for (int pair = 0; pair < 4; ++pair) {
        ASSERT_NE(rightTag(scene), 0);
        tapTile(scene, rightTag(scene));
        game.advance(kPairSeconds);
    }
    // The hint waits for a tap; the fourth answer's bonus has landed meanwhile.
    game.advance(3.0);
    ASSERT_TRUE(scene->getTutorialBubble()->isVisible());
    // The index counts answers, two to a pair, so the five pairs start at 0, 2, 4, 6 and 8. Still
    // 6 means the fifth pair has not been loaded.
    EXPECT_EQ(scene->getPairIndex(), 6);
    game.tap(engine::Vec2(360.f, 640.f));
    game.advance(1.5);
    EXPECT_EQ(scene->getPairIndex(), 8);
    EXPECT_FLOAT_EQ(scene->getTimer()->getMaxTime(), 17.f) << "the default 12 s + 5 s";
}

}  // namespace
}  // namespace gametest
