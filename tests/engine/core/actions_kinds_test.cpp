// The individual action kinds: end values, reverses, clones, stacking.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "actions_fixture.h"
#include "tests/support/engine/LogCapture.h"

namespace engine::testing {
namespace {

// Checks what each kind of action leaves on a node, mostly by running it to its end and comparing
// the node's state. Two tests are driven by tables of cases whose functions prepare a node and
// build a new action, which runToEnd then plays on a fresh child of the running scene. The others
// step a known number of 1/64 s frames, so that values halfway through can be worked out by hand.
// They cover reverses, clones, stacked moves, the direction of rotation, blinking, tweens through
// a delegate and removal of the node.
struct KindCase {
    const char* name;
    std::function<void(Node*)> setUp;
    std::function<FiniteTimeAction*()> make;
    std::function<void(const Node*)> check;
};

// The target must be in the running scene for its actions to advance. The limit of 1000 frames,
// about 15.6 s at 1/64 s, turns an action that never ends into a failed check instead of a hang.
void runToEnd(Node* target, Action* action, float dt) {
    target->runAction(action);
    for (int guard = 0; guard < 1000 && target->getNumberOfRunningActions() > 0; ++guard) {
        Director::getInstance()->mainLoop(dt);
    }
}

TEST_F(ActionsTest, ToAndByKindsLandOnTheirEndValues) {
    // To kinds end on the given value and By kinds add to or multiply the start: RotateTo from 350
    // to 10 ends on 10, not 370, while RotateBy 400 from 30 gives 430 with no wrapping. Tints stop
    // at the channel limits, so 250 + 30 gives 255 and 10 - 30 gives 0.
    const std::vector<KindCase> cases{
        {"MoveTo", [](Node* n) { n->setPosition(0.3f, 0.7f); }, [] { return MoveTo::create(0.25f, Vec2(10.1f, -3.3f)); },
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(10.1f, -3.3f)); }},
        {"MoveBy", [](Node* n) { n->setPosition(1.f, 2.f); }, [] { return MoveBy::create(0.25f, Vec2(10.f, 20.f)); },
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(11.f, 22.f)); }},
        {"ScaleTo", [](Node* n) { n->setScale(0.3f); }, [] { return ScaleTo::create(0.25f, 2.7f); },
         [](const Node* n) {
             // Compared exactly on purpose: 0.3 plus the difference to 2.7 may be off by a
             // rounding step, and the action has to land on 2.7 itself.
             EXPECT_EQ(n->getScaleX(), 2.7f);
             EXPECT_EQ(n->getScaleY(), 2.7f);
         }},
        {"ScaleTo per axis", [](Node*) {}, [] { return ScaleTo::create(0.25f, 1.5f, 0.5f); },
         [](const Node* n) {
             EXPECT_EQ(n->getScaleX(), 1.5f);
             EXPECT_EQ(n->getScaleY(), 0.5f);
         }},
        {"ScaleBy", [](Node* n) { n->setScale(2.f); }, [] { return ScaleBy::create(0.25f, 1.5f); },
         [](const Node* n) {
             EXPECT_EQ(n->getScaleX(), 3.f);
             EXPECT_EQ(n->getScaleY(), 3.f);
         }},
        {"ScaleBy per axis", [](Node* n) { n->setScale(2.f, 4.f); }, [] { return ScaleBy::create(0.25f, 0.5f, 1.25f); },
         [](const Node* n) {
             // Factors multiply each axis on its own: 2 × 0.5 = 1 and 4 × 1.25 = 5.
             EXPECT_EQ(n->getScaleX(), 1.f);
             EXPECT_EQ(n->getScaleY(), 5.f);
         }},
        {"RotateTo", [](Node* n) { n->setRotation(350.f); }, [] { return RotateTo::create(0.25f, 10.f); },
         [](const Node* n) { EXPECT_EQ(n->getRotation(), 10.f); }},
        {"RotateBy", [](Node* n) { n->setRotation(30.f); }, [] { return RotateBy::create(0.25f, 400.f); },
         [](const Node* n) { EXPECT_EQ(n->getRotation(), 430.f); }},
        {"FadeTo", [](Node* n) { n->setOpacity(200); }, [] { return FadeTo::create(0.25f, 37); },
         [](const Node* n) { EXPECT_EQ(n->getOpacity(), 37); }},
        {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(0.25f); },
         [](const Node* n) { EXPECT_EQ(n->getOpacity(), 255); }},
        {"FadeOut", [](Node*) {}, [] { return FadeOut::create(0.25f); },
         [](const Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"TintTo", [](Node*) {}, [] { return TintTo::create(0.25f, 10, 20, 30); },
         [](const Node* n) { EXPECT_EQ(n->getColor(), Color3B(10, 20, 30)); }},
        {"TintBy", [](Node* n) { n->setColor(Color3B(176, 176, 176)); }, [] { return TintBy::create(0.25f, 65, -65, 0); },
         [](const Node* n) { EXPECT_EQ(n->getColor(), Color3B(241, 111, 176)); }},
        {"TintBy clamps", [](Node* n) { n->setColor(Color3B(250, 10, 128)); },
         [] { return TintBy::create(0.25f, 30, -30, 300); },
         [](const Node* n) { EXPECT_EQ(n->getColor(), Color3B(255, 0, 255)); }},
        {"BezierTo", [](Node* n) { n->setPosition(1.f, 1.f); },
         [] { return BezierTo::create(0.25f, BezierConfig{Vec2(50.f, 90.f), Vec2(-20.f, 40.f), Vec2(7.7f, 3.3f)}); },
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(7.7f, 3.3f)); }},
        {"BezierBy", [](Node* n) { n->setPosition(1.f, 1.f); },
         [] { return BezierBy::create(0.25f, BezierConfig{Vec2(50.f, 90.f), Vec2(-20.f, 40.f), Vec2(8.f, 4.f)}); },
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(9.f, 5.f)); }},
        {"Place", [](Node*) {}, [] { return Place::create(Vec2(4.f, 5.f)); },
         [](const Node* n) { EXPECT_EQ(n->getPosition(), Vec2(4.f, 5.f)); }},
        {"Hide", [](Node*) {}, [] { return Hide::create(); }, [](const Node* n) { EXPECT_FALSE(n->isVisible()); }},
        {"Show", [](Node* n) { n->setVisible(false); }, [] { return Show::create(); },
         [](const Node* n) { EXPECT_TRUE(n->isVisible()); }},
        {"ToggleVisibility", [](Node*) {}, [] { return ToggleVisibility::create(); },
         [](const Node* n) { EXPECT_FALSE(n->isVisible()); }},
    };
    // 0.1 s frames do not add up to 0.25 s: the last step overshoots and must still land exactly.
    for (float dt : {0.1f, FRAME, 10.f}) {
        // At 1/64 s the 0.25 s kinds end exactly in frame 16. At 10 s the first step already
        // passes the end, so the result may not depend on any step in between.
        for (const KindCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " dt " + std::to_string(dt));
            // A new node for each run keeps one case's position, colour or visibility out of the
            // next, and gives cases with an empty setUp the default state.
            Node* target = Node::create();
            scene->addChild(target);
            c.setUp(target);
            // The action is built anew for each run because it carries its own progress and start
            // state.
            runToEnd(target, c.make(), dt);
            c.check(target);
            target->removeFromParent();
        }
    }
}

