/*
 * Sends touches, the back key and custom events through the dispatcher and checks who hears them,
 * in what order and until when. Most listeners write "name:phase" lines into the fixture's
 * journal, so a comparison also catches calls that should not have come. A touch goes down, may
 * move, then ends or is cancelled, and what a listener returns from its began callback decides
 * whether it hears the later phases. Several tests remove nodes, listeners or scenes in the middle
 * of this, to pin down how long each of them lives and stays registered.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"
#include "engine/platform/GLView.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace engine {
namespace {

// The position rarely matters: the journal listeners test no bounds and claim or refuse wherever
// the touch falls.
constexpr Vec2 kPoint{100.f, 100.f};

/// Builds touch listeners that write "name:phase" into a journal and claim
/// (or not) as configured.
class EventTest : public testing::EngineTest {
protected:
    // Listeners tied to a node act only while that node is on the running scene, so each test
    // starts with one in place.
    void SetUp() override { harness.runWithScene(Scene::create()); }

    EventDispatcher* dispatcher() { return harness.director()->getEventDispatcher(); }

    // Returns a listener that is not yet registered, so the caller chooses its priority or node.
    // `claims` is what onTouchBegan returns: with false the listener sees the start of the touch
    // and nothing after it. The callbacks capture the fixture to reach the journal, so they must
    // not run after the test is gone.
    EventListenerTouchOneByOne* makeListener(const std::string& name, bool claims = false, bool swallows = false) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallows);
        listener->onTouchBegan = [this, name, claims](Touch*, Event*) {
            journal.push_back(name + ":began");
            return claims;
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { journal.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { journal.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { journal.push_back(name + ":cancelled"); };
        return listener;
    }
    void addFixed(const std::string& name, int priority, bool claims = false, bool swallows = false) {
        dispatcher()->addEventListenerWithFixedPriority(makeListener(name, claims, swallows), priority);
    }
    // Siblings with equal z are ordered by when they were added, so the order of the calls to this
    // helper is part of what a test sets up. The parent holds the node; the returned pointer is
    // borrowed.
    Node* addNode(Node* parent, const std::string& name, int z = 0, bool claims = false, bool swallows = false) {
        Node* node = Node::create();
        node->setName(name);
        parent->addChild(node, z);
        dispatcher()->addEventListenerWithSceneGraphPriority(makeListener(name, claims, swallows), node);
        return node;
    }

    std::vector<std::string> journal;
};

// Every listener refuses the touch, so it travels the whole chain. Negative priorities come first,
// lowest ahead: -5, -1. Nodes follow from front to back: D is lifted by its global z of 10, E lies
// over its parent B, B was added after A, the scene lies under these, and C with z -1 lies behind
// even its parent. Positive priorities close the list, where f1 and f1b share the value 1 and keep
// the order they were added in.
TEST_F(EventTest, TouchOrderIsNegativeFixedThenFrontMostNodesThenPositiveFixed) {
    Scene* scene = harness.runningScene();
    Node* d = addNode(scene, "D");
    d->setGlobalZOrder(10.f);
    addNode(scene, "A");
    Node* b = addNode(scene, "B");
    addNode(b, "E");
    addNode(scene, "C", -1);
    dispatcher()->addEventListenerWithSceneGraphPriority(makeListener("scene"), scene);
    addFixed("f3", 3);
    addFixed("f1", 1);
    addFixed("f-1", -1);
    addFixed("f1b", 1);
    addFixed("f-5", -5);

    harness.touchDown(0, kPoint);
    EXPECT_EQ(journal, (std::vector<std::string>{"f-5:began", "f-1:began", "D:began", "E:began", "B:began", "A:began",
                                                 "scene:began", "C:began", "f1:began", "f1b:began", "f3:began"}));
}

TEST_F(EventTest, ClaimingAndSwallowingDecideWhoElseSeesTheTouch) {
    struct Case {
        const char* what;
        bool firstClaims;
        bool firstSwallows;
        std::vector<std::string> expected;
    };
    // Swallowing counts only together with a claim. In the third case the first listener swallows
    // but returns false, so the second still gets the touch and, having claimed it, its end as
    // well.
    const Case cases[] = {
        {"claimed and swallowed stops the rest", true, true, {"first:began", "first:ended"}},
        {"claimed without swallowing passes on", true, false,
         {"first:began", "second:began", "first:ended", "second:ended"}},
        {"a refused began passes on even when swallowing", false, true,
         {"first:began", "second:began", "second:ended"}},
    };
    for (const Case& c : cases) {
        // Listeners from the previous round would otherwise still be registered and write into
        // this round's journal.
        dispatcher()->removeAllEventListeners();
        journal.clear();
        addFixed("first", -2, c.firstClaims, c.firstSwallows);
        addFixed("second", -1, true, false);
        harness.tap(kPoint);
        EXPECT_EQ(journal, c.expected) << c.what;
    }
}

// Both listeners see the start, because the first one refuses and so holds nothing back. From then
// on only the one that returned true is called, whether the touch ends normally or is cancelled.
TEST_F(EventTest, MovedAndEndedGoOnlyToListenersThatClaimed) {
    addFixed("refuses", -2, false);
    addFixed("claims", -1, true);
    harness.touchDown(3, kPoint);
    harness.touchMove(3, {110, 120});
    harness.touchUp(3, {120, 140});
    harness.touchMove(3, {1, 1});  // finger is up: ignored
    EXPECT_EQ(journal, (std::vector<std::string>{"refuses:began", "claims:began", "claims:moved", "claims:ended"}));

    journal.clear();
    harness.touchDown(4, kPoint);
    harness.touchCancel(4, kPoint);
    EXPECT_EQ(journal, (std::vector<std::string>{"refuses:began", "claims:began", "claims:cancelled"}));
}

TEST_F(EventTest, ViewTracksFingersAndCancelsThemAll) {
    addFixed("claims", -1, true);
    harness.touchDown(1, kPoint);
    // Ignored because finger 1 is already down: the journal shows two began lines for three calls.
    harness.touchDown(1, {5, 5});  // the same finger cannot go down twice
    harness.touchDown(2, kPoint);
    EXPECT_EQ(harness.view()->getActiveTouchCount(), 2u);
    // Each finger still down gets its own cancel, so two active touches give two cancelled lines.
    harness.view()->cancelAllTouches();
    EXPECT_EQ(harness.view()->getActiveTouchCount(), 0u);
    EXPECT_EQ(journal, (std::vector<std::string>{"claims:began", "claims:began", "claims:cancelled",
                                                 "claims:cancelled"}));
}

TEST_F(EventTest, TouchCarriesWorldLocationsAndItsHistory) {
    std::vector<Vec2> seen;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    listener->onTouchMoved = [&](Touch* t, Event*) {
        EXPECT_EQ(t->getId(), 7);
        // Overwritten on each move, so the checks below see the second move: now (50, 60), before
        // it (30, 40), start (10, 20). The start stays fixed while the previous location follows
        // one step behind.
        seen = {t->getLocation(), t->getPreviousLocation(), t->getStartLocation()};
    };
    dispatcher()->addEventListenerWithFixedPriority(listener, -1);
    harness.touchDown(7, {10, 20});
    harness.touchMove(7, {30, 40});
    harness.touchMove(7, {50, 60});
    // Stops the test if no move arrived, since the lines below index into the vector.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], Vec2(50, 60));
    EXPECT_EQ(seen[1], Vec2(30, 40));
    EXPECT_EQ(seen[2], Vec2(10, 20));
}

TEST_F(EventTest, ListenersRemovedDuringDispatchAreSkippedAndAddedOnesWaitForTheNextTouch) {
    auto* late = makeListener("late");
    auto* victim = makeListener("victim");
    auto* remover = makeListener("remover");
    remover->onTouchBegan = [&](Touch*, Event*) {
        journal.push_back("remover:began");
        dispatcher()->removeEventListener(victim);
        // Priority -3 would place this listener ahead of the one now running, yet it still waits
        // for the next touch. The check keeps the second touch from adding it again, which would
        // be refused with an error.
        if (!late->isRegistered()) dispatcher()->addEventListenerWithFixedPriority(late, -3);
        return false;
    };
    dispatcher()->addEventListenerWithFixedPriority(remover, -2);
    dispatcher()->addEventListenerWithFixedPriority(victim, -1);

    harness.touchDown(0, kPoint);
    // The victim at -1 was due right after the remover at -2, but was removed before its turn
    // came.
    EXPECT_EQ(journal, (std::vector<std::string>{"remover:began"}));
    harness.touchUp(0, kPoint);

    journal.clear();
    harness.touchDown(1, kPoint);
    // The late listener is now sorted in by its priority, so it comes before the remover that
    // added it.
    EXPECT_EQ(journal, (std::vector<std::string>{"late:began", "remover:began"}));
}

TEST_F(EventTest, SceneGraphListenersFollowTheirNodeNotItsVisibility) {
    // Held by the test because the node leaves its parent and is added again further down.
    const RefPtr<Node> node(Node::create());
    // Registered just once: the same listener falls silent and wakes again as its node leaves,
    // returns, pauses and resumes. It refuses the touch, so a tap shows up as a single began line.
    dispatcher()->addEventListenerWithSceneGraphPriority(makeListener("node"), node);
    harness.tap(kPoint);
    EXPECT_TRUE(journal.empty()) << "inactive before the node enters";

    harness.runningScene()->addChild(node);
    node->setVisible(false);
    harness.tap(kPoint);
    EXPECT_EQ(journal, (std::vector<std::string>{"node:began"})) << "hidden nodes still listen";

    journal.clear();
    node->removeFromParent();
    harness.tap(kPoint);
    EXPECT_TRUE(journal.empty()) << "inactive after the node left";

    harness.runningScene()->addChild(node);
    node->pause();
    harness.tap(kPoint);
    EXPECT_TRUE(journal.empty()) << "a paused node's listeners rest";
    node->resume();
    harness.tap(kPoint);
    EXPECT_EQ(journal, (std::vector<std::string>{"node:began"}));
}

TEST_F(EventTest, AClaimedTouchEndsAsCancelledWhenItsListenerCannotActAnyMore) {
    // A press on a node that is paused, disabled or taken off the scene
    // before the finger lifts: the listener still hears that the touch is
    // over (as "cancelled"), and lets go of it.
    struct Case {
        const char* what;
        std::function<void(Node*, EventListener*)> interrupt;
    };
    const std::vector<Case> cases = {
        {"paused", [](Node* node, EventListener*) { node->pause(); }},
        {"disabled", [](Node*, EventListener* listener) { listener->setEnabled(false); }},
        {"off the scene", [](Node* node, EventListener*) { node->removeFromParent(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        journal.clear();
        const RefPtr<Node> node(Node::create());
        harness.runningScene()->addChild(node);
        const RefPtr<EventListenerTouchOneByOne> listener(makeListener("node", true, true));
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        harness.touchDown(0, kPoint);
        // This move proves the claim is working before the interruption. The next one must not
        // arrive as "moved", since by then the listener can no longer act.
        harness.touchMove(0, {110, 110});
        c.interrupt(node, listener);
        harness.touchMove(0, {120, 120});
        harness.touchUp(0, {120, 120});
        // Exactly one cancelled line and no ended line, however the press was interrupted.
        EXPECT_EQ(journal, (std::vector<std::string>{"node:began", "node:moved", "node:cancelled"}));
        EXPECT_TRUE(listener->getClaimedTouches().empty()) << "the touch is not kept";
        // Clears the scene for the next case; in the third case the node is already off it.
        node->removeFromParent();
    }
}

TEST_F(EventTest, ANodesOwnListenersLiveWhileItRunsAndEndItsPressWhenItLeaves) {
    const RefPtr<Node> node(Node::create());
    const RefPtr<EventListenerTouchOneByOne> touch(makeListener("node", true, true));
    // The node keeps the listener and its priority itself and hands them to the dispatcher only
    // while it is on the scene. This differs from the scene-graph listeners above, which are given
    // to the dispatcher directly.
    node->addEventListener(touch, -1);
    int custom = 0;
    node->addCustomEventListener("ping", [&custom](EventCustom*) { ++custom; });
    EXPECT_FALSE(touch->isRegistered()) << "registered when the node enters";

    harness.runningScene()->addChild(node);
    EXPECT_TRUE(touch->isRegistered());
    dispatcher()->dispatchCustomEvent("ping");
    EXPECT_EQ(custom, 1);

    // Removed in the middle of a press: the press is cancelled at once, and
    // the touch's end later reaches nobody.
    harness.touchDown(0, kPoint);
    // Leaving the scene unregisters the listener, so the cancel has to be sent now: by the time
    // the finger lifts, nothing is there to receive it.
    node->removeFromParent();
    EXPECT_EQ(journal, (std::vector<std::string>{"node:began", "node:cancelled"}));
    EXPECT_FALSE(touch->isRegistered());
    EXPECT_TRUE(touch->getClaimedTouches().empty());
    harness.touchUp(0, kPoint);
    dispatcher()->dispatchCustomEvent("ping");
    EXPECT_EQ(custom, 1) << "nothing listens off the scene";
    EXPECT_EQ(journal.size(), 2u);

    // Back on the scene it listens again, with its fixed priority.
    journal.clear();
    harness.runningScene()->addChild(node);
    // Added after the node came back, yet called first: -2 goes before the -1 that the node
    // restored. It refuses the touch, so it adds only its began line.
    addFixed("before", -2);
    harness.tap(kPoint);
    EXPECT_EQ(journal, (std::vector<std::string>{"before:began", "node:began", "node:ended"}));
}

TEST_F(EventTest, ADestroyedNodeLeavesNoListenerBehind) {
    {
        Node* node = Node::create();
        node->addCustomEventListener("ping", [](EventCustom*) {});
        node->addEventListener(makeListener("node", true));
        harness.runningScene()->addChild(node);
        // Custom listeners are counted under their event name, touch listeners under the id of
        // their type.
        EXPECT_EQ(dispatcher()->getListenerCount("ping"), 1u);
        EXPECT_EQ(dispatcher()->getListenerCount(EventListenerTouchOneByOne::LISTENER_ID), 1u);
        node->removeFromParent();
    }
    // After this frame the node no longer exists, which is why its pointer is confined to the
    // block above.
    harness.frames(1);  // the pool lets the node go
    EXPECT_EQ(dispatcher()->getListenerCount("ping"), 0u);
    EXPECT_EQ(dispatcher()->getListenerCount(EventListenerTouchOneByOne::LISTENER_ID), 0u);
}

TEST_F(EventTest, AButtonRemovingItselfInItsOwnCallbackIsSafe) {
    // Like the game's buttons: a fixed-priority listener owned by the node,
    // whose handler captures the raw node and keeps using it after removal.
    Node* button = Node::create();
    button->setName("button");
    harness.runningScene()->addChild(button);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    std::string seen;
    // The listener is captured as a plain pointer: a counted reference held inside its own
    // callback would keep it alive for good. The handler removes the listener and the node and
    // then uses both, so both must last until it returns.
    listener->onTouchEnded = [button, listener, &seen, this](Touch*, Event*) {
        dispatcher()->removeEventListener(listener);
        button->removeFromParent();
        seen = button->getName();  // ASan: the node must still be alive here
        listener->setEnabled(false);
    };
    dispatcher()->addEventListenerWithFixedPriority(listener, -1);
    harness.tap(kPoint);
    EXPECT_EQ(seen, "button");
    harness.frames(1);
    // The node had already left its parent during the tap; this frame lets the pool release what
    // was kept alive for the handler.
    EXPECT_EQ(harness.runningScene()->getChildrenCount(), 0u);
}

TEST_F(EventTest, ANodeReplacingTheSceneFromItsOwnListenerIsSafe) {
    Scene* first = harness.runningScene();
    Node* node = Node::create();
    first->addChild(node);
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [](Touch*, Event*) { return true; };
    int ended = 0;
    listener->onTouchEnded = [node, &ended](Touch*, Event*) {
        // Only queued, so the removal on the next line still takes the node out of the old scene.
        Director::getInstance()->replaceScene(Scene::create());
        node->removeFromParent();
        ++ended;
        EXPECT_EQ(node->getParent(), nullptr);
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
    harness.tap(kPoint);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(harness.runningScene(), first) << "the swap waits for the next frame";
    harness.frames(2);
    // `first` may be destroyed by now and serves only as an address. The new scene was created
    // while the old one was still alive, so the two cannot share one.
    EXPECT_NE(harness.runningScene(), first);
    EXPECT_EQ(dispatcher()->getListenerCount(EventListenerTouchOneByOne::LISTENER_ID), 0u)
        << "the destroyed node took its listener along";
}

TEST_F(EventTest, ListenersWithoutTheirCallbacksOrRegisteredTwiceAreRefused) {
    testing::LogCapture log(LogLevel::Error);
    auto* empty = EventListenerTouchOneByOne::create();
    // With no callbacks set the listener could never react, so the dispatcher refuses it and logs
    // the first of the two errors.
    dispatcher()->addEventListenerWithFixedPriority(empty, -1);
    EXPECT_FALSE(empty->isRegistered());
    auto* listener = makeListener("once");
    dispatcher()->addEventListenerWithFixedPriority(listener, -1);
    // A second registration is refused even with another priority. If it had been accepted, the
    // touch would be reported twice.
    dispatcher()->addEventListenerWithFixedPriority(listener, -2);
    harness.touchDown(0, kPoint);
    EXPECT_EQ(journal, (std::vector<std::string>{"once:began"}));
    EXPECT_EQ(log.errors(), 2u) << log.joined();
}

TEST_F(EventTest, BackKeyReachesKeyboardListeners) {
    std::vector<KeyCode> released;
    auto* keyboard = EventListenerKeyboard::create();
    // Setting the release callback alone is enough for a keyboard listener to be accepted.
    keyboard->onKeyReleased = [&](KeyCode key, Event*) { released.push_back(key); };
    dispatcher()->addEventListenerWithSceneGraphPriority(keyboard, harness.runningScene());
    harness.backKey();
    EXPECT_EQ(released, (std::vector<KeyCode>{KeyCode::KEY_BACK}));
}

TEST_F(EventTest, CustomEventsAreDeliveredByNameWithTheirUserData) {
    std::vector<std::string> seen;
    int payload = 42;
    auto* fixed = dispatcher()->addCustomEventListener("application", [&](EventCustom* e) {
        // The user data is an untyped pointer, so sender and listener must agree on its type. A
        // local variable will do as the payload, because the listeners have run by the time the
        // dispatch returns.
        seen.push_back("fixed " + std::to_string(*static_cast<int*>(e->getUserData())));
    });
    auto* graph = EventListenerCustom::create("application", [&](EventCustom* e) {
        seen.push_back("graph " + e->getEventName());
    });
    dispatcher()->addEventListenerWithSceneGraphPriority(graph, harness.runningScene());
    dispatcher()->addCustomEventListener("other", [&](EventCustom*) { seen.push_back("other"); });

    dispatcher()->dispatchCustomEvent("application", &payload);
    // The listener tied to the scene was added second but is called first, so the one added by
    // name alone ranks behind the scene graph.
    EXPECT_EQ(seen, (std::vector<std::string>{"graph application", "fixed 42"}));

    seen.clear();
    dispatcher()->removeEventListener(fixed);
    dispatcher()->dispatchCustomEvent("application", &payload);
    EXPECT_EQ(seen, (std::vector<std::string>{"graph application"}));

    seen.clear();
    // Works by event name and takes the scene-graph listener with it, while "other" stays
    // registered.
    dispatcher()->removeCustomEventListeners("application");
    dispatcher()->dispatchCustomEvent("application", &payload);
    dispatcher()->dispatchCustomEvent("other");
    EXPECT_EQ(seen, (std::vector<std::string>{"other"}));
}

TEST_F(EventTest, AfterUpdateEventComesOncePerFrameAfterTimers) {
    std::vector<std::string> order;
    Node* node = Node::create();
    harness.runningScene()->addChild(node);
    node->schedule([&](float) { order.push_back("timer"); }, "t");
    dispatcher()->addCustomEventListener(Director::EVENT_AFTER_UPDATE,
                                         [&](EventCustom*) { order.push_back("after"); });
    // Two frames give two pairs: the event comes once in each, even though it was registered after
    // the timer.
    harness.frames(2);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "after", "timer", "after"}));
}

}  // namespace
}  // namespace engine
