// Top-answer rounds played through the launched game by tapping tiles: the
// first game ever, judging and its counters in the save file, the timeline of
// a pair, the combo hint, the end of the round, replay and a whole round.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "lobby/Quests.h"
#include "quiz/AnswerBox.h"
#include "quiz/GameBase.h"
#include "quiz/Nutbar.h"
#include "quiz/ResultScreen.h"
#include "quiz/TempGameContent.h"
#include "quiz/TimerNode.h"
#include "tests/quiz/game_fixture.h"
#include "tests/support/KillSteps.h"

namespace gametest {
namespace {

// The timing checks stop a few frames short of an expected moment, then step a few frames past it.
// This pins the event to a narrow window while leaving room for frame rounding.
constexpr double kFrame = 1.0 / 60.0;

// Follows the three stages of a first game in order: the overlay, then the hint with the clock
// stopped, then a first pair in which any tile is right. Each stage has to be tapped away before
// the next one can be checked.
TEST_F(GameRoundTest, FirstGameEverWalksThroughTheHintAndCountsAnyFirstTap) {
    GameBase* scene = startRound(true);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getName(), "GameScene");
    EXPECT_TRUE(scene->isTutorial());
    EXPECT_EQ(scene->getContent()->getQuestion(), "Pizzabelag");
    auto* boardLabel = dynamic_cast<engine::Label*>(game.findNode("_topNode/label"));
    ASSERT_NE(boardLabel, nullptr);
    EXPECT_EQ(boardLabel->getString(), "Pizzabelag");
    Speechbubble* bubble = scene->getTutorialBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->getLabel()->getString(), GameBase::kTutorialText);
    EXPECT_NE(game.findNode("fadeLayer"), nullptr);

    // The overlay's walk-through: two taps once its bubble is ready.
    walkThroughModeOverlay(game);
    EXPECT_EQ(game.findNode("_explainScreen"), nullptr);
    EXPECT_TRUE(Storage::read("tutorial_app_0", false));
    EXPECT_FALSE(scene->isInputBlocked());

    // The hint waits: the clock stands still until the first tap.
    const float before = scene->getTimer()->getCurrentTime();
    game.advance(2.0);
    // Compared with a reading taken after the overlay has gone, so this shows that the hint itself
    // holds the clock.
    EXPECT_FLOAT_EQ(scene->getTimer()->getCurrentTime(), before);
    EXPECT_TRUE(scene->actionsRunning());

    // The first tap, even on a tile, only removes the hint and starts the clock; the tiles pulse.
    tapTile(scene, wrongTag(scene));
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(game.findNode("fadeLayer"), nullptr);
    // No chosen tile means the tap was used up by the hint and did not count as an answer,
    // although it landed on a tile.
    EXPECT_EQ(scene->getChosenTile(), nullptr);
    EXPECT_NE(tile(scene, 1)->getActionByTag(GameBase::kTilePulseTag), nullptr);
    game.advance(0.6);
    EXPECT_NE(tile(scene, 2)->getActionByTag(GameBase::kTilePulseTag), nullptr);
    EXPECT_GT(scene->getTimer()->getCurrentTime(), before + 0.5f);

    // Whatever is tapped in the first pair is right.
    const std::string rightKey = this->rightKey(scene);
    // The less often named answer is tapped on purpose: judged by the counts it would be wrong, so
    // a count of 1 can come from the first pair's special rule alone.
    tapTile(scene, wrongTag(scene));
    EXPECT_EQ(scene->getCorrect(), 1);
    EXPECT_EQ(stored(rightKey), 1);
    EXPECT_EQ(tile(scene, 1)->getActionByTag(GameBase::kTilePulseTag), nullptr);

    // From the second pair on the counts decide.
    game.advance(kPairSeconds);
    ASSERT_EQ(scene->getPairIndex(), 2);
    ASSERT_NE(rightTag(scene), 0);
    // The same kind of tap as in the first pair, but now it is judged by the counts and the number
    // of right answers stays at 1.
    tapTile(scene, wrongTag(scene));
    EXPECT_EQ(scene->getCorrect(), 1);
}

