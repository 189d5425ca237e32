/*
 * Steps skeleton animations by hand-picked time slices and checks the bone poses, attachments,
 * completion callbacks and draw commands that result. Each fixture test starts with a new node
 * built from the same small skeleton, with a listener that appends completions to a list. A test
 * sets or queues an animation, moves the clock with update, then reads the pose back from the
 * node. Drawing goes through visit into a recording renderer, so vertices, colours and batches can
 * be compared without a GPU. The last test stands apart from the fixture and builds its nodes from
 * broken data.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/render/null/NullRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "tests/engine/skeleton/SkeletonTestSupport.h"
#include "tests/support/engine/LogCapture.h"

namespace engine {
namespace {

using testing::LogCapture;
using testing::skeletonFixtureBase;

struct Completion {
    int track;
    std::string name;
    int loopCount;
    bool operator==(const Completion& o) const { return track == o.track && name == o.name && loopCount == o.loopCount; }
};

// GoogleTest prints values with this operator when a comparison fails; it has to sit in the same
// namespace as Completion to be found.
std::ostream& operator<<(std::ostream& os, const Completion& c) {
    return os << "{" << c.track << ", " << c.name << ", " << c.loopCount << "}";
}

class SkeletonAnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        node = SkeletonAnimation::createWithName(skeletonFixtureBase());
        ASSERT_NE(node, nullptr);
        node->setCompleteListener([this](int track, const std::string& name, int loops) {
            completions.push_back({track, name, loops});
        });
    }
    // The node is only a raw pointer here and its listener captures the fixture, so the pool is
    // emptied while the fixture still exists.
    void TearDown() override { AutoreleasePool::instance().clear(); }

    /// Frame steps of 1/60 s covering seconds.
    void play(float seconds) {
        const int frames = int(std::lround(seconds * 60.f));
        for (int i = 0; i < frames; ++i) node->update(1.f / 60.f);
    }
    // getBonePosition answers in node space, where the skeleton origin lies at the anchor point.
    // Taking the anchor off leaves skeleton coordinates, which stay the same whatever anchor a
    // test sets.
    Vec2 bone(const std::string& name) {
        Vec2 p;
        EXPECT_TRUE(node->getBonePosition(name, p));
        return p - node->getAnchorPointInPoints();
    }
    // Reads the rotation in degrees from the live pose. The name must be a bone of the fixture,
    // since the index is used unchecked.
    float rotation(const std::string& name) {
        return node->getPose().getBones()[size_t(node->getSkeletonData()->findBone(name))].rotation;
    }
    // The commands are read after endFrame and belong to the renderer, so look at them before
    // drawing another frame.
    const std::vector<NullRenderer::Command>& drawFrame() {
        renderer.beginFrame();
        node->visit(renderer, Affine::identity(), 0);
        renderer.endFrame();
        return renderer.getLastFrameCommands();
    }

    SkeletonAnimation* node = nullptr;
    std::vector<Completion> completions;
    NullRenderer renderer;
};

TEST_F(SkeletonAnimationTest, PosesBonesPartWayThroughATimeline) {
    EXPECT_FLOAT_EQ(node->setAnimation(0, "wave", false), 1.f);
    node->update(0.5f);
    // wave turns the arm from 0 to 90 degrees over its 1 s and moves it from the setup position
    // (10, 20) to (20, 16), so half way gives 45 degrees at (15, 18).
    EXPECT_NEAR(rotation("arm"), 45.f, 1e-4);
    EXPECT_NEAR(bone("arm").x, 15.f, 1e-4);
    EXPECT_NEAR(bone("arm").y, 18.f, 1e-4);

    node->update(0.75f);  // past the end of a one-shot: holds the last key
    EXPECT_NEAR(rotation("arm"), 90.f, 1e-4);
    EXPECT_NEAR(bone("arm").x, 20.f, 1e-4);
    EXPECT_NEAR(bone("arm").y, 16.f, 1e-4);
    EXPECT_EQ(node->getCurrentAnimationName(0), "wave");
    EXPECT_EQ(completions, (std::vector<Completion>{{0, "wave", 1}}));
}

TEST_F(SkeletonAnimationTest, DrawsCounterClockwiseWithYUpAroundTheAnchor) {
    node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    node->setPosition(100.f, 200.f);
    node->setAnimation(0, "wave", false);
    node->update(1.f);  // arm at (20, 16), turned by 90 degrees: it points up
    const auto& commands = drawFrame();
    ASSERT_EQ(commands.size(), 2u);
    // Second command: arm then eye on page b; the arm quad is bottom-left, bottom-right, top-left, top-right.
    const auto& v = commands[1].vertices;
    ASSERT_EQ(v.size(), 8u);
    // The arm sits at (100 + 20, 200 + 16). Its quad spans 0 to 30 along the bone and 5 to either
    // side; a quarter turn maps (x, y) to (-y, x), so bottom-left (0, -5) lands at (125, 216) and
    // bottom-right (30, -5) at (125, 246).
    EXPECT_NEAR(v[0].position.x, 125.f, 1e-3);
    EXPECT_NEAR(v[0].position.y, 216.f, 1e-3);
    EXPECT_NEAR(v[1].position.x, 125.f, 1e-3);
    EXPECT_NEAR(v[1].position.y, 246.f, 1e-3);
    EXPECT_NEAR(v[2].position.x, 115.f, 1e-3);
    // The body quad of the first command is centred on the skeleton origin, 30 up.
    const auto& body = commands[0].vertices;
    ASSERT_EQ(body.size(), 4u);
    EXPECT_NEAR(body[0].position.x, 80.f, 1e-3);
    EXPECT_NEAR(body[0].position.y, 200.f, 1e-3);
    EXPECT_NEAR(body[3].position.y, 260.f, 1e-3);
}

TEST_F(SkeletonAnimationTest, SteppedKeysHoldUntilTheNextKey) {
    node->setAnimation(0, "jump", false);
    // Each row is an absolute time, reached by stepping the difference. The last one, 0.9, lies
    // past the 0.8 s of jump, so it reads the held final key.
    const struct {
        float until;
        float y;
    } steps[] = {{0.2f, 0.f}, {0.45f, 20.f}, {0.7f, 20.f}, {0.9f, 0.f}};
    float t = 0.f;
    for (const auto& s : steps) {
        node->update(s.until - t);
        t = s.until;
        EXPECT_NEAR(bone("root").y, s.y, 1e-4) << "at " << t;
    }
    // Bezier curves play linear: the root scale reached (2, 0.5) at the end.
    const auto& root = node->getPose().getBones()[0];
    EXPECT_NEAR(root.scaleX, 2.f, 1e-4);
    EXPECT_NEAR(root.scaleY, 0.5f, 1e-4);
}

TEST_F(SkeletonAnimationTest, AttachmentKeysSwitchStepwiseAndAgainEachLoop) {
    node->setAnimation(0, "wave", true);
    const struct {
        float at;
        const char* eye;
    } steps[] = {{0.1f, "eye_open"}, {0.3f, "eye_closed"}, {0.6f, ""}, {0.8f, "eye_open"},
                 {1.35f, "eye_closed"}, {1.55f, ""}};
    float t = 0.f;
    for (const auto& s : steps) {
        // 1.35 and 1.55 are 0.35 and 0.55 into the second pass, so the keys must apply again after
        // the wrap and not count as already played.
        node->update(s.at - t);
        t = s.at;
        EXPECT_EQ(node->getAttachment("eye"), s.eye) << "at " << t;
    }
}

TEST_F(SkeletonAnimationTest, CompletionFiresOncePerLoopPassAtAnyTimeScale) {
    // In 3.5 s of play the scales cover 3.5, 7, -3.5, 1.75 and 0 s of a 1 s loop. Scale 2 ends
    // right on the seventh pass, which still counts; running backward from 0 does not count the
    // start it leaves.
    const struct {
        float timeScale;
        int passes;
    } cases[] = {{1.f, 3}, {2.f, 7}, {-1.f, 3}, {0.5f, 1}, {0.f, 0}};
    for (const auto& c : cases) {
        completions.clear();
        node->setTimeScale(c.timeScale);
        node->setAnimation(0, "wave", true);
        play(3.5f);
        std::vector<Completion> expected;
        for (int i = 1; i <= c.passes; ++i) expected.push_back({0, "wave", i});
        EXPECT_EQ(completions, expected) << "time scale " << c.timeScale;
    }
}

TEST_F(SkeletonAnimationTest, PlayingBackwardCompletesWhenPassingTheStart) {
    node->setAnimation(0, "wave", true);
    node->update(0.6f);
    node->setTimeScale(-1.f);
    node->update(0.4f);  // back to 0.2: no pass yet, turning round is not one
    EXPECT_TRUE(completions.empty());
    EXPECT_NEAR(node->getAnimationTime(0), 0.2f, 1e-5);
    node->update(0.3f);  // passes the start: wraps to 0.9
    EXPECT_EQ(completions, (std::vector<Completion>{{0, "wave", 1}}));
    EXPECT_NEAR(node->getAnimationTime(0), 0.9f, 1e-5);
    EXPECT_NEAR(rotation("arm"), 81.f, 1e-3);
    node->setTimeScale(1.f);
    node->update(0.05f);  // forward again, still inside the pass
    EXPECT_EQ(completions.size(), 1u);
    // 0.95 + 0.1 crosses the end at 1.0, which completes a second pass.
    node->update(0.1f);
    EXPECT_EQ(completions.size(), 2u);
}

TEST_F(SkeletonAnimationTest, SettingOrReplacingAnAnimationNeverReportsCompletion) {
    node->setAnimation(0, "wave", true);
    node->update(0.99f);
    node->setAnimation(0, "jump", false);  // replaced just before its end
    node->setAnimation(0, "jump", false);
    node->update(0.f);
    node->clearTrack(0);
    node->update(5.f);
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(node->getCurrentAnimationName(0), "");
}

TEST_F(SkeletonAnimationTest, QueuedAnimationStartsWhenTheFirstEnds) {
    node->setAnimation(0, "jump", false);
    EXPECT_FLOAT_EQ(node->addAnimation(0, "wave", true), 1.f);
    node->update(0.7f);
    EXPECT_EQ(node->getCurrentAnimationName(0), "jump");
    // jump ends at 0.8, and 0.7 + 0.15 is 0.85, so 0.05 s is left over for wave.
    node->update(0.15f);
    EXPECT_EQ(node->getCurrentAnimationName(0), "wave");
    EXPECT_NEAR(node->getTrackTime(0), 0.05f, 1e-5) << "the rest of the frame plays the next one";
    EXPECT_NEAR(bone("root").y, 0.f, 1e-5) << "the root is not keyed by wave: back to its setup pose";
    node->update(1.f);
    EXPECT_EQ(completions, (std::vector<Completion>{{0, "jump", 1}, {0, "wave", 1}}));
}

TEST_F(SkeletonAnimationTest, QueueDelayCountsFromTheEndOfTheLastEntry) {
    node->setAnimation(0, "wave", true);
    node->addAnimation(0, "jump", false, 0.25f);
    node->update(0.9f);
    node->update(0.2f);  // the loop completed at 1.0 and plays on while the delay runs
    EXPECT_EQ(node->getCurrentAnimationName(0), "wave");
    node->update(0.2f);  // due at 1.25
    EXPECT_EQ(node->getCurrentAnimationName(0), "jump");
    EXPECT_NEAR(node->getTrackTime(0), 0.05f, 1e-5);

    // On a one-shot that already ended, the delay runs from now.
    node->update(2.f);
    // jump ended at 0.8 and the track is long past that; counting the 0.5 s from there would start
    // wave at once, but it waits for 0.5 s from this call.
    node->addAnimation(0, "wave", false, 0.5f);
    node->update(0.4f);
    EXPECT_EQ(node->getCurrentAnimationName(0), "jump");
    node->update(0.2f);
    EXPECT_EQ(node->getCurrentAnimationName(0), "wave");
}

TEST_F(SkeletonAnimationTest, ListenerMaySetAnimationsAndRemoveItself) {
    int calls = 0;
    node->setCompleteListener([this, &calls](int, const std::string& name, int) {
        ++calls;
        EXPECT_EQ(name, "jump");
        // The callback goes on using its captures after clearing itself, so the node has to keep
        // the running function alive until it returns.
        node->setCompleteListener(nullptr);
        node->setAnimation(0, "wave", true);
    });
    node->setAnimation(0, "jump", true);
    node->update(2.f);  // two passes in one step: the second is dropped with the replaced entry
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getCurrentAnimationName(0), "wave");
    node->update(3.f);
    EXPECT_EQ(calls, 1);
}

TEST_F(SkeletonAnimationTest, UnknownNamesAreLoggedNoOps) {
    node->setAnimation(0, "wave", true);
    node->update(0.3f);
    LogCapture log;
    EXPECT_EQ(node->setAnimation(0, "dance", true), 0.f);
    EXPECT_EQ(node->addAnimation(0, "dance", true, 0.f), 0.f);
    EXPECT_EQ(node->setAnimation(-1, "wave", true), 0.f);
    EXPECT_FALSE(node->setAttachment("tail", "eye_open"));
    EXPECT_FALSE(node->setAttachment("eye", "monocle"));
    // One line for each of the five refused calls; the count is taken before the lookups below, so
    // they are not part of it.
    EXPECT_EQ(log.lines().size(), 5u) << log.joined();
    EXPECT_EQ(node->getCurrentAnimationName(0), "wave");
    EXPECT_NEAR(node->getTrackTime(0), 0.3f, 1e-6);
    EXPECT_EQ(node->getAttachment("eye"), "eye_closed");
    EXPECT_EQ(node->getAttachment("tail"), "");
    EXPECT_FALSE(node->findAnimation("dance"));
    EXPECT_TRUE(node->findAnimation("jump"));
    node->update(0.1f);
    drawFrame();
}

TEST_F(SkeletonAnimationTest, SetAttachmentStaysUntilTheAnimationsNextKey) {
    EXPECT_TRUE(node->setAttachment("arm", "sleeve"));
    EXPECT_EQ(node->getAttachment("arm"), "sleeve");
    // Null clears the slot and counts as success, unlike an unknown name.
    EXPECT_TRUE(node->setAttachment("arm", nullptr));
    EXPECT_EQ(node->getAttachment("arm"), "");
    EXPECT_TRUE(node->setAttachment("arm", std::string()));
    EXPECT_TRUE(node->setAttachment("arm", "sleeve"));

    node->setAnimation(0, "wave", true);
    node->update(0.1f);
    EXPECT_TRUE(node->setAttachment("eye", "eye_closed"));
    node->update(0.1f);
    EXPECT_EQ(node->getAttachment("eye"), "eye_closed") << "no eye key between 0.1 and 0.2";
    EXPECT_EQ(node->getAttachment("arm"), "sleeve") << "wave has no arm key";
    node->update(0.2f);
    EXPECT_EQ(node->getAttachment("eye"), "eye_closed");
    node->update(0.15f);
    EXPECT_EQ(node->getAttachment("eye"), "");

    node->setToSetupPose();
    EXPECT_EQ(node->getAttachment("arm"), "arm");
}

TEST_F(SkeletonAnimationTest, FrozenTimeScaleShowsTheChosenTrackTime) {
    node->setTimeScale(0.f);
    node->setAnimation(0, "wave", true);
    node->update(1.f);
    EXPECT_NEAR(rotation("arm"), 0.f, 1e-5);
    // The pose follows at once, without an update. 1.4 wraps to 0.4 in the loop, and 0.4 × 90 is
    // 36 degrees. Jumping over the end this way reports no completion.
    node->setTrackTime(0, 1.4f);
    EXPECT_NEAR(node->getAnimationTime(0), 0.4f, 1e-5);
    EXPECT_NEAR(rotation("arm"), 36.f, 1e-3);
    node->update(1.f);
    EXPECT_NEAR(rotation("arm"), 36.f, 1e-3);
    EXPECT_TRUE(completions.empty());
}

TEST_F(SkeletonAnimationTest, BatchesRunsOfSlotsPerPageAndCascadesColour) {
    auto* parent = Node::create();
    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    parent->addChild(node);
    parent->setOpacity(128);
    parent->setColor(Color3B(255, 0, 255));

    renderer.beginFrame();
    parent->visit(renderer, Affine::identity(), 0);
    renderer.endFrame();
    const auto& commands = renderer.getLastFrameCommands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(renderer.getLastFrameStats().drawCalls, 2);
    const auto& pages = node->getSkeletonData()->getAtlas().getPages();
    EXPECT_EQ(commands[0].texture, pages[0].texture.get());
    EXPECT_EQ(commands[1].texture, pages[1].texture.get());
    // Two quads of six indices: arm and eye follow each other on the second page and share one
    // draw call, while body on the first page needs its own.
    EXPECT_EQ(commands[1].indices.size(), 12u);
    EXPECT_EQ(commands[0].blend, BlendFunc::ALPHA_PREMULTIPLIED);

    // Body: white slot under opacity 128 and magenta: premultiplied (128, 0, 128, 128).
    EXPECT_EQ(commands[0].vertices[0].color, Color4B(128, 0, 128, 128));
    // Arm: slot colour ff800080 → alpha 128 × 128, green removed by the tint.
    const Color4B arm = commands[1].vertices[0].color;
    // 128 × 128 / 255 is 64.25, stored as 64. Red is full in both slot and tint, so premultiplying
    // leaves it equal to alpha.
    EXPECT_EQ(arm.a, 64);
    EXPECT_EQ(arm.g, 0);
    EXPECT_EQ(arm.r, 64);

    // At zero opacity nothing is submitted at all, not even quads with zero alpha.
    parent->setOpacity(0);
    renderer.beginFrame();
    parent->visit(renderer, Affine::identity(), 0);
    renderer.endFrame();
    EXPECT_TRUE(renderer.getLastFrameCommands().empty());
}

TEST_F(SkeletonAnimationTest, SizesFollowTheDataAndTheSkeletonScale) {
    EXPECT_EQ(node->getTypeName(), "SkeletonAnimation");
    EXPECT_EQ(node->getContentSize(), Size(80.f, 100.f));
    auto* half = SkeletonAnimation::createWithName(skeletonFixtureBase(), 0.5f);
    EXPECT_EQ(half->getContentSize(), Size(40.f, 50.f));
    EXPECT_EQ(half->getSkeletonSize(), Size(40.f, 50.f));
    half->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    half->setPosition(10.f, 10.f);
    const Rect box = half->getBoundingBox();
    EXPECT_FLOAT_EQ(box.getMinX(), -10.f);
    EXPECT_FLOAT_EQ(box.size.height, 50.f);
    half->setAnimation(0, "wave", false);
    half->update(0.5f);
    Vec2 arm;
    ASSERT_TRUE(half->getBonePosition("arm", arm));
    // The full-size arm stands at 15 at this time; scale 0.5 halves it.
    EXPECT_NEAR(arm.x - half->getAnchorPointInPoints().x, 7.5f, 1e-4);
}

TEST(SkeletonAnimationBroken, AMissingOrMalformedFileGivesAHarmlessEmptyNode) {
    LogCapture log;
    auto* missing = SkeletonAnimation::createWithName(testing::skeletonFixturePath("Nothing"));
    // The temporary RefPtr goes away with this statement, so the node needs its own reference to
    // the data.
    auto* bad = SkeletonAnimation::createWithData(
        SkeletonData::loadText("{\"bones\": 3}", "", "", "bad", false).get());
    for (SkeletonAnimation* node : {missing, bad}) {
        ASSERT_NE(node, nullptr);
        EXPECT_FALSE(node->isValid());
        EXPECT_EQ(node->getContentSize(), Size::ZERO);
        // The skeleton size falls back to 1 × 1 while the content size is zero, so callers can
        // divide by it to work out a scale.
        const Size size = node->getSkeletonSize();
        EXPECT_EQ(size, Size(1.f, 1.f));
        EXPECT_TRUE(std::isfinite(100.f / size.width));
        EXPECT_EQ(node->setAnimation(0, "Idle", true), 0.f);
        EXPECT_FALSE(node->setAttachment("eye", "eye_open"));
        node->update(0.5f);
        NullRenderer renderer;
        renderer.beginFrame();
        node->visit(renderer, Affine::identity(), 0);
        renderer.endFrame();
        EXPECT_TRUE(renderer.getLastFrameCommands().empty());
    }
    EXPECT_TRUE(log.contains("Nothing.json")) << log.joined();
    EXPECT_GE(log.errors(), 2u);
    // There is no fixture here, so the test empties the pool itself.
    AutoreleasePool::instance().clear();
}

}  // namespace
}  // namespace engine
