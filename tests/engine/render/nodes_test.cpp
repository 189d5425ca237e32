// Geometry and colours the visual nodes hand to the renderer, checked on the
// null renderer (no GPU needed).

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/null/NullRenderer.h"
#include "tests/engine/render/render_test_support.h"
#include "tests/support/engine/LogCapture.h"

namespace engine::testing {
namespace {

// Draws single nodes or small trees on a NullRenderer and checks the recorded commands: vertex
// positions, texture coordinates, colours, blend modes and command order. The fixture's drawAlone
// runs one beginFrame, visit, endFrame cycle on a fresh renderer, so a result holds nothing from
// an earlier draw, and the identity parent transform makes the vertices come out in world
// coordinates. Opaque white textures are made through TextureCache, which TearDown empties so that
// no test inherits them. The render texture case goes through the harness's own renderer instead.
class NodesTest : public EngineTest {
protected:
    void TearDown() override { TextureCache::getInstance().removeAllTextures(); }

    Texture2D* texture(int w, int h) {
        std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 255);
        return TextureCache::createTextureWithRGBA(px.data(), w, h);
    }

    /// Commands of one node drawn alone at the world origin.
    static std::vector<NullRenderer::Command> drawAlone(Node* node) {
        NullRenderer renderer;
        renderer.beginFrame();
        node->visit(renderer, Affine::identity(), Node::FLAGS_TRANSFORM_DIRTY);
        renderer.endFrame();
        // Returned by value, because the renderer that recorded the commands is destroyed when
        // this function returns.
        return renderer.getLastFrameCommands();
    }

    // Reduces vertex coordinates to their distinct values, so the four x values 80, 120, 80, 120
    // of a quad become 80, 120. The sort has to come first, since std::unique only drops
    // neighbouring repeats. Equality is exact, which suits the whole-number positions used here.
    static std::vector<float> sorted(std::vector<float> v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return v;
    }
};

TEST_F(NodesTest, EveryVisualNodeNamesItsClass) {
    Texture2D* tex = texture(4, 4);
    const std::vector<std::pair<Node*, std::string>> nodes = {
        {Sprite::createWithTexture(tex), "Sprite"},
        {Scale9Sprite::createWithTexture(tex), "Scale9Sprite"},
        {LayerColor::create(Color4B::WHITE, 10.f, 10.f), "LayerColor"},
        {DrawNode::create(), "DrawNode"},
        {ClippingNode::create(DrawNode::create()), "ClippingNode"},
        {RenderTexture::create(8, 8), "RenderTexture"},
    };
    for (const auto& [node, name] : nodes) {
        // Stops the test before a failed factory's null pointer is dereferenced on the next line.
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->getTypeName(), name);
    }
}

TEST_F(NodesTest, SpriteQuadCoversItsContentRectangleAroundTheAnchor) {
    Sprite* sprite = Sprite::createWithTexture(texture(40, 20));
    sprite->setPosition(100.f, 50.f);
    const auto cmds = drawAlone(sprite);
    ASSERT_EQ(cmds.size(), 1u);
    std::vector<float> xs, ys;
    for (const Vertex& v : cmds[0].vertices) {
        xs.push_back(v.position.x);
        ys.push_back(v.position.y);
    }
    // No anchor is set, so the quad is centred on the position: 100 ± 40/2 gives 80 and 120, and
    // below 50 ± 20/2 gives 40 and 60.
    EXPECT_EQ(sorted(xs), (std::vector<float>{80.f, 120.f}));
    EXPECT_EQ(sorted(ys), (std::vector<float>{40.f, 60.f}));
    EXPECT_EQ(cmds[0].blend, BlendFunc::ALPHA_PREMULTIPLIED);
}

