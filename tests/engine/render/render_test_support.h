#pragma once
// Shared pieces of the render tests: the process's one headless GL renderer,
// a fixture that draws frames through it, and fixture pictures written at test
// time into the harness's temporary folder.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/gl/GLRenderer.h"
#include "engine/render/gl/SdlGLView.h"
#include "tests/support/engine/EngineHarness.h"

namespace engine::testing {

/// Frame of the pixel tests: small, so the software rasteriser is quick.
constexpr float kGLFrameSide = 128.f;

struct SharedGL {
    RefPtr<SdlGLView> view;
    std::unique_ptr<GLRenderer> renderer;

    SharedGL() {
        SdlGLView::Options options;
        options.headless = true;
        options.frameSize = Size(kGLFrameSide, kGLFrameSide);
        view = SdlGLView::create(options);
        if (!view) return;
        renderer = std::make_unique<GLRenderer>();
        if (!renderer->init(view->getFrameSize())) renderer.reset();
    }
};

/// The headless GL renderer (made once per process), or null without GL. It
/// lives until the process ends: closing the context at exit would unload the
/// GL driver before the leak checker can name its one-time allocations.
inline GLRenderer* sharedGLRenderer() {
    static SharedGL* gl = new SharedGL();
    return gl->renderer.get();
}

/// A scene drawn through the headless GL renderer, one frame at a time.
class GLPixelTest : public EngineTest {
protected:
    void SetUp() override {
        gl = sharedGLRenderer();
        if (!gl) GTEST_SKIP() << "no OpenGL ES 2 context could be made (SDL offscreen video driver with EGL)";
        gl->setClearColor(Color4F(0.f, 0.f, 0.f, 1.f));
        harness.director()->setRenderer(gl);
        scene = Scene::create();
        harness.runWithScene(scene);
    }

    /// Draws one frame and reads it back (top row first).
    RefPtr<Image> drawFrame() {
        harness.frames(1);
        return RefPtr<Image>(gl->readFramePixels());
    }

    /// Pixel at world point (origin bottom-left) of a frame read-back.
    static uint32_t at(const Image& image, int x, int y) { return image.getPixel(x, image.getHeight() - 1 - y); }

    GLRenderer* gl = nullptr;
    Scene* scene = nullptr;
};

/// Writes a PNG whose pixels come from fn(x, y) -> 0xRRGGBBAA (y from the top); returns its path.
inline std::string writeFixturePng(const std::string& folder, const std::string& name, int width, int height,
                                   const std::function<uint32_t(int, int)>& fn) {
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = fn(x, y);
            uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = uint8_t(c >> 24);
            p[1] = uint8_t(c >> 16);
            p[2] = uint8_t(c >> 8);
            p[3] = uint8_t(c);
        }
    }
    const std::string path = folder + name;
    EXPECT_TRUE(Image::savePNG(px.data(), width, height, path));
    return path;
}

inline std::string writeSolidPng(const std::string& folder, const std::string& name, int width, int height,
                                 uint32_t rgba) {
    return writeFixturePng(folder, name, width, height, [rgba](int, int) { return rgba; });
}

inline uint8_t red(uint32_t c) { return uint8_t(c >> 24); }
inline uint8_t green(uint32_t c) { return uint8_t(c >> 16); }
inline uint8_t blue(uint32_t c) { return uint8_t(c >> 8); }
inline uint8_t alpha(uint32_t c) { return uint8_t(c); }

/// Colours compared with a tolerance per channel (software rasterising rounds).
inline ::testing::AssertionResult colorNear(uint32_t actual, uint32_t expected, int tolerance = 3) {
    for (int shift : {24, 16, 8, 0}) {
        const int a = int((actual >> shift) & 0xff);
        const int e = int((expected >> shift) & 0xff);
        if (std::abs(a - e) > tolerance) {
            char buf[64];
            std::snprintf(buf, sizeof(buf), "0x%08x is not near 0x%08x", actual, expected);
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace engine::testing
