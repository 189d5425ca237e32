// A quiz round played through the real game: the four tiles, judging and its
// counters, the first quiz round's hint, the end of the round and the replay.

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "foundation/Button.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "quiz/Nutbar.h"
#include "quiz/ResultScreen.h"
#include "quiz/TimerNode.h"
#include "tests/quiz/quizmode_fixture.h"
#include "tests/support/KillSteps.h"

namespace quizmode {
namespace {

std::string boardText(GameHarness& game) {
    auto* label = dynamic_cast<engine::Label*>(game.findNode("_topNode/label"));
    return label ? label->getString() : "<none>";
}

TEST_F(QuizTest, FourTilesInTwoRowsWithExactlyOneRightAnswer) {
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getTypeName(), "Game1OutOf4");
    EXPECT_EQ(scene->getApp(), GameBase::APP_QUIZ);
    EXPECT_EQ(scene->getName(), "") << "the quiz scene has no name";
    ASSERT_EQ(scene->getTiles().size(), 4u) << "the shared steps see all four tiles";
    EXPECT_EQ(game.findNode("_answerContainer1"), scene->getTile(1));
    EXPECT_EQ(game.findNode("_answerContainer2"), scene->getTile(2));
    EXPECT_EQ(tagsWhere(scene, true).size(), 1u);
    EXPECT_EQ(scene->getTimer()->getDefaultMaxTime(), kQuizTime);

    // The tiles are numbered row by row: 0 and 1 above, 2 and 3 below, with 0 and 2 sharing the
    // left column. y grows upwards, so the lower row has the smaller y.
    const engine::Vec2 a = scene->getTile(0)->getInitialPosition();
    const engine::Vec2 b = scene->getTile(1)->getInitialPosition();
    const engine::Vec2 c = scene->getTile(2)->getInitialPosition();
    const engine::Vec2 d = scene->getTile(3)->getInitialPosition();
    EXPECT_FLOAT_EQ(a.y, b.y);
    EXPECT_FLOAT_EQ(c.y, d.y);
    EXPECT_LT(c.y, a.y) << "tiles 2 and 3 form the lower row";
    EXPECT_FLOAT_EQ(a.x, c.x);
    EXPECT_LT(a.x, b.x);
    // The box destination is the middle of the four tiles: halfway between the columns and halfway
    // between the rows.
    EXPECT_NEAR(scene->getBoxDestination().x, (a.x + b.x) / 2.f, 0.01f);
    EXPECT_NEAR(scene->getBoxDestination().y, (a.y + c.y) / 2.f, 0.01f);
    // Side by side and one above the other without overlapping.
    const float width = scene->getTile(0)->getContentSize().width;
    const float height = scene->getTile(0)->getContentSize().height;
    // Positions further apart than one tile's size leave a gap; tile 0's size stands for all four
    // here.
    EXPECT_GT(b.x - a.x, width);
    EXPECT_GT(a.y - c.y, height);
    EXPECT_TRUE(scene->get5050Button()->isVisible()) << "the 50:50 joker is offered in the quiz";

