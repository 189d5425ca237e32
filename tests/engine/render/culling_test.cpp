// The GL renderer leaves out triangles wholly outside the frame: they cost no
// draw call and do not split their neighbours' batch, while anything reaching
// into the frame or drawn into an offscreen target is kept.

#include <gtest/gtest.h>

#include <vector>

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render/render_test_support.h"

namespace engine::testing {
namespace {

constexpr float kSpriteSide = 8.f;
constexpr uint32_t kWhite = Image::rgba(255, 255, 255, 255);

class GLCullingTest : public GLPixelTest {
protected:
    void SetUp() override {
        GLPixelTest::SetUp();
        if (!gl) return;
        const std::vector<uint8_t> px(size_t(kSpriteSide * kSpriteSide * 4), 255);
        atlas = TextureCache::createTextureWithRGBA(px.data(), int(kSpriteSide), int(kSpriteSide));
        other = TextureCache::createTextureWithRGBA(px.data(), int(kSpriteSide), int(kSpriteSide));
    }
    void TearDown() override { TextureCache::getInstance().removeAllTextures(); }

    Sprite* sprite(Texture2D* texture, float x, float y) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(x, y);
        scene->addChild(s);
        return s;
    }

    RefPtr<Texture2D> atlas;
    RefPtr<Texture2D> other;
};

TEST_F(GLCullingTest, TrianglesBesideTheFrameCostNoCallAndKeepTheBatchWhole) {
    const float in = kGLFrameSide / 2.f;
    const float half = kSpriteSide / 2.f;
    sprite(atlas.get(), in, in);
    // Parked panels on every side, each with a texture of its own between two atlas sprites.
    struct Place {
        float x, y;
    };
    const Place outside[] = {
        {-half - 1.f, in},                 // left
        {kGLFrameSide + half + 1.f, in},   // right
        {in, -half - 1.f},                 // below
        {in, kGLFrameSide + half + 1.f},   // above
        {-half, in},                       // its right edge on the frame's left edge
    };
    for (const Place& p : outside) {
        sprite(other.get(), p.x, p.y);
        sprite(atlas.get(), in, in);
    }
    drawFrame();
    EXPECT_EQ(gl->getLastFrameStats().drawCalls, 1);
    EXPECT_EQ(gl->getLastFrameStats().culled, 5);
    EXPECT_EQ(gl->getLastFrameStats().commands, 11) << "culled commands were still emitted";
    EXPECT_EQ(gl->getLastFrameStats().vertices, 6 * 4);
}

TEST_F(GLCullingTest, TrianglesReachingIntoTheFrameAreDrawn) {
    // Both straddle an edge: one pixel column or row of each lies inside.
    sprite(other.get(), -kSpriteSide / 2.f + 1.f, kGLFrameSide / 2.f);
    sprite(other.get(), kGLFrameSide / 2.f, kGLFrameSide + kSpriteSide / 2.f - 1.f);
    // Rotated out of its own box into the frame.
    Sprite* turned = sprite(atlas.get(), kGLFrameSide + 1.f, 20.f);
    turned->setScale(4.f, 1.f);
    turned->setRotation(90.f);
    RefPtr<Image> frame = drawFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(gl->getLastFrameStats().culled, 0);
    EXPECT_TRUE(colorNear(at(*frame, 0, int(kGLFrameSide / 2.f)), kWhite)) << "left edge";
    EXPECT_TRUE(colorNear(at(*frame, int(kGLFrameSide / 2.f), int(kGLFrameSide) - 1), kWhite)) << "top edge";
    EXPECT_TRUE(colorNear(at(*frame, int(kGLFrameSide) - 1, 20), kWhite)) << "turned sprite";
}

TEST_F(GLCullingTest, OffscreenTargetsLargerThanTheFrameKeepTheirFarCorner) {
    const int side = int(kGLFrameSide) * 2;
    RenderTexture* rt = RenderTexture::create(side, side);
    ASSERT_NE(rt, nullptr);
    LayerColor* far = LayerColor::create(Color4B(255, 255, 255, 255), 16.f, 16.f);
    far->setPosition(float(side) - 16.f, float(side) - 16.f);
    rt->beginWithClear(0, 0, 0, 0);
    rt->visit(far);
    rt->end();
    RefPtr<Image> image = rt->newImage();
    ASSERT_TRUE(image);
    // Image rows are top first: the far corner is the top right.
    EXPECT_TRUE(colorNear(image->getPixel(side - 4, 4), kWhite));
}

}  // namespace
}  // namespace engine::testing
