/*
 * Checks the helpers that build, measure, walk and animate scene nodes. Expected values are worked
 * out by hand for a 720 x 1280 screen and small generated pictures, and many tests loop over a
 * table of cases. Animations run on the harness clock: a test starts an action, advances by a
 * chosen time and looks at the scene on both sides of the moment that matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "foundation/Globals.h"
#include "foundation/Utils.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace {

using engine::Node;
using engine::Size;
using engine::Vec2;

// Gives each test a running, empty scene. Nodes are added to it where actions or the scene graph
// matter; purely geometric checks can do without.
class UtilsNodesTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        // The globals are set before any node is built because helpers size their content by them:
        // the 720 returns in the scale of the nine-slice test.
        setScreenGlobals(720.f, 1280.f, 320);
        scene = engine::Scene::create();
        harness.runWithScene(scene);
        harness.frames(1);
    }

    // Writes an opaque white PNG; the tests care only about its size. The cast makes the
    // multiplication run in size_t. EXPECT_TRUE is used because the ASSERT forms cannot stand in a
    // function that returns a value.
    std::string picture(const std::string& name, int width, int height) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0xFF);
        const std::string path = harness.writablePath() + name;
        EXPECT_TRUE(engine::Image::savePNG(pixels.data(), width, height, path));
        return path;
    }

    engine::Scene* scene = nullptr;
};

// The scale is the smaller of box width / 40 and box height / 20, and a side of 0 sets no limit.
// For the 10 x 10 box that is the smaller of 0.25 and 0.5, so the picture becomes 10 x 5. With
// both sides free the scale ends at 1000.
TEST_F(UtilsNodesTest, SpriteContainerFitsThePictureIntoTheBox) {
    const std::string file = picture("wide.png", 40, 20);
    const struct {
        Size box;
        float scale;
    } cases[] = {
        {Size(80.f, 0.f), 2.f},       // width limits, height free
        {Size(0.f, 10.f), 0.5f},
        {Size(10.f, 10.f), 0.25f},    // the tighter side wins
        {Size(0.f, 0.f), 1000.f},     // no limit at all
    };
    for (const auto& c : cases) {
        Node* container = Utils::createNodeWithSprite(file, c.box, Vec2::ANCHOR_MIDDLE_BOTTOM);
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->getName(), "nodeContainer");
        EXPECT_EQ(container->getAnchorPoint(), Vec2::ANCHOR_MIDDLE_BOTTOM);
        EXPECT_FLOAT_EQ(container->getContentSize().width, 40.f * c.scale);
        EXPECT_FLOAT_EQ(container->getContentSize().height, 20.f * c.scale);
        auto* sprite = container->getChildByName<engine::Sprite>("sprite");
        ASSERT_NE(sprite, nullptr);
        EXPECT_FLOAT_EQ(sprite->getScaleX(), c.scale);
        EXPECT_FLOAT_EQ(sprite->getScaleY(), c.scale);
        // The container takes the scaled size of the picture, so its middle is half of 40 and half
        // of 20 times the scale.
        EXPECT_EQ(sprite->getPosition(), Vec2(20.f * c.scale, 10.f * c.scale));
        EXPECT_EQ(sprite->getTag(), 0);
        container->setOpacity(100);
        EXPECT_EQ(sprite->getDisplayedOpacity(), 100) << "the picture follows the container's opacity";
    }
}

TEST_F(UtilsNodesTest, NineSliceContainerCoversItsSize) {
    const std::string file = picture("frame.png", 40, 40);
    Node* container = Utils::createNodeWithScale9(file, Size(200.f, 100.f), engine::Rect(10, 10, 20, 20),
                                                  Vec2::ANCHOR_BOTTOM_LEFT);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getName(), "nodeContainer");
    EXPECT_EQ(container->getContentSize(), Size(200.f, 100.f));
    auto* slices = container->getChildByName<engine::Scale9Sprite>("sprite");
    ASSERT_NE(slices, nullptr);
    // 0.175 x 720 / 40 gives 3.15: the scale follows the screen width and the picture's width, not
    // the requested size. The corners keep that scale, and only the content size is chosen to fill
    // the box.
    const float scale = 0.175f * 720.f / 40.f;
    EXPECT_FLOAT_EQ(slices->getScale(), scale);
    // To cover 200 x 100 at a scale of 3.15 the content must be about 63.5 x 31.7. Dividing and
    // multiplying again rounds, hence the small tolerance.
    const Size covered = Utils::getScaledSizeOfNode(slices);
    EXPECT_NEAR(covered.width, 200.f, 1e-3f);
    EXPECT_NEAR(covered.height, 100.f, 1e-3f);
    EXPECT_EQ(slices->getPosition(), Vec2(100.f, 50.f));
}

TEST_F(UtilsNodesTest, LabelsUseTheGameFontAndColour) {
    // The helper takes font and colour from these globals, so they must be set before the label is
    // created.
    GAME_FONT = "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf";
    GAME_TEXT_COLOR = kGameTextColor;
    engine::Label* label = Utils::createLabel("Spielen", 30.f);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Spielen");
    EXPECT_EQ(label->getColor(), kGameTextColor);
    EXPECT_GT(label->getContentSize().width, 0.f);
}

// The parent doubles everything, so the anchor lies at (200, 200) and the box measures 100 x 40.
// With the middle anchor it spans 150 to 250 and 180 to 220, which puts the inside point exactly
// on a corner. With the bottom-left anchor it starts at x = 200, so 199 is just outside.
TEST_F(UtilsNodesTest, PointInNodeFollowsTheContentRectangleForEveryAnchor) {
    const struct {
        Vec2 anchor;
        Vec2 inside;
        Vec2 outside;
    } cases[] = {
        // node at (100, 100), content 50 x 20, parent scaled by 2 from the origin
        {Vec2::ANCHOR_MIDDLE, Vec2(150.f, 180.f), Vec2(260.f, 200.f)},
        {Vec2::ANCHOR_BOTTOM_LEFT, Vec2(299.f, 239.f), Vec2(199.f, 220.f)},
        {Vec2::ANCHOR_TOP_RIGHT, Vec2(101.f, 161.f), Vec2(201.f, 220.f)},
        {Vec2::ANCHOR_MIDDLE_BOTTOM, Vec2(150.f, 200.f), Vec2(150.f, 199.f)},
    };
    for (const auto& c : cases) {
        Node* parent = Node::create();
        parent->setScale(2.f);
        Node* node = Node::create();
        node->setContentSize(Size(50.f, 20.f));
        node->setAnchorPoint(c.anchor);
        node->setPosition(100.f, 100.f);
        parent->addChild(node);
        scene->addChild(parent);
        EXPECT_TRUE(Utils::pointInNode(c.inside, node)) << c.anchor.x << "," << c.anchor.y;
        EXPECT_FALSE(Utils::pointInNode(c.outside, node)) << c.anchor.x << "," << c.anchor.y;
        // Takes the case's nodes out again, so the next case starts from an empty scene.
        parent->removeFromParent();
    }
    Node* edge = Node::create();
    edge->setContentSize(Size(10.f, 10.f));
    edge->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    EXPECT_TRUE(Utils::pointInNode(Vec2(10.f, 10.f), edge)) << "edges count";
    // Positive angles turn clockwise. Around the bottom-left corner the box swings from y 0 to 10
    // down to y -10 to 0, so (5, -5) is now inside and (5, 5) is not.
    edge->setRotation(90.f);
    EXPECT_TRUE(Utils::pointInNode(Vec2(5.f, -5.f), edge)) << "rotation turns the box";
    EXPECT_FALSE(Utils::pointInNode(Vec2(5.f, 5.f), edge));
    EXPECT_FALSE(Utils::pointInNode(Vec2(0.f, 0.f), nullptr));
}

TEST_F(UtilsNodesTest, VisibilityInTheSceneGraph) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    EXPECT_TRUE(Utils::isNodeVisibleInSceneGraph(child));
    // The child's own flag stays true here; hiding an ancestor is enough. The second half tests
    // the opposite case, a hidden child under a visible parent.
    parent->setVisible(false);
    EXPECT_FALSE(Utils::isNodeVisibleInSceneGraph(child));
    parent->setVisible(true);
    child->setVisible(false);
    EXPECT_FALSE(Utils::isNodeVisibleInSceneGraph(child));
    EXPECT_FALSE(Utils::isNodeVisibleInSceneGraph(nullptr));
}

TEST_F(UtilsNodesTest, ScaledSizeIgnoresParents) {
    Node* parent = Node::create();
    parent->setScale(3.f);
    Node* node = Node::create();
    node->setContentSize(Size(10.f, 20.f));
    node->setScale(2.f, 0.5f);
    parent->addChild(node);
    // 10 x 2 and 20 x 0.5 use the node's own scale per axis. With the parent's factor of 3
    // included the result would be 60 x 30.
    EXPECT_EQ(Utils::getScaledSizeOfNode(node), Size(20.f, 10.f));
    EXPECT_EQ(Utils::getScaledSizeOfNode(nullptr), Size::ZERO);
    scene->addChild(parent);
}

// The rule is height / width below 1.4. 1400 / 1000 is exactly the limit and does not count, 1399
// / 1000 does, and 2048 / 1536 is about 1.33. A screen of 0 x 0 must give false although its ratio
// is undefined.
TEST(UtilsScreen, WidescreenMeansSquarerThanOnePointFour) {
    const struct {
        float w, h;
        bool wide;
    } cases[] = {{720.f, 1280.f, false}, {1536.f, 2048.f, true}, {1000.f, 1400.f, false}, {1000.f, 1399.f, true},
                 {0.f, 0.f, false}};
    for (const auto& c : cases) {
        setScreenGlobals(c.w, c.h, 320);
        EXPECT_EQ(Utils::isWidescreen(), c.wide) << c.w << "x" << c.h;
    }
    EXPECT_FALSE(Utils::isIOS());
}

// Siblings are visited in the order they were added, in both modes. Pre-order calls a node before
// its children, post-order after them, and leaving out the root drops only that one name.
TEST_F(UtilsNodesTest, TraversalOrders) {
    Node* root = Node::create();
    auto named = [](const char* name) {
        Node* n = Node::create();
        n->setName(name);
        return n;
    };
    root->setName("root");
    Node* a = named("a");
    a->addChild(named("b"));
    a->addChild(named("c"));
    root->addChild(a);
    root->addChild(named("d"));
    scene->addChild(root);

    const struct {
        bool includeRoot, preOrder;
        std::string order;
    } cases[] = {
        {true, true, "root a b c d"},
        {true, false, "b c a d root"},
        {false, true, "a b c d"},
        {false, false, "b c a d"},
    };
    for (const auto& c : cases) {
        std::string order;
        Utils::traverseNodeDescendants(
            root, [&](Node* n) { order += (order.empty() ? "" : " ") + n->getName(); }, c.includeRoot, c.preOrder);
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(UtilsNodesTest, ReplaceActionSwapsTheTaggedAction) {
    Node* node = Node::create();
    scene->addChild(node);
    auto* first = engine::MoveBy::create(5.f, Vec2(100.f, 0.f));
    Utils::replaceAction(node, 7, first);
    auto* second = engine::MoveBy::create(5.f, Vec2(0.f, 100.f));
    Utils::replaceAction(node, 7, second);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // The very object passed in is running under tag 7, not a copy, so a caller may keep working
    // with it through the tag.
    EXPECT_EQ(node->getActionByTag(7), second);
    // Longer than the 5 seconds of the move. x stays 0 because the first move was stopped before
    // any time passed, and y reaches the full 100.
    harness.advance(5.5);
    EXPECT_NEAR(node->getPositionX(), 0.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 100.f, 1e-3f);
}

// The final call waits 0.1 s per coin plus 1.05 s. With no coins that is 1.05 s, between the
// checks at 1.0 and 1.1. The call for landing coins may be null.
TEST_F(UtilsNodesTest, FlyingCoinsWithNoItemsStillFinish) {
    int done = 0;
    Utils::getBezierMoney(scene, Vec2(10.f, 10.f), Vec2(500.f, 900.f), 0, nullptr,
                          engine::CallFunc::create([&] { ++done; }), picture("coin.png", 16, 16), Size(32.f, 32.f),
                          5, 0.f);
    harness.advance(1.0);
    EXPECT_EQ(done, 0);
    harness.advance(0.1);
    EXPECT_EQ(done, 1);
}

TEST_F(UtilsNodesTest, FlyingCoinsArriveOneAfterAnother) {
    const std::string file = picture("coin.png", 16, 16);
    int arrived = 0;
    int done = 0;
    Utils::getBezierMoney(scene, Vec2(10.f, 10.f), Vec2(500.f, 900.f), 3, engine::CallFunc::create([&] { ++arrived; }),
                          engine::CallFunc::create([&] { ++done; }), file, Size(32.f, 32.f), 5, 10.f,
                          Size(16.f, 16.f));
    // All coins exist from the start and wait hidden, found by file name plus index. Their global
    // order rises by 0.02 each, giving 10, 10.02 and 10.04, so overlapping coins keep a fixed
    // order.
    for (int i = 0; i < 3; ++i) {
        Node* coin = scene->getChildByName(file + std::to_string(i));
        ASSERT_NE(coin, nullptr);
        EXPECT_FALSE(coin->isVisible());
        EXPECT_EQ(coin->getLocalZOrder(), 5);
        EXPECT_FLOAT_EQ(coin->getChildByName("sprite")->getGlobalZOrder(), 10.f + 0.02f * i);
    }
    harness.advance(0.15);
    EXPECT_TRUE(scene->getChildByName(file + "1")->isVisible());
    EXPECT_FALSE(scene->getChildByName(file + "2")->isVisible());
    harness.advance(1.1);
    EXPECT_EQ(done, 0) << "done waits 0.1 s per coin and 1.05 s";
    harness.advance(0.2);  // past 1.35 s, and every coin has landed by 0.2 + 1.2 s
    EXPECT_EQ(done, 1);
    EXPECT_EQ(arrived, 3);
    EXPECT_EQ(scene->getChildByName(file + "0"), nullptr) << "landed coins remove themselves";
}

TEST_F(UtilsNodesTest, AFlightsCallsAreSkippedOnceItsOwnerIsGone) {
    // A dialog starts the flight and closes before the coins land: the calls
    // that capture its raw this must not run.
    const std::string file = picture("coin.png", 16, 16);
    int arrived = 0;
    int done = 0;
    Node* dialog = Node::create();
    scene->addChild(dialog);
    Utils::getBezierMoney(dialog, Vec2(10.f, 10.f), Vec2(500.f, 900.f), 2, engine::CallFunc::create([&] { ++arrived; }),
                          engine::CallFunc::create([&] { ++done; }), file, Size(32.f, 32.f), 5, 0.f);
    harness.advance(0.1);
    // The first coin is on its way and neither call has run. Both would be due by 1.3 s, well
    // within the 2 seconds that follow.
    dialog->removeFromParent();
    harness.advance(2.0);
    EXPECT_EQ(arrived, 0);
    EXPECT_EQ(done, 0);
    // The coins hang on the running scene and not on the dialog, which is why they outlive it and
    // finish their flight.
    EXPECT_EQ(scene->getChildByName(file + "1"), nullptr) << "the coins still land and go";
}

// Builds its own harness without running a scene, which the fixture would have done. With nowhere
// to put the coins, the helper must log one error and return.
TEST(UtilsAnimation, FlyingCoinsWithoutARunningSceneAreSkipped) {
    engine::testing::EngineHarness harness;
    engine::testing::LogCapture log(engine::LogLevel::Error);
    Utils::getBezierMoney(nullptr, Vec2(), Vec2(1.f, 1.f), 2, nullptr, nullptr, "icons/Nut.png", Size(8.f, 8.f), 0,
                          0.f);
    EXPECT_EQ(log.errors(), 1u);
}

}  // namespace
