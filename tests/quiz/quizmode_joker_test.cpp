// The quiz mode's jokers: the 50:50 joker, the time joker's extra time, the
// 50:50 tutorial at the first half time, and the joker tutorials of both
// modes with no joker left.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/NullAudioBackend.h"
#include "engine/nodes/Label.h"
#include "foundation/Button.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "quiz/GameBase.h"
#include "quiz/TimerNode.h"
#include "tests/quiz/quizmode_fixture.h"

namespace quizmode {
namespace {

// Plays rounds with the jokers and checks what each press costs, shows and blocks. Tests write the
// owned jokers to storage, open a round, tap the joker by name, then compare storage, badge, tiles
// and timer. Two things can stop a press: no joker left or too little time. While a joker or a
// judged answer is being worked through, actionsRunning is true and tiles do not react. The
// tutorial fixture runs the countdown to half time, where the round freezes until the joker is
// used.
std::string badge(GameHarness& game, const std::string& name) {
    auto* label = dynamic_cast<engine::Label*>(game.findNode(name + "/label"));
    return label ? label->getString() : "<none>";
}

// Counts the play entries whose name contains the given text. The log covers the whole run, so
// callers take the count before and after a tap and compare the difference.
size_t played(GameHarness& game, const std::string& sound) {
    size_t n = 0;
    for (const auto& entry : game.audio()->entriesOf(engine::AudioRecordEntry::Kind::PlayEffect)) {
        n += entry.name.find(sound) != std::string::npos;
    }
    return n;
}

TEST_F(QuizTest, FiftyFiftyHidesOneWrongTileOfEachColumnOnEveryQuestion) {
    Storage::write("tutorial_combo", true);
    // Five questions use five of the nine jokers, so storage reads 8, 7, 6, 5 and 4 in turn.
    Storage::write("booster5050", 9);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(badge(game, "display5050"), "9");
    // The boxes' destination serves as the centre: its x separates the left column from the right
    // one, and its y is the middle row.
    const float centreX = scene->getBoxDestination().x;
    const float centreY = scene->getBoxDestination().y;
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE("question " + std::to_string(n));
        // The previous question must be fully settled, because a joker is refused while actions
        // are running.
        ASSERT_FALSE(scene->actionsRunning());
        ASSERT_TRUE(scene->get5050Button()->isVisible()) << "offered again on each question";
        ASSERT_TRUE(game.tap(GameBase::kBooster5050Name));
        EXPECT_TRUE(scene->actionsRunning());
        EXPECT_TRUE(scene->is5050Used());
        // A second 50:50 on the same question is refused.
        ASSERT_TRUE(game.tap(GameBase::kBooster5050Name));
        // Read after two taps. On the first question it is 8 and not 7, which shows that the
        // second tap cost nothing.
        EXPECT_EQ(Storage::read("booster5050", -1), 8 - n);
        EXPECT_EQ(badge(game, "display5050"), std::to_string(8 - n));
        EXPECT_TRUE(Storage::read("tutorial_booster_5050", false));

        game.advance(1.1);
        EXPECT_FALSE(scene->actionsRunning()) << "free again 1.04 s after the joker";
        EXPECT_FALSE(scene->get5050Button()->isVisible());
        int shown = 0;
        int hiddenLeft = 0;
        int hiddenRight = 0;
        for (int i = 0; i < 4; ++i) {
            AnswerBox* tile = scene->getTile(i);
            if (tile->isVisible()) {
                ++shown;
                // The remaining tiles move vertically and keep their own column, so x is unchanged
                // while y becomes the centre.
                EXPECT_NEAR(tile->getPosition().y, centreY, 0.5f) << "the two left stand in the middle row";
                EXPECT_FLOAT_EQ(tile->getPosition().x, tile->getInitialPosition().x);
            } else {
                EXPECT_FALSE(tile->getAnswerRight()) << "only wrong answers go";
                (tile->getInitialPosition().x < centreX ? hiddenLeft : hiddenRight) += 1;
            }
        }
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(hiddenLeft, 1);
        EXPECT_EQ(hiddenRight, 1);
        // Also waits until the next question's tiles have landed, which the assertion at the top
        // of the loop relies on.
        answer(scene, true);
    }
    EXPECT_EQ(scene->getCorrect(), 5);
}

TEST_F(QuizTest, FiftyFiftyRefusals) {
    struct Case {
        const char* what;
        int owned;
        float leftSeconds;
        size_t sounds;
    };
    const Case cases[] = {
        {"1.4 s left: nothing, not even the sound", 3, 1.4f, 0},
        {"no joker left: only the sound", 0, 10.f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Storage::write("booster5050", c.owned);
        Game1OutOf4* scene = startOpenRound();
        ASSERT_NE(scene, nullptr);
        TimerNode* timer = scene->getTimer();
        // The timer counts elapsed time, so the time left is taken from the maximum: with 17 s and
        // 1.4 s left it is set to 15.6 s. The joker is refused here but accepted with 1.6 s left
        // in the time-out test.
        timer->setCurrentTime(timer->getMaxTime() - c.leftSeconds);
        const size_t before = played(game, "booster_touch");
        ASSERT_TRUE(game.tap(GameBase::kBooster5050Name));
        EXPECT_EQ(played(game, "booster_touch") - before, c.sounds);
        EXPECT_FALSE(scene->is5050Used());
        EXPECT_FALSE(scene->actionsRunning());
        EXPECT_EQ(Storage::read("booster5050", -1), c.owned);
        EXPECT_FALSE(Storage::read("tutorial_booster_5050", false));
        // Gives tiles time to disappear, in case a refused joker had started something with a
        // delay.
        game.advance(0.5);
        int shown = 0;
        for (int i = 0; i < 4; ++i) shown += scene->getTile(i)->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, 4);
    }
}

TEST_F(QuizTest, TimeOutDuringTheFiftyFiftyCannotBeAnsweredAgain) {
    Storage::write("tutorial_combo", true);
    Storage::write("booster5050", 2);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    TimerNode* timer = scene->getTimer();
    // Just enough time for the joker; the countdown runs out while its tiles still move.
    timer->setCurrentTime(timer->getMaxTime() - 1.6f);
    ASSERT_TRUE(game.tap(GameBase::kBooster5050Name));
    ASSERT_TRUE(scene->is5050Used());
    // Stops just short of the 1.04 s at which the joker releases the round.
    game.advance(1.0);
    // Leaves 0.01 s, which the next two frames use up. The time-out therefore falls while the
    // joker still holds the round.
    timer->setCurrentTime(timer->getMaxTime() - 0.01f);
    game.frames(2);
    ASSERT_TRUE(scene->actionsRunning()) << "timed out";
    EXPECT_EQ(scene->getChosenTile(), nullptr);
    // Passes the joker's release. The round must stay blocked, because the question has been
    // judged in the meantime.
    game.advance(0.2);
    EXPECT_TRUE(scene->actionsRunning()) << "the joker's release must not free the judged question";
    const int right = rightTag(scene);
    tapTile(scene, right);
    EXPECT_EQ(scene->getChosenTile(), nullptr);
    EXPECT_EQ(scene->getCorrect(), 0);
    game.advance(kQuestionSeconds);
    // The index moves on by one, so neither the late tap nor the joker's release led to a second
    // step.
    EXPECT_EQ(scene->getQuestionIndex(), 1);
    EXPECT_EQ(scene->getNutbar()->getCount(), 1) << "one booked result";
    EXPECT_FALSE(scene->actionsRunning());
}

TEST_F(QuizTest, TimeJokerAddsTheRemainingTimeToTheQuizLength) {
    Storage::write("tutorial_combo", true);
    Storage::write("boosterTime", 1);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    TimerNode* timer = scene->getTimer();
    // With 13 s of 17 s gone, 4 s are left. The joker adds them to the full length, giving 21 s,
    // and the clock starts again from zero.
    timer->setCurrentTime(13.f);
    ASSERT_TRUE(game.tap(GameBase::kBoosterTimeName));
    EXPECT_NEAR(timer->getMaxTime(), kQuizTime + 4.f, 0.05f);
    EXPECT_LT(timer->getCurrentTime(), 0.1f);
    EXPECT_EQ(Storage::read("boosterTime", -1), 0);
    // With no joker left the badge shows a plus sign instead of a zero.
    EXPECT_EQ(badge(game, "displayTime"), "+");
    EXPECT_TRUE(Storage::read("tutorial_booster_time", false));
    answer(scene, true);
    EXPECT_FLOAT_EQ(timer->getMaxTime(), kQuizTime) << "the next question has the default length";
    // None left: the sound and nothing else.
    const size_t before = played(game, "booster_touch");
    // Lets the clock move clearly away from zero, so a restart by the refused joker would show as
    // a smaller time.
    game.advance(1.0);
    const float elapsed = timer->getCurrentTime();
    ASSERT_TRUE(game.tap(GameBase::kBoosterTimeName));
    EXPECT_EQ(played(game, "booster_touch") - before, 1u);
    EXPECT_GE(timer->getCurrentTime(), elapsed);
    EXPECT_FLOAT_EQ(timer->getMaxTime(), kQuizTime);
}

// Prepares a player above level 2 and offers a way to reach half time. Tests choose the number of
// jokers themselves, since that decides whether a tutorial appears.
class QuizJokerTutorialTest : public QuizTest {
protected:
    void SetUp() override {
        User::setXP(User::getXPForLevel(3));
        // A fatal failure during set-up keeps the test body from running with a player of the
        // wrong level.
        ASSERT_GT(User::getLevel(), 2);
        // The tips walk-through would take the first wrong answer; none is given here.
        Storage::write("tutorial_combo", true);
    }
    /// Runs the open question's countdown to just past its half time.
    void toHalfTime(Game1OutOf4* scene) {
        TimerNode* timer = scene->getTimer();
        // For a 17 s question the wait ends at 8.55 s. The two pause checks are needed because a
        // tutorial freezes the clock before that, and the loop would then never finish.
        while (timer->getCurrentTime() < timer->getMaxTime() / 2.f + 0.05f && !timer->isPaused() &&
               !timer->isTimerPaused()) {
            game.frames(1);
        }
        game.frames(1);
    }
};

TEST_F(QuizJokerTutorialTest, FiftyFiftyTutorialAtTheFirstHalfTimeEndsWithTheJoker) {
    Storage::write("booster5050", 2);
    Storage::write("boosterTime", 2);
    Game1OutOf4* scene = startOpenRound();
    ASSERT_NE(scene, nullptr);
    toHalfTime(scene);
    ASSERT_NE(game.findNode("boosterFade1"), nullptr);
    Speechbubble* bubble = scene->getTutorialBubble();
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(bubble->getLabel()->getString(), "Hm, ganz schön knifflig! Wähle den 50/50 Joker!");
    // The button is lifted to the bubble's level for the tutorial and must be back at 10 once the
    // joker is used.
    EXPECT_EQ(scene->get5050Button()->getLocalZOrder(), bubble->getLocalZOrder());
    TimerNode* timer = scene->getTimer();
    // Five seconds of game time must leave this value untouched, which shows that the countdown
    // really stands still.
    const float frozen = timer->getCurrentTime();
    game.advance(5.0);
    EXPECT_FLOAT_EQ(timer->getCurrentTime(), frozen) << "the round waits for the joker";

    // Tiles and the time joker are ignored meanwhile.
    tapTile(scene, rightTag(scene));
    EXPECT_EQ(scene->getChosenTile(), nullptr);
    ASSERT_TRUE(game.tap(GameBase::kBoosterTimeName));
    EXPECT_EQ(Storage::read("boosterTime", -1), 2);

    ASSERT_TRUE(game.tap(GameBase::kBooster5050Name));
    EXPECT_EQ(game.findNode("boosterFade1"), nullptr);
    EXPECT_FALSE(bubble->isVisible());
    // Using the joker in the tutorial costs one as usual, so two become one.
    EXPECT_EQ(Storage::read("booster5050", -1), 1);
    EXPECT_TRUE(Storage::read("tutorial_booster_5050", false));
    EXPECT_EQ(scene->get5050Button()->getLocalZOrder(), 10);
    EXPECT_FLOAT_EQ(scene->get5050Button()->getScale(), 1.f);
    game.advance(1.1);
    // More than half a second has to be counted within the 1.1 s that passed, so the clock resumed
    // with the press or soon after.
    EXPECT_GT(timer->getCurrentTime(), frozen + 0.5f) << "the countdown runs again";
    EXPECT_FALSE(scene->actionsRunning());
    answer(scene, true);
    EXPECT_EQ(scene->getCorrect(), 1);

    // Once per scene: the next question's half time passes without it.
    toHalfTime(scene);
    EXPECT_EQ(game.findNode("boosterFade1"), nullptr);
}

// Only the joker's own button ends its tutorial, and only by spending one: a
// tutorial for a player without jokers would hold the round for ever.
TEST_F(QuizJokerTutorialTest, NoJokerTutorialWithoutAJokerInEitherMode) {
    Storage::write("booster5050", 0);
    Storage::write("boosterTime", 0);
    Game1OutOf4* quiz = startOpenRound();
    ASSERT_NE(quiz, nullptr);
    // With no tutorial to freeze the clock, this wait ends by reaching the half time.
    toHalfTime(quiz);
    EXPECT_EQ(game.findNode("boosterFade1"), nullptr);
    EXPECT_FALSE(quiz->getTimer()->isTimerPaused());
    EXPECT_FALSE(quiz->actionsRunning());
    // The round has to stay playable past half time, so a right answer must still be counted.
    tapTile(quiz, rightTag(quiz));
    EXPECT_EQ(quiz->getCorrect(), 1);

    Storage::write("tutorial_app_0", true);
    GameBase* topAnswer = GameBase::create();
    ASSERT_NE(topAnswer, nullptr);
    game.director()->replaceScene(topAnswer);
    game.frames(2);
    game.advance(kOverlaySeconds + 0.1);
    // In this mode the moment to look at is 6.1 s on the clock, not half of the question's length.
    TimerNode* timer = topAnswer->getTimer();
    while (timer->getCurrentTime() < 6.1f && !timer->isPaused()) game.frames(1);
    EXPECT_EQ(game.findNode("boosterFade1"), nullptr);
    EXPECT_FALSE(topAnswer->actionsRunning());

    // With a joker the top-answer tutorial comes as before.
    Storage::write("boosterTime", 1);
    // The same wait with one joker owned must bring the tutorial. This shows that the earlier
    // check looked at the right moment and that the missing joker made the difference.
    GameBase* again = GameBase::create();
    ASSERT_NE(again, nullptr);
    game.director()->replaceScene(again);
    game.frames(2);
    game.advance(kOverlaySeconds + 0.1);
    while (again->getTimer()->getCurrentTime() < 6.1f && !again->getTimer()->isPaused()) game.frames(1);
    EXPECT_NE(game.findNode("boosterFade1"), nullptr);
}

}  // namespace
}  // namespace quizmode
