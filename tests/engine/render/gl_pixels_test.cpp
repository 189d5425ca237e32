// What the GL renderer really puts into the frame: clear colour, draw order by
// global z, batching, draw nodes, screenshots, a frame larger than its window.

#include <gtest/gtest.h>

#include <vector>

#include "engine/nodes/DrawNode.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/render/render_test_support.h"
#include "tests/support/engine/LogCapture.h"

namespace engine::testing {
namespace {

// Builds small scenes, renders them with drawFrame and checks either pixels of the image read back
// or the counters of getLastFrameStats. Those counters belong to the last finished frame, so they
// are read right after it. Several tests change the same nodes and draw again, which also shows
// that a change reaches the next frame. The test for bad indices goes round the scene and hands
// its command to the renderer between beginFrame and endFrame.
constexpr uint32_t kBlack = Image::rgba(0, 0, 0, 255);
constexpr uint32_t kRed = Image::rgba(255, 0, 0, 255);
constexpr uint32_t kBlue = Image::rgba(0, 0, 255, 255);
constexpr uint32_t kWhite = Image::rgba(255, 255, 255, 255);

class GLFrameTest : public GLPixelTest {
protected:
    void TearDown() override { TextureCache::getInstance().removeAllTextures(); }

    // Puts the layer's bottom-left corner at (x, y). While global z is equal, a layer added later
    // covers an earlier one.
    LayerColor* layer(const Color4B& c, float x, float y, float w, float h) {
        LayerColor* l = LayerColor::create(c, w, h);
        l->setPosition(x, y);
        scene->addChild(l);
        return l;
    }
};

TEST_F(GLFrameTest, ClearColourAndLayersShowAtTheirPlace) {
    gl->setClearColor(Color4F(0.f, 0.f, 1.f, 1.f));
    layer(Color4B(255, 0, 0, 255), 16.f, 16.f, 32.f, 32.f);
    // Covers x from 64 and y 0..64. At alpha 128 over the blue clear colour, red and green become
    // about 128, and blue 128 + 127 = 255.
    layer(Color4B(255, 255, 255, 128), 64.f, 0.f, 64.f, 64.f);
    RefPtr<Image> frame = drawFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getWidth(), int(kGLFrameSide));
    EXPECT_EQ(frame->getHeight(), int(kGLFrameSide));
    EXPECT_TRUE(colorNear(at(*frame, 20, 20), kRed));
    EXPECT_TRUE(colorNear(at(*frame, 5, 5), kBlue));
    EXPECT_TRUE(colorNear(at(*frame, 20, 60), kBlue)) << "above the layer: origin is bottom-left";
    EXPECT_TRUE(colorNear(at(*frame, 80, 10), Image::rgba(128, 128, 255, 255))) << "half white over blue";
}

TEST_F(GLFrameTest, GlobalZDrawsOverTreeOrder) {
    LayerColor* first = layer(Color4B(255, 0, 0, 255), 0.f, 0.f, 64.f, 64.f);
    layer(Color4B(0, 0, 255, 255), 32.f, 32.f, 64.f, 64.f);
    RefPtr<Image> frame = drawFrame();
    EXPECT_TRUE(colorNear(at(*frame, 40, 40), kBlue)) << "later in the tree is on top";

    first->setGlobalZOrder(1.f);
    frame = drawFrame();
    EXPECT_TRUE(colorNear(at(*frame, 40, 40), kRed)) << "higher global z is on top";
    EXPECT_TRUE(colorNear(at(*frame, 80, 80), kBlue));
}

TEST_F(GLFrameTest, SpritesOfOneTextureGoOutInOneDrawCall) {
    const std::vector<uint8_t> px(8 * 8 * 4, 255);
    Texture2D* atlas = TextureCache::createTextureWithRGBA(px.data(), 8, 8);
    RefPtr<Texture2D> other = TextureCache::createTextureWithRGBA(px.data(), 8, 8);
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 100; ++i) {
        Sprite* s = Sprite::createWithTexture(atlas);
        // A grid of 10 × 10 with a pitch of 12 px: centres run from 6 to 9 · 12 + 6 = 114, so the
        // 8 px sprites do not overlap.
        s->setPosition(float(i % 10) * 12.f + 6.f, float(i / 10) * 12.f + 6.f);
        scene->addChild(s);
        sprites.push_back(s);
    }
    drawFrame();
    EXPECT_EQ(gl->getLastFrameStats().drawCalls, 1);
    EXPECT_EQ(gl->getLastFrameStats().vertices, 400);
    EXPECT_EQ(gl->getLastFrameStats().commands, 100);

    // Neighbours that differ in texture cannot share a call.
    for (size_t i = 0; i < sprites.size(); i += 2) sprites[i]->setTexture(other);
    // Even sprites now use the other texture, so the texture changes between all neighbours and
    // every run is one sprite long.
    drawFrame();
    EXPECT_EQ(gl->getLastFrameStats().drawCalls, 100);
    // Sorting by global z brings them back together.
    for (size_t i = 0; i < sprites.size(); i += 2) sprites[i]->setGlobalZOrder(1.f);
    // The odd sprites stay at global z 0 and go out first, then the even ones at 1: two runs of 50
    // with one texture each.
    drawFrame();
    EXPECT_EQ(gl->getLastFrameStats().drawCalls, 2);
}

