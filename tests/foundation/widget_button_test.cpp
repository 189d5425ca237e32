/*
 * Checks how a button turns touches into clicks: its touch zone, press sequences, locks, listener
 * order, removal in mid-press and the pressed look. The tests send touches through the shared
 * harness, let frames or time pass, and then read the click counter, the lock ids or the
 * container's scale. The fixture puts one button in the middle of the scene, and tests that need a
 * second one add it with its own counter. Time must run past the press animation before a scale
 * reaches its resting value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Scene.h"
#include "foundation/Button.h"
#include "foundation/Utils.h"
#include "tests/foundation/widget_fixture.h"
#include "tests/support/engine/LogCapture.h"

namespace {

using engine::Node;
using engine::Size;
using engine::Vec2;
using widgets_test::WidgetTest;

// Fixture with one 100 × 60 counting button of priority -1 at the centre of the 720 × 1280 frame.
// The scene holds the button, so the raw pointer is good only while the button stays a child or a
// test retains it.
class ButtonTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        button = countingButton(clicks);
        button->setPosition(360.f, 640.f);
        scene->addChild(button);
        harness.frames(1);
    }

    // Reads the container and not the button, since the press animation shows up in that child's
    // scale.
    float contentScale() const { return button->getContainer()->getScaleX(); }

    int clicks = 0;
    Button* button = nullptr;
};

TEST_F(ButtonTest, BuildsTheNamedTreeAroundItsContent) {
    Node* container = button->getChildByName(Button::kContainerName);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getLocalZOrder(), 0);
    EXPECT_TRUE(container->isCascadeOpacityEnabled());
    EXPECT_TRUE(button->isCascadeOpacityEnabled());
    Node* content = container->getChildByName(Button::kContentName);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content, button->getContent());
    EXPECT_EQ(button->getContentSize(), Size(100.f, 60.f));
    EXPECT_EQ(container->getContentSize(), Size(100.f, 60.f));
}

// Checks each point by asking isInTouchZone() and by a real tap, so geometry and touch handling
// must agree. The zone is 360 ± 50 across and 640 ± 30 up, which makes 410 a hit and 410.5 a miss.
// The point (440, 680) would hit only if the zone began at the button's position and ran up and
// right from there.
TEST_F(ButtonTest, TouchZoneIsTheContentBoxAroundTheButtonsOrigin) {
    const struct {
        Vec2 point;
        bool inside;
    } cases[] = {
        {{360.f, 640.f}, true},
        {{310.f, 610.f}, true},   // corners count
        {{410.f, 670.f}, true},
        {{410.5f, 640.f}, false},
        {{360.f, 609.5f}, false},
        {{440.f, 680.f}, false},  // the button's content rectangle is not the zone
    };
    for (const auto& c : cases) {
        EXPECT_EQ(button->isInTouchZone(c.point), c.inside) << c.point.x << ", " << c.point.y;
        const int before = clicks;
        harness.tap(c.point);
        EXPECT_EQ(clicks - before, c.inside ? 1 : 0) << c.point.x << ", " << c.point.y;
        harness.frames(5);
    }
}

TEST_F(ButtonTest, ZoneFollowsScaleAndRotationOfParents) {
    Node* holder = Node::create();
    holder->setPosition(100.f, 100.f);
    holder->setScale(2.f);
    holder->setRotation(90.f);
    scene->addChild(holder);
    int held = 0;
    Button* inner = countingButton(held);
    holder->addChild(inner);
    harness.frames(1);
    // Rotated by a quarter turn and doubled: 120 wide, 200 tall on screen.
    EXPECT_TRUE(inner->isInTouchZone(Vec2(100.f + 59.f, 100.f + 99.f)));
    // The same offsets swapped: 99 across is past the half width of 60. A zone that scaled but
    // ignored the rotation would reach 100 sideways and accept this point.
    EXPECT_FALSE(inner->isInTouchZone(Vec2(100.f + 99.f, 100.f + 59.f)));
}

// A click needs a press that begins inside and a finger that is inside when it lifts; what happens
// in between doesn't matter, so leaving and coming back still counts.
TEST_F(ButtonTest, PressSequencesGiveClicksOnlyWhenLiftedInside) {
    const Vec2 in(360.f, 640.f);
    const Vec2 out(600.f, 640.f);
    struct Step {
        enum Kind { Down, Move, Up, Cancel } kind;
        int finger;
        Vec2 point;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
        int clicks;
    } cases[] = {
        {"tap", {{Step::Down, 0, in}, {Step::Up, 0, in}}, 1},
        {"second finger", {{Step::Down, 1, in}, {Step::Up, 1, in}}, 0},
        {"move out and lift", {{Step::Down, 0, in}, {Step::Move, 0, out}, {Step::Up, 0, out}}, 0},
        {"move out and back", {{Step::Down, 0, in}, {Step::Move, 0, out}, {Step::Move, 0, in}, {Step::Up, 0, in}}, 1},
        {"begins outside, ends inside", {{Step::Down, 0, out}, {Step::Move, 0, in}, {Step::Up, 0, in}}, 0},
        {"cancelled inside counts as ended", {{Step::Down, 0, in}, {Step::Cancel, 0, in}}, 1},
    };
    for (const auto& c : cases) {
        clicks = 0;
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Step::Down: harness.touchDown(s.finger, s.point); break;
                case Step::Move: harness.touchMove(s.finger, s.point); break;
                case Step::Up: harness.touchUp(s.finger, s.point); break;
                case Step::Cancel: harness.touchCancel(s.finger, s.point); break;
            }
            harness.frames(1);
        }
        EXPECT_EQ(clicks, c.clicks) << c.name;
        EXPECT_FALSE(button->isPressed()) << c.name;
        // Lets the release animation end, so the next sequence starts from a button at rest.
        harness.advance(0.2);
    }
}

// The animation lasts 0.05 s in countingButton(), so each 0.1 s step reaches its end value.
// Pressed and inside are separate states: sliding out keeps the press but lets the content grow
// back.
TEST_F(ButtonTest, ContentShrinksWhileTheFingerIsInsideAndGrowsBackOutside) {
    harness.touchDown(0, Vec2(360.f, 640.f));
    harness.advance(0.1);
    EXPECT_FLOAT_EQ(contentScale(), 0.85f);
    harness.touchMove(0, Vec2(600.f, 640.f));
    EXPECT_TRUE(button->isPressed());
    EXPECT_FALSE(button->isInside());
    harness.advance(0.1);
    EXPECT_FLOAT_EQ(contentScale(), 1.f);
    harness.touchMove(0, Vec2(365.f, 645.f));
    harness.advance(0.1);
    EXPECT_FLOAT_EQ(contentScale(), 0.85f);
    harness.touchUp(0, Vec2(365.f, 645.f));
    EXPECT_EQ(clicks, 1) << "the click comes before the release animation";
    // No time has passed since the lift, so the scale is still that of the press.
    EXPECT_FLOAT_EQ(contentScale(), 0.85f);
    harness.advance(0.1);
    EXPECT_FLOAT_EQ(contentScale(), 1.f);
}

// Locks behave as a set of ids, not as a counter: locking 5 twice and freeing it once opens the
// button, while 5 and 7 must both be freed.
TEST_F(ButtonTest, LockIdsAreHeldOnceEach) {
    const struct {
        const char* name;
        std::vector<int> locks;
        std::vector<int> unlocks;
        bool locked;
    } cases[] = {
        {"one id twice, freed once", {5, 5}, {5}, false},
        {"two ids, one freed", {5, 7}, {5}, true},
        {"two ids, both freed", {5, 7}, {7, 5}, false},
        {"screen lock", {-1}, {}, true},
        {"unknown id freed", {-1}, {8}, true},
        {"nothing held", {}, {3}, false},
    };
    for (const auto& c : cases) {
        for (int id : c.locks) button->lock(id);
        for (int id : c.unlocks) button->unlock(id);
        EXPECT_EQ(button->isLocked(), c.locked) << c.name;
        clicks = 0;
        harness.tap(Vec2(360.f, 640.f));
        EXPECT_EQ(clicks, c.locked ? 0 : 1) << c.name;
        // Walks over a copy, because unlock() changes the held ids during the loop. Leftover locks
        // would otherwise carry into the next case.
        for (int id : std::vector<int>(button->getLockIds())) button->unlock(id);
        harness.advance(0.2);
    }
}

// The lock drops the press for good: unlocking before the finger lifts doesn't bring it back, so
// the late touchUp gives no click.
TEST_F(ButtonTest, LockingAPressedButtonReleasesItWithoutAClick) {
    harness.touchDown(0, Vec2(360.f, 640.f));
    harness.advance(0.1);
    button->lock(-1);
    EXPECT_FALSE(button->isPressed());
    harness.advance(0.1);
    EXPECT_FLOAT_EQ(contentScale(), 1.f);
    button->unlock(-1);
    harness.touchUp(0, Vec2(360.f, 640.f));
    EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, TriggerClicksEvenWhenLocked) {
    button->lock(7);
    button->trigger();
    EXPECT_EQ(clicks, 1);
    button->setOnClick(nullptr);
    button->trigger();
    EXPECT_EQ(clicks, 1) << "no callback, nothing to run";
}

TEST_F(ButtonTest, InvisibleButtonsLetTheTouchThrough) {
    int behind = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Claims the touches that get this far, so behind counts taps that no button swallowed.
    // Priority 100 puts it after the buttons, whose values are negative.
    listener->onTouchBegan = [&behind](engine::Touch*, engine::Event*) {
        ++behind;
        return true;
    };
    harness.director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 100);

    Node* parent = Node::create();
    scene->addChild(parent);
    int inner = 0;
    Button* hidden = countingButton(inner);
    hidden->setPosition(100.f, 100.f);
    parent->addChild(hidden);
    // Hides the parent and leaves the button's own flag alone, so the button has to take its
    // ancestors' visibility into account.
    parent->setVisible(false);
    harness.frames(1);

    harness.tap(Vec2(100.f, 100.f));
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(behind, 1) << "an invisible button claims nothing";
    parent->setVisible(true);
    harness.tap(Vec2(100.f, 100.f));
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(behind, 1) << "a visible button swallows its touch";
}

// Both buttons cover the same spot, so only the priority decides. Once locked, the front button
// must refuse the touch instead of swallowing it, or the one below would stay dead.
TEST_F(ButtonTest, LowerPriorityValueIsAskedFirstAndSwallows) {
    int front = 0;
    Button* first = countingButton(front, -8);
    first->setPosition(360.f, 640.f);
    scene->addChild(first);
    harness.frames(1);
    harness.tap(Vec2(360.f, 640.f));
    EXPECT_EQ(front, 1);
    EXPECT_EQ(clicks, 0) << "the -1 button under the -8 one gets nothing";
    first->lock(7);
    harness.tap(Vec2(360.f, 640.f));
    EXPECT_EQ(clicks, 1) << "a locked button passes the touch on";
}

TEST_F(ButtonTest, ListenerLivesOnlyWhileInTheScene) {
    engine::EventDispatcher* dispatcher = harness.director()->getEventDispatcher();
    const size_t listening = dispatcher->getListenerCount(engine::EventListenerTouchOneByOne::LISTENER_ID);
    // Keeps the button alive while it has no parent; release() is due once the scene holds it
    // again.
    button->retain();
    button->removeFromParent();
    EXPECT_EQ(dispatcher->getListenerCount(engine::EventListenerTouchOneByOne::LISTENER_ID), listening - 1);
    button->lock(2);
    scene->addChild(button);
    button->release();
    EXPECT_EQ(dispatcher->getListenerCount(engine::EventListenerTouchOneByOne::LISTENER_ID), listening);
    EXPECT_TRUE(button->isLockedBy(2)) << "locks survive leaving the scene";
}

// The finger lifts while the button is out of the scene, where it has no listener to hear of it.
// The press and the 0.85 scale must be cleared without that event, or the button would come back
// stuck.
TEST_F(ButtonTest, LeavingWhilePressedComesBackAtRest) {
    harness.touchDown(0, Vec2(360.f, 640.f));
    harness.advance(0.1);
    button->retain();
    button->removeFromParent();
    harness.touchUp(0, Vec2(360.f, 640.f));
    scene->addChild(button);
    button->release();
    harness.advance(0.1);
    EXPECT_FALSE(button->isPressed());
    EXPECT_FLOAT_EQ(contentScale(), 1.f);
    EXPECT_EQ(clicks, 0);
    harness.tap(Vec2(360.f, 640.f));
    EXPECT_EQ(clicks, 1);
}

// The callback takes away the node that is still handling the touch, first alone and then together
// with its scene. The callback's captures have to stay valid until it returns.
TEST_F(ButtonTest, ClickThatRemovesTheButtonOrReplacesTheSceneIsSafe) {
    Button* selfRemoving = Button::create(nullptr, box(80.f, 80.f), Button::PressBehaviour{}, -2);
    selfRemoving->setOnClick([selfRemoving] { selfRemoving->removeFromParent(); });
    selfRemoving->setPosition(100.f, 100.f);
    scene->addChild(selfRemoving);
    harness.frames(1);
    harness.tap(Vec2(100.f, 100.f));
    harness.frames(2);
    EXPECT_EQ(scene->getChildrenCount(), 1u);

    button->setOnClick([this] {
        button->removeFromParent();
        // The new scene is created before the old one is replaced, so the final pointer comparison
        // can't meet a reused address.
        harness.director()->replaceScene(engine::Scene::create());
    });
    harness.tap(Vec2(360.f, 640.f));
    harness.frames(3);
    EXPECT_NE(harness.runningScene(), scene);
}

TEST_F(ButtonTest, PressedNodeFadesInOrSwapsAtOnce) {
    // The two durations take different paths: 0.1 fades the pressed node in over the normal look,
    // while 0 hides the normal look at once.
    for (float duration : {0.1f, 0.f}) {
        Node* look = box(100.f, 60.f);
        Node* pressedLook = box(100.f, 60.f);
        int n = 0;
        Button* swap = Button::create([&n] { ++n; }, look, Button::PressBehaviour{1, duration, 1.f, pressedLook}, -3);
        swap->setPosition(100.f, 1000.f);
        scene->addChild(swap);
        harness.frames(1);
        ASSERT_EQ(swap->getContainer()->getChildByName(Button::kPressedNodeName), pressedLook);
        EXPECT_FALSE(pressedLook->isVisible());

        harness.touchDown(0, Vec2(100.f, 1000.f));
        EXPECT_TRUE(pressedLook->isVisible());
        if (duration > 0.f) {
            EXPECT_EQ(pressedLook->getOpacity(), 0);
            EXPECT_TRUE(look->isVisible());
        } else {
            EXPECT_FALSE(look->isVisible());
        }
        harness.advance(0.2);
        EXPECT_EQ(pressedLook->getOpacity(), 255);
        harness.touchUp(0, Vec2(100.f, 1000.f));
        EXPECT_EQ(n, 1);
        harness.advance(0.2);
        EXPECT_FALSE(pressedLook->isVisible()) << duration;
        EXPECT_TRUE(look->isVisible());
        EXPECT_FLOAT_EQ(swap->getContainer()->getScaleX(), 1.f) << "no scaling with a pressed node";
        // Frees the spot for the next round's button, which has the same position and priority,
        // before n goes out of scope.
        swap->removeFromParent();
    }
}

// Null content makes create() return null, while a missing picture still gives a placeholder. With
// the height passed as 0, the placeholder comes out square at 120 × 120, so there is a zone to
// tap.
TEST_F(ButtonTest, BadInputStillGivesAWorkingButton) {
    engine::testing::LogCapture log;
    EXPECT_EQ(Button::create(nullptr, nullptr, Button::PressBehaviour{}, 0), nullptr);

    Node* missing = Utils::createNodeWithSprite("ui/no_such_picture.png", Size(120.f, 0.f), Vec2::ANCHOR_MIDDLE);
    int n = 0;
    Button* placeholder = Button::create([&n] { ++n; }, missing, Button::PressBehaviour{1, 0.1f, 1.f, nullptr}, -4);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->getContentSize(), Size(120.f, 120.f)) << "the placeholder picture gives the button a size";
    placeholder->setPosition(200.f, 300.f);
    scene->addChild(placeholder);
    harness.frames(1);
    harness.tap(Vec2(200.f, 300.f));
    EXPECT_EQ(n, 1);
    EXPECT_GE(log.warnings(), 1u);
}

}  // namespace