TEST_F(ActionsTest, ByKindsFollowedByTheirReverseComeBack) {
    // The check member stays empty, since all cases share the checks in the loop below; calling it
    // would throw std::bad_function_call.
    const std::vector<KindCase> cases{
        {"MoveBy", [](Node*) {}, [] { return MoveBy::create(0.25f, Vec2(10.f, -20.f)); }, {}},
        {"ScaleBy", [](Node*) {}, [] { return ScaleBy::create(0.25f, 4.f, 0.5f); }, {}},
        {"RotateBy", [](Node*) {}, [] { return RotateBy::create(0.25f, -75.f); }, {}},
        {"TintBy", [](Node*) {}, [] { return TintBy::create(0.25f, -65, -30, -1); }, {}},
        {"BezierBy", [](Node*) {},
         [] { return BezierBy::create(0.25f, BezierConfig{Vec2(5.f, 30.f), Vec2(20.f, 30.f), Vec2(25.f, 0.f)}); }, {}},
        {"FadeOut", [](Node*) {}, [] { return FadeOut::create(0.25f); }, {}},
        {"Hide", [](Node*) {}, [] { return Hide::create(); }, {}},
        {"Sequence", [](Node*) {},
         [] { return Sequence::create(MoveBy::create(0.25f, Vec2(8.f, 0.f)), RotateBy::create(0.5f, 90.f)); }, {}},
        {"Spawn", [](Node*) {},
         [] { return Spawn::create(MoveBy::create(0.25f, Vec2(8.f, 0.f)), ScaleBy::create(0.5f, 2.f)); }, {}},
        {"Repeat", [](Node*) {}, [] { return Repeat::create(MoveBy::create(0.25f, Vec2(0.f, 3.f)), 3); }, {}},
        {"EaseIn", [](Node*) {}, [] { return EaseIn::create(MoveBy::create(0.25f, Vec2(9.f, 9.f)), 3.f); }, {}},
        {"EaseBackOut", [](Node*) {}, [] { return EaseBackOut::create(RotateBy::create(0.25f, 45.f)); }, {}},
        {"DelayTime", [](Node*) {}, [] { return DelayTime::create(0.25f); }, {}},
        {"Blink", [](Node*) {}, [] { return Blink::create(0.25f, 3); }, {}},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* target = Node::create();
        scene->addChild(target);
        target->setPosition(3.f, 4.f);
        target->setScale(1.5f);
        target->setRotation(10.f);
        // The tint case needs channels that stay within 0 to 255: 200, 100, 50 go to 135, 70, 49
        // and back. A channel of 50 lowered by 65 would stop at 0 and come back as 65.
        target->setColor(Color3B(200, 100, 50));
        FiniteTimeAction* forth = c.make();
        // The reverse is taken before the first action has run, so it can rest only on the
        // action's parameters and not on a recorded start. For ScaleBy 4 and 0.5 that means the
        // factors 0.25 and 2.
        FiniteTimeAction* back = forth->reverse();
        ASSERT_NE(back, nullptr);
        EXPECT_FLOAT_EQ(back->getDuration(), forth->getDuration());
        runToEnd(target, Sequence::create(forth, back), FRAME);
        // Positions, scales and rotation get a tolerance because the way back starts from an
        // already rounded value. Colour, opacity and visibility have to match exactly.
        EXPECT_NEAR(target->getPositionX(), 3.f, 1e-4f);
        EXPECT_NEAR(target->getPositionY(), 4.f, 1e-4f);
        EXPECT_NEAR(target->getScaleX(), 1.5f, 1e-5f);
        EXPECT_NEAR(target->getScaleY(), 1.5f, 1e-5f);
        EXPECT_NEAR(target->getRotation(), 10.f, 1e-4f);
        EXPECT_EQ(target->getColor(), Color3B(200, 100, 50));
        EXPECT_EQ(target->getOpacity(), 255);
        EXPECT_TRUE(target->isVisible());
        target->removeFromParent();
    }
}