TEST_F(NodesTest, TextureRectPicksTexelsFromTheTopLeftAndFlipsSwapThem) {
    Sprite* sprite = Sprite::createWithTexture(texture(100, 50), Rect(10, 5, 20, 10));
    EXPECT_EQ(sprite->getContentSize(), Size(20.f, 10.f));
    // Puts the quad's corners at exactly (0, 0) and (20, 10), the points uvAt looks for.
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    // Redraws the sprite on each call, so flips set between calls show up in the result. The
    // capture is by reference, and the corner must match a vertex position exactly.
    auto uvAt = [&](const Vec2& corner) {
        const auto cmds = drawAlone(sprite);
        for (const Vertex& v : cmds[0].vertices)
            if (v.position == corner) return v.texCoord;
        ADD_FAILURE() << "no vertex at corner";
        // Texture coordinates here lie within 0 to 1, so -1 cannot match an expected value and the
        // caller's check fails too.
        return Vec2(-1.f, -1.f);
    };
    // Bottom-left corner shows the rect's lower-left texel: x 10, y 5 + 10 from the top.
    EXPECT_EQ(uvAt(Vec2(0.f, 0.f)), Vec2(0.1f, 0.3f));
    // The top-right corner shows the rect's upper-right texel: u is (10 + 20) / 100 = 0.3 and v is
    // 5 / 50 = 0.1.
    EXPECT_EQ(uvAt(Vec2(20.f, 10.f)), Vec2(0.3f, 0.1f));
    sprite->setFlippedX(true);
    sprite->setFlippedY(true);
    // With both flips on, the bottom-left corner gets the coordinates the top-right corner had
    // before.
    EXPECT_EQ(uvAt(Vec2(0.f, 0.f)), Vec2(0.3f, 0.1f));
}

TEST_F(NodesTest, SpriteTintAndOpacityArePremultipliedVertexColour) {
    Sprite* sprite = Sprite::createWithTexture(texture(4, 4));
    sprite->setColor(Color3B(255, 128, 0));
    sprite->setOpacity(128);
    const Color4B c = drawAlone(sprite)[0].vertices[0].color;
    // Each channel is scaled by 128 / 255: red 255 becomes 128, green 128 becomes 64 (64.25
    // rounded), and alpha itself stays 128.
    EXPECT_EQ(c, Color4B(128, 64, 0, 128));
}

// One target size with the cap sizes expected at that size. The picture and its centre rectangle
// are the same for every case, so only the preferred size drives the differences.
struct NineSliceCase {
    Size preferred;
    float left, right, bottom, top;  // expected slice widths/heights in node space
};

class NineSliceTest : public NodesTest, public ::testing::WithParamInterface<NineSliceCase> {};

TEST_P(NineSliceTest, CornersKeepTheirSizeWhileEdgesAndCentreStretch) {
    // 30 × 24 picture, centre rectangle from (8, 6) of size 12 × 10:
    // left cap 8, right cap 10, top cap 6, bottom cap 8.
    Scale9Sprite* s9 = Scale9Sprite::createWithTexture(texture(30, 24), Rect(8, 6, 12, 10));
    ASSERT_NE(s9, nullptr);
    EXPECT_EQ(s9->getOriginalSize(), Size(30.f, 24.f));
    const NineSliceCase& c = GetParam();
    s9->setPreferredSize(c.preferred);
    s9->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    EXPECT_EQ(s9->getContentSize(), c.preferred);

    const auto cmds = drawAlone(s9);
    ASSERT_EQ(cmds.size(), 1u);
    std::vector<float> xs, ys;
    for (const Vertex& v : cmds[0].vertices) {
        xs.push_back(v.position.x);
        ys.push_back(v.position.y);
    }
    // A 4 × 4 grid: each slice edge is shared by four vertices.
    ASSERT_EQ(xs.size(), 16u);
    // Sorting each axis by itself loses which x belongs to which y, but only the grid lines matter
    // here. With 16 vertices in four columns, each column fills four neighbouring entries, so
    // indices 0, 4, 8 and 12 give the column positions, and likewise for the rows.
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    const std::vector<float> colX = {xs[0], xs[4], xs[8], xs[12]};
    const std::vector<float> rowY = {ys[0], ys[4], ys[8], ys[12]};
    EXPECT_FLOAT_EQ(colX[1] - colX[0], c.left);
    EXPECT_FLOAT_EQ(colX[3] - colX[2], c.right);
    EXPECT_FLOAT_EQ(rowY[1] - rowY[0], c.bottom);
    EXPECT_FLOAT_EQ(rowY[3] - rowY[2], c.top);
    // The lower-left anchor puts the first column at 0, so the last column's position equals the
    // full width.
    EXPECT_FLOAT_EQ(colX[3], c.preferred.width);
    EXPECT_FLOAT_EQ(rowY[3], c.preferred.height);

    // The corner texels stay the caps' texels whatever the size.
    float uMin = 1.f, uMax = 0.f;
    for (const Vertex& v : cmds[0].vertices) {
        // Exact comparison works because colX was copied from these same vertices. When the centre
        // has no width, as at 18 × 14, colX[1] and colX[2] coincide and vertices of both columns
        // match; taking the minimum here and the maximum below still separates the left edge's u
        // from the right edge's.
        if (v.position.x == colX[1]) uMin = std::min(uMin, v.texCoord.x);
        if (v.position.x == colX[2]) uMax = std::max(uMax, v.texCoord.x);
    }
    EXPECT_FLOAT_EQ(uMin, 8.f / 30.f);
    // The centre rectangle ends at texel 8 + 12 = 20 of 30.
    EXPECT_FLOAT_EQ(uMax, 20.f / 30.f);
}