    const std::string question = scene->getQuestion(0);
    EXPECT_FALSE(question.empty());
    EXPECT_FALSE(scene->getAnswer(0).empty());
    // The answer the scene gives for a question by index is the right one, so it must match the
    // text on the tile marked right.
    EXPECT_EQ(scene->getTile(rightTag(scene))->getAnswer().first, scene->getAnswer(0));
}

// One right answer changes five stored values, and they have to reach storage in a single save. If
// they were written one by one, a kill in between could leave the streak raised but the answer
// uncounted.
TEST_F(QuizTest, ARightAnswerIsOneSaveThatAKillCannotSplit) {
    Storage::write("ach_streak", 7);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    // The counter's key contains the round's category, so it can be built only once the round
    // exists.
    const std::string right = "cp_right_" + std::to_string(scene->getCategory());
    killtest::KillSteps kill({right, "ach_streak", "ach_streak_1", "ach_answers", "ach_answers_1"});
    tapTile(scene, rightTag(scene));
    kill.step("after the tap");
    game.advance(kQuestionSeconds);
    // The second step follows the move to the next question, so a further save made during the
    // hand-over would spoil the count of one as well.
    kill.step("at the next question");
    // ach_streak was set to 7 before the round and so ends at 8; the other four start without a
    // value and end at 1.
    EXPECT_TRUE(kill.neverSplit(
        {{right, 1}, {"ach_streak", 8}, {"ach_streak_1", 1}, {"ach_answers", 1}, {"ach_answers_1", 1}}));
    EXPECT_EQ(kill.saves(), 1);
}

TEST_F(QuizTest, WholeRoundThroughTheHarness) {
    Storage::write("tutorial_combo", true);
    // Starting at 7 makes both outcomes visible: a right answer gives 8 and a wrong one 0, and
    // neither can be mistaken for a missing value.
    Storage::write("ach_streak", 7);
    Storage::write("ach_streak_1", 7);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    ASSERT_FALSE(scene->actionsRunning());
    ASSERT_FALSE(scene->getTimer()->isTimerPaused());
    const std::string right = "cp_right_" + std::to_string(scene->getCategory());
    const std::string wrong = "cp_false_" + std::to_string(scene->getCategory());
    std::set<std::string> questions;

    // Right, wrong, time-out, right, right.
    for (int n = 0; n < 5; ++n) {
        ASSERT_EQ(scene->getQuestionIndex(), n);
        ASSERT_FALSE(scene->actionsRunning()) << "question " << n << " is open";
        questions.insert(scene->getQuestion(n));
        // Only the first three bytes of the question are searched for, so line breaks further on
        // in the label don't matter.
        EXPECT_NE(boardText(game).find(scene->getQuestion(n).substr(0, 3)), std::string::npos);
        if (n == 2) {
            // The wrong answer at n = 1 has left both runs at 0, so they are raised to 2 here;
            // otherwise it couldn't be seen that the time-out clears one and spares the other.
            Storage::write("ach_streak", 2);
            Storage::write("ach_streak_1", 2);
            // 17.1 s without a tap lets the countdown run out. The wait after it is the same as
            // after a tap, since a time-out hands over to the next question too.
            game.advance(kQuizTime + 0.1);
            EXPECT_EQ(stored("ach_streak"), 0) << "a time-out ends the overall run";
            EXPECT_EQ(stored("ach_streak_1"), 2) << "but not the run of the mode";
            game.advance(kQuestionSeconds);
            continue;
        }
        const bool good = n != 1;
        tapTile(scene, good ? rightTag(scene) : wrongTag(scene));
        // A second tap on the judged question changes nothing.
        tapTile(scene, good ? wrongTag(scene) : rightTag(scene));
        // These values are read after both taps. At n = 0 the second tap hit a wrong tile, so had
        // it been judged the streak would be 0 instead of 8; at n = 1 it hit the right tile and
        // would have lifted the streak from 0 to 1.
        if (n == 0) {
            EXPECT_EQ(stored("ach_streak"), 8);
            EXPECT_EQ(stored("ach_streak_1"), 8);
            EXPECT_EQ(stored("ach_answers"), 1);
            EXPECT_EQ(stored("ach_answers_1"), 1);
            // The answer counts for the overall total and for the mode with suffix 1, and the
            // counter with suffix 0 stays untouched.
            EXPECT_EQ(stored("ach_answers_0"), 0);
        }
        if (n == 1) {
            EXPECT_EQ(stored("ach_streak"), 0);
            EXPECT_EQ(stored("ach_streak_1"), 0);
        }
        game.advance(kQuestionSeconds);
    }
    // The set drops duplicates, so a size of 5 proves that no question came twice.
    EXPECT_EQ(questions.size(), 5u) << "five different questions of one category";
    EXPECT_TRUE(scene->isGameOver());
    // Right answers came at n = 0, 3 and 4: three of them, worth 10 points each. The nut bar still
    // counts 5, because the wrong answer and the time-out take a place as well.
    EXPECT_EQ(scene->getCorrect(), 3);
    EXPECT_EQ(scene->getPoints(), 30);
    EXPECT_EQ(stored(right), 3);
    EXPECT_EQ(stored(wrong), 1) << "the time-out is no wrong answer";
    EXPECT_EQ(scene->getNutbar()->getCount(), 5);

    // endGame 0.3 s (tips off) after the last hand-over, the result screen 0.3 + 0.75 s later.
    game.advance(0.3 + 0.3 + 0.75 + 0.1);
    EXPECT_TRUE(scene->getResultScreen()->isVisible());
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(scene->getTile(i)->isVisible());

    // The per-category counters live in the cache only until the next ordinary write.
    const std::string category = std::to_string(scene->getCategory());
    ASSERT_TRUE(game.restart());
    EXPECT_EQ(Storage::read("cp_right_" + category, 0), 3) << "a later ordinary write saved them";
}

// In a first round the overlay goes only by taps, and the clock then waits for one more.
// startRound(true) stores "tutorial_app_1" as false, so the true read at the end was written by
// the round itself.
TEST_F(QuizTest, FirstQuizRoundWaitsForATapAfterTheOverlay) {
    Game1OutOf4* scene = startRound(true);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->isTutorial());
    const engine::Vec2 centre(360.f, 640.f);
    gametest::walkThroughModeOverlay(game);
    ASSERT_FALSE(scene->isInputBlocked());
    Speechbubble* bubble = scene->getTutorialBubble();
    ASSERT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->getLabel()->getString(), "Wähle die richtige Antwort!");
    ASSERT_NE(game.findNode("fadeLayer"), nullptr);
    TimerNode* timer = scene->getTimer();
    game.advance(2.0);
    // The clock has to be exactly 0 after the two seconds: it has not started at all, although
    // input is already open.
    EXPECT_FLOAT_EQ(timer->getCurrentTime(), 0.f) << "the clock waits for the tap";

    game.tap(centre);
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(game.findNode("fadeLayer"), nullptr);
    game.advance(1.0);
    // One second has passed since the tap; the bound of 0.5 leaves room for a short delay before
    // the clock moves.
    EXPECT_GT(timer->getCurrentTime(), 0.5f);
    EXPECT_EQ(scene->getChosenTile(), nullptr) << "the first tap only starts the clock";

    // No free first answer in this mode.
    tapTile(scene, wrongTag(scene));
    ASSERT_NE(scene->getChosenTile(), nullptr);
    EXPECT_FALSE(scene->getChosenTile()->getAnswerRight());
    EXPECT_EQ(scene->getCorrect(), 0);
    EXPECT_TRUE(Storage::read("tutorial_app_1", false));
}

