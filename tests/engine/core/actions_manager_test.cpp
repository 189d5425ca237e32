// The action manager: order, tags, counts, pausing, and everything a CallFunc
// may do to its own node while the node's actions step.

#include <string>
#include <vector>

#include "actions_fixture.h"
#include "tests/support/engine/LogCapture.h"

namespace engine::testing {
namespace {

using Log = std::vector<std::string>;

// The log is captured by reference, so it must outlive every frame in which the action can still
// run; the entry is copied into the closure.
CallFunc* record(Log& log, const std::string& entry) {
    return CallFunc::create([&log, entry] { log.push_back(entry); });
}

/// Reports its destruction, so a test can tell when the last reference went.
class TrackedNode : public Node {
public:
    static TrackedNode* create(bool* destroyed) { return createAutoreleased<TrackedNode>(destroyed); }
    // Writes through the pointer given to create, so that bool must outlive the node. The tests
    // declare it before the node for this reason.
    ~TrackedNode() override { *_destroyed = true; }

protected:
    VQ_CREATABLE;
    TrackedNode() = default;
    using Node::init;
    // The pointer is stored before Node::init runs, so the destructor has a flag to write to even
    // if that call fails.
    bool init(bool* destroyed) {
        _destroyed = destroyed;
        return Node::init();
    }

private:
    bool* _destroyed = nullptr;
};

TEST_F(ActionsTest, ActionsStepInTheOrderTheyWereAdded) {
    Log log;
    Node* other = Node::create();
    scene->addChild(other);
    // The calls alternate between the two nodes to tell grouping by target from one global queue,
    // which would give node 1, other 1, node 2, other 2.
    node->runAction(record(log, "node 1"));
    other->runAction(record(log, "other 1"));
    node->runAction(record(log, "node 2"));
    other->runAction(record(log, "other 2"));
    frame();
    // Targets in the order of their first action, each target's actions in order.
    EXPECT_EQ(log, (Log{"node 1", "node 2", "other 1", "other 2"}));
}

TEST_F(ActionsTest, ActionAddedWhileSteppingStartsInTheNextFrame) {
    Node* other = Node::create();
    scene->addChild(other);
    // Adds one action to the node being stepped and one to a node that has none yet, since either
    // could wrongly get a step in the current frame.
    node->runAction(CallFunc::create([this, other] {
        node->runAction(MoveBy::create(0.25f, Vec2(16.f, 0.f)));
        other->runAction(MoveBy::create(0.25f, Vec2(16.f, 0.f)));
    }));
    frame();
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(node->getPositionX(), 0.f);
    EXPECT_EQ(other->getPositionX(), 0.f);
    frame();
    // The move covers 16 units in 0.25 s, which is 16 frames of 1/64 s, so its first step is worth
    // exactly 1 unit.
    EXPECT_FLOAT_EQ(node->getPositionX(), 1.f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 1.f);
}

TEST_F(ActionsTest, StoppingTheRunningSequenceFromItsOwnCallFuncEndsItAtOnce) {
    struct Case {
        const char* name;
        std::function<void(Node*, Action*)> stop;
    };
    const std::vector<Case> cases{
        {"stopAllActions", [](Node* n, Action*) { n->stopAllActions(); }},
        {"stopAction", [](Node* n, Action* a) { n->stopAction(a); }},
        {"stopActionByTag", [](Node* n, Action*) { n->stopActionByTag(7); }},
        {"stopAllActionsByTag", [](Node* n, Action*) { n->stopAllActionsByTag(7); }},
    };
    // Each way of stopping must cut the sequence off between two children. The whole sequence fits
    // into one step, so a sequence that checked for a stop only between frames would also log
    // "after" and move the node by 10.
    for (const Case& c : cases) {
        Log log;
        // The lambda below captures this variable by reference and reads it when the CallFunc
        // runs. It is filled in from runAction, before the frame, so stopAction gets the real
        // pointer.
        Action* self = nullptr;
        Action* sequence = Sequence::create(
            record(log, "before"), CallFunc::create([&] { c.stop(node, self); }), record(log, "after"),
            MoveBy::create(1.f, Vec2(10.f, 0.f)));
        sequence->setTag(7);
        self = node->runAction(sequence);
        frame(100.f);  // one step spanning the whole sequence
        EXPECT_EQ(log, Log{"before"}) << c.name;
        EXPECT_EQ(node->getPositionX(), 0.f) << c.name;
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.name;
    }
}

TEST_F(ActionsTest, ReplacingATaggedActionFromInsideItself) {
    constexpr int kTag = 3;
    // The callback stops the sequence it belongs to and then starts a replacement under the same
    // tag. Stopping must come first: stopActionByTag takes the oldest match, and only one action
    // may carry the tag afterwards.
    Action* first = Sequence::create(DelayTime::create(0.25f), CallFunc::create([this] {
                                         node->stopActionByTag(kTag);
                                         node->runAction(MoveBy::create(0.25f, Vec2(8.f, 0.f)))->setTag(kTag);
                                     }),
                                     MoveBy::create(1.f, Vec2(-100.f, 0.f)));
    first->setTag(kTag);
    node->runAction(first);
    frame(0.25f);
    // The one action left is the replacement. If the old sequence were still listed, the count
    // would be 2.
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_NE(node->getActionByTag(kTag), nullptr);
    frame(0.25f);
    // The replacement takes its first step in the second frame, which lasts its full 0.25 s, so it
    // lands on 8. Any share of the old move by -100 would show up here.
    EXPECT_FLOAT_EQ(node->getPositionX(), 8.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, NodeRemovingItselfInItsCallFuncIsDestroyedAfterItsStep) {
    for (bool withRemoveSelf : {false, true}) {
        bool destroyed = false;
        Log log;
        TrackedNode* child = TrackedNode::create(&destroyed);
        scene->addChild(child);
        // RemoveSelf and CallFunc pointers have no common type for the conditional operator, so
        // one side is cast to the base class.
        FiniteTimeAction* removal = withRemoveSelf ? static_cast<FiniteTimeAction*>(RemoveSelf::create())
                                                   : CallFunc::create([child] { child->removeFromParent(); });
        child->runAction(Sequence::create(record(log, "before"), removal, record(log, "after")));
        // A second action on the same target, due after the removal in the same step, must
        // disappear together with the node.
        child->runAction(MoveBy::create(1.f, Vec2(5.f, 0.f)));
        frame(100.f);
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(log, Log{"before"});
        EXPECT_EQ(scene->getChildrenCount(), 1u);
        EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
        // One more frame makes the manager step again after it lost a target in the middle of an
        // update.
        frame();
    }
}

TEST_F(ActionsTest, TargetStaysAliveUntilItsStepEnds) {
    bool destroyed = false;
    // Starts at a position the node never has, so the check below also fails if the callback does
    // not run.
    Vec2 seen{-1.f, -1.f};
    TrackedNode* child = TrackedNode::create(&destroyed);
    child->setPosition(3.f, 4.f);
    scene->addChild(child);
    // Without cleanup the sequence goes on; the node has lost its parent's reference.
    child->runAction(Sequence::create(RemoveSelf::create(false), CallFunc::create([&](Node* target) {
                                          // The scene's reference is already gone at this point,
                                          // so the node can only be alive because something holds
                                          // it for the rest of the step.
                                          EXPECT_FALSE(destroyed);
                                          seen = target->getPosition();
                                      })));
    frame();
    EXPECT_EQ(seen, Vec2(3.f, 4.f));
    EXPECT_TRUE(destroyed);
}

TEST_F(ActionsTest, ReplacingTheSceneInsideACallFuncEndsTheOldScenesActions) {
    Log log;
    bool destroyed = false;
    TrackedNode* child = TrackedNode::create(&destroyed);
    scene->addChild(child);
    Scene* next = Scene::create();
    child->runAction(Sequence::create(CallFunc::create([next] { Director::getInstance()->replaceScene(next); }),
                                      DelayTime::create(0.25f), record(log, "old scene")));
    // The CallFunc runs in this frame and asks for the new scene, yet the old one is still running
    // afterwards. The delay has used 0.125 s of its 0.25 s.
    frame(0.125f);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
    // This frame would bring the delay to 0.25 s and log "old scene" if the old scene's actions
    // were stepped before the swap.
    frame(0.125f);  // the swap happens at the start of this frame
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
    // Another second of frames gives any action left over from the old scene ample time to reach
    // its log entry.
    frames(4, 0.25f);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ACallFuncMayDestroyALaterTarget) {
    bool destroyed = false;
    Log log;
    TrackedNode* victim = TrackedNode::create(&destroyed);
    scene->addChild(victim);
    // This node gets its action before the victim does, so it is stepped first and the victim is
    // destroyed before its own turn comes. The manager must then pass over it without running its
    // action.
    node->runAction(CallFunc::create([victim] { victim->removeFromParent(); }));
    victim->runAction(record(log, "victim"));
    frame();
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, ReleasingAFinishedActionMayDestroyAnotherTarget) {
    bool destroyed = false;
    RefPtr<Node> capture = TrackedNode::create(&destroyed);
    capture->runAction(MoveBy::create(1.f, Vec2(1.f, 0.f)));  // paused: never entered
    AutoreleasePool::instance().clear();                      // the capture is its only owner now
    // The closure copies the RefPtr, so the CallFunc owns a reference to the captured node. Once
    // the local one is reset, the node lives exactly as long as this action.
    node->runAction(CallFunc::create([capture] { EXPECT_NE(capture.get(), nullptr); }));
    capture.reset();
    bool destroyedDuringUpdate = false;
    // Stepped after the CallFunc on the same node. Its delay lasts one frame, so it ends in the
    // same update and can record whether the captured node was gone by then.
    node->runAction(Sequence::create(DelayTime::create(FRAME), CallFunc::create([&] {
                                         destroyedDuringUpdate = destroyed;
                                     })));
    AutoreleasePool::instance().clear();  // the manager holds the actions alone
    frame();  // the CallFunc ends and is released; with it the last reference to the node
    EXPECT_TRUE(destroyed);
    // Being true here means the finished action was released inside the update, not at some later
    // point such as the next clearing of the pool.
    EXPECT_TRUE(destroyedDuringUpdate);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, PausedNodeDoesNotStepUntilResumed) {
    node->runAction(MoveBy::create(0.5f, Vec2(32.f, 0.f)));
    node->pause();
    frames(8);
    EXPECT_EQ(node->getPositionX(), 0.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->resume();
    frames(8);
    // Eight frames are 0.125 s, a quarter of the move, so 32 / 4 = 8. The eight frames spent
    // paused add nothing.
    EXPECT_FLOAT_EQ(node->getPositionX(), 8.f);
}

TEST_F(ActionsTest, PausingFromACallFuncHoldsTheRestOfThatFrame) {
    node->runAction(CallFunc::create([this] { node->pause(); }));
    // Added after the pausing CallFunc, so its turn comes later in the same frame and must be held
    // back.
    node->runAction(MoveBy::create(0.25f, Vec2(16.f, 0.f)));
    frame();
    EXPECT_EQ(node->getPositionX(), 0.f);
    node->resume();
    frame();
    // Only the frame after resume counts. The held frame is not made up for, which would give 2.
    EXPECT_FLOAT_EQ(node->getPositionX(), 1.f);
}

TEST_F(ActionsTest, ActionsStartedBeforeEnterRunFromEnterAndDieWithCleanup) {
    // Keeps the node alive while it has no parent, both before it is added and after each removal.
    RefPtr<Node> keep = Node::create();
    Node* late = keep.get();
    late->runAction(MoveBy::create(0.25f, Vec2(16.f, 0.f)));
    frames(4);
    EXPECT_EQ(late->getPositionX(), 0.f);
    EXPECT_EQ(late->getNumberOfRunningActions(), 1u);

    scene->addChild(late);
    frames(4);
    // Four frames are 1/16 s, a quarter of the 0.25 s move: 16 / 4 = 4. The four frames before the
    // node entered left no trace.
    EXPECT_FLOAT_EQ(late->getPositionX(), 4.f);

    // Without cleanup the actions wait for the next enter.
    late->removeFromParentAndCleanup(false);
    frames(4);
    EXPECT_FLOAT_EQ(late->getPositionX(), 4.f);
    EXPECT_EQ(late->getNumberOfRunningActions(), 1u);
    scene->addChild(late);
    frames(4);
    // The move goes on from 4 to 8, so leaving without cleanup paused it and did not restart it.
    EXPECT_FLOAT_EQ(late->getPositionX(), 8.f);

    late->removeFromParent();
    EXPECT_EQ(late->getNumberOfRunningActions(), 0u);
    scene->addChild(late);
    frames(4);
    // Adding the node again does not bring back actions that cleanup removed, so it stays at 8.
    EXPECT_FLOAT_EQ(late->getPositionX(), 8.f);
}

TEST_F(ActionsTest, AnActionRunsOnOneNodeAtATime) {
    LogCapture log(LogLevel::Error);
    Node* other = Node::create();
    scene->addChild(other);
    RefPtr<Action> move = MoveBy::create(0.25f, Vec2(16.f, 0.f));
    node->runAction(move.get());
    other->runAction(move.get());
    // Refused even though it is the node the action already runs on. Together with the call on the
    // other node this gives the two errors expected below.
    node->runAction(move.get());
    EXPECT_EQ(log.errors(), 2u) << log.joined();
    EXPECT_EQ(other->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frames(16);
    EXPECT_FLOAT_EQ(node->getPositionX(), 16.f);

    // Finished, it may run again elsewhere.
    other->runAction(move.get());
    // The action starts afresh on the new target and needs its full 16 frames, or 0.25 s, again.
    frames(16);
    EXPECT_FLOAT_EQ(other->getPositionX(), 16.f);
    EXPECT_EQ(log.errors(), 2u);
}

TEST_F(ActionsTest, TagsAndCounts) {
    Node* other = Node::create();
    scene->addChild(other);
    Action* a = node->runAction(DelayTime::create(1.f));
    Action* b = node->runAction(DelayTime::create(1.f));
    Action* c = node->runAction(DelayTime::create(1.f));
    Action* d = other->runAction(DelayTime::create(1.f));
    a->setTag(1);
    b->setTag(2);
    c->setTag(2);
    // Shares its tag with two actions of the other node, to show that looking up or stopping by
    // tag stays within one node.
    d->setTag(2);

    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 4u);
    EXPECT_EQ(node->getActionByTag(1), a);
    EXPECT_EQ(node->getActionByTag(2), b);  // the oldest
    EXPECT_EQ(other->getActionByTag(2), d);
    EXPECT_EQ(node->getActionByTag(9), nullptr);

    // Stops only the oldest match, b, so the lookup below moves on to c.
    node->stopActionByTag(2);
    EXPECT_EQ(node->getActionByTag(2), c);
    EXPECT_EQ(node->getNumberOfRunningActions(), 2u);

    node->runAction(DelayTime::create(1.f))->setTag(2);
    // Takes both c and the action just added, which leaves only a on this node and does not touch
    // d.
    node->stopAllActionsByTag(2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);

    node->stopAction(a);
    node->stopAction(a);  // no longer running: ignored
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 1u);

    other->stopAllActions();
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, StoppedActionIsToldAndForgetsItsTarget) {
    // The reference keeps the action readable after the manager has let go of it.
    RefPtr<Action> move = MoveBy::create(1.f, Vec2(1.f, 0.f));
    node->runAction(move.get());
    EXPECT_EQ(move->getTarget(), node);
    frame();
    node->stopAllActions();
    // Stopping clears the current target but leaves the original one, so the two getters differ
    // from here on.
    EXPECT_EQ(move->getTarget(), nullptr);
    EXPECT_EQ(move->getOriginalTarget(), node);
}

TEST_F(ActionsTest, BadArgumentsAreLoggedNotFatal) {
    LogCapture log(LogLevel::Error);
    EXPECT_EQ(node->runAction(nullptr), nullptr);
    // Calls the manager directly, because a null target cannot be reached through a node's own
    // runAction.
    manager()->addAction(DelayTime::create(1.f), nullptr, false);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(EaseSineIn::create(nullptr), nullptr);
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
    // Five bad calls are made above and each must log at least once. Some may log more, so this is
    // a lower bound.
    EXPECT_GE(log.errors(), 5u);
}

TEST_F(ActionsTest, ManagerWithLiveActionsCanBeDropped) {
    node->runAction(RepeatForever::create(RotateBy::create(1.f, 90.f)));
    // Never added to the scene, so its action is still waiting when the reset comes, next to one
    // that is running and would never finish by itself.
    Node* late = Node::create();
    late->runAction(MoveBy::create(1.f, Vec2(1.f, 0.f)));
    frame();
    Director::getInstance()->reset();
    EXPECT_EQ(manager()->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace engine::testing
