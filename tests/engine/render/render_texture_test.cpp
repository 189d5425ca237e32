// Render textures on the GL renderer: drawing subtrees offscreen, reading
// them back with their alpha, saving them, and showing them as a sprite.

#include <gtest/gtest.h>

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

// Fills render textures on the headless GL renderer and checks them as an Image read back, as a
// saved PNG loaded again, and as a sprite in a drawn frame. Content goes in between begin or
// beginWithClear and end, with visit drawing a subtree, and newImage reads it afterwards. Image
// rows count from the top while node y counts from the bottom, so sample points are converted. One
// case fills its target from inside a node's draw to check that the surrounding frame survives.
class RenderTextureTest : public GLPixelTest {
protected:
    void TearDown() override { TextureCache::getInstance().removeAllTextures(); }
};

TEST_F(RenderTextureTest, ReadBackKeepsStraightAlphaAndDrawsHiddenRootsOnly) {
    RenderTexture* rt = RenderTexture::create(64, 32);
    ASSERT_NE(rt, nullptr);
    // A hidden card (as share pictures are built) with a hidden badge on it.
    LayerColor* card = LayerColor::create(Color4B(255, 0, 0, 128), 32.f, 32.f);
    // The root passed to visit is drawn although it is hidden, while a hidden descendant such as
    // the badge is left out.
    card->setVisible(false);
    LayerColor* badge = LayerColor::create(Color4B(0, 255, 0, 255), 8.f, 8.f);
    badge->setVisible(false);
    card->addChild(badge);
    LayerColor* visibleChild = LayerColor::create(Color4B(0, 0, 255, 255), 4.f, 4.f);
    visibleChild->setPosition(20.f, 20.f);
    card->addChild(visibleChild);

    rt->beginWithClear(0, 0, 0, 0);
    rt->visit(card);
    rt->end();

    RefPtr<Image> image = rt->newImage();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->getWidth(), 64);
    ASSERT_EQ(image->getHeight(), 32);
    // Image rows are top first: world y 2 is row 29.
    EXPECT_TRUE(colorNear(image->getPixel(2, 29), Image::rgba(255, 0, 0, 128)));
    // The blue child covers 20 to 24 on both axes, so node point (22, 22) lies inside it and is
    // read from row 9.
    EXPECT_TRUE(colorNear(image->getPixel(22, 32 - 1 - 22), Image::rgba(0, 0, 255, 255)));
    // The card is 32 wide, so x 48 shows only the clear colour.
    EXPECT_EQ(image->getPixel(48, 16), 0u) << "cleared to transparent";
    EXPECT_FALSE(colorNear(image->getPixel(2, 29), Image::rgba(0, 255, 0, 255))) << "hidden badge stays hidden";
    // Drawing the hidden root must leave its visibility flag as it was.
    EXPECT_FALSE(card->isVisible());

    const std::string path = harness.writablePath() + "card.png";
    ASSERT_TRUE(rt->saveToFile(path));
    RefPtr<Image> saved = Image::createWithFile(path);
    ASSERT_TRUE(saved);
    // The file must hold the same straight alpha as the read-back: full red 255 with alpha 128,
    // not red scaled down to 128.
    EXPECT_TRUE(colorNear(saved->getPixel(2, 29), Image::rgba(255, 0, 0, 128)));
    EXPECT_EQ(alpha(saved->getPixel(48, 16)), 0);
}

TEST_F(RenderTextureTest, BeginWithoutClearDrawsOverThePreviousContent) {
    RenderTexture* rt = RenderTexture::create(16, 16);
    // A clear needs no begin and end around it. The blue must survive the plain begin below.
    rt->clear(0, 0, 1, 1);
    LayerColor* corner = LayerColor::create(Color4B(255, 255, 255, 255), 8.f, 8.f);
    rt->begin();
    rt->visit(corner);
    rt->end();
    RefPtr<Image> image = rt->newImage();
    // Row 13 of 16 is node y 2, inside the white 8 × 8 corner. The next sample, row 2, is y 13 and
    // still shows the earlier blue.
    EXPECT_TRUE(colorNear(image->getPixel(2, 13), Image::rgba(255, 255, 255, 255)));
    EXPECT_TRUE(colorNear(image->getPixel(13, 2), Image::rgba(0, 0, 255, 255)));
}