TEST_F(GLFrameTest, TrianglesWithAnIndexPastTheirVerticesAreRefused) {
    const Vertex quad[4] = {{Vec2(0, 0), Color4B::WHITE, Vec2()},
                            {Vec2(50, 0), Color4B::WHITE, Vec2()},
                            {Vec2(0, 50), Color4B::WHITE, Vec2()},
                            {Vec2(50, 50), Color4B::WHITE, Vec2()}};
    // Index 7 points past the four vertices. The whole command is dropped with one logged error
    // and is not even counted, although its first triangle is valid.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 7};
    TrianglesCommand cmd;
    cmd.vertices = quad;
    cmd.vertexCount = 4;
    cmd.indices = indices;
    cmd.indexCount = 6;
    LogCapture log(LogLevel::Error);
    gl->beginFrame();
    gl->addTriangles(cmd);
    gl->endFrame();
    EXPECT_EQ(log.errors(), 1u);
    EXPECT_EQ(gl->getLastFrameStats().commands, 0);
    EXPECT_EQ(gl->getLastFrameStats().drawCalls, 0);
}

TEST_F(GLFrameTest, DrawNodeFillsPolygonsWithBordersAndDots) {
    DrawNode* node = DrawNode::create();
    const Vec2 square[4] = {Vec2(20, 20), Vec2(60, 20), Vec2(60, 60), Vec2(20, 60)};
    // The 6 px border straddles the outline, 3 px to each side: the lower edge at y = 20 is white
    // over 17..23, so 21 and 18 hit it and 14 misses.
    node->drawPolygon(square, 4, Color4F(1, 0, 0, 1), 6.f, Color4F(1, 1, 1, 1));
    node->drawDot(Vec2(100, 100), 10.f, Color4F(0, 0, 1, 1));
    scene->addChild(node);
    RefPtr<Image> frame = drawFrame();
    EXPECT_TRUE(colorNear(at(*frame, 40, 40), kRed));
    EXPECT_TRUE(colorNear(at(*frame, 40, 21), kWhite)) << "border inside the edge";
    EXPECT_TRUE(colorNear(at(*frame, 40, 18), kWhite)) << "border outside the edge";
    EXPECT_TRUE(colorNear(at(*frame, 40, 14), kBlack));
    EXPECT_TRUE(colorNear(at(*frame, 100, 100), kBlue));
    EXPECT_TRUE(colorNear(at(*frame, 100, 107), kBlue));
    EXPECT_TRUE(colorNear(at(*frame, 100, 113), kBlack));
}

TEST_F(GLFrameTest, ScreenshotIsAPngOfTheFrameTopRowFirst) {
    layer(Color4B(255, 0, 0, 255), 0.f, kGLFrameSide - 10.f, 10.f, 10.f);
    drawFrame();
    const std::string path = harness.writablePath() + "shot.png";
    ASSERT_TRUE(gl->saveScreenshot(path));
    RefPtr<Image> shot = Image::createWithFile(path);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->getWidth(), int(kGLFrameSide));
    // getPixel counts rows from the top, unlike at, whose y starts at the bottom. The layer fills
    // the top 10 rows, so row 2 is red.
    EXPECT_TRUE(colorNear(shot->getPixel(2, 2), kRed)) << "top-left in the picture is top-left on screen";
    EXPECT_TRUE(colorNear(shot->getPixel(2, int(kGLFrameSide) - 3), kBlack));
}

TEST_F(GLFrameTest, FrameDrawnForASmallerWindowStillReadsBackAtFrameSize) {
    // A desktop window scaled to fit the screen: the frame keeps its full size.
    const Size frame(kGLFrameSide, kGLFrameSide);
    gl->setFrameSize(frame, Size(kGLFrameSide / 2.f, kGLFrameSide / 2.f));
    layer(Color4B(255, 0, 0, 255), 0.f, 0.f, 64.f, 64.f);
    RefPtr<Image> image = drawFrame();
    // Set back before the ASSERT, which leaves the test at once on failure and would skip this
    // call.
    gl->setFrameSize(frame);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), int(kGLFrameSide));
    EXPECT_TRUE(colorNear(at(*image, 10, 10), kRed));
    EXPECT_TRUE(colorNear(at(*image, 100, 100), kBlack));
}

TEST_F(GLFrameTest, RebuiltRendererUploadsPicturesAgainAndKeepsTheirSizes) {
    const std::string path = writeSolidPng(harness.writablePath(), "pic.png", 40, 30, Image::rgba(0, 0, 255, 255));
    Sprite* sprite = Sprite::create(path);
    sprite->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    scene->addChild(sprite);
    EXPECT_EQ(sprite->getContentSize(), Size(40.f, 30.f));
    // The temporary RefPtr from drawFrame lives to the end of the full expression, long enough for
    // at to read the image.
    EXPECT_TRUE(colorNear(at(*drawFrame(), 20, 15), kBlue));
    EXPECT_EQ(sprite->getTexture()->getCpuPixels(), nullptr) << "dropped after upload";
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 40);

    // No CPU copy is left at this point, so the second upload depends on the file written above
    // still being there.
    gl->notifyContextRecreated();
    EXPECT_TRUE(colorNear(at(*drawFrame(), 20, 15), kBlue)) << "read again from the file";
    EXPECT_EQ(sprite->getContentSize(), Size(40.f, 30.f));
}

}  // namespace
}  // namespace engine::testing