// The third size is exactly the sum of the caps, 8 + 10 by 8 + 6, which leaves the centre empty.
// In the last one 9 / 18 and 7 / 14 both give a factor of 0.5, so the caps halve to 4, 5, 4 and 3.
INSTANTIATE_TEST_SUITE_P(Sizes, NineSliceTest,
                         ::testing::Values(NineSliceCase{Size(30.f, 24.f), 8.f, 10.f, 8.f, 6.f},
                                           NineSliceCase{Size(300.f, 100.f), 8.f, 10.f, 8.f, 6.f},
                                           NineSliceCase{Size(18.f, 14.f), 8.f, 10.f, 8.f, 6.f},
                                           // Smaller than both caps: they shrink in proportion.
                                           NineSliceCase{Size(9.f, 7.f), 4.f, 5.f, 4.f, 3.f}));

TEST_F(NodesTest, NineSliceInsetsOutsideThePictureArePulledIn) {
    Scale9Sprite* s9 = Scale9Sprite::createWithTexture(texture(20, 20), Rect(15, 5, 40, 40));
    // The origin is kept and the size is cut at the picture's edge: 20 - 15 = 5 wide and 20 - 5 =
    // 15 high.
    EXPECT_EQ(s9->getCapInsets(), Rect(15, 5, 5, 15));
    Scale9Sprite* thirds = Scale9Sprite::createWithTexture(texture(30, 60));
    // Without a rectangle the picture is split into thirds, so the centre of 30 × 60 starts at
    // (10, 20) and measures 10 × 20.
    EXPECT_EQ(thirds->getCapInsets(), Rect(10, 20, 10, 20));
}