TEST_F(QuizTest, FiveRightAnswersWaitForTheCelebration) {
    // With the combo hint marked as seen, the fourth right answer goes straight on. Otherwise the
    // round would stop at index 3 until a tap.
    Storage::write("tutorial_combo", true);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    for (int n = 0; n < 4; ++n) answer(scene, true);
    // The fifth answer is only tapped, because answer would wait 3.56 s and the times below count
    // from the tap.
    tapTile(scene, rightTag(scene));
    // The fifth hand-over at 2.41 s, then 0.3 s + 3.1 s to endGame, then 0.3 s to the end screen.
    game.advance(2.41 + 0.3 + 3.1 - 0.05);
    EXPECT_TRUE(scene->isGameOver());
    EXPECT_FALSE(scene->getTimer()->isPaused()) << "endGame has not run yet";
    game.advance(0.1);
    EXPECT_TRUE(scene->getTimer()->isPaused()) << "endGame suspends the countdown";
    EXPECT_EQ(scene->getCorrect(), 5);
}

TEST_F(QuizTest, ReplayPlaysTheSameFiveQuestionsFromZero) {
    Storage::write("tutorial_combo", true);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    std::string asked[5];
    for (int n = 0; n < 5; ++n) {
        asked[n] = scene->getQuestion(n);
        // Questions 0, 2 and 4 are answered right, so the round ends with points and a count that
        // the replay has to clear.
        answer(scene, n % 2 == 0);
    }
    game.advance(2.0);
    ASSERT_TRUE(scene->getResultScreen()->isVisible());
    // No time passes between this call and the checks below, so the reset has to be complete when
    // resumeGame returns.
    scene->resumeGame();
    EXPECT_TRUE(scene->isReplay());
    EXPECT_EQ(scene->getQuestionIndex(), 0);
    EXPECT_EQ(scene->getCorrect(), 0);
    EXPECT_EQ(scene->getPoints(), 0);
    EXPECT_EQ(scene->getNutbar()->getCount(), 0);
    EXPECT_EQ(game.findNode("_explainScreen"), nullptr) << "no second overlay";
    game.advance(1.2);
    EXPECT_FALSE(scene->actionsRunning());
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(scene->getQuestion(n), asked[n]);
        EXPECT_TRUE(scene->getTile(0)->isVisible());
        answer(scene, true);
    }
    // 5 and not 8: the three right answers of the first pass are not carried over.
    EXPECT_EQ(scene->getCorrect(), 5);
}

