/*
 * Loads skeleton text and runs it in two ways: by hand on a bare pose and animation state, then as
 * a node in the harness's scene. Text the loader refuses ends the call before either. The harness
 * and its scene outlive a call, so the node must come out again or inputs would pile up.
 */
#include "tests/fuzz/SkeletonFuzz.h"

#include "engine/base/Types.h"
#include "engine/core/Scene.h"
#include "engine/io/FileUtils.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonPose.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/engine/EngineHarness.h"

namespace vqfuzz {

namespace {
// Uneven steps, a negative one among them (time scale below zero plays backwards).
constexpr float kSteps[] = {0.f, 0.016f, 0.25f, -0.1f, 0.5f, 0.75f};
}  // namespace

void playSkeleton(const std::string& json, const std::string& atlas) {
    engine::testing::EngineHarness& harness = engineHarness();
    engine::RefPtr<engine::SkeletonData> data = engine::SkeletonData::loadText(json, atlas, "", "fuzz", false);
    if (!data) return;
    engine::SkeletonPose pose(*data);
    engine::AnimationState state(*data);
    int track = 0;
    for (const engine::AnimationData& animation : data->getAnimations()) {
        // The index wraps at kMaxTracks, so animation number kMaxTracks is set on track 0 again.
        // Even indexes loop, odd ones do not.
        state.setAnimation(track % engine::AnimationState::kMaxTracks, animation.name, track % 2 == 0);
        state.addAnimation(track % engine::AnimationState::kMaxTracks, animation.name, false, 0.1f);
        ++track;
    }
    for (const float step : kSteps) {
        state.update(step);
        state.apply(pose);
        pose.updateWorldTransforms(engine::Affine::identity());
    }
    // A scene left running by an earlier input is reused.
    if (!harness.runningScene()) {
        harness.runWithScene(engine::Scene::create());
        harness.advance(0.02);
    }
    if (engine::SkeletonAnimation* node = engine::SkeletonAnimation::createWithData(data.get())) {
        harness.runningScene()->addChild(node);
        if (!data->getAnimations().empty()) node->setAnimation(0, data->getAnimations().front().name, true);
        harness.advance(0.1);
        node->removeFromParent();
    }
}

// Does not call prepare() itself, so the search root must already be set.
std::string packFile(const std::string& name) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(name);
    return files->isFileExist(full) ? files->getStringFromFile(full) : std::string();
}

}  // namespace vqfuzz
