// The GL renderer leaves out triangles wholly outside the frame: they cost no
// draw call and do not split their neighbours' batch, while anything reaching
// into the frame or drawn into an offscreen target is kept. It also leaves out
// what an opaque picture over the whole frame hides, and only that.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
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

/// A picture of stripes, every pixel opaque unless a translucent one is asked for.
RefPtr<Texture2D> stripes(bool oneTranslucentPixel) {
    constexpr int kSide = 16;
    std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        const bool light = (i / 4 / kSide) % 4 < 2;
        px[i] = light ? 230 : 40;
        px[i + 1] = 120;
        px[i + 2] = light ? 30 : 200;
        px[i + 3] = 255;
    }
    if (oneTranslucentPixel) px[3] = 254;
    return RefPtr<Texture2D>(TextureCache::createTextureWithRGBA(px.data(), kSide, kSide));
}

TEST_F(GLCullingTest, WhatAnOpaquePictureOverTheWholeFrameHidesIsLeftOut) {
    const float in = kGLFrameSide / 2.f;
    Sprite* under[] = {sprite(other.get(), in, in), sprite(atlas.get(), 10.f, 10.f)};
    LayerColor* layer = LayerColor::create(Color4B(0, 255, 0, 255), kGLFrameSide, kGLFrameSide);
    scene->addChild(layer);
    RefPtr<Texture2D> picture = stripes(false);
    ASSERT_TRUE(picture->isOpaque());
    Sprite* cover = sprite(picture.get(), in, in);
    cover->setScale(kGLFrameSide / 16.f);
    Sprite* over = sprite(atlas.get(), 20.f, 20.f);
    over->setColor(Color3B(255, 0, 0));

    RefPtr<Image> frame = drawFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(gl->getLastFrameStats().culled, 3) << "two sprites and the colour layer";
    EXPECT_EQ(gl->getLastFrameStats().drawCalls, 2) << "the cover and the sprite over it";

    // Not a pixel differs from the frame drawn without them.
    for (Sprite* s : under) s->setVisible(false);
    layer->setVisible(false);
    RefPtr<Image> without = drawFrame();
    ASSERT_TRUE(without);
    EXPECT_EQ(gl->getLastFrameStats().culled, 0);
    EXPECT_EQ(frame->getPixels(), without->getPixels());
    EXPECT_TRUE(colorNear(at(*frame, 20, 20), Image::rgba(255, 0, 0, 255))) << "the sprite over the cover";
}

struct NoCover {
    const char* what;
    bool translucentPixel = false;
    uint8_t opacity = 255;
    float scale = kGLFrameSide / 16.f;
    float rotation = 0.f;
    bool clipped = false;
};

class GLNoCoverTest : public GLCullingTest, public ::testing::WithParamInterface<NoCover> {};

TEST_P(GLNoCoverTest, KeepsWhatIsUnder) {
    const NoCover& c = GetParam();
    const float in = kGLFrameSide / 2.f;
    sprite(other.get(), in, in);
    RefPtr<Texture2D> picture = stripes(c.translucentPixel);
    Sprite* cover = Sprite::createWithTexture(picture.get());
    cover->setPosition(in, in);
    cover->setScale(c.scale);
    cover->setRotation(c.rotation);
    cover->setOpacity(c.opacity);
    if (c.clipped) {
        DrawNode* shape = DrawNode::create();
        shape->drawSolidRect(Vec2::ZERO, Vec2(kGLFrameSide, kGLFrameSide), Color4F(1.f, 1.f, 1.f, 1.f));
        ClippingNode* clip = ClippingNode::create(shape);
        clip->addChild(cover);
        scene->addChild(clip);
    } else {
        scene->addChild(cover);
    }
    drawFrame();
    EXPECT_EQ(gl->getLastFrameStats().culled, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Covers, GLNoCoverTest,
    ::testing::Values(NoCover{.what = "one translucent pixel", .translucentPixel = true},
                      NoCover{.what = "not fully opaque", .opacity = 254},
                      NoCover{.what = "a pixel short of the frame", .scale = (kGLFrameSide - 2.f) / 16.f},
                      NoCover{.what = "turned", .scale = kGLFrameSide / 8.f, .rotation = 30.f},
                      NoCover{.what = "inside a clipping node", .clipped = true}),
    [](const auto& info) {
        std::string name;
        for (const char ch : std::string(info.param.what)) {
            if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
        }
        return name;
    });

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
