// Timing of interval actions and of the composites: sequences, spawns, repeats.

#include <string>
#include <vector>

#include "actions_fixture.h"
#include "actions_probe.h"
#include "tests/support/engine/LogCapture.h"

namespace engine::testing {
namespace {

using Log = std::vector<std::string>;

// The log is held by reference, so it must outlive any frame in which the action can still run,
// while the entry is copied into the closure. Logs are therefore declared before the actions that
// write to them.
CallFunc* record(Log& log, const std::string& entry) {
    return CallFunc::create([&log, entry] { log.push_back(entry); });
}

// At 64 units a second one frame is worth exactly 1 unit. An action that used its first step
// merely to start would stand at 0 after one frame and at 63 after 64.
TEST_F(ActionsTest, FirstStepCountsItsWholeFrame) {
    node->runAction(MoveBy::create(1.f, Vec2(64.f, 0.f)));
    frame();
    EXPECT_FLOAT_EQ(node->getPositionX(), 1.f);
    frames(63);
    EXPECT_FLOAT_EQ(node->getPositionX(), 64.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// runAction alone does not finish the move: the action counts as running until the next frame,
// which must put the node exactly on the target and remove the action.
TEST_F(ActionsTest, ZeroDurationIntervalLandsInItsFirstStep) {
    node->runAction(MoveTo::create(0.f, Vec2(5.f, 7.f)));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frame();
    EXPECT_EQ(node->getPosition(), Vec2(5.f, 7.f));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

struct SequenceTiming {
    float dt;
    int framesUntilA;   // frame in which "a" runs
    int framesUntilBC;  // frame in which "b" and "c" run
};

class SequenceTimingTest : public ActionsTest, public ::testing::WithParamInterface<SequenceTiming> {};

TEST_P(SequenceTimingTest, CallFuncsRunInOrderAtTheirTime) {
    const SequenceTiming p = GetParam();
    Log log;
    node->runAction(Sequence::create(DelayTime::create(0.25f), record(log, "a"), DelayTime::create(0.5f),
                                     record(log, "b"), record(log, "c")));
    // The two frames past the last entry show that a finished sequence does not run its callbacks
    // again.
    for (int f = 1; f <= p.framesUntilBC + 2; ++f) {
        frame(p.dt);
        if (f < p.framesUntilA) {
            EXPECT_TRUE(log.empty()) << "frame " << f;
        } else if (f < p.framesUntilBC) {
            // Skipped when both frame numbers are equal, as with the 100 s step, where one frame
            // runs all three callbacks.
            EXPECT_EQ(log, Log{"a"}) << "frame " << f;
        } else {
            EXPECT_EQ(log, (Log{"a", "b", "c"})) << "frame " << f;
        }
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// With steps of 0.5 s, for example, "a" runs in frame 1 (0.5 >= 0.25) and "b" and "c" in frame 2
// (1.0 >= 0.75); 1/64 s steps give 0.25 * 64 = 16 and 0.75 * 64 = 48.
INSTANTIATE_TEST_SUITE_P(FrameLengths, SequenceTimingTest,
                         ::testing::Values(SequenceTiming{1.f / 64.f, 16, 48}, SequenceTiming{0.25f, 1, 3},
                                           SequenceTiming{0.5f, 1, 2}, SequenceTiming{100.f, 1, 1}));

TEST_F(ActionsTest, HugeStepCompletesEverySequenceChildOnceAndInOrder) {
    Log log;
    // Holding a reference keeps the probe alive after the finished sequence lets go of it, so its
    // counters can still be read below.
    RefPtr<ProbeAction> probe = ProbeAction::create(0.5f);
    node->runAction(Sequence::create(record(log, "start"), MoveBy::create(1.f, Vec2(10.f, 0.f)), probe.get(),
                                     record(log, "middle"), RotateTo::create(2.f, 90.f), record(log, "end")));
    frame(1000.f);
    EXPECT_EQ(log, (Log{"start", "middle", "end"}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 10.f);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.f);
    EXPECT_EQ(probe->starts, 1);
    EXPECT_EQ(probe->ends, 1);
    EXPECT_EQ(probe->stops, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    frames(3, 1000.f);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(ActionsTest, SequenceDurationIsTheSumAndEmptyOrSingleSequencesWork) {
    // An instant action adds nothing to the sum: 0.25 + 0 + 0.5.
    EXPECT_FLOAT_EQ(Sequence::create(DelayTime::create(0.25f), Show::create(), DelayTime::create(0.5f))->getDuration(),
                    0.75f);

    // Without children the result is still a real action, which takes no time and leaves the node
    // in its first frame.
    Sequence* empty = Sequence::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getDuration(), 0.f);
    node->runAction(empty);
    frame();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // A single child keeps its own timing: 8 of its 16 frames give half of the 4 units.
    node->runAction(Sequence::create(MoveBy::create(0.25f, Vec2(4.f, 0.f))));
    frames(8);
    EXPECT_FLOAT_EQ(node->getPositionX(), 2.f);
    frames(8);
    EXPECT_FLOAT_EQ(node->getPositionX(), 4.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// A null entry in the vector is passed over with one logged error, and its neighbours still run in
// order.
TEST_F(ActionsTest, VectorFormAndNullChildren) {
    LogCapture errors(LogLevel::Error);
    Log log;
    std::vector<FiniteTimeAction*> children{record(log, "1"), nullptr, record(log, "2")};
    node->runAction(Sequence::create(children));
    frame();
    EXPECT_EQ(log, (Log{"1", "2"}));
    EXPECT_EQ(errors.errors(), 1u);
}

TEST_F(ActionsTest, SpawnLastsAsLongAsItsLongestChild) {
    Log log;
    Spawn* spawn = Spawn::create(MoveBy::create(1.f, Vec2(100.f, 0.f)), RotateBy::create(0.25f, 90.f),
                                 ScaleTo::create(0.5f, 2.f), record(log, "instant"));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.f);
    // The sequence around the spawn makes its end visible: "after" may run no earlier than the
    // frame in which the longest child finishes.
    node->runAction(Sequence::create(spawn, record(log, "after")));

    frame();
    EXPECT_EQ(log, Log{"instant"});
    frames(15);  // 0.25 s
    EXPECT_FLOAT_EQ(node->getRotation(), 90.f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 25.f);
    frames(16);  // 0.5 s
    EXPECT_FLOAT_EQ(node->getScale(), 2.f);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.f);
    frames(31);  // one frame short of 1 s
    EXPECT_EQ(log, Log{"instant"});
    frame();
    EXPECT_EQ(log, (Log{"instant", "after"}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.f);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.f);
    EXPECT_FLOAT_EQ(node->getScale(), 2.f);
}

// Forwards, the rotation turns for 0.25 s and then idles for 0.75 s. Reversed, the idle time comes
// first, so it turns back during the last quarter second while the move runs from 100 to 0 over
// the whole second.
TEST_F(ActionsTest, SpawnReverseEndsItsShorterChildrenWithTheLongest) {
    node->setPosition(100.f, 0.f);
    node->setRotation(90.f);
    node->runAction(Spawn::create(MoveBy::create(1.f, Vec2(100.f, 0.f)), RotateBy::create(0.25f, 90.f))->reverse());
    frames(32);  // 0.5 s: the reversed rotation has not started
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.f);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.f);
    frames(32);
    EXPECT_FLOAT_EQ(node->getPositionX(), 0.f);
    EXPECT_FLOAT_EQ(node->getRotation(), 0.f);
}

// Entry i holds the total number of passes after frame i + 1, not the passes of that frame alone.
struct RepeatCase {
    float dt;
    std::vector<int> passesAfterEachFrame;
};

class RepeatPassTest : public ActionsTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatPassTest, RepeatRunsItsChildTimesTimes) {
    int passes = 0;
    node->runAction(Repeat::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&passes] { ++passes; })), 3));
    for (size_t f = 0; f < GetParam().passesAfterEachFrame.size(); ++f) {
        frame(GetParam().dt);
        EXPECT_EQ(passes, GetParam().passesAfterEachFrame[f]) << "frame " << f + 1;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Steps of 0.375 s reach 0.375 and then 0.75, so the second frame completes two passes. With 0.5 s
// steps the second frame reaches 1.0 s, time enough for four passes, but the count stays at three.
INSTANTIATE_TEST_SUITE_P(FrameLengths, RepeatPassTest,
                         ::testing::Values(RepeatCase{0.25f, {1, 2, 3, 3}}, RepeatCase{0.375f, {1, 3, 3}},
                                           RepeatCase{0.5f, {2, 3}}, RepeatCase{100.f, {3, 3}}));

TEST_F(ActionsTest, RepeatRestartsItsSequenceEachPassWithOneFinalUpdate) {
    // The steps cover many frames a pass, a length that does not divide 0.25 s, exactly one frame
    // a pass, and all four passes in one frame. Each gets a fresh probe, and the node is stepped
    // until idle before the next.
    for (float dt : {1.f / 64.f, 0.1f, 0.25f, 50.f}) {
        RefPtr<ProbeAction> probe = ProbeAction::create(0.25f);
        node->runAction(Repeat::create(Sequence::create(probe.get()), 4));
        while (node->getNumberOfRunningActions() > 0) frame(dt);
        EXPECT_EQ(probe->starts, 4) << "dt " << dt;
        EXPECT_EQ(probe->ends, 4) << "dt " << dt;
        EXPECT_EQ(probe->stops, 4) << "dt " << dt;
    }
}

// Each pass starts from where the last one ended, giving 3 * 10; a start position kept from the
// first pass would leave the node at 10.
TEST_F(ActionsTest, RepeatOfRelativeActionsCompounds) {
    node->runAction(Repeat::create(MoveBy::create(0.25f, Vec2(10.f, 0.f)), 3));
    frames(3, 0.25f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.f);
    EXPECT_FLOAT_EQ(Repeat::create(DelayTime::create(0.25f), 3)->getDuration(), 0.75f);
}

// The child must not run even once, although the repeat itself is given a frame to finish in.
TEST_F(ActionsTest, RepeatZeroTimesIsAnInstantNoOp) {
    int passes = 0;
    node->runAction(Repeat::create(CallFunc::create([&passes] { ++passes; }), 0));
    frame();
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, RepeatForeverCarriesLeftoverTimeIntoTheNextPass) {
    int passes = 0;
    // The plain pointer stays valid for the check at the end because the action never finishes and
    // so stays with the node.
    auto* forever =
        RepeatForever::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&passes] { ++passes; })));
    node->runAction(forever);
    // One pass ends at 0.25 and 0.125 s is left over. If that were dropped, the next frame would
    // add one pass instead of two.
    frame(0.375f);
    EXPECT_EQ(passes, 1);
    frame(0.375f);  // 0.75 s: passes ending at 0.5 and 0.75
    EXPECT_EQ(passes, 3);
    frames(40);  // + 0.625 s
    EXPECT_EQ(passes, 5);
    EXPECT_EQ(forever->getCompletedPasses(), 5u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST_F(ActionsTest, RepeatForeverStopsCatchingUpWhenAPassPausesItsNode) {
    int passes = 0;
    // The callback pauses the node in the middle of a frame long enough for about ten passes, so
    // the catching up has to notice the pause between passes.
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
        ++passes;
        node->pause();
    }))));
    frame(1.f);
    EXPECT_EQ(passes, 1) << "the passes behind the pause never ran";
    node->resume();
    frame(0.05f);
    EXPECT_EQ(passes, 1) << "the leftover of the long frame is gone";
    // Since the resume 0.05 + 0.06 = 0.11 s have passed, just over one delay.
    frame(0.06f);
    EXPECT_EQ(passes, 2);
}

