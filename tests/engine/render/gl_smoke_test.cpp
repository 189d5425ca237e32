/*
 * Checks the path from scene to read-back with one red layer over a blue clear colour, probing
 * pixels inside and outside the layer.
 */
#include "tests/engine/render/render_test_support.h"

#include "engine/nodes/LayerColor.h"

namespace engine::testing {
namespace {

using GLFrameTest = GLPixelTest;

TEST_F(GLFrameTest, ClearColourAndALayerShowInTheReadBack) {
    gl->setClearColor(Color4F(0.f, 0.f, 1.f, 1.f));
    auto* layer = LayerColor::create(Color4B(255, 0, 0, 255), 32.f, 32.f);
    layer->setPosition(16.f, 16.f);
    scene->addChild(layer);
    RefPtr<Image> frame = drawFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->getWidth(), int(kGLFrameSide));
    EXPECT_TRUE(colorNear(at(*frame, 20, 20), Image::rgba(255, 0, 0, 255)));
    EXPECT_TRUE(colorNear(at(*frame, 5, 5), Image::rgba(0, 0, 255, 255)));
    // The layer spans 16..48 on both axes, so x = 50 is just past its right edge.
    EXPECT_TRUE(colorNear(at(*frame, 50, 20), Image::rgba(0, 0, 255, 255)));
}

}  // namespace
}  // namespace engine::testing
