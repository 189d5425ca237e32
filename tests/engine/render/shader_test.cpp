// Custom fragment shaders: uniforms reach them, a broken one falls back to the
// standard shader with the compiler's message, and they are rebuilt when the
// renderer is recreated.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/EventDispatcher.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramState.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render/render_test_support.h"
#include "tests/support/engine/LogCapture.h"

namespace engine::testing {
namespace {

// Draws a white 16 × 16 sprite with custom fragment shaders and reads the pixel at the middle of
// the frame. The sprite is tinted blue, but this shader ignores v_color, so blue in the result
// means the standard shader drew it and any other colour comes from the uniforms. Programs are
// built when a frame is drawn, so each test sets its state first and then calls centre, which
// draws a new frame every time.
const char* const kTintShader = R"(
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec4 u_tint;
uniform vec2 u_mix;
uniform float u_gain;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord);
    gl_FragColor = vec4(u_tint.rgb * u_gain * u_mix.x, 1.0) * c.a;
}
)";

class ShaderTest : public GLPixelTest {
protected:
    void SetUp() override {
        GLPixelTest::SetUp();
        // GTEST_SKIP in the base SetUp returns only from that function. Without this check the
        // code below would go on with a null scene.
        if (IsSkipped()) return;
        const std::vector<uint8_t> white(16 * 16 * 4, 255);
        sprite = Sprite::createWithTexture(TextureCache::createTextureWithRGBA(white.data(), 16, 16));
        sprite->setPosition(64.f, 64.f);
        sprite->setColor(Color3B(0, 0, 255));
        scene->addChild(sprite);
    }
    void TearDown() override { TextureCache::getInstance().removeAllTextures(); }

    uint32_t centre() { return at(*drawFrame(), 64, 64); }

    Sprite* sprite = nullptr;
};

TEST_F(ShaderTest, CustomShaderGetsItsUniforms) {
    RefPtr<ProgramState> state = ProgramState::create(kTintShader);
    state->setUniform("u_tint", Color4F(0.f, 1.f, 0.f, 1.f));
    // The shader uses only u_mix.x, so 1 leaves the tint unchanged.
    state->setUniform("u_mix", Vec2(1.f, 0.f));
    state->setUniform("u_gain", 1.f);
    sprite->setProgramState(state.get());
    EXPECT_TRUE(colorNear(centre(), Image::rgba(0, 255, 0, 255)));
    state->setUniform("u_gain", 0.5f);
    // Changing a uniform on an attached state shows in the next frame: 255 × 0.5 is about 128,
    // within the tolerance.
    EXPECT_TRUE(colorNear(centre(), Image::rgba(0, 128, 0, 255)));
}

TEST_F(ShaderTest, BrokenShaderLogsTheCompilerOnceAndDrawsWithTheStandardShader) {
    RefPtr<ProgramState> state = ProgramState::create("void main() { gl_FragColor = no_such_thing; }");
    sprite->setProgramState(state.get());
    // Must exist before the first draw, because that is when the compile error is logged.
    LogCapture log(LogLevel::Error);
    EXPECT_TRUE(colorNear(centre(), Image::rgba(0, 0, 255, 255))) << "standard shader with the sprite's tint";
    EXPECT_TRUE(colorNear(centre(), Image::rgba(0, 0, 255, 255)));
    // Two frames were drawn, so a single error shows that the failed build is not repeated on each
    // draw.
    EXPECT_EQ(log.errors(), 1u) << log.joined();
    EXPECT_TRUE(log.contains("no_such_thing")) << "the compiler's message: " << log.joined();
    EXPECT_TRUE(state->hasFailed());
}

TEST_F(ShaderTest, RendererRecreatedEventRebuildsThePrograms) {
    RefPtr<ProgramState> state = ProgramState::create(kTintShader);
    state->setUniform("u_tint", Color4F(1.f, 0.f, 0.f, 1.f));
    state->setUniform("u_mix", Vec2(1.f, 0.f));
    state->setUniform("u_gain", 1.f);
    sprite->setProgramState(state.get());
    EXPECT_TRUE(colorNear(centre(), Image::rgba(255, 0, 0, 255)));
    EXPECT_NE(state->getGLProgram(), 0u);

    // Stands in for a real loss of the renderer: the state drops its program handle but must keep
    // its source and uniform values.
    harness.director()->getEventDispatcher()->dispatchCustomEvent(Director::EVENT_RENDERER_RECREATED);
    EXPECT_EQ(state->getGLProgram(), 0u) << "forgotten until the next draw";
    // Red returns without setting any uniform again, so the rebuilt program got the stored values.
    EXPECT_TRUE(colorNear(centre(), Image::rgba(255, 0, 0, 255)));
    EXPECT_NE(state->getGLProgram(), 0u);
}

}  // namespace
}  // namespace engine::testing