// A child without duration uses up no time, so catching up on a 10 s frame could go on without
// end; one pass a frame is the limit.
TEST_F(ActionsTest, RepeatForeverOfAnInstantChildRunsOncePerFrame) {
    int passes = 0;
    node->runAction(RepeatForever::create(Sequence::create(CallFunc::create([&passes] { ++passes; }))));
    frames(5, 10.f);
    EXPECT_EQ(passes, 5);
}

TEST_F(ActionsTest, SetDurationScalesCompositeChildren) {
    RefPtr<Sequence> sequence = Sequence::create(DelayTime::create(0.25f), MoveBy::create(0.75f, Vec2(8.f, 0.f)));
    // The old total is 1 s, so both children are stretched by 2: 0.25 becomes 0.5 and 0.75 becomes
    // 1.5.
    sequence->setDuration(2.f);
    EXPECT_FLOAT_EQ(sequence->getDuration(), 2.f);
    EXPECT_FLOAT_EQ(sequence->getActionAt(0)->getDuration(), 0.5f);
    EXPECT_FLOAT_EQ(sequence->getActionAt(1)->getDuration(), 1.5f);
    node->runAction(sequence.get());
    // The delay takes 0.5 s of this second, leaving 0.5 of the move's 1.5 s.
    frames(64);  // 1 s: a third of the move
    EXPECT_NEAR(node->getPositionX(), 8.f / 3.f, 1e-4f);

    // A reversed action can be given a new duration too, and an ease wrapped around it afterwards
    // reports that new value rather than the original 0.25.
    ScaleBy* back = ScaleBy::create(0.25f, 2.f)->reverse();
    back->setDuration(1.f);
    EXPECT_FLOAT_EQ(back->getDuration(), 1.f);
    EXPECT_FLOAT_EQ(EaseSineIn::create(back)->getDuration(), 1.f);
}

}  // namespace
}  // namespace engine::testing