TEST_F(NodesTest, LayerColorIsPlacedByItsLowerLeftCornerWhateverTheAnchor) {
    LayerColor* layer = LayerColor::create(Color4B(255, 0, 0, 128), 50.f, 30.f);
    layer->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    layer->setPosition(10.f, 20.f);
    Node* root = Node::create();
    root->addChild(layer);
    const auto cmds = drawAlone(root);
    ASSERT_EQ(cmds.size(), 1u);
    std::vector<float> xs, ys;
    for (const Vertex& v : cmds[0].vertices) {
        xs.push_back(v.position.x);
        ys.push_back(v.position.y);
        EXPECT_EQ(v.color, Color4B(255, 0, 0, 128)) << "straight alpha";
    }
    // The corner sits on the position itself: 10 to 10 + 50 and 20 to 20 + 30. Had the middle
    // anchor counted, x would run from -15 to 35.
    EXPECT_EQ(sorted(xs), (std::vector<float>{10.f, 60.f}));
    EXPECT_EQ(sorted(ys), (std::vector<float>{20.f, 50.f}));
    // The blend function has to agree with the vertex colours: these are not multiplied by alpha,
    // unlike a sprite's, so the blending must do it.
    EXPECT_EQ(cmds[0].blend, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_EQ(cmds[0].texture, nullptr);
}

TEST_F(NodesTest, DrawNodeAddsShapesUntilCleared) {
    DrawNode* node = DrawNode::create();
    node->drawSolidRect(Vec2(0, 0), Vec2(10, 10), Color4F(1, 0, 0, 1));
    node->drawDot(Vec2(50, 50), 5.f, Color4F(0, 1, 0, 0.5f));
    const Vec2 tri[3] = {Vec2(0, 0), Vec2(10, 0), Vec2(5, 8)};
    node->drawPolygon(tri, 3, Color4F(0, 0, 1, 1), 2.f, Color4F(1, 1, 1, 1));
    const auto cmds = drawAlone(node);
    ASSERT_EQ(cmds.size(), 1u) << "shapes share one command";
    // rect 4 + dot 33 + triangle 3 with border 6.
    EXPECT_EQ(cmds[0].vertices.size(), 4u + 1u + DrawNode::DOT_SEGMENTS + 3u + 6u);
    // The rectangle takes vertices 0 to 3, so index 4 is the first vertex of the dot, its centre.
    // Green 1 × 0.5 and alpha 0.5 both round to 128.
    const Color4B dotCentre = cmds[0].vertices[4].color;
    EXPECT_EQ(dotCentre, Color4B(0, 128, 0, 128)) << "premultiplied";

    // Capturing starts after the valid shapes, so the single error counted belongs to the
    // two-point polygon below.
    LogCapture log(LogLevel::Error);
    node->drawSolidPoly(tri, 2, Color4F(1, 1, 1, 1));
    EXPECT_EQ(log.errors(), 1u);
    node->clear();
    EXPECT_TRUE(node->isEmpty());
    EXPECT_TRUE(drawAlone(node).empty());
}

TEST_F(NodesTest, ClippingNodeDrawsMaskThenContentInOneGroup) {
    DrawNode* stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(0, 0), Vec2(10, 10), Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(stencil);
    Sprite* child = Sprite::createWithTexture(texture(4, 4));
    child->setGlobalZOrder(5.f);  // must still be drawn inside the clip
    clip->addChild(child);
    Node* root = Node::create();
    Sprite* after = Sprite::createWithTexture(texture(4, 4));
    // The child's order of 5 is higher than this 1, so sorting both in one global list would draw
    // the child last, outside its mask.
    after->setGlobalZOrder(1.f);
    root->addChild(clip);
    root->addChild(after);

    const auto cmds = drawAlone(root);
    // The clip contributes five commands: a custom one, the stencil shape, a custom one, the child
    // and a closing custom one. The later sprite is the sixth.
    ASSERT_EQ(cmds.size(), 6u);
    using Kind = NullRenderer::Command::Kind;
    EXPECT_EQ(cmds[0].kind, Kind::Custom);
    EXPECT_EQ(cmds[1].kind, Kind::Triangles);
    EXPECT_EQ(cmds[1].texture, nullptr) << "the stencil shape";
    EXPECT_EQ(cmds[2].kind, Kind::Custom);
    EXPECT_EQ(cmds[3].texture, child->getTexture());
    EXPECT_EQ(cmds[4].kind, Kind::Custom);
    EXPECT_EQ(cmds[5].texture, after->getTexture());
}

TEST_F(NodesTest, RenderTextureWithoutGpuReadsBackATransparentPictureOfItsSize) {
    RenderTexture* rt = RenderTexture::create(24, 12);
    ASSERT_NE(rt, nullptr);
    Sprite* hidden = Sprite::createWithTexture(texture(4, 4));
    hidden->setVisible(false);
    // The clear asks for opaque red, yet the read-back below expects 0: the null renderer has no
    // pixels to return, only a picture of the right size.
    rt->beginWithClear(1, 0, 0, 1);
    rt->visit(hidden);
    rt->end();
    // What is drawn between begin and end must not count towards the main frame's commands.
    EXPECT_EQ(harness.renderer().getLastFrameStats().commands, 0);
    RefPtr<Image> image = rt->newImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), 24);
    EXPECT_EQ(image->getHeight(), 12);
    EXPECT_EQ(image->getPixel(5, 5), 0u);
    EXPECT_EQ(rt->getContentSize(), Size(24.f, 12.f));
    EXPECT_TRUE(rt->saveToFile(harness.writablePath() + "rt.png"));

    // Capturing begins after the correct begin, visit, end sequence, so the two errors come from
    // one stray end and one stray visit.
    LogCapture log(LogLevel::Error);
    rt->end();
    rt->visit(hidden);
    EXPECT_EQ(log.errors(), 2u) << "end and visit outside begin";
}

}  // namespace
}  // namespace engine::testing
