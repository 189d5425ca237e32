// Stencil clipping in real pixels: what lies outside the mask stays background,
// also when the clipping node is scaled and rotated.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render/render_test_support.h"

namespace engine::testing {
namespace {

// Draws red content through a stencil, reads the frame back and probes single pixels on either
// side of the mask's edges. clipSquare builds mask, content and clipping node and hangs them in
// the fixture's scene. A test then places or alters the returned node, calls drawFrame and looks
// up the image with at, so a change to a node must come before the drawFrame whose image is
// checked.
constexpr uint32_t kBackground = Image::rgba(0, 0, 0, 255);
constexpr uint32_t kContent = Image::rgba(255, 0, 0, 255);

class ClippingTest : public GLPixelTest {
protected:
    void TearDown() override { TextureCache::getInstance().removeAllTextures(); }

    /// A clipping node whose stencil is the square (−half..half) around its origin,
    /// and whose content is a red layer over the whole frame.
    ClippingNode* clipSquare(float half) {
        DrawNode* mask = DrawNode::create();
        mask->drawSolidRect(Vec2(-half, -half), Vec2(half, half), Color4F(1, 1, 1, 1));
        ClippingNode* clip = ClippingNode::create(mask);
        // Twice the frame's side and moved back by one side, the layer reaches past the frame
        // wherever in it the clipping node stands. A background pixel is then the mask's doing,
        // not a gap in the content.
        LayerColor* content = LayerColor::create(Color4B(255, 0, 0, 255), kGLFrameSide * 2.f, kGLFrameSide * 2.f);
        content->setPosition(-kGLFrameSide, -kGLFrameSide);
        clip->addChild(content);
        scene->addChild(clip);
        return clip;
    }
};

TEST_F(ClippingTest, ContentShowsOnlyInsideTheMask) {
    ClippingNode* clip = clipSquare(16.f);
    clip->setPosition(64.f, 64.f);
    RefPtr<Image> frame = drawFrame();
    EXPECT_TRUE(colorNear(at(*frame, 64, 64), kContent));
    // The mask spans 48..80 on both axes: (78, 50) is just inside a corner, while 84 and 40 below
    // are past its right and lower edges.
    EXPECT_TRUE(colorNear(at(*frame, 78, 50), kContent));
    EXPECT_TRUE(colorNear(at(*frame, 84, 64), kBackground));
    EXPECT_TRUE(colorNear(at(*frame, 64, 40), kBackground));
    EXPECT_TRUE(colorNear(at(*frame, 5, 5), kBackground));
}

TEST_F(ClippingTest, MaskFollowsScaleAndRotation) {
    ClippingNode* clip = clipSquare(10.f);
    clip->setPosition(64.f, 64.f);
    clip->setScale(2.f);
    clip->setRotation(45.f);
    // Now a diamond with its corners 20·√2 ≈ 28 px from the centre along the axes.
    RefPtr<Image> frame = drawFrame();
    EXPECT_TRUE(colorNear(at(*frame, 64 + 25, 64), kContent)) << "inside the diamond's corner";
    EXPECT_TRUE(colorNear(at(*frame, 64, 64 - 25), kContent));
    // Inside the diamond |dx| + |dy| stays below about 28.3. Here 18 + 18 = 36 is outside, though
    // the scaled square without rotation reaches 20 px each way and would cover it.
    EXPECT_TRUE(colorNear(at(*frame, 64 + 18, 64 + 18), kBackground)) << "inside the unrotated square, outside the diamond";
    EXPECT_TRUE(colorNear(at(*frame, 64 + 32, 64), kBackground));
}

TEST_F(ClippingTest, InvertedMaskShowsContentOutsideOnly) {
    ClippingNode* clip = clipSquare(16.f);
    clip->setPosition(64.f, 64.f);
    clip->setInverted(true);
    RefPtr<Image> frame = drawFrame();
    EXPECT_TRUE(colorNear(at(*frame, 64, 64), kBackground));
    EXPECT_TRUE(colorNear(at(*frame, 100, 100), kContent));
}

TEST_F(ClippingTest, NestedMasksIntersectAndDrawingAfterwardsIsUnclipped) {
    ClippingNode* outer = clipSquare(20.f);
    outer->setPosition(50.f, 50.f);
    DrawNode* innerMask = DrawNode::create();
    // In frame coordinates the outer mask covers 30..70. The inner node sits at the outer's
    // origin, so its mask covers 50..90 and the overlap is 50..70.
    innerMask->drawSolidRect(Vec2(0.f, 0.f), Vec2(40.f, 40.f), Color4F(1, 1, 1, 1));
    ClippingNode* inner = ClippingNode::create(innerMask);
    LayerColor* blue = LayerColor::create(Color4B(0, 0, 255, 255), kGLFrameSide, kGLFrameSide);
    blue->setPosition(-50.f, -50.f);
    inner->addChild(blue);
    outer->addChild(inner);
    LayerColor* after = LayerColor::create(Color4B(0, 255, 0, 255), 10.f, 10.f);
    after->setPosition(110.f, 110.f);
    // Drawn after the clipping nodes and outside both masks, so green shows up only if clipping
    // has ended by then.
    scene->addChild(after);

    RefPtr<Image> frame = drawFrame();
    EXPECT_TRUE(colorNear(at(*frame, 60, 60), Image::rgba(0, 0, 255, 255))) << "inside both";
    EXPECT_TRUE(colorNear(at(*frame, 40, 40), kContent)) << "inside the outer mask only";
    EXPECT_TRUE(colorNear(at(*frame, 80, 80), kBackground)) << "inside the inner mask only";
    EXPECT_TRUE(colorNear(at(*frame, 115, 115), Image::rgba(0, 255, 0, 255)));
}

TEST_F(ClippingTest, AlphaThresholdLeavesOutTransparentPartsOfASpriteStencil) {
    // Left half transparent, right half opaque.
    std::vector<uint8_t> px(32 * 32 * 4, 255);
    // Byte 3 of a pixel is its alpha: for x = 2, y = 1 the index is (32 + 2) · 4 + 3 = 139.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) px[(size_t(y) * 32 + size_t(x)) * 4 + 3] = 0;
    Sprite* stencil = Sprite::createWithTexture(TextureCache::createTextureWithRGBA(px.data(), 32, 32));
    ClippingNode* clip = ClippingNode::create(stencil);
    LayerColor* content = LayerColor::create(Color4B(255, 0, 0, 255), 64.f, 64.f);
    content->setPosition(-32.f, -32.f);
    clip->addChild(content);
    clip->setPosition(64.f, 64.f);
    scene->addChild(clip);

    RefPtr<Image> frame = drawFrame();
    EXPECT_TRUE(colorNear(at(*frame, 56, 64), kContent)) << "threshold 1: every covered pixel counts";
    clip->setAlphaThreshold(0.5f);
    frame = drawFrame();
    EXPECT_TRUE(colorNear(at(*frame, 56, 64), kBackground));
    EXPECT_TRUE(colorNear(at(*frame, 72, 64), kContent));
    // The content covers 32..96 and so reaches this pixel; it is the stencil, 48..80, that leaves
    // it out.
    EXPECT_TRUE(colorNear(at(*frame, 72, 90), kBackground));
}

}  // namespace
}  // namespace engine::testing
