// N sprites of one atlas moving every frame in a 720 × 1280 frame, drawn by
// the GL renderer on the headless (offscreen) GL view. Reports frames per
// second and the draw calls and vertices of a frame.
//
// The first frames upload the atlas and build the rasteriser's shaders, so a
// run draws a few untimed frames first, and times at least kMinSeconds (3 s) of
// frames (dozens even at 50,000 sprites).
//
//   build/bench_sprites --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/SdlGLView.h"

namespace {

using namespace engine;

constexpr float kFrameWidth = 720.f;
constexpr float kFrameHeight = 1280.f;
constexpr int kAtlasSide = 256;
constexpr int kCellSide = 32;
constexpr float kFrameDt = 1.f / 60.f;
constexpr int kWarmUpFrames = 10;
constexpr double kMinSeconds = 3.0;

// Builds the view, then the renderer, then the atlas, because each needs the one before. Whichever
// of the first two fails, the renderer ends up null, so callers need to test only that one
// pointer.
struct Headless {
    RefPtr<SdlGLView> view;
    std::unique_ptr<GLRenderer> renderer;
    RefPtr<Texture2D> atlas;

    Headless() {
        setLogLevel(LogLevel::Warning);
        SdlGLView::Options options;
        options.headless = true;
        options.frameSize = Size(kFrameWidth, kFrameHeight);
        view = SdlGLView::create(options);
        if (!view) return;
        renderer = std::make_unique<GLRenderer>();
        if (!renderer->init(view->getFrameSize())) {
            renderer.reset();
            return;
        }
        // An atlas of 8 × 8 coloured cells with soft alpha edges.
        std::vector<uint8_t> px(size_t(kAtlasSide) * kAtlasSide * 4);
        for (int y = 0; y < kAtlasSide; ++y) {
            for (int x = 0; x < kAtlasSide; ++x) {
                // Rows are packed without padding at four bytes a pixel, so pixel (2, 1) starts at
                // byte (256 + 2) * 4 = 1032.
                uint8_t* p = &px[(size_t(y) * kAtlasSide + size_t(x)) * 4];
                const int cx = x % kCellSide, cy = y % kCellSide;
                const bool edge = cx == 0 || cy == 0 || cx == kCellSide - 1 || cy == kCellSide - 1;
                // The colour ramps fit a byte because the atlas side is 256, which keeps x and y
                // within 0 to 255. A larger side would make the ramps wrap.
                p[0] = uint8_t(x);
                p[1] = uint8_t(y);
                p[2] = uint8_t(255 - x);
                p[3] = edge ? 96 : 255;
            }
        }
        atlas = TextureCache::createTextureWithRGBA(px.data(), kAtlasSide, kAtlasSide);
    }
};

// The object is built on the first call and shared by the runs of every sprite count. A failed
// set-up is kept too and is not tried again.
Headless& headless() {
    // Kept for the whole run: the GL driver stays loaded until exit.
    static Headless* h = new Headless();
    return *h;
}

// The sprite pointer is not owning. The scene's child list keeps the sprites, so a mover must not
// be used after the scene is gone.
struct Mover {
    Sprite* sprite;
    Vec2 velocity;
};

void BM_MovingSprites(benchmark::State& state) {
    Headless& h = headless();
    if (!h.renderer) {
        state.SkipWithError("no OpenGL ES 2 context (SDL offscreen video driver with EGL)");
        return;
    }
    Director* director = Director::getInstance();
    director->reset();
    director->setOpenGLView(h.view.get());
    director->setRenderer(h.renderer.get());
    Scene* scene = Scene::create();
    director->runWithScene(scene);

    const int count = int(state.range(0));
    std::vector<Mover> movers;
    movers.reserve(size_t(count));
    uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return float(seed >> 8) / float(1u << 24);
    };
    constexpr int kCells = kAtlasSide / kCellSide;
    for (int i = 0; i < count; ++i) {
        const int cell = i % (kCells * kCells);
        Sprite* s = Sprite::createWithTexture(
            h.atlas.get(), Rect(float(cell % kCells * kCellSide), float(cell / kCells * kCellSide), float(kCellSide),
                                float(kCellSide)));
        s->setPosition(next() * kFrameWidth, next() * kFrameHeight);
        scene->addChild(s);
        movers.push_back({s, Vec2(next() * 400.f - 200.f, next() * 400.f - 200.f)});
    }
    auto frame = [&movers, director] {
        for (Mover& m : movers) {
            Vec2 p = m.sprite->getPosition() + m.velocity * kFrameDt;
            if (p.x < 0.f || p.x > kFrameWidth) m.velocity.x = -m.velocity.x;
            if (p.y < 0.f || p.y > kFrameHeight) m.velocity.y = -m.velocity.y;
            m.sprite->setPosition(p);
        }
        director->mainLoop(kFrameDt);
        glFinish();  // count the rasteriser's work, not only the submission
    };
    for (int i = 0; i < kWarmUpFrames; ++i) frame();

    for (auto _ : state) frame();
    const FrameStats& stats = h.renderer->getLastFrameStats();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["vertices"] = stats.vertices;
    director->reset();
}

BENCHMARK(BM_MovingSprites)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->MinTime(kMinSeconds)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
