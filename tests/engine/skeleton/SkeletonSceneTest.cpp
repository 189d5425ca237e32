/*
 * Runs a skeleton node inside a live scene instead of updating it by hand. SetUp adds the node to
 * a scene and starts that scene in the harness; the tests then step time and check completion
 * callbacks, track time, draw calls and scene membership.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tests/engine/skeleton/SkeletonTestSupport.h"
#include "tests/support/engine/EngineHarness.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::skeletonFixtureBase;

class SkeletonSceneTest : public EngineTest {
protected:
    void SetUp() override {
        scene = Scene::create();
        skeleton = SkeletonAnimation::createWithName(skeletonFixtureBase());
        skeleton->setName("figure");
        skeleton->setPosition(360.f, 640.f);
        scene->addChild(skeleton);
        harness.runWithScene(scene);
        harness.frames(1);
    }

    Scene* scene = nullptr;
    SkeletonAnimation* skeleton = nullptr;
};

TEST_F(SkeletonSceneTest, PlaysThroughTheSchedulerAndDraws) {
    int passes = 0;
    skeleton->setCompleteListener([&passes](int, const std::string&, int) { ++passes; });
    skeleton->setAnimation(0, "wave", true);
    harness.advance(2.5);
    // "wave" lasts 1 s, so 2.5 s of looping completes it at 1 s and at 2 s. Track time is not
    // wrapped at a loop, hence 2.5 below and not 0.5.
    EXPECT_EQ(passes, 2);
    EXPECT_NEAR(skeleton->getTrackTime(0), 2.5f, 0.02f);
    // One draw call per texture page: body on page a, arm on page b. The eye is empty at this
    // point of the loop.
    EXPECT_EQ(harness.renderer().getLastFrameStats().drawCalls, 2);

    skeleton->pause();
    harness.advance(1.0);
    EXPECT_EQ(passes, 2) << "a paused node does not animate";
}

TEST_F(SkeletonSceneTest, ListenerMayRemoveTheNodeFromTheScene) {
    // Nothing else holds the node: it must survive until its own update has returned.
    skeleton->setCompleteListener([this](int, const std::string&, int) { skeleton->removeFromParent(); });
    skeleton->setAnimation(0, "jump", false);
    harness.advance(1.0);
    EXPECT_EQ(scene->getChildByName("figure"), nullptr);
}

}  // namespace
}  // namespace engine