TEST_F(ActionsTest, KindsWithoutAReverseGiveALoggedCopy) {
    LogCapture log(LogLevel::Warning);
    // These kinds hold an absolute target, or do something that has no opposite, so nothing in
    // their parameters says what to go back to. No frame runs in this test, so the raw pointers
    // are not needed beyond the current one.
    const std::vector<FiniteTimeAction*> actions{
        MoveTo::create(1.f, Vec2(1.f, 1.f)), ScaleTo::create(1.f, 2.f),  RotateTo::create(1.f, 3.f),
        FadeTo::create(1.f, 4),              TintTo::create(1.f, 1, 2, 3), BezierTo::create(1.f, BezierConfig{}),
        Place::create(Vec2::ZERO),           CallFunc::create([] {}),      RemoveSelf::create(),
    };
    for (FiniteTimeAction* action : actions) {
        action->setTag(12);
        FiniteTimeAction* copy = action->reverse();
        // A non-null result matters to callers that put the reverse straight into a sequence.
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, action);
        // Dereferencing makes typeid compare the dynamic types; on the pointers it would compare
        // FiniteTimeAction* with itself and always pass.
        EXPECT_EQ(typeid(*copy), typeid(*action));
        EXPECT_EQ(copy->getDuration(), action->getDuration());
    }
    // One warning for each of the nine actions, neither skipped nor repeated.
    EXPECT_EQ(log.warnings(), actions.size()) << log.joined();
}

