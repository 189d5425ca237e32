/*
 * Checks how nodes place, tint, order, enter and pause, mostly by comparing worked numbers with
 * what the node tree returns. Transform cases run on a detached node from a parameter table, while
 * the lifecycle and timer tests put nodes in a harness scene and step frames. Nodes that log into
 * a shared journal make the order of draw, enter and exit calls visible as a list of strings.
 * Tests that take a node off the scene and go on stepping frames hold a RefPtr to it, since the
 * scene's reference goes with the removal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/TransformActions.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/null/NullRenderer.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace engine {
namespace {

using testing::EngineTest;

// Rotations go through float sine and cosine, so a quarter turn lands near the whole numbers in
// the tables and not exactly on them.
constexpr float kEps = 1e-3f;

// The argument is copied into v_ first, so an expression with calls in it is evaluated once though
// both axes are checked. The do/while wrapper makes the macro a single statement that takes a
// semicolon, and #actual puts the source expression into the failure text.
#define EXPECT_VEC2_NEAR(actual, ex, ey)         \
    do {                                         \
        const Vec2 v_ = (actual);                \
        EXPECT_NEAR(v_.x, (ex), kEps) << #actual; \
        EXPECT_NEAR(v_.y, (ey), kEps) << #actual; \
    } while (0)

/// Records its lifecycle calls and draws into a shared journal.
class JournalNode : public Node {
public:
    // Name and journal are set before the node is handed out, because the overrides below use the
    // journal without a null check. The autorelease leaves ownership to whoever adds the node to a
    // tree.
    static JournalNode* create(const std::string& name, std::vector<std::string>* journal) {
        auto* node = new JournalNode();
        node->setName(name);
        node->_journal = journal;
        node->autorelease();
        return node;
    }
    // The entry is written before the base call, since Node::onEnter is what enters the children.
    // Written after it, the journal would show the child first and hide the real order.
    void onEnter() override {
        _journal->push_back("enter " + getName());
        Node::onEnter();
    }
    // The mirror of onEnter: the base call takes the children out first, so this node's entry
    // comes after theirs.
    void onExit() override {
        Node::onExit();
        _journal->push_back("exit " + getName());
    }
    void draw(Renderer&, const Affine&, uint32_t) override { _journal->push_back("draw " + getName()); }

private:
    // Borrowed from the test body, so the vector has to outlive the last enter, exit or draw of
    // the node.
    std::vector<std::string>* _journal = nullptr;
};

// One row of the table: the node's settings, a point in its own space and the place where that
// point must land in the parent's space. Sizes and points are unscaled node units with the origin
// at the lower-left corner.
struct TransformCase {
    const char* what;
    Vec2 position;
    Vec2 anchor;
    Size size;
    float scaleX, scaleY, rotation;
    bool ignoreAnchor;
    Vec2 nodePoint;
    Vec2 parentPoint;
};

class NodeTransformTest : public ::testing::TestWithParam<TransformCase> {
protected:
    // The harness is a member because TestWithParam is already a gtest fixture, and so is
    // EngineTest. Inside namespace engine a plain testing:: means the engine's own support
    // namespace, so gtest's needs the leading colons.
    testing::EngineHarness harness;
};

TEST_P(NodeTransformTest, MapsNodePointsIntoParentSpaceAndBack) {
    const TransformCase& c = GetParam();
    Node* node = Node::create();
    node->setPosition(c.position);
    node->setAnchorPoint(c.anchor);
    node->setContentSize(c.size);
    node->setScale(c.scaleX, c.scaleY);
    node->setRotation(c.rotation);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);

    EXPECT_VEC2_NEAR(node->getNodeToParentTransform().apply(c.nodePoint), c.parentPoint.x, c.parentPoint.y);
    // Detached, the parent space is the world.
    EXPECT_VEC2_NEAR(node->convertToWorldSpace(c.nodePoint), c.parentPoint.x, c.parentPoint.y);
    // The way back inverts the transform, so a row with a scale of zero on either axis could not
    // pass here.
    EXPECT_VEC2_NEAR(node->convertToNodeSpace(c.parentPoint), c.nodePoint.x, c.nodePoint.y);
}

// Worked rows: for the clockwise turn, (40, 10) lies (20, 0) from the anchor point (20, 10), turns
// to (0, -20) and lands at (100, 180). With the anchor ignored, the corner goes to (10, 10) before
// scaling, which puts the anchor point at (30, 20); the corner's offset (-20, -10) doubles to
// (-40, -20) and ends at (-10, 0). The names come from the index because gtest names may not hold
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTransformTest,
    ::testing::Values(
        TransformCase{"anchor middle puts the centre on the position", {100, 200}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0,
                      false, {20, 10}, {100, 200}},
        TransformCase{"lower-left corner sits at position minus anchor times size", {100, 200}, {0.5f, 0.5f},
                      {40, 20}, 1, 1, 0, false, {0, 0}, {80, 190}},
        TransformCase{"scale acts about the anchor", {100, 200}, {0.5f, 0.5f}, {40, 20}, 2, 2, 0, false, {0, 0},
                      {60, 180}},
        TransformCase{"per-axis scale from a lower-left anchor", {10, 20}, {0, 0}, {40, 20}, 2, 3, 0, false, {1, 1},
                      {12, 23}},
        TransformCase{"positive rotation is clockwise", {100, 200}, {0.5f, 0.5f}, {40, 20}, 1, 1, 90, false,
                      {40, 10}, {100, 180}},
        TransformCase{"negative rotation is counter-clockwise", {100, 200}, {0.5f, 0.5f}, {40, 20}, 1, 1, -90, false,
                      {40, 10}, {100, 220}},
        TransformCase{"rotation and scale together", {0, 0}, {0, 0}, {10, 10}, 2, 2, 180, false, {1, 0}, {-2, 0}},
        TransformCase{"ignored anchor places the lower-left corner", {10, 10}, {0.5f, 0.5f}, {40, 20}, 1, 1, 0, true,
                      {0, 0}, {10, 10}},
        TransformCase{"ignored anchor still scales about the anchor", {10, 10}, {0.5f, 0.5f}, {40, 20}, 2, 2, 0,
                      true, {0, 0}, {-10, 0}}),
    [](const ::testing::TestParamInfo<TransformCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(EngineTest, NestedConversionsComposeParentTransforms) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setScale(2.f);
    parent->setRotation(90.f);
    Node* child = Node::create();
    child->setPosition(10, 0);
    child->setContentSize({20, 20});
    child->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    parent->addChild(child);

    // Child centre is at parent (10, 0): scaled to (20, 0), turned clockwise to (0, -20).
    EXPECT_VEC2_NEAR(child->convertToWorldSpaceAR(Vec2::ZERO), 100, 80);
    // Without AR the point counts from the lower-left corner, so (10, 10) in a 20 by 20 node is
    // the same centre as the zero offset above.
    EXPECT_VEC2_NEAR(child->convertToWorldSpace({10, 10}), 100, 80);
    EXPECT_VEC2_NEAR(child->convertToNodeSpace({100, 80}), 10, 10);
    // Counted from the anchor, the (10, 10) of the previous check loses the anchor point (10, 10)
    // and becomes zero.
    EXPECT_VEC2_NEAR(child->convertToNodeSpaceAR({100, 80}), 0, 0);
    // Moving the parent moves the child's world position (the cached transform is refreshed).
    parent->setPosition(0, 0);
    EXPECT_VEC2_NEAR(child->convertToWorldSpaceAR(Vec2::ZERO), 0, -20);
}

TEST_F(EngineTest, BoundingBoxCoversTheTransformedContent) {
    Node* node = Node::create();
    node->setContentSize({40, 20});
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setPosition(100, 200);
    // No rotation is involved, so exact equality holds: 100 - 20 and 200 - 10 give the corner.
    EXPECT_EQ(node->getBoundingBox(), Rect(80, 190, 40, 20));
    node->setRotation(90.f);
    // The quarter turn keeps the centre at (100, 200) and swaps the half sides, 20 and 10. The box
    // therefore starts at (100 - 10, 200 - 20) and measures 20 by 40.
    const Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 90, kEps);
    EXPECT_NEAR(box.origin.y, 180, kEps);
    EXPECT_NEAR(box.size.width, 20, kEps);
    EXPECT_NEAR(box.size.height, 40, kEps);
}

TEST_F(EngineTest, CascadingOpacityAndColourReachChildrenOnlyWhenEnabled) {
    Node* parent = Node::create();
    Node* child = Node::create();
    Node* grandchild = Node::create();
    parent->addChild(child);
    child->addChild(grandchild);

    parent->setOpacity(128);
    EXPECT_EQ(child->getDisplayedOpacity(), 255) << "cascade is off by default";

    // Switching the cascade on must push the parent's present opacity down at once, with no
    // further setOpacity call.
    parent->setCascadeOpacityEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
    EXPECT_EQ(child->getOpacity(), 255) << "the child's own opacity is unchanged";
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 255) << "the child itself does not cascade";

    child->setCascadeOpacityEnabled(true);
    child->setOpacity(128);
    // Opacities multiply as fractions of 255: 128 * 128 / 255 is 64.25, kept as 64. The
    // grandchild's own 255 leaves that value as it is.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);

    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128) << "a child added later takes the cascade";
    parent->removeChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 255) << "a removed child shows its own opacity";

    parent->setCascadeOpacityEnabled(false);
    // With the parent's share gone, the child falls back to its own 128 and not to 255.
    EXPECT_EQ(child->getDisplayedOpacity(), 128);

    parent->setCascadeColorEnabled(true);
    parent->setColor(Color3B(255, 0, 128));
    // White is the neutral factor, so the child shows the parent's colour unchanged, while its own
    // colour stays white.
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    EXPECT_EQ(child->getColor(), Color3B::WHITE);
}

// Children with negative z draw before their parent and the rest after it, which is why "back"
// precedes "root". The hidden node takes its child with it, so neither shows up in the journal.
TEST_F(EngineTest, DrawOrderFollowsLocalZAndArrival) {
    std::vector<std::string> journal;
    Node* root = JournalNode::create("root", &journal);
    root->addChild(JournalNode::create("a", &journal), 1);
    root->addChild(JournalNode::create("back", &journal), -1);
    root->addChild(JournalNode::create("b", &journal), 1);
    root->addChild(JournalNode::create("zero", &journal));
    Node* hidden = JournalNode::create("hidden", &journal);
    hidden->setVisible(false);
    hidden->addChild(JournalNode::create("underHidden", &journal));
    root->addChild(hidden, 2);

    NullRenderer renderer;
    renderer.beginFrame();
    // The journal is written during the visit itself, so it shows the tree's order before any
    // sorting by the renderer.
    root->visit(renderer, Affine::identity(), 0);
    renderer.endFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"draw back", "draw root", "draw zero", "draw a", "draw b"}));

    journal.clear();
    // Arrival counts from when a node gets its z, not from when it was added. "b" was added before
    // "zero", yet after moving to z 0 it draws behind it in the sequence.
    root->getChildByName("b")->setLocalZOrder(0);
    renderer.beginFrame();
    root->visit(renderer, Affine::identity(), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"draw back", "draw root", "draw zero", "draw b", "draw a"}))
        << "equal z keeps order of arrival";
}

TEST_F(EngineTest, EnterRunsParentFirstAndExitChildrenFirst) {
    std::vector<std::string> journal;
    Scene* scene = Scene::create();
    Node* parent = JournalNode::create("parent", &journal);
    parent->addChild(JournalNode::create("child", &journal));
    scene->addChild(parent);
    // The tree was built while nothing ran, so the enter calls come only now. An enter on addChild
    // would show up as an extra journal entry.
    harness.runWithScene(scene);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_EQ(parent->getScene(), scene);

    parent->removeFromParent();
    EXPECT_EQ(journal, (std::vector<std::string>{"enter parent", "enter child", "exit child", "exit parent"}));
    EXPECT_FALSE(parent->isRunning());
}

TEST_F(EngineTest, ChildLookupAndGuardedAdds) {
    // Captures errors for the rest of the test, so the refused adds can be counted.
    testing::LogCapture log(LogLevel::Error);
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child, 0, "kid");
    parent->addChild(Node::create(), 0, 7);
    EXPECT_EQ(parent->getChildByName("kid"), child);
    EXPECT_EQ(parent->getChildByName("nobody"), nullptr);
    EXPECT_NE(parent->getChildByTag(7), nullptr);

    parent->addChild(child);  // already has a parent
    parent->addChild(parent);
    child->addChild(parent);  // would be a cycle
    parent->addChild(nullptr);
    // The two valid adds, "kid" and tag 7, are what remains. The four refused ones change neither
    // node, and each logs one error.
    EXPECT_EQ(parent->getChildrenCount(), 2u);
    EXPECT_EQ(child->getChildrenCount(), 0u);
    EXPECT_EQ(log.errors(), 4u) << log.joined();
}

TEST_F(EngineTest, CallbacksAndActionsStartWhenTheNodeEntersAndDieWhenRemoved) {
    harness.runWithScene(Scene::create());
    // The node spends a second of frames outside the scene, and this reference keeps it alive
    // meanwhile.
    const RefPtr<Node> node(Node::create());
    int fired = 0;
    node->scheduleOnce([&](float) { ++fired; }, 0.1f, "once");
    node->runAction(MoveBy::create(1.f, {100, 0}));
    harness.advance(1.0);
    EXPECT_EQ(fired, 0) << "not in the scene yet";
    EXPECT_EQ(node->getPositionX(), 0.f);

    harness.runningScene()->addChild(node);
    // The 0.1 s delay starts with the entry, so 0.2 s is enough to fire once. The one-second move
    // is still under way, which matters for the action count below.
    harness.advance(0.2);
    EXPECT_EQ(fired, 1);
    EXPECT_GT(node->getPositionX(), 0.f);

    node->schedule([&](float) { ++fired; }, 0.1f, "repeat");
    node->removeFromParent();
    EXPECT_FALSE(node->isScheduled("repeat"));
    // The move had about 0.8 s left, so a count of zero shows that the removal ended it, not its
    // own completion.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    harness.advance(1.0);
    EXPECT_EQ(fired, 1);
}

TEST_F(EngineTest, RemovingWithoutCleanupKeepsCallbacksForTheNextEntry) {
    harness.runWithScene(Scene::create());
    Node* node = Node::create();
    harness.runningScene()->addChild(node);
    int fired = 0;
    node->schedule([&](float) { ++fired; }, 0.1f, "tick");
    // Taken before the removal, which drops the scene's reference to the node.
    const RefPtr<Node> keep(node);
    node->removeFromParentAndCleanup(false);
    harness.advance(1.0);
    EXPECT_EQ(fired, 0) << "off-scene callbacks wait";
    EXPECT_TRUE(node->isScheduled("tick"));
    harness.runningScene()->addChild(node);
    // The second spent off the scene isn't made up. Counting goes on with the entry: fires at 0.1,
    // 0.2 and 0.3 s, with 0.05 s to spare so that rounding can't decide the result.
    harness.advance(0.35);
    EXPECT_EQ(fired, 3);
}

TEST_F(EngineTest, PausedNodeStopsItsTimersUpdateAndActionsButNotItsChildren) {
    struct Counter : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    harness.runWithScene(Scene::create());
    auto* node = new Counter();
    node->autorelease();
    Node* child = Node::create();
    node->addChild(child);
    harness.runningScene()->addChild(node);
    int fired = 0, childFired = 0;
    node->schedule([&](float) { ++fired; }, 0.1f, "tick");
    child->schedule([&](float) { ++childFired; }, 0.1f, "tick");
    node->scheduleUpdate();
    // Ten seconds long, so the action is still running in both halves of the test.
    node->runAction(MoveBy::create(10.f, {100, 0}));

    node->pause();
    harness.advance(1.0);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(node->updates, 0);
    EXPECT_EQ(node->getPositionX(), 0.f);
    // The child's own timer goes on for the full second at 0.1 s, since pausing doesn't pass down
    // the tree.
    EXPECT_EQ(childFired, 10);

    node->resume();
    harness.advance(0.5);
    // Half a second gives 5 fires and 30 updates. Had the paused second been caught up, the counts
    // would be 15 and 90.
    EXPECT_EQ(fired, 5);
    EXPECT_EQ(node->updates, 30);
    EXPECT_GT(node->getPositionX(), 0.f);
}

}  // namespace
}  // namespace engine