TEST_F(GameRoundTest, AnAnswerBeforeTheSecondTilePulsesLeavesBothTilesStill) {
    GameBase* scene = startRound(true);
    ASSERT_NE(scene, nullptr);
    walkThroughModeOverlay(game);
    ASSERT_TRUE(scene->getTutorialBubble()->isVisible());

    tapTile(scene, wrongTag(scene));  // the hint goes; the first tile pulses, the second is due in 0.5 s
    game.advance(0.2);
    tapTile(scene, wrongTag(scene));
    ASSERT_EQ(scene->getCorrect(), 1);
    // Brings the time since the hint went to 1.2 s, well past the 0.5 s at which the second tile
    // would have begun to pulse.
    game.advance(1.0);
    EXPECT_EQ(tile(scene, 1)->getActionByTag(GameBase::kTilePulseTag), nullptr);
    EXPECT_EQ(tile(scene, 2)->getActionByTag(GameBase::kTilePulseTag), nullptr) << "the late pulse was cancelled";
}

TEST_F(GameRoundTest, RightWrongAndTimeOutKeepTheirCountersInTheSaveFile) {
    // Both runs start at 3 so that each outcome can be told apart: a right answer gives 4, a reset
    // gives 0 and an untouched counter stays at 3.
    Storage::write("ach_streak", 3);
    Storage::write("ach_streak_0", 3);
    GameBase* scene = startOpenRound();
    ASSERT_FALSE(scene->actionsRunning());
    const std::string right = rightKey(scene);
    const std::string wrong = falseKey(scene);

    ASSERT_NE(rightTag(scene), 0);
    tapTile(scene, rightTag(scene));
    EXPECT_EQ(scene->getPoints(), 10);
    EXPECT_TRUE(scene->getChosenTile()->getAnswerRight());
    EXPECT_EQ(stored(right), 1);
    EXPECT_EQ(stored("ach_streak"), 4);
    EXPECT_EQ(stored("ach_streak_0"), 4);
    EXPECT_EQ(stored("ach_answers_0"), 1);
    EXPECT_EQ(stored("ach_answers"), 1);
    // A second tap on the judged pair changes nothing.
    tapTile(scene, wrongTag(scene));
    // The extra tap went to the wrong tile, so judging the pair twice would have shown up in this
    // counter.
    EXPECT_EQ(stored(wrong), 0);

    game.advance(kPairSeconds);
    ASSERT_EQ(scene->getPairIndex(), 2);
    ASSERT_NE(rightTag(scene), 0);
    tapTile(scene, wrongTag(scene));
    EXPECT_FALSE(scene->getChosenTile()->getAnswerRight());
    EXPECT_EQ(stored(wrong), 1);
    EXPECT_EQ(stored("ach_streak"), 0);
    EXPECT_EQ(stored("ach_streak_0"), 0);
    EXPECT_EQ(scene->getCorrect(), 1);

    game.advance(kPairSeconds);
    ASSERT_EQ(scene->getPairIndex(), 4);
    // The wrong answer has just set both runs to 0. They are raised to 2 again, as otherwise a
    // reset by the time-out could not be told from no change.
    Storage::write("ach_streak", 2);
    Storage::write("ach_streak_0", 2);
    // The pair's clock has already run for about 1.35 s of the last wait (3.41 s less the 2.06 s a
    // wrong answer takes), so 12.1 s more carries it safely past its 12 s.
    game.advance(12.1);
    EXPECT_EQ(stored("ach_streak"), 0) << "a time-out ends the overall run";
    EXPECT_EQ(stored("ach_streak_0"), 2) << "but not the run of the mode";
    EXPECT_EQ(stored(wrong), 1) << "and counts no wrong answer";
    game.advance(kPairSeconds);
    EXPECT_EQ(scene->getPairIndex(), 6) << "the round goes on as after a wrong answer";

    // Read before the restart, so that nothing after it needs the scene pointer.
    const std::string category = std::to_string(scene->getCategory());
    ASSERT_TRUE(game.restart());
    EXPECT_EQ(Storage::read("cp_right_" + category, 0), 1);
    EXPECT_EQ(Storage::read("cp_false_" + category, 0), 1);
    // Here 0 is the expected value, so the fallback is -1; a counter that never reached the file
    // would otherwise pass.
    EXPECT_EQ(Storage::read("ach_streak", -1), 0);
    EXPECT_EQ(Storage::read("ach_streak_0", -1), 2);
    EXPECT_EQ(Storage::read("ach_answers_0", 0), 1);
}

