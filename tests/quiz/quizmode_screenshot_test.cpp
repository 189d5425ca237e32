// Quiz rounds drawn through headless GL and saved for a look
// (test-screenshots/ in the build folder): an open question, the mode start
// overlay, the 50:50 joker hint and the tips walk-through's bubble.

#include <string>

#include <gtest/gtest.h>

#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/Image.h"
#include "foundation/Button.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "quiz/Nutbar.h"
#include "quiz/TimerNode.h"
#include "tests/quiz/quizmode_fixture.h"
#include "tests/support/ScreenshotTest.h"

namespace quizmode {
namespace {

using QuizScreenshotTest = ScreenshotTest<QuizTest>;

// Brings a quiz round to a chosen moment, draws it into an image file and checks that a node which
// matters there can be seen in the picture. Each test first sets the stored values that decide
// what appears, then starts the round through QuizTest and moves time or taps up to that moment.
// The checks on scene state before a shot make sure that the right moment was reached, so a wrong
// picture isn't blamed on drawing.
TEST_F(QuizScreenshotTest, OpenQuestion) {
    Storage::write("tutorial_combo", true);
    Storage::write("booster5050", 3);
    Storage::write("boosterTime", 2);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    answer(scene, true);
    // The answer's wait has already let the tiles land; three more seconds let the countdown move
    // on and stay well within its 17 s, so question 1 is still open.
    game.advance(3.0);
    ASSERT_EQ(scene->getQuestionIndex(), 1);
    engine::RefPtr<engine::Image> shot = shootImage("quiz_question.png");
    ASSERT_TRUE(shot);
    for (int i = 0; i < 4; ++i) {
        engine::Node* tile = game.findNode("_answerContainer" + std::to_string(i));
        ASSERT_NE(tile, nullptr);
        EXPECT_TRUE(pixels::showsPicture(*shot, tile->getChildByTag(0))) << "tile " << i;
    }
}

TEST_F(QuizScreenshotTest, ModeStartOverlay) {
    Game1OutOf4* scene = startRound(false);
    ASSERT_NE(scene, nullptr);
    // The overlay is up by 1.2 s and, in an ordinary round, leaves without a tap before the
    // question opens at 3.85 s, so the shot has to fall in between.
    game.advance(1.2);
    ASSERT_NE(game.findNode("_explainScreen"), nullptr);
    engine::RefPtr<engine::Image> shot = shootImage("quiz_overlay.png");
    ASSERT_TRUE(shot);
    auto* bubble = dynamic_cast<Speechbubble*>(game.findNode("_explainScreen/_bubble"));
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(pixels::showsPicture(*shot, bubble->getBackground()));
}

TEST_F(QuizScreenshotTest, FirstRoundOverlay) {
    Game1OutOf4* scene = startRound(true);
    ASSERT_NE(scene, nullptr);
    game.advance(1.2);
    engine::RefPtr<engine::Image> shot = shootImage("quiz_overlay_first_round.png");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(pixels::showsPicture(*shot, game.findNode("_explainScreen/_bubble/_categorySymbol")));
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
    engine::RefPtr<engine::Image> hint = shootImage("quiz_joker_hint.png");
    ASSERT_TRUE(hint);
    auto* joker = dynamic_cast<Button*>(game.findNode(GameBase::kBooster5050Name));
    ASSERT_NE(joker, nullptr);
    EXPECT_TRUE(pixels::showsPicture(*hint, joker->getContent())) << "the joker shows over the dimming";
    // And the question after the joker: two answers left in the middle row.
    ASSERT_TRUE(game.tap(GameBase::kBooster5050Name));
    game.advance(1.6);
    // This picture is only saved for a look; nothing in it is compared.
    shoot("quiz_after_5050.png");
}

TEST_F(QuizScreenshotTest, TipsWalkThroughBubble) {
    User::setXP(User::getXPForLevel(3));
    Storage::write("tutorial_combo", true);
    // With the walk-through marked as not yet done, the wrong answer below starts it.
    Storage::write(Nutbar::kTipsTutorialKey, false);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    tapTile(scene, wrongTag(scene));
    // The flying lock has landed in its slot 5.1 s after the wrong answer and the first bubble is
    // up; the tap then moves on to the step in which the slot pulses.
    game.advance(5.1);
    game.tap(engine::Vec2(360.f, 640.f));
    game.advance(0.5);
    ASSERT_EQ(scene->getHintStep(), 2);
    engine::RefPtr<engine::Image> shot = shootImage("quiz_tips_step1.png");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(pixels::showsPicture(*shot, scene->getNutbar()->getSlotButtons()[0]->getContent()));
}

}  // namespace
}  // namespace quizmode