TEST_F(ActionsTest, ClonesAreIndependentCopies) {
    int calls = 0;
    Sequence* original = Sequence::create(MoveBy::create(0.5f, Vec2(32.f, 0.f)), CallFunc::create([&calls] { ++calls; }));
    original->setTag(5);
    RefPtr<Sequence> copy = original->clone();  // held: it only runs after a few frames
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_NE(copy.get(), original);
    EXPECT_EQ(copy->getTag(), 5);
    EXPECT_EQ(copy->getDuration(), 0.5f);
    // The copy is deep: a child shared by both sequences would have its progress and target
    // overwritten when the second one starts.
    EXPECT_NE(copy->getActionAt(0), original->getActionAt(0));

    Node* other = Node::create();
    scene->addChild(other);
    other->setPosition(100.f, 0.f);
    node->runAction(original);
    // 16 frames are half of the 0.5 s move, so the original stands at x = 16 when the copy starts
    // from x = 100.
    frames(16);
    other->runAction(copy.get());  // starts from its own node's state, while the original runs
    frames(16);
    EXPECT_FLOAT_EQ(node->getPositionX(), 32.f);
    EXPECT_FLOAT_EQ(other->getPositionX(), 116.f);
    EXPECT_EQ(calls, 1);
    frames(16);
    EXPECT_FLOAT_EQ(other->getPositionX(), 132.f);
    // The cloned callback still refers to the same counter, so the copy's end raises it from 1 to
    // 2.
    EXPECT_EQ(calls, 2);

    RefPtr<MoveBy> move = MoveBy::create(1.f, Vec2(1.f, 0.f));
    RefPtr<MoveBy> moveCopy = move->clone();
    // Changing the copy's duration must not reach back into the original.
    moveCopy->setDuration(3.f);
    EXPECT_EQ(move->getDuration(), 1.f);
}

TEST_F(ActionsTest, MoveByStacksWithOtherMoves) {
    node->runAction(MoveBy::create(0.5f, Vec2(32.f, 0.f)));
    node->runAction(MoveBy::create(0.25f, Vec2(0.f, 16.f)));
    frames(16);
    EXPECT_FLOAT_EQ(node->getPositionX(), 16.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 16.f);
    // The move has 16 of its 32 points left, so it must end at 16 + 100 + 16 = 132. An action that
    // wrote its start plus progress each frame would pull the node back to 32.
    node->setPosition(node->getPosition() + Vec2(100.f, 0.f));  // moved by someone else meanwhile
    frames(16);
    EXPECT_FLOAT_EQ(node->getPositionX(), 132.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 16.f);
}

TEST_F(ActionsTest, RotateToTakesTheShortWayRound) {
    struct Case {
        float from, to, halfway;
    };
    // The difference is brought into half a turn either way: 350 to 10 is -340, taken as +20, so
    // halfway is 360. From 720 to 0 no turn is left, and the angle stays at 720 until the end.
    for (const Case c : {Case{350.f, 10.f, 360.f}, Case{10.f, 350.f, 0.f}, Case{0.f, 270.f, -45.f},
                         Case{720.f, 0.f, 720.f}, Case{-170.f, 170.f, -180.f}, Case{0.f, -90.f, -45.f}}) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        node->setRotation(c.from);
        node->runAction(RotateTo::create(0.5f, c.to));
        frames(16);
        EXPECT_NEAR(node->getRotation(), c.halfway, 1e-3f);
        frames(16);
        // The last step sets the requested angle itself: 350 to 10 travels up to 370 but must
        // finish as 10.
        EXPECT_EQ(node->getRotation(), c.to);
    }
}

TEST_F(ActionsTest, BezierFollowsTheCubicCurve) {
    // The node starts at the origin, so the start point adds nothing to the curve and the first
    // two vectors are its control points.
    const BezierConfig config{Vec2(0.f, 100.f), Vec2(100.f, 100.f), Vec2(100.f, 0.f)};
    node->runAction(BezierTo::create(1.f, config));
    frames(32);
    // Symmetric curve: halfway is 0.375 × (p1 + p2) + 0.125 × p3.
    EXPECT_FLOAT_EQ(node->getPositionX(), 50.f);
    // For x that is 0.375 × (0 + 100) + 0.125 × 100 = 50, and for y 0.375 × (100 + 100) + 0 = 75.
    EXPECT_FLOAT_EQ(node->getPositionY(), 75.f);
    EXPECT_EQ(bezierPoint(Vec2(1.f, 2.f), Vec2(5.f, 5.f), Vec2(6.f, 6.f), Vec2(3.f, 4.f), 0.f), Vec2(1.f, 2.f));
}

