// The countdown bar on a board of its own: labels, warning phase and sound,
// the half-time hand-overs, pause and the lengths.

#include <string>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Globals.h"
#include "platform/SoundEngine.h"
#include "quiz/TimerNode.h"
#include "tests/support/GameHarness.h"

namespace {

/// Counts the hand-overs instead of calling a game scene.
class CountingTimer : public TimerNode {
public:
    // Hides the base class's create(), so that the tests get this class and its counting
    // overrides.
    static CountingTimer* create() { return engine::createAutoreleased<CountingTimer>(); }
    int firstHalfTimes = 0;
    int boosterAnims = 0;
    int timesUp = 0;

protected:
    VQ_CREATABLE;
    CountingTimer() = default;
    void _onFirstHalfTime() override { ++firstHalfTimes; }
    void _onBoosterAnim() override { ++boosterAnims; }
    void _onTimesUp() override { ++timesUp; }
};

// Builds a plain board in the launched game: clock, label and timer are siblings under one node.
// The countdown can then be stepped frame by frame without tiles or judging getting in the way.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Scene* scene = engine::Scene::create();
        board = engine::Node::create();
        clock = engine::Sprite::create("game/BG_Timer.png");
        // The timer gets no pointer to the clock or the label. The names it declares are the only
        // link, so both must be added under exactly these.
        board->addChild(clock, 12, TimerNode::kClockName);
        label = engine::Label::create("00", GAME_FONT, 20.f);
        board->addChild(label, 13, TimerNode::kLabelName);
        timer = CountingTimer::create();
        // Replaces the built-in 17 s, which puts half time at 6 s for the tests below.
        timer->setDefaultMaxTime(12.f);
        timer->setContainerSize(0.f, 0.f);
        board->addChild(timer, 10, "_timer");
        scene->addChild(board);
        game.director()->replaceScene(scene);
        game.frames(1);
        // The countdown starts with the scene; begin each test from zero.
        timer->setCurrentTime(0.f);
    }

    /// Runs until the countdown shows about `left` seconds.
    void runUntilLeft(float left) {
        while (timer->getMaxTime() - timer->getCurrentTime() > left) game.frames(1);
    }

    GameHarness game;
    engine::Node* board = nullptr;
    engine::Sprite* clock = nullptr;
    engine::Label* label = nullptr;
    CountingTimer* timer = nullptr;
};

TEST_F(TimerTest, LabelCountsDownInTwoDigitsBelowTen) {
    game.frames(1);
    EXPECT_EQ(label->getString(), "12");
    runUntilLeft(10.f);
    EXPECT_EQ(label->getString(), "10");
    // The label rounds to the nearest second: 9.55 s left still reads "10", 9.45 s reads "09".
    runUntilLeft(9.55f);
    EXPECT_EQ(label->getString(), "10");
    runUntilLeft(9.45f);
    EXPECT_EQ(label->getString(), "09");
    runUntilLeft(0.f);
    game.frames(1);
    EXPECT_EQ(label->getString(), "00");
    EXPECT_EQ(timer->timesUp, 1);
    EXPECT_TRUE(timer->isTimerPaused());
    // The elapsed time is cut off at the length, however far the last frame overshot it.
    EXPECT_FLOAT_EQ(timer->getCurrentTime(), 12.f);
    game.advance(1.0);
    EXPECT_EQ(timer->timesUp, 1) << "the end is handed over once";
}

TEST_F(TimerTest, StencilShrinksWithTheRemainingTime) {
    ASSERT_GT(timer->getBarWidth(), 0.f);
    runUntilLeft(6.f);
    ASSERT_FALSE(timer->getStencilShape()->isEmpty());
    // Only the stencil shape shrinks; the node keeps the full width of the bar.
    EXPECT_EQ(timer->getContentSize().width, timer->getBarWidth());
}