// One tap, one save: the category's count, the achievement counters and the
// quest counter a right answer advances reach the file together.
TEST_F(GameRoundTest, ARightAnswerIsOneSaveThatAKillCannotSplit) {
    // The overall run starts at 3 and the mode's run is left at its start, so one right answer has
    // to give 4 and 1.
    Storage::write("ach_streak", 3);
    GameBase* scene = startOpenRound();
    ASSERT_NE(rightTag(scene), 0);
    const std::string right = rightKey(scene);
    const std::string quest = Quests::counterKey(0, Quests::RIGHT_ANSWERS_APP_0);
    // Watches all six keys over two moments, right after the tap and at the next pair, so a
    // counter written late, during the reveal or the load, is covered too.
    killtest::KillSteps kill({right, "ach_streak", "ach_streak_0", "ach_answers_0", "ach_answers", quest});
    tapTile(scene, rightTag(scene));
    kill.step("after the tap");
    game.advance(kPairSeconds);
    kill.step("at the next pair");
    EXPECT_TRUE(kill.neverSplit({{right, 1}, {"ach_streak", 4}, {"ach_streak_0", 1}, {"ach_answers_0", 1},
                                 {"ach_answers", 1}, {quest, 1}}));
    EXPECT_EQ(kill.saves(), 1);
}

TEST_F(GameRoundTest, TimelineFromATapToTheNextPair) {
    GameBase* scene = startOpenRound();
    ASSERT_NE(rightTag(scene), 0);
    AnswerBox* chosen = tile(scene, rightTag(scene));
    tapTile(scene, rightTag(scene));
    EXPECT_TRUE(scene->actionsRunning());
    EXPECT_TRUE(scene->getTimer()->isTimerPaused());

    game.advance(0.01 + 1.4 - 3 * kFrame);
    EXPECT_EQ(chosen->getState(), AnswerBox::STATE_NORMAL);
    EXPECT_TRUE(scene->getNutbar()->getResults().empty());
    // From three frames before the reveal to two frames after it.
    game.advance(5 * kFrame);
    EXPECT_EQ(chosen->getState(), AnswerBox::STATE_RIGHT);
    ASSERT_EQ(scene->getNutbar()->getResults().size(), 1u);
    EXPECT_TRUE(scene->getNutbar()->getResults()[0]);

    // A right answer waits 1.1 s, then 0.15 s, before the next pair loads.
    game.advance(1.1 + 0.15 - 5 * kFrame);
    // The steps so far add up to 2.66 s less three frames (-3 + 5 - 5), so the old pair must still
    // be in place.
    EXPECT_EQ(scene->getPairIndex(), 0);
    game.advance(5 * kFrame);
    EXPECT_EQ(scene->getPairIndex(), 2);
    EXPECT_TRUE(scene->actionsRunning()) << "busy while the tiles fly in";
    EXPECT_FALSE(scene->getTimer()->isTimerPaused()) << "the countdown already runs";
    // The clock restarts with the load and not when the tiles have landed, so their 0.7 s of
    // flight is taken from the pair's 12 s.
    EXPECT_LT(scene->getTimer()->getCurrentTime(), 0.1f);
    game.advance(0.7 + 3 * kFrame);
    EXPECT_FALSE(scene->actionsRunning());
    for (int tag : {1, 2}) {
        EXPECT_EQ(tile(scene, tag)->getPosition(), tile(scene, tag)->getInitialPosition());
        EXPECT_FLOAT_EQ(tile(scene, tag)->getScaleX(), 1.f);
        EXPECT_TRUE(tile(scene, tag)->isVisible());
    }
    // The content stores an answer as count and text, while the tile holds the text first, hence
    // second on one side and first on the other. The left tile shows the answer at the pair index
    // itself.
    EXPECT_EQ(tile(scene, 1)->getAnswer().first, scene->getContent()->getAnswer(2).second);

    // A wrong answer is quicker: 0.01 + 1.4 + 0.5 + 0.15 s.
    ASSERT_NE(rightTag(scene), 0);
    tapTile(scene, wrongTag(scene));
    // Four frames short of the wrong answer's 2.06 s; the six frames after it end two frames past.
    game.advance(2.06 - 4 * kFrame);
    EXPECT_EQ(scene->getPairIndex(), 2);
    game.advance(6 * kFrame);
    EXPECT_EQ(scene->getPairIndex(), 4);
}