TEST_F(QuizTest, RatingIsStoredForTheQuestionLastAsked) {
    Storage::write("tutorial_combo", true);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    answer(scene, true);
    // The answer's wait has already brought up question 1, yet the rating belongs to question 0,
    // the one the player has just finished.
    ASSERT_EQ(scene->getQuestionIndex(), 1);
    scene->saveRating(4);
    EXPECT_EQ(Storage::read("__question__" + scene->getQuestion(0), 0), 4);
    EXPECT_EQ(Storage::read("__question__" + scene->getQuestion(1), 0), 0);
}

TEST_F(QuizTest, ComboHintOnceAfterFourRightAnswers) {
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    for (int n = 0; n < 3; ++n) answer(scene, true);
    // The fourth answer is tapped without answer's full wait: the hint appears after the hand-over
    // at 2.41 s and takes the place of the next question.
    tapTile(scene, rightTag(scene));
    game.advance(2.41 + 0.8);
    Speechbubble* bubble = scene->getTutorialBubble();
    ASSERT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->getLabel()->getString(), "Antworte 5x richtig\nund erhalte Extra-Nüsse!");
    EXPECT_NE(game.findNode("_tutorialBubble/starBatch"), nullptr);
    game.advance(5.0);
    EXPECT_EQ(scene->getQuestionIndex(), 3) << "the fifth question waits for the tap";
    // The flag is written by the tap that closes the hint and not when the hint appears, so a
    // player who quits while it shows will get it again.
    EXPECT_FALSE(Storage::read("tutorial_combo", false));

    game.tap(engine::Vec2(360.f, 640.f));
    EXPECT_TRUE(Storage::read("tutorial_combo", false));
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(game.findNode("_tutorialBubble/starBatch"), nullptr);
    game.advance(1.0 + 0.2 + 0.05);
    EXPECT_EQ(scene->getQuestionIndex(), 4) << "loaded 0.2 s after the squirrel is back";
    // Enough for the last tile to land, which takes 0.6 + 0.5 = 1.1 s after the question is
    // loaded.
    game.advance(1.2);
    EXPECT_FALSE(scene->actionsRunning());
    answer(scene, true);
    EXPECT_EQ(scene->getCorrect(), 5);

    // The next round with four right answers goes straight on.
    Game1OutOf4* next = startOpenRound();
    ASSERT_NE(next, nullptr);
    for (int n = 0; n < 4; ++n) answer(next, true);
    EXPECT_EQ(next->getQuestionIndex(), 4);
    EXPECT_FALSE(next->getTutorialBubble()->isVisible());
}

}  // namespace
}  // namespace quizmode