TEST_F(RenderTextureTest, ItsTextureShowsTheRightWayUpAsASprite) {
    RenderTexture* rt = RenderTexture::create(32, 32);
    LayerColor* top = LayerColor::create(Color4B(255, 0, 0, 255), 32.f, 16.f);
    // Red fills the upper half, y 16 to 32, over a blue clear, so a vertical flip would swap the
    // colours sampled below.
    top->setPosition(0.f, 16.f);
    rt->beginWithClear(0, 0, 1, 1);
    rt->visit(top);
    rt->end();

    Sprite* shown = Sprite::createWithTexture(rt->getTexture());
    shown->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    shown->setPosition(10.f, 10.f);
    scene->addChild(shown);
    rt->setPosition(90.f, 90.f);  // the node itself shows the texture too
    scene->addChild(rt);
    RefPtr<Image> frame = drawFrame();
    // The sprite starts at y 10, so y 35 is 25 up in the texture, in the red half, and y 15 is 5
    // up, in the blue half.
    EXPECT_TRUE(colorNear(at(*frame, 20, 35), Image::rgba(255, 0, 0, 255)));
    EXPECT_TRUE(colorNear(at(*frame, 20, 15), Image::rgba(0, 0, 255, 255)));
    // The node is centred on (90, 90), so 10 above is red and 10 below is blue.
    EXPECT_TRUE(colorNear(at(*frame, 90, 100), Image::rgba(255, 0, 0, 255)));
    EXPECT_TRUE(colorNear(at(*frame, 90, 80), Image::rgba(0, 0, 255, 255)));
}

TEST_F(RenderTextureTest, ClippingWorksInsideARenderTexture) {
    // A round avatar mask on a share picture needs the target's own stencil buffer.
    DrawNode* mask = DrawNode::create();
    mask->drawDot(Vec2(16.f, 16.f), 8.f, Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(mask);
    clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 32.f, 32.f));
    RenderTexture* rt = RenderTexture::create(32, 32);
    rt->beginWithClear(0, 0, 0, 0);
    rt->visit(clip);
    rt->end();
    RefPtr<Image> image = rt->newImage();
    EXPECT_TRUE(colorNear(image->getPixel(16, 16), Image::rgba(255, 0, 0, 255)));
    EXPECT_EQ(image->getPixel(2, 2), 0u);
    // Row 28 is node y 3, which is 13 below the mask's centre and outside its radius of 8.
    EXPECT_EQ(image->getPixel(16, 28), 0u);
}

/// Grabs a picture from inside its own draw, while the frame is being collected.
class GrabbingNode : public Node {
public:
    // The node shares ownership of the target and the picture through RefPtr, since neither has to
    // be in the scene. The picture is reached only through the visit in draw.
    static GrabbingNode* create(RenderTexture* rt, Node* picture) {
        auto* node = new GrabbingNode();
        node->init();
        node->_rt = rt;
        node->_picture = picture;
        return static_cast<GrabbingNode*>(node->autorelease());
    }
    // Runs a whole offscreen pass while the outer frame is still collecting commands, and adds
    // nothing of its own to that frame.
    void draw(Renderer&, const Affine&, uint32_t) override {
        _rt->beginWithClear(0, 0, 0, 0);
        _rt->visit(_picture.get());
        _rt->end();
    }

private:
    RefPtr<RenderTexture> _rt;
    RefPtr<Node> _picture;
};

TEST_F(RenderTextureTest, DrawingOffscreenDuringAFrameLeavesTheFrameIntact) {
    LayerColor* below = LayerColor::create(Color4B(0, 255, 0, 255), kGLFrameSide, kGLFrameSide);
    scene->addChild(below);
    // Held by a RefPtr because the target is never added to the scene and is read again after the
    // frame.
    RefPtr<RenderTexture> rt = RenderTexture::create(16, 16);
    scene->addChild(GrabbingNode::create(rt.get(), LayerColor::create(Color4B(255, 0, 0, 255), 16.f, 16.f)));
    LayerColor* above = LayerColor::create(Color4B(0, 0, 255, 255), 32.f, 32.f);
    scene->addChild(above);

    RefPtr<Image> frame = drawFrame();
    // Green here shows that what was collected before the grab is still drawn, and the blue below
    // shows the same for what came after it. Red at (8, 8) would mean the picture had landed in
    // the frame.
    EXPECT_TRUE(colorNear(at(*frame, 64, 64), Image::rgba(0, 255, 0, 255)));
    EXPECT_TRUE(colorNear(at(*frame, 8, 8), Image::rgba(0, 0, 255, 255)));
    EXPECT_EQ(frame->getWidth(), int(kGLFrameSide));
    EXPECT_TRUE(colorNear(rt->newImage()->getPixel(8, 8), Image::rgba(255, 0, 0, 255)));
}

}  // namespace
}  // namespace engine::testing