TEST_F(GameRoundTest, ComboHintWaitsForATapBeforeTheFifthPair) {
    GameBase* scene = startOpenRound();
    for (int pair = 0; pair < 4; ++pair) {
        ASSERT_NE(rightTag(scene), 0);
        tapTile(scene, rightTag(scene));
        game.advance(kPairSeconds);
    }
    ASSERT_EQ(scene->getCorrect(), 4);
    EXPECT_EQ(scene->getPairIndex(), 6) << "the fifth pair is not loaded";
    Speechbubble* bubble = scene->getTutorialBubble();
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->getLabel()->getString(), "Antworte 5x richtig\nund erhalte Extra-Nüsse!");
    game.advance(5.0);
    EXPECT_EQ(scene->getPairIndex(), 6);

    game.tap(engine::Vec2(360.f, 640.f));
    // This is the flag other tests set beforehand to keep the hint out of their rounds.
    EXPECT_TRUE(Storage::read("tutorial_combo", false));
    EXPECT_FALSE(bubble->isVisible());
    game.advance(1.05);
    EXPECT_EQ(scene->getPairIndex(), 8);
    // Covers the 0.7 s flight of the new tiles, so the fifth pair is open when it is tapped.
    game.advance(0.8);
    ASSERT_NE(rightTag(scene), 0);
    tapTile(scene, rightTag(scene));
    EXPECT_EQ(scene->getCorrect(), 5);
}

TEST_F(GameRoundTest, FiveRightAnswersWaitForTheCelebrationBeforeTheResultScreen) {
    // Without this the combo hint would stop the round after the fourth right answer, and the
    // fifth pair would not load by itself.
    Storage::write("tutorial_combo", true);
    GameBase* scene = startOpenRound();
    // Holds a reference to the scene, so the pointer stays valid even if the director moves on to
    // another scene at the end of the round.
    engine::RefPtr<GameBase> keep(scene);
    for (int pair = 0; pair < 5; ++pair) {
        ASSERT_NE(rightTag(scene), 0);
        tapTile(scene, rightTag(scene));
        // No full wait after the fifth answer: the windows below are counted from the moment the
        // round ends, 2.66 s after that tap.
        if (pair < 4) game.advance(kPairSeconds);
    }
    game.advance(2.66 + 2 * kFrame);
    ASSERT_TRUE(scene->isGameOver());
    ResultScreen* result = scene->getResultScreen();
    // showGameDoneScreen: 3.1 + 0.775 + 0.3 s after the last updateBoxes.
    game.advance(4.175 - 4 * kFrame);
    // Two frames before 4.175 s after the round's end, the result screen has not been given the
    // round's figures yet.
    EXPECT_EQ(result->getCorrect(), 0);
    game.advance(6 * kFrame);
    EXPECT_EQ(result->getCorrect(), 5);
    EXPECT_EQ(result->getPoints(), 500);
    EXPECT_FALSE(tile(scene, 1)->isVisible());
    EXPECT_TRUE(scene->hintFeaturePossible());
    game.advance(0.15);
    EXPECT_FALSE(scene->hintFeaturePossible()) << "the progress bar is sliding out";
    // The result screen takes over 0.75 s later.
    game.advance(0.6 - 8 * kFrame);
    // Four frames short of the 0.75 s, counted from the moment the figures arrived: the steps
    // since then add up to 4 frames + 0.15 s + 0.6 s - 8 frames.
    EXPECT_FALSE(result->isAnimationStarted());
    game.advance(10 * kFrame);
    EXPECT_TRUE(result->isAnimationStarted());
    EXPECT_TRUE(result->isVisible());
    EXPECT_FALSE(scene->getFeedbackAvatar()->isVisible());
}

TEST_F(GameRoundTest, FewerRightAnswersEndWithoutTheCelebration) {
    GameBase* scene = startOpenRound();
    engine::RefPtr<GameBase> keep(scene);
    for (int pair = 0; pair < 5; ++pair) {
        ASSERT_NE(rightTag(scene), 0);
        tapTile(scene, wrongTag(scene));
        // The last wait ends two frames after the round does, at the 2.06 s of a wrong answer.
        game.advance(pair < 4 ? kPairSeconds : 2.06 + 2 * kFrame);
    }
    ASSERT_TRUE(scene->isGameOver());
    ResultScreen* result = scene->getResultScreen();
    // The 3.1 s of celebration drop out of the 4.175 s, which leaves 0.775 + 0.3 = 1.075 s. The
    // step stops two frames before that.
    game.advance(1.075 - 4 * kFrame);
    EXPECT_FALSE(result->isAnimationStarted());
    EXPECT_EQ(result->getCorrect(), 0);
    game.advance(6 * kFrame);
    EXPECT_EQ(result->getPoints(), 0);
    EXPECT_FALSE(tile(scene, 2)->isVisible());
    game.advance(0.8);
    EXPECT_TRUE(result->isAnimationStarted());
}