TEST_F(TimerTest, WarningPhaseStartsBelowHalfTheDefaultLength) {
    // The second length tells the two possible rules apart. With 16 s, half of the current length
    // would be 8 s left, but the warning has to wait for 6 s, half of the default 12 s.
    for (float length : {12.f, 16.f}) {
        SCOPED_TRACE(length);
        timer->setMaxTime(length);
        timer->setCurrentTime(0.f);
        // Warning actions from the first pass would still be running in the second and spoil the
        // check for zero actions.
        timer->getBar()->stopAllActions();
        clock->stopAllActions();
        label->stopAllActions();
        runUntilLeft(6.05f);
        EXPECT_EQ(timer->getBar()->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(clock->getNumberOfRunningActions(), 0u);
        runUntilLeft(5.95f);
        EXPECT_NE(timer->getBar()->getActionByTag(TimerNode::kWarningActionTag), nullptr);
        EXPECT_NE(clock->getActionByTag(TimerNode::kWarningActionTag), nullptr);
        EXPECT_NE(label->getActionByTag(TimerNode::kWarningActionTag), nullptr);
    }
}

TEST_F(TimerTest, WarningSoundLeadComesFromItsRegisteredDuration) {
    const float duration = vn::SoundEngine::getDuration(TimerNode::kWarningSound);
    ASSERT_GT(duration, 1.f) << "the baked pack registers the warning sound";
    // The sound starts when the time left falls to its own duration minus 0.25 s, so a sound of 3
    // s would start with 2.75 s left.
    EXPECT_FLOAT_EQ(timer->getWarningLead(), duration - 0.25f);
    runUntilLeft(timer->getWarningLead() + 0.05f);
    EXPECT_FALSE(timer->isWarningStarted());
    // 0.02 s is slightly more than one frame, so the timer has surely seen a value below the lead.
    runUntilLeft(timer->getWarningLead() - 0.02f);
    EXPECT_TRUE(timer->isWarningStarted());
    // Kept because the old sound is looked up by its id after the timer has moved on.
    const int id = timer->getWarningSoundId();
    EXPECT_NE(id, vn::SoundEngine::INVALID_ID);
    EXPECT_NE(vn::SoundEngine::findRunningSound(id), nullptr);

    // The next task: the sound fades out and may sound again.
    timer->pauseTimer();
    timer->setCurrentTime(0.f);
    timer->unpauseTimer();
    // The flag clears at once while the sound is still fading, so a new countdown can warn again
    // without waiting for the old sound to end.
    EXPECT_FALSE(timer->isWarningStarted());
    game.advance(0.6);
    EXPECT_EQ(vn::SoundEngine::findRunningSound(id), nullptr) << "faded out and stopped";
    runUntilLeft(timer->getWarningLead() - 0.02f);
    EXPECT_TRUE(timer->isWarningStarted());
}

TEST_F(TimerTest, HalfTimeHandOvers) {
    // The hand-overs are due at 6 s left; 6.05 and 5.9 bracket that moment.
    runUntilLeft(6.05f);
    EXPECT_EQ(timer->firstHalfTimes, 0);
    EXPECT_EQ(timer->boosterAnims, 0);
    runUntilLeft(5.9f);
    EXPECT_EQ(timer->firstHalfTimes, 1);
    EXPECT_EQ(timer->boosterAnims, 1);

    // A second countdown without the flag reset: nothing again.
    timer->setCurrentTime(0.f);
    runUntilLeft(5.f);
    EXPECT_EQ(timer->boosterAnims, 1);
    // After the reset only the pulse comes again; the tutorial check never does.
    timer->resetBoosterFlag();
    timer->setCurrentTime(0.f);
    runUntilLeft(5.f);
    EXPECT_EQ(timer->firstHalfTimes, 1);
    EXPECT_EQ(timer->boosterAnims, 2);
}

TEST_F(TimerTest, PausedCountsNothingAndNeverEnds) {
    runUntilLeft(8.f);
    const float elapsed = timer->getCurrentTime();
    const std::string shown = label->getString();
    EXPECT_TRUE(timer->pauseTimer());
    // The return value tells whether the call changed anything, so a second pause reports false.
    EXPECT_FALSE(timer->pauseTimer()) << "already paused";
    // Only 8 s were left, so a clock that still counted would have ended long before 20 s.
    game.advance(20.0);
    EXPECT_FLOAT_EQ(timer->getCurrentTime(), elapsed);
    EXPECT_EQ(label->getString(), shown);
    EXPECT_EQ(timer->timesUp, 0);
    EXPECT_EQ(timer->getBar()->getNumberOfRunningActions(), 0u);

    timer->unpauseTimer();
    game.advance(1.0);
    EXPECT_GT(timer->getCurrentTime(), elapsed + 0.9f);
}

TEST_F(TimerTest, UnpauseAlsoResumesASuspendedNode) {
    // This is the node's own suspension, not the timer's pause flag. unpauseTimer() has to lift
    // both, or the countdown would stay frozen.
    timer->pause();
    game.advance(1.0);
    EXPECT_FLOAT_EQ(timer->getCurrentTime(), 0.f);
    timer->unpauseTimer();
    game.advance(1.0);
    // About 1 s rather than 2: the suspended second is not made up for.
    EXPECT_NEAR(timer->getCurrentTime(), 1.f, 0.05f);
}

TEST_F(TimerTest, LengthsAndDefault) {
    // Sets the default and the current length together, while setMaxTime() below changes the
    // current one only.
    timer->setDefaultMaxTime(12.f);
    EXPECT_FLOAT_EQ(timer->getMaxTime(), 12.f);
    timer->setMaxTime(16.f);
    EXPECT_FLOAT_EQ(timer->getDefaultMaxTime(), 12.f);
    EXPECT_FLOAT_EQ(timer->getMaxTime(), 16.f);
    // Stands in for a colour left over from the warning; toDefault() must restore white as well as
    // the length.
    timer->getBar()->setColor(engine::Color3B::RED);
    timer->toDefault();
    EXPECT_FLOAT_EQ(timer->getMaxTime(), 12.f);
    EXPECT_EQ(timer->getBar()->getColor(), engine::Color3B::WHITE);
}

TEST_F(TimerTest, FreshTimerDefaults) {
    // This timer is never added to a board, so the values are those create() itself leaves.
    TimerNode* fresh = TimerNode::create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FLOAT_EQ(fresh->getDefaultMaxTime(), 17.f);
    EXPECT_FLOAT_EQ(fresh->getMaxTime(), 17.f);
    EXPECT_FALSE(fresh->isTimerPaused());
    // No warning has sounded yet, which the id shows as -1.
    EXPECT_EQ(fresh->getWarningSoundId(), -1);
    EXPECT_EQ(fresh->getAnchorPoint(), engine::Vec2::ANCHOR_BOTTOM_LEFT);
}

}  // namespace
