/*
 * Drives the scheduler through simulated frames and checks when, how often and in what order
 * callbacks run. Tests hang timers on a node of the running scene or queue functions on the
 * director's scheduler, then move time: advance for a span, frames for a count, mainLoop for one
 * frame of a chosen length. Counters and vectors captured by reference record the calls, so they
 * must outlive the last frame in which a callback can run.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "tests/support/engine/EngineHarness.h"

namespace engine {
namespace {

/// A running scene with one node in it.
class SchedulerTest : public testing::EngineTest {
protected:
    void SetUp() override {
        harness.runWithScene(Scene::create());
        node = Node::create();
        harness.runningScene()->addChild(node);
    }
    Node* node = nullptr;
};

TEST_F(SchedulerTest, OneShotFiresOnceAfterItsDelay) {
    int fired = 0;
    node->scheduleOnce([&](float) { ++fired; }, 0.5f, "once");
    EXPECT_TRUE(node->isScheduled("once"));
    // The first step stops 0.05 s short and the second brings the sum to exactly 0.5 s, so a delay
    // has to count as over when it is reached, not just when it is passed.
    harness.advance(0.45);
    EXPECT_EQ(fired, 0);
    harness.advance(0.05);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(node->isScheduled("once"));
    harness.advance(2.0);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, ZeroDelayOneShotRunsInTheNextFrame) {
    int fired = 0;
    node->scheduleOnce([&](float) { ++fired; }, 0.f, "now");
    EXPECT_EQ(fired, 0);
    harness.frames(1);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, ReschedulingAPendingKeyReplacesIt) {
    std::vector<std::string> calls;
    node->scheduleOnce([&](float) { calls.push_back("first"); }, 0.2f, "k");
    // The first timer would be due at 0.2 s. Replaced at 0.1 s, the new one is due at 0.4 s, and
    // the checks fall on either side of that, at 0.35 s and 0.45 s.
    harness.advance(0.1);
    node->scheduleOnce([&](float) { calls.push_back("second"); }, 0.3f, "k");
    harness.advance(0.25);
    EXPECT_TRUE(calls.empty()) << "the replacement starts its delay anew";
    harness.advance(0.1);
    EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
    EXPECT_FALSE(node->isScheduled("k"));
}

TEST_F(SchedulerTest, RepeatCountsAndDelayFollowTheSignature) {
    struct Case {
        float interval;
        unsigned int repeat;
        float delay;
        double run;
        int expected;
    };
    // Without a delay the first fire comes after one interval, not at once: 0.25 s over one second
    // gives fires at 0.25, 0.5, 0.75 and 1.0, four and not five. With a delay the first fire comes
    // at the delay itself and the interval counts from there.
    const Case cases[] = {
        {0.1f, 2, 0.f, 1.0, 3},                          // repeat + 1 fires
        {0.1f, 0, 0.5f, 1.0, 1},                         // just the delayed one
        {0.1f, 1, 0.5f, 0.55, 1},                        // delay, then the interval
        {0.1f, 1, 0.5f, 0.6, 2},
        {0.25f, Scheduler::REPEAT_FOREVER, 0.f, 1.0, 4},  // forever
        {0.f, Scheduler::REPEAT_FOREVER, 0.f, 0.5, 30},   // every frame
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        harness.runningScene()->addChild(n);
        int fired = 0;
        n->schedule([&](float) { ++fired; }, c.interval, c.repeat, c.delay, "k");
        harness.advance(c.run);
        EXPECT_EQ(fired, c.expected) << "interval " << c.interval << " repeat " << c.repeat << " delay " << c.delay;
        // The endless timers hold fired by reference, so their node leaves the scene before the
        // variable goes out of scope.
        n->removeFromParent();
    }
}

TEST_F(SchedulerTest, LongFramesCatchUpBoundedAndOneShotsFireOnce) {
    int once = 0, repeating = 0;
    float lastOnceDt = 0.f;
    node->scheduleOnce([&](float dt) { ++once; lastOnceDt = dt; }, 0.5f, "once");
    node->schedule([&](float) { ++repeating; }, 0.1f, "repeat");
    // One frame of 0.55 s covers the one-shot's delay and five whole intervals of 0.1 s; the 0.05
    // s left over is too little for a sixth fire. The one-shot is handed its own delay, not the
    // length of the frame.
    harness.director()->mainLoop(0.55f);
    EXPECT_EQ(once, 1);
    EXPECT_FLOAT_EQ(lastOnceDt, 0.5f);
    EXPECT_EQ(repeating, 5) << "one fire per elapsed interval";

    repeating = 0;
    // About a thousand intervals fit into this frame. Without the cap, one long stall would be
    // followed by a burst of that many callbacks.
    harness.director()->mainLoop(100.f);
    EXPECT_EQ(repeating, Scheduler::MAX_CATCH_UP_FIRES) << "the backlog is bounded";
    EXPECT_EQ(once, 1);
}

TEST_F(SchedulerTest, APauseInsideACatchUpFrameDropsTheRestOfTheBacklog) {
    // A 0.1 s timer in a 1 s frame that pauses its node on its first fire:
    // the nine fires behind the pause must not run, now or after resume.
    int fired = 0;
    node->schedule([&](float) {
        ++fired;
        node->pause();
    }, 0.1f, "tick");
    harness.director()->mainLoop(1.f);
    EXPECT_EQ(fired, 1);

    node->resume();
    // Half an interval passes here and 0.06 s more below, 0.11 s in all. Fires left over from
    // before the pause would already show in this first frame.
    harness.director()->mainLoop(0.05f);
    EXPECT_EQ(fired, 1) << "after resume the next fire is a whole interval away";
    harness.director()->mainLoop(0.06f);
    EXPECT_EQ(fired, 2);

    // The first fire after a delay stops the catch-up the same way.
    node->unschedule("tick");
    // The second fire paused the node again, so it has to be resumed before the new timer can run.
    node->resume();
    int delayed = 0;
    node->schedule([&](float) {
        ++delayed;
        node->pause();
    }, 0.1f, Scheduler::REPEAT_FOREVER, 0.2f, "delayed");
    harness.director()->mainLoop(1.f);
    EXPECT_EQ(delayed, 1);
}

TEST_F(SchedulerTest, CallbacksMayUnscheduleThemselvesAndOthers) {
    int a = 0, b = 0;
    node->schedule(
        [&](float) {
            // Both timers fall due in the same frame and "a" was scheduled first. It takes out
            // itself and its neighbour while the scheduler is still working through that frame's
            // timers.
            ++a;
            node->unschedule("a");
            node->unschedule("b");
        },
        0.1f, "a");
    node->schedule([&](float) { ++b; }, 0.1f, "b");
    harness.advance(1.0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0) << "unscheduled by an earlier callback of the same frame";
    EXPECT_FALSE(node->isScheduled("a"));
}

TEST_F(SchedulerTest, ACallbackReplacingItsOwnKeyKeepsTheReplacement) {
    int first = 0, second = 0;
    node->scheduleOnce(
        [&](float) {
            ++first;
            // The running one-shot and the new one share the key. Clearing up by key after the
            // callback returns would delete the new timer.
            node->scheduleOnce([&](float) { ++second; }, 0.1f, "k");
        },
        0.1f, "k");
    harness.advance(0.1);
    EXPECT_EQ(first, 1);
    EXPECT_TRUE(node->isScheduled("k")) << "the one-shot ending must not remove its replacement";
    harness.advance(0.1);
    EXPECT_EQ(second, 1);
}

TEST_F(SchedulerTest, CallbackScheduledDuringAFrameStartsNextFrame) {
    int inner = 0;
    node->scheduleOnce(
        [&](float) { node->schedule([&](float) { ++inner; }, "everyFrame"); }, 0.f, "outer");
    harness.frames(1);
    EXPECT_EQ(inner, 0);
    harness.frames(2);
    EXPECT_EQ(inner, 2);
}

TEST_F(SchedulerTest, UpdateRunsEveryFrameWithTheFrameDelta) {
    struct Updating : Node {
        std::vector<float> dts;
        void update(float dt) override { dts.push_back(dt); }
    };
    auto* n = new Updating();
    n->autorelease();
    harness.runningScene()->addChild(n);
    n->scheduleUpdate();
    n->scheduleUpdate();  // twice is still once
    harness.frames(3);
    ASSERT_EQ(n->dts.size(), 3u);
    EXPECT_FLOAT_EQ(n->dts[0], static_cast<float>(testing::EngineHarness::FRAME_DT));
    n->unscheduleUpdate();
    harness.frames(3);
    EXPECT_EQ(n->dts.size(), 3u);
}

TEST_F(SchedulerTest, MainThreadFunctionsFromOtherThreadsRunNextFrameInOrder) {
    std::vector<int> order;
    Scheduler* scheduler = harness.director()->getScheduler();
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) scheduler->performFunctionInMainThread([&order, i] { order.push_back(i); });
    });
    worker.join();
    EXPECT_TRUE(order.empty()) << "nothing runs outside a frame";
    // Queued last, this runs after the hundred in the same frame. What it queues is not part of
    // that frame's batch, so the size is still 100 after one frame.
    scheduler->performFunctionInMainThread([&] {
        scheduler->performFunctionInMainThread([&] { order.push_back(-1); });
    });
    harness.frames(1);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    harness.frames(1);
    EXPECT_EQ(order.back(), -1) << "a function queued by a queued function waits a frame";
}

TEST_F(SchedulerTest, NothingRunsWhileTheAnimationIsStopped) {
    int fired = 0, tasks = 0;
    node->schedule([&](float) { ++fired; }, "tick");
    harness.director()->getScheduler()->performFunctionInMainThread([&] { ++tasks; });
    harness.director()->stopAnimation();
    // Stopping holds work back without dropping it: the first frame after the start runs the timer
    // and the queued function once each, with no catching up for the second that went by.
    harness.advance(1.0);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(tasks, 0);
    harness.director()->startAnimation();
    harness.frames(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(tasks, 1);
}

TEST_F(SchedulerTest, ANodeRemovingItselfFromItsCallbackStaysValidUntilItReturns) {
    Node* victim = Node::create();
    victim->setName("victim");
    harness.runningScene()->addChild(victim);
    std::string nameSeenAfterRemoval;
    victim->scheduleOnce(
        [victim, &nameSeenAfterRemoval](float) {
            victim->removeFromParent();
            nameSeenAfterRemoval = victim->getName();  // ASan catches a freed node here
        },
        0.1f, "bye");
    harness.advance(0.2);
    EXPECT_EQ(nameSeenAfterRemoval, "victim");
    EXPECT_EQ(harness.runningScene()->getChildByName("victim"), nullptr);
}

}  // namespace
}  // namespace engine
