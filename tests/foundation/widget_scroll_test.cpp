/*
 * Drives a ScrollLayer with simulated touches and checks where the list ends up after drags,
 * flings, programmed scrolls and refused touches. The fixture puts a list with a scroll height of
 * 1000 into the scene and counts drag starts through the layer's callback. A test puts the finger
 * down, moves it between frames, lifts it and then advances the clock so that the fling can run
 * out. The expected numbers rest on frames of 1/60 s, a drag threshold between 1.1 and 1.2 UI_UNIT
 * and a fling of 0.15 s times the release speed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/ScrollLayer.h"
#include "tests/foundation/widget_fixture.h"

namespace {

using engine::Size;
using engine::Vec2;
using widgets_test::WidgetTest;

// The touches share this x, so a drag is purely vertical.
constexpr float kX = 360.f;
constexpr int kLayerPriority = -10;

class ScrollTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // Pixel steps in the tests are chosen around the drag threshold. With 28 pixels to the
        // unit it lies between 30.8 (1.1 units) and 33.6 (1.2 units), so a step of 40 starts a
        // drag at once. Another unit would upset the expected positions.
        ASSERT_EQ(UI_UNIT, 28);
        layer = ScrollLayer::create(kLayerPriority);
        layer->setInitialPosition(0.f, 0.f);
        layer->setScrollableHeight(1000.f);
        layer->setOnStartScrollCallback([this] { ++starts; });
        scene->addChild(layer);
        harness.frames(1);
    }

    float unit() const { return static_cast<float>(UI_UNIT); }

    /// Finger 0 down at y, then one move of step pixels per frame, count times
    /// (a frame after the last move too); the finger stays down.
    float flick(float y, float step, int count) {
        // Each move is followed by a frame, so five moves of 40 pixels take five frames and give
        // 2400 px/s. The returned y lets the caller lift the finger where it rests, without
        // further travel.
        harness.touchDown(0, Vec2(kX, y));
        for (int i = 0; i < count; ++i) {
            harness.frames(1);
            y += step;
            harness.touchMove(0, Vec2(kX, y));
        }
        harness.frames(1);
        return y;
    }

    // Belongs to the scene's tree from SetUp on; nothing in the fixture deletes it.
    ScrollLayer* layer = nullptr;
    int starts = 0;
};

TEST_F(ScrollTest, DragStartsAtOnePointTwoUnits) {
    const struct {
        float travel;  // in UI_UNIT
        bool scrolls;
    } cases[] = {{1.1f, false}, {-1.1f, false}, {1.2f, true}, {-1.2f, true}, {3.f, true}};
    for (const auto& c : cases) {
        layer->scrollTo(0.f, 500.f);
        starts = 0;
        harness.touchDown(0, Vec2(kX, 0.f));
        harness.touchMove(0, Vec2(kX, c.travel * unit()));
        EXPECT_EQ(layer->isScrolling(), c.scrolls) << c.travel;
        EXPECT_EQ(starts, c.scrolls ? 1 : 0) << c.travel;
        // The move that starts the drag counts in full, including the part below the threshold:
        // 1.2 units are 33.6 pixels, so the list goes from 500 to 533.6.
        EXPECT_FLOAT_EQ(layer->getPositionY(), c.scrolls ? 500.f + c.travel * unit() : 500.f) << c.travel;
        if (c.scrolls) {
            harness.touchMove(0, Vec2(kX, 2.f * c.travel * unit()));
            EXPECT_EQ(starts, 1) << "once per drag";
        }
        harness.touchUp(0, Vec2(kX, 2.f * c.travel * unit()));
        EXPECT_FALSE(layer->isScrolling());
        // Gives a fling from this lift time to end before the next case.
        harness.advance(0.5);
    }
}

TEST_F(ScrollTest, FlickMovesOnByFifteenPercentOfTheVelocity) {
    layer->scrollTo(0.f, 200.f);
    // The third case is at 366.7 when the finger lifts and would fling to 666.7, beyond its height
    // of 550. In the last case a step of 66.7 exceeds the threshold, so all six count: 1000 - 400
    // = 600, and the fling of 600 ends at 0.
    const struct {
        const char* name;
        float height;
        float step;    // pixels per frame at 60 frames per second
        float expect;  // where the fling ends
    } cases[] = {
        // The first step stays under the threshold: five steps move the list.
        {"2000 px/s up", 1000.f, 2000.f / 60.f, 200.f + 5.f * 2000.f / 60.f + 300.f},
        {"2000 px/s down", 1000.f, -2000.f / 60.f, 1000.f - 5.f * 2000.f / 60.f - 300.f},
        {"clamped at the top", 550.f, 2000.f / 60.f, 550.f},
        {"clamped at the rest position", 1000.f, -4000.f / 60.f, 0.f},
    };
    for (const auto& c : cases) {
        layer->setScrollableHeight(c.height);
        // Downward flicks start from high up, so they have room.
        layer->scrollTo(0.f, c.step > 0.f ? 200.f : 1000.f);
        harness.frames(1);
        const float y = flick(100.f, c.step, 6);
        const float released = layer->getPositionY();
        harness.touchUp(0, Vec2(kX, y));
        harness.advance(0.2);
        // The case that stops at 550 has just 183.3 pixels left after the lift and could not pass
        // 200, while the unclamped flings cover 300.
        if (c.expect != 550.f && c.expect != 0.f) {
            EXPECT_GT(std::abs(layer->getPositionY() - released), 200.f) << c.name << ": eased out, most of the way";
        }
        harness.advance(0.3);
        EXPECT_NEAR(layer->getPositionY(), c.expect, 0.5f) << c.name;
        EXPECT_GE(layer->getPositionY(), 0.f);
        EXPECT_LE(layer->getPositionY(), c.height);
    }
}

TEST_F(ScrollTest, NoFlingAfterTheFingerRested) {
    layer->scrollTo(0.f, 300.f);
    const float y = flick(100.f, 40.f, 5);
    const float rested = layer->getPositionY();
    // Nine frames without movement before the lift use up the speed of the flick, so the list
    // stays at 500.
    harness.advance(0.15);
    harness.touchUp(0, Vec2(kX, y));
    harness.advance(0.5);
    EXPECT_FLOAT_EQ(layer->getPositionY(), rested);
}

TEST_F(ScrollTest, TurningMidDragMeasuresOnlyTheNewDirection) {
    float y = flick(100.f, 40.f, 5);
    ASSERT_FLOAT_EQ(layer->getPositionY(), 200.f);
    // The drag is already running, so steps of 10 pixels move the list although they lie below the
    // threshold: 200 - 30 = 170.
    for (int i = 0; i < 3; ++i) {
        y -= 10.f;
        harness.touchMove(0, Vec2(kX, y));
        harness.frames(1);
    }
    harness.touchUp(0, Vec2(kX, y));
    harness.advance(0.5);
    // 30 pixels in 3 frames: 600 px/s downwards, 90 pixels further.
    EXPECT_NEAR(layer->getPositionY(), 170.f - 90.f, 0.5f);
}

TEST_F(ScrollTest, AFreshDragDoesNotInheritTheLastOnesSpeed) {
    const float y = flick(100.f, 40.f, 5);
    harness.touchUp(0, Vec2(kX, y));
    harness.advance(0.5);
    const float after = layer->getPositionY();
    // A slow second drag in the same direction: 5 pixels a frame.
    harness.touchDown(0, Vec2(kX, 100.f));
    // 40 pixels cross the threshold in one move and count in full; the three steps of 5 bring the
    // sum to 55.
    harness.touchMove(0, Vec2(kX, 140.f));
    harness.frames(1);
    for (int i = 1; i <= 3; ++i) {
        harness.touchMove(0, Vec2(kX, 140.f + 5.f * i));
        harness.frames(1);
    }
    harness.touchUp(0, Vec2(kX, 155.f));
    const float released = layer->getPositionY();
    harness.advance(0.5);
    EXPECT_FLOAT_EQ(released, after + 55.f);
    // 55 pixels in 4 frames: 825 px/s, so 123.75 pixels further.
    EXPECT_NEAR(layer->getPositionY() - released, 123.75f, 0.5f) << "the fling follows this drag only";
}

TEST_F(ScrollTest, RefusedTouches) {
    struct Setup {
        const char* name;
        float height;
        bool locked;
        Size size;
        Vec2 down;
        bool taken;
    };
    const Setup cases[] = {
        {"nothing to scroll", 0.f, false, Size::ZERO, {kX, 100.f}, false},
        {"locked", 1000.f, true, Size::ZERO, {kX, 100.f}, false},
        {"outside the list's screen area", 1000.f, false, Size(720.f, 600.f), {kX, 700.f}, false},
        {"inside the list's screen area", 1000.f, false, Size(720.f, 600.f), {kX, 500.f}, true},
        {"zero size takes everything", 1000.f, false, Size::ZERO, {kX, 1200.f}, true},
    };
    for (const auto& c : cases) {
        // A jump also stops a fling that the case before may have left, since its lift is followed
        // by a single frame.
        layer->scrollTo(0.f, 0.f);
        layer->setScrollableHeight(c.height);
        layer->setContentSize(c.size);
        c.locked ? layer->lock() : layer->unlock();
        harness.touchDown(0, c.down);
        // 100 pixels are well past the threshold, so a list that stays at 0 has refused the touch
        // itself.
        harness.touchMove(0, c.down + Vec2(0.f, 100.f));
        EXPECT_FLOAT_EQ(layer->getPositionY(), c.taken ? 100.f : 0.f) << c.name;
        harness.touchUp(0, c.down + Vec2(0.f, 100.f));
        harness.frames(1);
    }
}

TEST_F(ScrollTest, LockingKeepsARunningFlingGoing) {
    const float y = flick(100.f, 40.f, 5);
    harness.touchUp(0, Vec2(kX, y));
    // The lock comes after the lift and so meets a running fling: 200 dragged plus 0.15 * 2400 =
    // 360 ends at 560.
    layer->lock();
    harness.advance(0.5);
    EXPECT_NEAR(layer->getPositionY(), 200.f + 0.15f * 2400.f, 0.5f);
}

TEST_F(ScrollTest, ScrollToMovesOrJumps) {
    layer->scrollTo(0.3f, 400.f);
    harness.advance(0.1);
    const float partWay = layer->getPositionY();
    // At constant speed a third of the time would give about 133 pixels, so a value above 200
    // shows the easing.
    EXPECT_GT(partWay, 200.f) << "eased out: fast at first";
    EXPECT_LT(partWay, 400.f);
    layer->scrollTo(0.f, 50.f);
    EXPECT_FLOAT_EQ(layer->getPositionY(), 50.f);
    harness.advance(0.5);
    EXPECT_FLOAT_EQ(layer->getPositionY(), 50.f) << "the jump stopped the running scroll";
    layer->scrollTo(0.f, 5000.f);
    // The limit takes effect when a frame runs, so the position is read after one.
    harness.frames(1);
    EXPECT_FLOAT_EQ(layer->getPositionY(), 1000.f) << "clamped every frame";
}

TEST_F(ScrollTest, ButtonsInTheListStillClick) {
    int clicks = 0;
    Button* row = countingButton(clicks, -1);
    row->setPosition(kX, 300.f);
    layer->addChild(row);
    // Replaces the counting callback from SetUp, so starts does not change in this test.
    layer->setOnStartScrollCallback([row] { row->forceRelease(); });
    harness.frames(1);

    harness.tap(Vec2(kX, 300.f));
    EXPECT_EQ(clicks, 1) << "a tap on a row clicks";
    EXPECT_FLOAT_EQ(layer->getPositionY(), 0.f);

    harness.touchDown(0, Vec2(kX, 300.f));
    // 10 pixels do not start a drag. The next move, 56 pixels from the touch point, does, and the
    // callback releases the row before the finger goes up.
    harness.touchMove(0, Vec2(kX, 310.f));
    harness.touchMove(0, Vec2(kX, 300.f + 2.f * unit()));
    EXPECT_TRUE(layer->isScrolling());
    EXPECT_FALSE(row->isPressed()) << "the owner releases the rows when the drag starts";
    harness.touchUp(0, Vec2(kX, 300.f + 2.f * unit()));
    EXPECT_EQ(clicks, 1) << "a drag that started on a row does not click it";
}

}  // namespace
