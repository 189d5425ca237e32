// Labels drawn through the headless GL renderer: the picture is upright and coloured.

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "engine/render/font/FontFace.h"
#include "tests/engine/render/render_test_support.h"

namespace {

using namespace engine;
using namespace engine::testing;

const std::string kFont = "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf";

class LabelPixelTest : public GLPixelTest {
protected:
    void TearDown() override {
        GLPixelTest::TearDown();
        FontFace::clearCache();
    }

    Label* addLabel(const std::string& text, float size) {
        Label* label = Label::create(text, kFont, size);
        label->setPosition(kGLFrameSide * 0.5f, kGLFrameSide * 0.5f);
        scene->addChild(label);
        return label;
    }

    /// Pixels of a world row whose red channel is at least half.
    static int redRun(const Image& image, int y) {
        int count = 0;
        for (int x = 0; x < image.getWidth(); ++x) count += red(at(image, x, y)) > 127 ? 1 : 0;
        return count;
    }
};

TEST_F(LabelPixelTest, TextIsUprightInItsColour) {
    Label* label = addLabel("T", 96.f);
    label->setTextColor(Color4B(255, 0, 0, 255));
    RefPtr<Image> frame = drawFrame();
    ASSERT_TRUE(frame);

    int top = -1, bottom = -1;
    for (int y = 0; y < frame->getHeight(); ++y) {
        if (redRun(*frame, y) == 0) continue;
        if (bottom < 0) bottom = y;
        top = y;
    }
    ASSERT_GT(top, bottom);
    // The bar of the T is at the top, the stem alone at the bottom.
    EXPECT_GT(redRun(*frame, top - 2), 3 * redRun(*frame, bottom + 2));

    // Ink is pure text colour over the black clear colour.
    bool sawInk = false;
    for (int x = 0; x < frame->getWidth(); ++x) {
        const uint32_t c = at(*frame, x, top - 2);
        if (red(c) == 255) {
            sawInk = true;
            EXPECT_EQ(green(c), 0);
            EXPECT_EQ(blue(c), 0);
        }
    }
    EXPECT_TRUE(sawInk);
}

TEST_F(LabelPixelTest, OpacityAndOutlineShowOnScreen) {
    Label* label = addLabel("O", 80.f);
    label->setTextColor(Color4B(0, 0, 255, 255));
    label->enableOutline(Color4B(255, 0, 0, 255), 3.f);
    RefPtr<Image> frame = drawFrame();
    ASSERT_TRUE(frame);
    int outline = 0, fill = 0;
    for (int y = 0; y < frame->getHeight(); ++y) {
        for (int x = 0; x < frame->getWidth(); ++x) {
            const uint32_t c = at(*frame, x, y);
            outline += red(c) > 200 ? 1 : 0;
            fill += blue(c) > 200 ? 1 : 0;
        }
    }
    EXPECT_GT(outline, 50);
    EXPECT_GT(fill, 50);

    label->setOpacity(0);
    frame = drawFrame();
    for (int y = 0; y < frame->getHeight(); y += 4) {
        for (int x = 0; x < frame->getWidth(); x += 4) EXPECT_TRUE(colorNear(at(*frame, x, y), 0x000000ff, 0));
    }
}

}  // namespace
