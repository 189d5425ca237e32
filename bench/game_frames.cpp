// Frames of the real game: the lobby of an ordinary profile, a top-answer
// round and a quiz round, booted as the tests boot it (launch layer, recording
// host, null audio, virtual clock, fixed seed) on the null renderer and on
// headless GL. The rounds are played: the right tile is tapped about once a
// second, and a finished round is followed by a fresh one outside the timing.
//
// Each iteration is one frame. Besides the frame's time the counters split its
// main-thread CPU time into update_ms (scheduler, actions, input: the game's
// logic) and draw_ms (scene visit, sorting, batching, GL submission), and
// report the renderer's draw calls, vertices, commands and (GL) commands left
// out beside the frame, per frame (mean and most). On GL every frame ends with glFinish, so the wall time includes the
// software rasteriser.
//
//   build/bench_game_frames --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/Scene.h"
#include "engine/platform/GLView.h"
#include "engine/render/Renderer.h"
#include "foundation/Navi.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "quiz/AnswerBox.h"
#include "quiz/Game1OutOf4.h"
#include "quiz/GameBase.h"
#include "quiz/TempGameContent.h"
#include "lobby/Lobby.h"
#include "bench/GamePlayer.h"
#include "tests/support/GameHarness.h"
#include "tests/support/engine/EngineHarness.h"

namespace {

using engine::Director;

constexpr double kFrameDt = engine::testing::EngineHarness::FRAME_DT;
/// One minute of play per measurement: a few whole rounds, a lobby's comment cycle.
constexpr int kFramesPerRun = 3600;
/// The player's thinking time between taps.
constexpr int kFramesBetweenTaps = 60;
constexpr int kTapFinger = 0;

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) * 1e-6;
}

enum class Road { Lobby, TopAnswer, Quiz };

/// Makes the scene a road measures and answers for it.
struct RoadScene {
    static engine::Scene* make(Road road) {
        switch (road) {
            case Road::Lobby: return Lobby::create();
            case Road::TopAnswer: return GameBase::create();
            case Road::Quiz: return Game1OutOf4::create();
        }
        return nullptr;
    }

    /// The centre of the tile a good player taps now, or false.
    static bool rightTile(Road road, engine::Scene* scene, engine::Vec2& at) {
        return road != Road::Lobby && bench::rightTile(static_cast<GameBase*>(scene), at);
    }

    static bool finished(Road road, engine::Scene* scene) {
        return road != Road::Lobby && static_cast<GameBase*>(scene)->isGameOver();
    }
};

struct FrameFigures {
    double updateMs = 0.0;
    double drawMs = 0.0;
    double drawCalls = 0.0;
    double vertices = 0.0;
    double commands = 0.0;
    double culled = 0.0;
    int mostDrawCalls = 0;
    int frames = 0;

    void add(double update, double draw, const engine::FrameStats& stats) {
        updateMs += update;
        drawMs += draw;
        drawCalls += stats.drawCalls;
        vertices += stats.vertices;
        commands += stats.commands;
        culled += stats.culled;
        mostDrawCalls = std::max(mostDrawCalls, stats.drawCalls);
        ++frames;
    }

    void report(benchmark::State& state) const {
        const double n = frames > 0 ? double(frames) : 1.0;
        state.counters["update_ms"] = updateMs / n;
        state.counters["draw_ms"] = drawMs / n;
        state.counters["draw_calls"] = drawCalls / n;
        state.counters["draw_calls_max"] = mostDrawCalls;
        state.counters["vertices"] = vertices / n;
        state.counters["commands"] = commands / n;
        state.counters["culled"] = culled / n;
    }
};

void runRoad(benchmark::State& state, Road road, bool gl) {
    engine::setLogLevel(engine::LogLevel::Warning);
    GameHarness::Options options;
    options.offscreenGL = gl;
    GameHarness game(options);
    if (gl && !game.hasGL()) {
        state.SkipWithError("no OpenGL ES 2 context (SDL offscreen video driver with EGL)");
        return;
    }
    if (game.runningSceneType().empty()) {
        state.SkipWithError("the game did not launch");
        return;
    }
    // The start screen's splash and module start-up, then the profile.
    game.advance(1.5);
    bench::setOrdinaryProfile();

    Director* director = game.director();
    engine::RefPtr<engine::Scene> scene;
    auto enter = [&]() -> bool {
        scene = RoadScene::make(road);
        if (!scene) return false;
        director->replaceScene(scene.get());
        game.frames(2);
        // Past the lobby's entry lock or the round's mode overlay: the scene as it is played.
        game.advance(road == Road::Lobby ? double(Navi::kEntryUnlockDelay) + kFrameDt : 3.9);
        return director->getRunningScene() == scene.get();
    };
    if (!enter()) {
        state.SkipWithError("the scene could not be entered");
        return;
    }

    double afterUpdate = -1.0;
    engine::EventListenerCustom* split = director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_UPDATE, [&afterUpdate](engine::EventCustom*) { afterUpdate = threadCpuMs(); });

    FrameFigures figures;
    int frame = 0;
    int rounds = 1;
    bool fingerDown = false;
    engine::Vec2 finger;
    for (auto _ : state) {
        const double start = threadCpuMs();
        engine::GLView* view = director->getOpenGLView();
        if (fingerDown) {
            view->handleTouchEnded(kTapFinger, finger);
            fingerDown = false;
        } else if (++frame % kFramesBetweenTaps == 0 && RoadScene::rightTile(road, scene.get(), finger)) {
            view->handleTouchBegan(kTapFinger, finger);
            fingerDown = true;
        }
        engine::Clock::advance(kFrameDt);
        afterUpdate = -1.0;
        director->mainLoop(static_cast<float>(kFrameDt));
        if (gl) glFinish();
        const double end = threadCpuMs();
        if (afterUpdate < 0.0) {
            state.SkipWithError("the frame ran no update (animation stopped?)");
            break;
        }
        figures.add(afterUpdate - start, end - afterUpdate, director->getRenderer()->getLastFrameStats());

        if (director->getRunningScene() != scene.get() || RoadScene::finished(road, scene.get())) {
            state.PauseTiming();
            fingerDown = false;
            const bool entered = enter();
            state.ResumeTiming();
            if (!entered) {
                state.SkipWithError("the next scene could not be entered");
                break;
            }
            ++rounds;
        }
    }
    director->getEventDispatcher()->removeEventListener(split);
    figures.report(state);
    if (road != Road::Lobby) state.counters["rounds"] = rounds;
}

void BM_LobbyNull(benchmark::State& state) { runRoad(state, Road::Lobby, false); }
void BM_LobbyGL(benchmark::State& state) { runRoad(state, Road::Lobby, true); }
void BM_TopAnswerRoundNull(benchmark::State& state) { runRoad(state, Road::TopAnswer, false); }
void BM_TopAnswerRoundGL(benchmark::State& state) { runRoad(state, Road::TopAnswer, true); }
void BM_QuizRoundNull(benchmark::State& state) { runRoad(state, Road::Quiz, false); }
void BM_QuizRoundGL(benchmark::State& state) { runRoad(state, Road::Quiz, true); }

BENCHMARK(BM_LobbyNull)->Iterations(kFramesPerRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LobbyGL)->Iterations(kFramesPerRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TopAnswerRoundNull)->Iterations(kFramesPerRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TopAnswerRoundGL)->Iterations(kFramesPerRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuizRoundNull)->Iterations(kFramesPerRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuizRoundGL)->Iterations(kFramesPerRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
