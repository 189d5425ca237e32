/*
 * Drives the engine harness as the other engine tests do and checks its helpers against a small
 * running scene. The fixture nests one named node in another at known offsets, so expected paths,
 * tap points and dumped positions follow from adding those offsets. The tests then look nodes up,
 * send a tap through the director's event dispatcher, step the frame clock and read the tree dump.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Director.h"
#include "tests/support/engine/EngineHarness.h"

namespace engine {
namespace {

using testing::EngineTest;

/// A node with a description, as a label would give.
struct Described : Node {
    std::string getTypeName() const override { return "Label"; }
    // The quotes and the line break are there so that the dump has characters it must escape.
    std::string getDescription() const override { return "Hallo \"Welt\"\n"; }
};

class HarnessTest : public EngineTest {
protected:
    void SetUp() override {
        harness.runWithScene(Scene::create());
        menu = Node::create();
        menu->setName("menu");
        menu->setPosition(100, 200);
        harness.runningScene()->addChild(menu);
        play = Node::create();
        play->setName("play");
        play->setContentSize({50, 30});
        play->setPosition(10, 20);
        menu->addChild(play);
    }
    Node* menu = nullptr;
    Node* play = nullptr;
};

TEST_F(HarnessTest, FindsNodesByPathAndByFirstVisibleName) {
    EXPECT_EQ(harness.findNode("menu/play"), play);
    EXPECT_EQ(harness.findNode("menu/missing"), nullptr);
    EXPECT_EQ(harness.findNode(""), harness.runningScene());

    Node* hiddenPlay = Node::create();
    hiddenPlay->setName("play");
    Node* hiddenBox = Node::create();
    hiddenBox->setVisible(false);
    hiddenBox->addChild(hiddenPlay);
    // Z -1 sorts this box ahead of menu, so a search in draw order would come to the hidden "play"
    // first if it didn't skip the subtree.
    harness.runningScene()->addChild(hiddenBox, -1);
    EXPECT_EQ(harness.findFirstByName("play"), play) << "hidden subtrees are skipped";
    play->setVisible(false);
    EXPECT_EQ(harness.findFirstByName("play"), nullptr);
}

TEST_F(HarnessTest, TapHitsTheNodesCentreAndReportsMissingPaths) {
    Vec2 at;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch* t, Event*) {
        at = t->getLocation();
        return true;
    };
    harness.director()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, -1);
    EXPECT_TRUE(harness.tap("menu/play"));
    // Offsets 100 + 10 and 200 + 20 give the corner (110, 220); half of 50 by 30 adds (25, 15).
    EXPECT_EQ(at, Vec2(135, 235));
    // The macro catches the failure that tap reports, so this test passes only if the message
    // names the path.
    EXPECT_NONFATAL_FAILURE(harness.tap("menu/nothing"), "menu/nothing");
}

TEST_F(HarnessTest, AdvanceRunsWholeFrames) {
    const uint64_t before = harness.director()->getTotalFrames();
    harness.advance(0.5);
    EXPECT_EQ(harness.director()->getTotalFrames() - before, 30u);
    // A millisecond is less than a frame but still costs a whole one, so the clock reads 31/60 s
    // and not 0.501 s.
    harness.advance(0.001);
    EXPECT_EQ(harness.director()->getTotalFrames() - before, 31u);
    EXPECT_NEAR(Clock::frameTime(), 31.0 / 60.0, 1e-9);
}

TEST_F(HarnessTest, DumpTreeIsJsonWithWorldPositionsAndDescriptions) {
    auto* label = new Described();
    label->autorelease();
    label->setName("title");
    play->addChild(label);
    const std::string dump = harness.dumpTree();
    EXPECT_NE(dump.find("\"type\": \"Scene\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"name\": \"play\", \"x\": 110, \"y\": 220, \"width\": 50, \"height\": 30, "
                        "\"visible\": true, \"opacity\": 255"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("\"description\": \"Hallo \\\"Welt\\\"\\n\""), std::string::npos) << dump;
}

}  // namespace
}  // namespace engine