TEST_F(ActionsTest, BlinkTogglesAndRestoresVisibility) {
    node->runAction(Blink::create(1.f, 2));
    // Two blinks in 64 frames take 32 frames each, the first 16 hidden and the next 16 shown. The
    // samples sit in the middle of each phase, away from the frames where visibility flips.
    const std::vector<std::pair<int, bool>> expected{{8, false}, {24, true}, {40, false}, {56, true}};
    int done = 0;
    for (const auto& [frameNo, visible] : expected) {
        frames(frameNo - done);
        done = frameNo;
        EXPECT_EQ(node->isVisible(), visible) << "frame " << frameNo;
    }
    // Frame 56 plus 8 is frame 64, the end of the action.
    frames(8);
    EXPECT_TRUE(node->isVisible());

    // Starting hidden does not swap the phases: frame 24 still falls in the shown half. That makes
    // the restored state differ from the current one, so the check after stopping means something.
    node->setVisible(false);
    node->runAction(Blink::create(1.f, 2));
    frames(24);
    EXPECT_TRUE(node->isVisible());
    node->stopAllActions();  // stopping mid-blink restores the state at start
    EXPECT_FALSE(node->isVisible());
}

// An ActionTween hands its values to the target's ActionTweenDelegate side, so this node
// implements it and records every key and value in order of arrival.
class TweenNode : public Node, public ActionTweenDelegate {
public:
    static TweenNode* create() { return createAutoreleased<TweenNode>(); }
    void updateTweenAction(float value, const std::string& key) override { received.emplace_back(key, value); }
    std::vector<std::pair<std::string, float>> received;

protected:
    VQ_CREATABLE;
    TweenNode() = default;
};

TEST_F(ActionsTest, ActionTweenDeliversItsKeyAndValues) {
    TweenNode* bar = TweenNode::create();
    scene->addChild(bar);
    bar->runAction(ActionTween::create(1.f, "width", 10.f, 30.f));
    // The elapsed times are 0, 0.5 and 1.2 s; the last is held at the end, giving 10, 20 and 30
    // rather than 34.
    frame(0.f);
    frame(0.5f);
    frame(0.7f);
    using Values = std::vector<std::pair<std::string, float>>;
    EXPECT_EQ(bar->received, (Values{{"width", 10.f}, {"width", 20.f}, {"width", 30.f}}));
    EXPECT_EQ(bar->getNumberOfRunningActions(), 0u);

    bar->received.clear();
    // The reverse swaps the two values and keeps the key: after 0.25 s it stands at 30 - 0.25 × 20
    // = 25. The first frame's time counts in full, so no value for t = 0 arrives.
    bar->runAction(ActionTween::create(1.f, "width", 10.f, 30.f)->reverse());
    frame(0.25f);
    frame(1.f);
    EXPECT_EQ(bar->received, (Values{{"width", 25.f}, {"width", 10.f}}));

    bar->received.clear();
    bar->runAction(EaseBackOut::create(ActionTween::create(1.f, "contentsize", 0.f, 1.f)));
    frames(64);
    ASSERT_FALSE(bar->received.empty());
    float peak = 0.f;
    for (const auto& r : bar->received) peak = std::max(peak, r.second);
    EXPECT_GT(peak, 1.f);  // the back curve overshoots ...
    EXPECT_EQ(bar->received.back(), (std::pair<std::string, float>{"contentsize", 1.f}));  // ... and lands
}

TEST_F(ActionsTest, ActionTweenOnAPlainNodeIsLoggedAndHarmless) {
    LogCapture log(LogLevel::Error);
    node->runAction(ActionTween::create(0.25f, "width", 0.f, 1.f));
    frames(20);
    // 20 frames cover the whole 0.25 s, yet the missing delegate is reported once and not once per
    // frame.
    EXPECT_EQ(log.errors(), 1u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionsTest, CallFuncWithTheNodeAndRemoveSelfWithoutCleanup) {
    Node* seen = nullptr;
    node->runAction(CallFunc::create([&seen](Node* target) { seen = target; }));
    frame();
    EXPECT_EQ(seen, node);

    // The scene is the node's owner and lets go of it on removal; without this reference the
    // checks below would read a destroyed node.
    RefPtr<Node> keep(node);
    node->runAction(RemoveSelf::create(false));
    // This delay outlasts the frame and is there to show that removal without cleanup leaves the
    // node's other actions in place.
    node->runAction(DelayTime::create(1.f));
    frame();
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);  // kept, waiting for the next enter
}

}  // namespace
}  // namespace engine::testing