TEST_F(GameRoundTest, ReplayPlaysTheSameQuestionAgainFromZero) {
    Storage::write("tutorial_combo", true);
    GameBase* scene = startOpenRound();
    engine::RefPtr<GameBase> keep(scene);
    const std::string question = scene->getContent()->getQuestion();
    for (int pair = 0; pair < 5; ++pair) {
        ASSERT_NE(rightTag(scene), 0);
        // Pairs 0, 2 and 4 are answered right, 1 and 3 wrong. Three right answers leave points and
        // results behind for the replay to clear, and are too few for the celebration.
        tapTile(scene, pair % 2 ? wrongTag(scene) : rightTag(scene));
        game.advance(kPairSeconds);
    }
    ASSERT_TRUE(scene->isGameOver());
    // Without the celebration the result screen takes over 1.075 + 0.75 = 1.825 s after the
    // round's end. About 0.75 s of that already passed in the last pair's wait.
    game.advance(2.0);
    ASSERT_TRUE(scene->getResultScreen()->isAnimationStarted());
    // The result screen's replay button. (A result screen that went on to the
    // lobby by itself is brought back first.)
    if (game.runningScene() != scene) {
        game.director()->replaceScene(scene);
        game.frames(2);
    }
    scene->resumeGame();
    EXPECT_FALSE(scene->getResultScreen()->isVisible());
    EXPECT_FALSE(scene->isGameOver());
    EXPECT_TRUE(scene->isReplay());
    EXPECT_FALSE(scene->isTutorial());
    EXPECT_EQ(scene->getPoints(), 0);
    EXPECT_EQ(scene->getCorrect(), 0);
    EXPECT_EQ(scene->getPairIndex(), 0);
    EXPECT_TRUE(scene->getNutbar()->getResults().empty());
    EXPECT_EQ(scene->getContent()->getQuestion(), question);
    EXPECT_EQ(game.findNode("_explainScreen"), nullptr) << "no second overlay";
    EXPECT_TRUE(scene->getFeedbackAvatar()->isVisible());
    game.advance(1.1);
    EXPECT_FALSE(scene->actionsRunning());
    EXPECT_FLOAT_EQ(game.findNode("_topNode")->getScaleX(), 1.f);
    ASSERT_NE(rightTag(scene), 0);
    tapTile(scene, rightTag(scene));
    // Counts from zero again: the three right answers of the first run are not carried over.
    EXPECT_EQ(scene->getCorrect(), 1);
    EXPECT_FALSE(scene->getTimeButton()->isLocked());
}

TEST_F(GameRoundTest, WholeRoundByTappingTiles) {
    Storage::write("tutorial_combo", true);
    GameBase* scene = startOpenRound();
    engine::RefPtr<GameBase> keep(scene);
    int expected = 0;
    for (int pair = 0; pair < 5; ++pair) {
        SCOPED_TRACE(pair);
        ASSERT_EQ(scene->getPairIndex(), 2 * pair);
        ASSERT_FALSE(scene->actionsRunning());
        const int tag = rightTag(scene);
        ASSERT_NE(tag, 0);
        // The third pair is missed on purpose, so the round ends with four right answers and takes
        // the short way to the result screen.
        const bool takeRight = pair != 2;
        tapTile(scene, takeRight ? tag : wrongTag(scene));
        expected += takeRight ? 1 : 0;
        EXPECT_EQ(scene->getCorrect(), expected);
        game.advance(kPairSeconds);
    }
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_EQ(scene->getCorrect(), 4);
    // Enough for four right answers; with five, the celebration would add another 3.1 s and the
    // result screen would not be up yet.
    game.advance(2.0);
    EXPECT_TRUE(scene->getResultScreen()->isAnimationStarted());
}

}  // namespace
}  // namespace gametest
