/*
 * Steps a director through whole frames by way of a test harness and checks when each request
 * takes effect. Scenes and nodes write lines into a list of strings, so one comparison covers both
 * which callbacks ran and in what order. A scene replacement is only queued when asked for and is
 * carried out by a later frame, so the tests run frames before looking for its effect. The
 * harness, inherited from the fixture, supplies the director, view and renderer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions/ComposeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/GLView.h"
#include "engine/render/null/NullRenderer.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace engine {
namespace {

using testing::EngineTest;

/// A scene that notes its entry and exit, and which scene was running when
/// its child entered.
class JournalScene : public Scene {
public:
    // The journal is a borrowed pointer that must outlive the scene, since onExit still writes
    // through it. The probe is added before the scene runs, so it enters as part of the scene's
    // own entry.
    static JournalScene* create(const std::string& name, std::vector<std::string>* journal) {
        auto* scene = new JournalScene();
        scene->setName(name);
        scene->_journal = journal;
        scene->init();
        scene->autorelease();
        auto* child = new Probe();
        child->journal = journal;
        child->owner = scene;
        child->autorelease();
        scene->addChild(child);
        return scene;
    }
    // The line is written before Scene::onEnter, which brings the children in, so "enter second"
    // comes ahead of the probe's line.
    void onEnter() override {
        _journal->push_back("enter " + getName());
        Scene::onEnter();
    }
    void onExit() override {
        Scene::onExit();
        _journal->push_back("exit " + getName());
    }

private:
    // Asks the director for its running scene from inside the child's onEnter. A "yes" means the
    // director had switched to the new scene before entering it. `owner` is the parent and is not
    // retained, as that would tie the two together in a cycle.
    struct Probe : Node {
        std::vector<std::string>* journal = nullptr;
        Scene* owner = nullptr;
        void onEnter() override {
            Node::onEnter();
            const bool running = Director::getInstance()->getRunningScene() == owner;
            journal->push_back(std::string("child enters, own scene running: ") + (running ? "yes" : "no"));
        }
    };
    std::vector<std::string>* _journal = nullptr;
};

/// The scenes write into the journal until the director lets them go.
class DirectorTest : public EngineTest {
protected:
    // The journal is a member of this class and is destroyed before the base class with its
    // harness. The scenes must be let go here, while their exit lines still have somewhere to go.
    void TearDown() override { harness.director()->reset(); }
    std::vector<std::string> journal;
};

TEST_F(DirectorTest, ReplaceSceneTakesEffectNextFrameWithExitBeforeEnter) {
    Scene* first = JournalScene::create("first", &journal);
    harness.runWithScene(first);
    EXPECT_EQ(harness.runningScene(), first) << "the first scene starts at once";
    journal.clear();

    Scene* second = JournalScene::create("second", &journal);
    harness.director()->replaceScene(second);
    // Had the request acted at once, "exit first" would already be in the journal.
    EXPECT_EQ(harness.runningScene(), first);
    EXPECT_TRUE(journal.empty());

    harness.frames(1);
    EXPECT_EQ(harness.runningScene(), second);
    EXPECT_EQ(journal, (std::vector<std::string>{"exit first", "enter second", "child enters, own scene running: yes"}));
}

TEST_F(DirectorTest, TheLastReplacementInAFrameWins) {
    harness.runWithScene(JournalScene::create("first", &journal));
    // This scene is displaced while still queued, so it is dropped without entering, not even for
    // one frame.
    harness.director()->replaceScene(JournalScene::create("second", &journal));
    Scene* third = JournalScene::create("third", &journal);
    harness.director()->replaceScene(third);
    harness.frames(1);
    EXPECT_EQ(harness.runningScene(), third);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "enter second"), 0);
}

TEST_F(DirectorTest, AskingForTheEnteringSceneFromTheOldScenesExitIsIgnored) {
    // The old scene's exit asks for the scene that is taking over: nothing
    // may exit and clean up the new scene a frame later.
    struct AskingScene : Scene {
        Scene* next = nullptr;
        void onExit() override {
            Scene::onExit();
            // Runs in the middle of the swap, while `next` is already on its way in.
            if (next) Director::getInstance()->replaceScene(next);
        }
    };
    auto* first = new AskingScene();
    first->init();
    first->autorelease();
    harness.runWithScene(first);
    Scene* second = JournalScene::create("second", &journal);
    first->next = second;
    int ticks = 0;
    second->schedule([&ticks](float) { ++ticks; }, 0.f, "tick");
    harness.director()->replaceScene(second);
    harness.frames(1);
    // Null shows the request was dropped rather than queued. A queued one would swap the second
    // scene for itself a frame later and leave an "exit second" line.
    EXPECT_EQ(harness.director()->getNextScene(), nullptr);
    harness.frames(3);
    EXPECT_EQ(harness.runningScene(), second);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "exit second"), 0);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "enter second"), 1);
    // One tick in the frame of the swap plus three in the frames after it.
    EXPECT_EQ(ticks, 4) << "the new scene's timers keep running";
}

TEST_F(EngineTest, ReplacingTheSceneFromItsOwnCallbackIsSafe) {
    Scene* first = Scene::create();
    harness.runWithScene(first);
    Node* node = Node::create();
    first->addChild(node);
    bool reached = false;
    node->scheduleOnce(
        [node, &reached](float) {
            // The replacement is only queued here, so the node still has its parent on the next
            // line. Removing the children then takes away the parent's hold on the node whose
            // callback is running.
            Director::getInstance()->replaceScene(Scene::create());
            node->getParent()->removeAllChildren();
            reached = node->getParent() == nullptr;  // node is still alive here
        },
        0.f, "swap");
    harness.frames(2);
    EXPECT_TRUE(reached);
    EXPECT_NE(harness.runningScene(), first);
}

// The task is registered last but must run first, so the expected order cannot come from the order
// of registration.
TEST_F(EngineTest, AFrameRunsTasksTimersActionsAfterUpdateThenDraw) {
    std::vector<std::string> order;
    struct Drawn : Node {
        std::vector<std::string>* order = nullptr;
        void draw(Renderer&, const Affine&, uint32_t) override { order->push_back("draw"); }
    };
    harness.runWithScene(Scene::create());
    auto* node = new Drawn();
    node->order = &order;
    node->autorelease();
    harness.runningScene()->addChild(node);
    node->scheduleOnce([&](float) { order.push_back("timer"); }, 0.f, "t");
    node->runAction(CallFunc::create([&] { order.push_back("action"); }));
    // Three entries (task, timer, action) are present when this fires in the tested frame, so the
    // size check lets the fourth in.
    harness.director()->getEventDispatcher()->addCustomEventListener(Director::EVENT_AFTER_UPDATE, [&](EventCustom*) {
        if (order.size() < 5) order.push_back("after update");
    });
    harness.director()->getScheduler()->performFunctionInMainThread([&] { order.push_back("task"); });
    harness.frames(1);
    EXPECT_EQ(order, (std::vector<std::string>{"task", "timer", "action", "after update", "draw"}));
    // One frame gives one render and one buffer swap, so starting the scene drew nothing by
    // itself.
    EXPECT_EQ(harness.renderer().getFrameCount(), 1);
    EXPECT_EQ(harness.view()->getSwapCount(), 1);
}

TEST_F(EngineTest, AutoreleasedObjectsLiveUntilTheEndOfTheFrame) {
    struct Watched : Node {
        bool* destroyed = nullptr;
        ~Watched() override { *destroyed = true; }
    };
    bool loose = false, adopted = false;
    auto* a = new Watched();
    a->destroyed = &loose;
    a->autorelease();
    auto* b = new Watched();
    b->destroyed = &adopted;
    b->autorelease();
    harness.runWithScene(Scene::create());
    harness.runningScene()->addChild(b);
    EXPECT_TRUE(AutoreleasePool::instance().contains(a));
    // The end of the frame drops the pool's hold on both objects: `a` had no other, while `b` is
    // still held by the scene.
    harness.frames(1);
    EXPECT_TRUE(loose) << "nothing retained it";
    EXPECT_FALSE(adopted) << "its parent holds it";
    harness.runningScene()->removeChild(b);
    EXPECT_FALSE(adopted) << "a removed child lives until the end of the frame";
    harness.frames(1);
    EXPECT_TRUE(adopted);
}

TEST_F(EngineTest, WinSizeIsTheViewsFrameAndScenesTakeIt) {
    EXPECT_EQ(harness.director()->getWinSize(), Size(720, 1280));
    harness.setFrameSize({1080, 1920});
    EXPECT_EQ(harness.director()->getVisibleSize(), Size(1080, 1920));
    // A scene takes its size from the director when it is created, so this one is made after the
    // resize.
    EXPECT_EQ(Scene::create()->getContentSize(), Size(1080, 1920));
    EXPECT_EQ(harness.view()->getDpi(), 320.f);
}

TEST_F(EngineTest, ResetDropsEverything) {
    harness.runWithScene(Scene::create());
    Node* node = Node::create();
    harness.runningScene()->addChild(node);
    int fired = 0;
    node->schedule([&](float) { ++fired; }, "t");
    harness.director()->getEventDispatcher()->addCustomEventListener("x", [&](EventCustom*) { ++fired; });
    harness.director()->stopAnimation();
    harness.director()->reset();
    EXPECT_EQ(harness.director()->getRunningScene(), nullptr);
    // Animation was stopped just before the reset, so true here means the reset also restores that
    // flag.
    EXPECT_TRUE(harness.director()->isAnimating());
    harness.director()->getEventDispatcher()->dispatchCustomEvent("x");
    // The event and this frame would each raise `fired` if the listener or the timer had survived.
    harness.director()->mainLoop(1.f);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(harness.director()->getScheduler()->getTimerCount(), 0u);
}

TEST_F(EngineTest, AnimationIntervalRejectsNonsense) {
    testing::LogCapture log(LogLevel::Error);
    harness.director()->setAnimationInterval(1.0 / 30.0);
    harness.director()->setAnimationInterval(0.0);
    harness.director()->setAnimationInterval(-1.0);
    // Both refused values leave the last good interval in place and log one error each.
    EXPECT_DOUBLE_EQ(harness.director()->getAnimationInterval(), 1.0 / 30.0);
    EXPECT_EQ(log.errors(), 2u);
}

}  // namespace
}  // namespace engine
