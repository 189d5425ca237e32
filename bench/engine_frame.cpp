// One engine frame (Director::mainLoop with the null renderer) of a busy
// scene: 2,000 nodes, 500 of them running a forever-repeating move or
// rotation, and 100 every-frame scheduled callbacks.
//
//   build/bench_engine_frame --benchmark_min_time=2

#include <benchmark/benchmark.h>

#include "engine/actions/ActionManager.h"
#include "engine/actions/ComposeActions.h"
#include "engine/actions/TransformActions.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/GLView.h"

namespace {

using namespace engine;

constexpr int kNodes = 2000;
constexpr int kAnimatedNodes = 500;
constexpr int kScheduledNodes = 100;
// Every 20 leaves get a new parent, so the loop adds 2000 / 20 = 100 group nodes on top of the
// 2,000 leaves.
constexpr int kNodesPerGroup = 20;
constexpr float kFrameDt = 1.f / 60.f;

void BM_EngineFrame(benchmark::State& state) {
    Director* director = Director::getInstance();
    director->reset();
    director->setOpenGLView(NullGLView::create());
    Clock::useVirtualTime();

    Scene* scene = Scene::create();
    director->runWithScene(scene);
    // Nodes in groups of 20 under group nodes, like rows of a list.
    Node* group = nullptr;
    // The scheduled lambdas hold a reference to this local, so none of them may run once this
    // function has returned.
    int ticks = 0;
    for (int i = 0; i < kNodes; ++i) {
        if (i % kNodesPerGroup == 0) {
            group = Node::create();
            group->setPosition(static_cast<float>(i % 700), static_cast<float>(i / 2));
            scene->addChild(group, i % 3);
        }
        Node* node = Node::create();
        node->setContentSize({40, 40});
        node->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        node->setPosition(static_cast<float>(i % kNodesPerGroup) * 30.f, 0.f);
        // The z orders cycle through 0 to 4 while nodes are added, so within a group insertion
        // order differs from z order.
        group->addChild(node, i % 5);
        // Of the first 500 nodes the 250 even ones move and the 250 odd ones rotate. A move of 10
        // units in one second is followed by its reverse, so a node is back at its start every two
        // seconds instead of drifting away.
        if (i < kAnimatedNodes && i % 2 == 0) {
            auto* move = MoveBy::create(1.f, {10.f, 0.f});
            node->runAction(RepeatForever::create(Sequence::create(move, move->reverse())));
        } else if (i < kAnimatedNodes) {
            node->runAction(RepeatForever::create(RotateBy::create(2.f, 360.f)));
        }
        if (i < kScheduledNodes) {
            node->schedule([&ticks](float) { ++ticks; }, 0.f, "tick");
        }
    }
    // One frame runs before the timing, then the count goes back to zero. The callbacks-per-frame
    // figure thus divides ticks of timed frames by the number of timed frames.
    director->mainLoop(kFrameDt);
    ticks = 0;

    for (auto _ : state) {
        Clock::advance(kFrameDt);
        director->mainLoop(kFrameDt);
    }
    benchmark::DoNotOptimize(ticks);
    state.counters["nodes"] = kNodes;
    state.counters["actions"] = static_cast<double>(director->getActionManager()->getNumberOfRunningActions());
    state.counters["callbacks/frame"] = static_cast<double>(ticks) / static_cast<double>(state.iterations());
    director->reset();
    Clock::useRealTime();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
