// Posing and drawing a crowd of skeletons per frame with the null renderer:
// 20 figures of 40 bones and 40 region slots each, every bone keyed by rotate,
// translate and scale timelines, a few slots switching attachments.
// Target: under 0.3 ms per frame.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/base/Log.h"
#include "engine/render/null/NullRenderer.h"
#include "engine/skeleton/SkeletonAnimation.h"

namespace {

using namespace engine;

constexpr int kSkeletons = 20;
constexpr int kBones = 40;
constexpr int kBranch = 4;  // bone i hangs under bone (i - 1) / kBranch: a bushy tree like a real figure
constexpr float kFrame = 1.f / 60.f;

// Grows five JSON fragments in one pass over the bones and joins them at the end. The root bone is
// written up front because it has no parent, so the loop adds bone entries only from i = 1, each
// with its leading comma.
std::string crowdJson() {
    std::string bones = R"({"name": "b0"})";
    std::string slots;
    std::string skin;
    std::string timelines;
    std::string slotTimelines;
    for (int i = 0; i < kBones; ++i) {
        const std::string name = "b" + std::to_string(i);
        if (i > 0) {
            // Integer division gives bones 1 to 4 the parent b0, bones 5 to 8 the parent b1, and
            // bone 39 the parent b9. A parent's index is always lower than the child's, so parents
            // come first in the list. The rotation wraps at 90: bone 13 gets 91 % 90 = 1.
            bones += R"(, {"name": ")" + name + R"(", "parent": "b)" + std::to_string((i - 1) / kBranch) +
                     R"(", "x": 12, "y": 3, "rotation": )" + std::to_string(i * 7 % 90) + "}";
            slots += ", ";
            skin += ", ";
            timelines += ", ";
        }
        slots += R"({"name": "s)" + std::to_string(i) + R"(", "bone": ")" + name + R"(", "attachment": "a"})";
        skin += R"("s)" + std::to_string(i) + R"(": {"a": {"x": 6, "width": 12, "height": 8}, "b": {"width": 10, "height": 10}})";
        // The keys at 0 and 1 are alike in each timeline, so the looped animation joins its end to
        // its start without a jump.
        timelines += R"(")" + name + R"(": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 20}, {"time": 1, "angle": 0}],
            "translate": [{"time": 0}, {"time": 0.5, "x": 2, "y": 1}, {"time": 1}],
            "scale": [{"time": 0}, {"time": 0.5, "x": 1.1, "y": 0.9}, {"time": 1}]})";
        // Picks slots 0, 8, 16, 24 and 32. The comma depends on whether the string is empty, not
        // on i, because most bones add nothing here.
        if (i % 8 == 0) {
            if (!slotTimelines.empty()) slotTimelines += ", ";
            slotTimelines += R"("s)" + std::to_string(i) +
                             R"(": {"attachment": [{"time": 0, "name": "a"}, {"time": 0.4, "name": "b"}, {"time": 0.8, "name": "a"}]})";
        }
    }
    return R"({"skeleton": {"width": 200, "height": 300}, "bones": [)" + bones + R"(], "slots": [)" + slots +
           R"(], "skins": [{"name": "default", "attachments": {)" + skin + R"(}}], "animations": {"crowd": {"bones": {)" +
           timelines + R"(}, "slots": {)" + slotTimelines + "}}}}";
}

// The region names a and b match the attachment names in the JSON. Region b is marked as rotated,
// so the two regions differ in orientation too.
const char* kCrowdAtlas =
    "crowd.png\nsize: 256,256\nformat: RGBA8888\nfilter: Linear,Linear\nrepeat: none\n"
    "a\n  rotate: false\n  xy: 0, 0\n  size: 12, 8\n  orig: 12, 8\n  offset: 0, 0\n  index: -1\n"
    "b\n  rotate: true\n  xy: 20, 0\n  size: 10, 10\n  orig: 10, 10\n  offset: 0, 0\n  index: -1\n";

void BM_PoseAndDrawCrowd(benchmark::State& state) {
    setLogLevel(LogLevel::Warning);
    RefPtr<SkeletonData> data = SkeletonData::loadText(crowdJson(), kCrowdAtlas, "", "crowd", false);
    // A skeleton that lost bones while loading would give a flattering time, so the bone count is
    // checked as well as validity.
    if (!data->isValid() || data->getBones().size() != size_t(kBones)) {
        state.SkipWithError("the crowd skeleton did not load");
        return;
    }
    RefPtr<Node> root(Node::create());
    for (int i = 0; i < kSkeletons; ++i) {
        auto* figure = SkeletonAnimation::createWithData(data.get());
        figure->setPosition(float(30 * i), 100.f);
        figure->setAnimation(0, "crowd", true);
        // Figure 19 starts at 0.95 s, so the crowd is spread over the one-second animation and
        // shows different poses in the same frame.
        figure->setTrackTime(0, 0.05f * float(i));  // not in lock step
        root->addChild(figure);
    }
    // Empties the pool before the timing starts. The RefPtrs hold the data and the root, and the
    // figures stay in the root's child list.
    AutoreleasePool::instance().clear();

    NullRenderer renderer;
    for (auto _ : state) {
        // No Director runs here: the loop updates each figure by hand and then visits the tree, so
        // scheduler and input work stay out of the measured time.
        for (Node* child : root->getChildren()) child->update(kFrame);
        renderer.beginFrame();
        root->visit(renderer, Affine::identity(), 0);
        renderer.endFrame();
        benchmark::DoNotOptimize(renderer.getLastFrameStats().vertices);
    }
    state.counters["vertices"] = double(renderer.getLastFrameStats().vertices);
    state.counters["drawCalls"] = double(renderer.getLastFrameStats().drawCalls);
    state.SetLabel("per frame: 20 skeletons x 40 bones");
}
BENCHMARK(BM_PoseAndDrawCrowd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
