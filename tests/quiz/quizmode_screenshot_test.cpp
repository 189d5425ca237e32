// Quiz rounds drawn through headless GL and saved for a look
// (test-screenshots/ in the build folder): an open question, the mode start
// overlay, the 50:50 joker hint and the tips walk-through's bubble.

#include <string>

#include <gtest/gtest.h>

#include "foundation/Storage.h"
#include "foundation/User.h"
#include "quiz/Nutbar.h"
#include "quiz/TimerNode.h"
#include "tests/quiz/quizmode_fixture.h"
#include "tests/support/ScreenshotTest.h"

namespace quizmode {
namespace {

using QuizScreenshotTest = ScreenshotTest<QuizTest>;

TEST_F(QuizScreenshotTest, OpenQuestion) {
    Storage::write("tutorial_combo", true);
    Storage::write("booster5050", 3);
    Storage::write("boosterTime", 2);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    answer(scene, true);
    game.advance(3.0);
    ASSERT_EQ(scene->getQuestionIndex(), 1);
    shoot("quiz_question.png");
}

TEST_F(QuizScreenshotTest, ModeStartOverlay) {
    Game1OutOf4* scene = startRound(false);
    ASSERT_NE(scene, nullptr);
    game.advance(1.2);
    ASSERT_NE(game.findNode("_explainScreen"), nullptr);
    shoot("quiz_overlay.png");
}

TEST_F(QuizScreenshotTest, FirstRoundOverlay) {
    Game1OutOf4* scene = startRound(true);
    ASSERT_NE(scene, nullptr);
    game.advance(1.2);
    shoot("quiz_overlay_first_round.png");
}

TEST_F(QuizScreenshotTest, FiftyFiftyJokerHint) {
    User::setXP(User::getXPForLevel(3));
    Storage::write("tutorial_combo", true);
    Storage::write("booster5050", 2);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    TimerNode* timer = scene->getTimer();
    while (timer->getCurrentTime() < 8.6f && !timer->isPaused()) game.frames(1);
    game.advance(0.6);
    ASSERT_NE(game.findNode("boosterFade1"), nullptr);
    shoot("quiz_joker_hint.png");
    // And the question after the joker: two answers left in the middle row.
    ASSERT_TRUE(game.tap(GameBase::kBooster5050Name));
    game.advance(1.6);
    shoot("quiz_after_5050.png");
}

TEST_F(QuizScreenshotTest, TipsWalkThroughBubble) {
    User::setXP(User::getXPForLevel(3));
    Storage::write("tutorial_combo", true);
    Storage::write(Nutbar::kTipsTutorialKey, false);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    tapTile(scene, wrongTag(scene));
    game.advance(5.1);
    game.tap(engine::Vec2(360.f, 640.f));
    game.advance(0.5);
    ASSERT_EQ(scene->getHintStep(), 2);
    shoot("quiz_tips_step1.png");
}

}  // namespace
}  // namespace quizmode
