/*
 * Captures what the game draws and checks it against expected colours and picture files.
 * Screenshots goes through the harness, either saving a PNG and reading it back or reading one
 * frame straight from the GL renderer. The pixels functions then work on such an image, converting
 * world points, whose y grows upwards, to image rows, which count downwards. Failures in
 * Screenshots are added to the running test and give an empty result, while showsPicture returns
 * its verdict for the caller to assert.
 */
#include "tests/support/ScreenshotTest.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/Director.h"
#include "engine/platform/GLView.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/gl/GLRenderer.h"
#include "foundation/Globals.h"
#include "foundation/ShopConfig.h"
#include "foundation/StartScene.h"
#include "foundation/Storage.h"

GameHarness::Options withOffscreenGL(GameHarness::Options options) {
    options.offscreenGL = true;
    return options;
}

GameHarness::Options unlaunchedHarness(float width, float height, int dpi) {
    GameHarness::Options options;
    options.frameSize = engine::Size(width, height);
    options.dpi = static_cast<float>(dpi);
    options.launch = false;
    return options;
}

void setUpGameGlobals(float width, float height, int dpi) {
    setScreenGlobals(width, height, dpi);
    GAME_FONT = kGameFontPath;
    GAME_TEXT_COLOR = kGameTextColor;
    GAME_TIME_PER_ENERGY = kTimePerEnergy;
    fillLevelTable();
    // The catalogue is kept across calls, whereas the store is initialised again on each one.
    if (!SHOP) SHOP = ShopConfig::create();
    Storage::init(StartScene::kStoreName);
}

Screenshots::Screenshots(GameHarness& game, std::string folder) : _game(game), _folder(std::move(folder)) {}

std::string Screenshots::inBuildFolder(const std::string& relative) {
    return std::string(VQ_BINARY_DIR) + "/" + relative;
}

std::string Screenshots::shoot(const std::string& name) {
    std::error_code error;
    std::filesystem::create_directories(_folder, error);
    if (error) {
        ADD_FAILURE() << "screenshot: cannot make the folder " << _folder << ": " << error.message();
        return {};
    }
    const std::string path = pathOf(name);
    if (!_game.screenshot(path)) return {};
    engine::RefPtr<engine::Image> image(engine::Image::createWithFile(path));
    if (!image) {
        ADD_FAILURE() << "screenshot: " << path << " is not a readable PNG";
        return {};
    }
    // A shot of another size would make world points land on the wrong pixels, so it is rejected
    // here and not left to fail as a colour mismatch later.
    const engine::Size frame = _game.engineHarness().view()->getFrameSize();
    if (image->getWidth() != static_cast<int>(frame.width) || image->getHeight() != static_cast<int>(frame.height)) {
        ADD_FAILURE() << "screenshot: " << path << " is " << image->getWidth() << " x " << image->getHeight()
                      << ", the frame " << frame.width << " x " << frame.height;
        return {};
    }
    return path;
}

engine::RefPtr<engine::Image> Screenshots::shootImage(const std::string& name) {
    const std::string path = shoot(name);
    if (path.empty()) return {};
    return engine::RefPtr<engine::Image>(engine::Image::createWithFile(path));
}

engine::RefPtr<engine::Image> Screenshots::drawFrame() {
    // Checked before the frame runs, because reading pixels back needs the GL renderer and another
    // renderer cannot supply them.
    auto* gl = dynamic_cast<engine::GLRenderer*>(_game.director()->getRenderer());
    if (!gl) {
        ADD_FAILURE() << "drawFrame: the director does not draw through headless GL";
        return {};
    }
    _game.frames(1);
    return engine::RefPtr<engine::Image>(gl->readFramePixels());
}

namespace pixels {

uint32_t at(const engine::Image& image, const engine::Vec2& world) {
    // The y axis is flipped: in an image 1280 high, world y 0 reads row 1279 and y 1279 reads row
    // 0. There is no range check here, so the point must lie inside the image; showsPicture tests
    // that before calling.
    return image.getPixel(static_cast<int>(world.x), image.getHeight() - 1 - static_cast<int>(world.y));
}

uint32_t of(const engine::Color4B& color) {
    return engine::Image::rgba(color.r, color.g, color.b, color.a);
}

uint32_t dimmed(const engine::Color4B& color, uint8_t faderAlpha) {
    // Black on top leaves the remaining share of the colour, truncated to whole numbers. With
    // faderAlpha 128, keep is about 0.498 and a channel of 200 becomes 99. The result is opaque
    // whatever the alpha of color.
    const float keep = 1.f - faderAlpha / 255.f;
    return engine::Image::rgba(uint8_t(color.r * keep), uint8_t(color.g * keep), uint8_t(color.b * keep), 255);
}

bool isSky(uint32_t pixel) {
    constexpr int kTolerance = 6;
    return engine::testing::colorNear(pixel, of(kSky), kTolerance);
}

::testing::AssertionResult showsPicture(const engine::Image& shot, const engine::Node* node) {
    const engine::Node* drawn = node;
    // A container node is judged by its "sprite" child. A null node skips this branch and stays
    // null, so it ends in the "no picture file" failure below.
    if (node && !dynamic_cast<const engine::Sprite*>(node) && !dynamic_cast<const engine::Scale9Sprite*>(node)) {
        drawn = node->getChildByName("sprite");
    }
    auto* sprite = dynamic_cast<const engine::Sprite*>(drawn);
    auto* slices = dynamic_cast<const engine::Scale9Sprite*>(drawn);
    engine::Texture2D* texture = sprite ? sprite->getTexture() : slices ? slices->getTexture() : nullptr;
    // A texture with an empty path has no file to compare with, so it counts as a failure too.
    if (!texture || texture->getPath().empty()) {
        return ::testing::AssertionFailure() << "no picture file drawn by " << (node ? node->getName() : "null");
    }
    const std::string& file = texture->getPath();
    engine::RefPtr<engine::Image> picture(engine::Image::createWithFile(file));
    if (!picture) return ::testing::AssertionFailure() << "cannot read " << file;
    // A picture maps onto its node linearly; a nine-slice does in its middle slice.
    engine::Rect texels = sprite ? sprite->getTextureRect() : slices->getTextureRect();
    engine::Rect area(engine::Vec2::ZERO, drawn->getContentSize());
    if (slices) {
        // The cap insets are relative to the texture rectangle, so its origin is added. A
        // rectangle starting at (10, 20) with a middle slice at (8, 8) gives texels starting at
        // (18, 28).
        const engine::Rect& caps = slices->getCapInsets();
        texels = engine::Rect(texels.getMinX() + caps.getMinX(), texels.getMinY() + caps.getMinY(), caps.size.width,
                              caps.size.height);
        const auto cols = slices->getColumnPositions();
        const auto rows = slices->getRowPositions();
        // The second and third column and row positions bound the middle slice on the node. The
        // corners and edges are left out because they scale differently from the middle.
        area = engine::Rect(cols[1], rows[1], cols[2] - cols[1], rows[2] - rows[1]);
    }
    constexpr int kGrid = 6;
    constexpr int kTolerance = 30;
    const engine::Color3B& tint = drawn->getDisplayedColor();
    // opaque counts the points that can be compared and shown those whose colour matches. With all
    // 25 grid points opaque, 9 matches pass (27 >= 25) and 8 do not (24). If no point can be
    // compared, the check fails.
    int opaque = 0, shown = 0;
    std::string firstMiss;
    // Starting at 1 and stopping before kGrid gives 5 by 5 inner points, from 1/6 to 5/6 of the
    // area, which keeps clear of the borders where filtering blends colours.
    for (int i = 1; i < kGrid; ++i) {
        for (int j = 1; j < kGrid; ++j) {
            const float fx = float(i) / kGrid, fy = float(j) / kGrid;
            // fy grows upwards on the node but rows grow downwards in the file, hence 1 - fy: the
            // lowest points, at fy 1/6, read the picture 5/6 of the way down.
            const uint32_t texel = picture->getPixel(int(texels.getMinX() + fx * texels.size.width),
                                                     int(texels.getMinY() + (1.f - fy) * texels.size.height));
            // Where the picture is not fully opaque, the background shows through and the expected
            // colour is unknown.
            if ((texel & 0xffu) != 0xffu) continue;
            const engine::Vec2 world = drawn->convertToWorldSpace(
                engine::Vec2(area.getMinX() + fx * area.size.width, area.getMinY() + fy * area.size.height));
            // Points outside the shot are not counted against the node, and at() would otherwise
            // be asked for pixels beyond the image.
            if (world.x < 0.f || world.y < 0.f || world.x >= float(shot.getWidth()) || world.y >= float(shot.getHeight()))
                continue;
            ++opaque;
            // Multiplies a texel's channel by the node's tint, as drawing does: 200 under a tint
            // of 128 gives 200 * 128 / 255 = 100. A tint of 255 leaves it unchanged.
            const auto channel = [&](int shift, uint8_t by) { return uint8_t(((texel >> shift) & 0xffu) * by / 255u); };
            const uint32_t expected = engine::Image::rgba(channel(24, tint.r), channel(16, tint.g), channel(8, tint.b), 255);
            if (engine::testing::colorNear(at(shot, world), expected, kTolerance)) {
                ++shown;
            } else if (firstMiss.empty()) {
                // Only the first mismatch is described, to keep the failure message short.
                char text[96];
                std::snprintf(text, sizeof text, "; at (%.0f, %.0f) %08x instead of %08x", double(world.x),
                              double(world.y), at(shot, world), expected);
                firstMiss = text;
            }
        }
    }
    // Content drawn over the picture (a dialog's tiles and texts) may hide up to two thirds of it.
    if (opaque > 0 && 3 * shown >= opaque) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << file << " of " << node->getName() << ": " << shown << " of " << opaque
                                         << " opaque points show the picture" << firstMiss;
}

::testing::AssertionResult showsPicture(const std::string& path, const engine::Node* node) {
    engine::RefPtr<engine::Image> shot(engine::Image::createWithFile(path));
    if (!shot) return ::testing::AssertionFailure() << path << " is not a readable PNG";
    return showsPicture(*shot, node);
}

}  // namespace pixels
