/*
 * Prepares harness options and game globals for screenshot tests, and takes the pictures. shoot()
 * has the harness save a PNG, then loads it again and compares its size with the view's frame, so
 * that a returned path stands for a checked file; shootImage() builds on that. drawFrame() skips
 * the disk and reads the pixels straight from the GL renderer. The pixels helpers turn colours and
 * world points into values to compare with such images.
 */
#include "tests/support/ScreenshotTest.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/core/Director.h"
#include "engine/platform/GLView.h"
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
    // The catalogue is kept from test to test in the global, whereas the store below is set up
    // again on each call.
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
    const engine::Size frame = _game.engineHarness().view()->getFrameSize();
    // The frame size is held in floats, so it is cut to whole pixels before comparing.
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
    // Loads the file a second time, since shoot() returns only the path and drops the image it
    // checked.
    return engine::RefPtr<engine::Image>(engine::Image::createWithFile(path));
}

engine::RefPtr<engine::Image> Screenshots::drawFrame() {
    // Checked before the frame is run, so with another renderer the test gets a failure message
    // and the scene does not advance.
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
    // Flips y, as row 0 is the top: in a picture 1280 high, world y 0 is row 1279 and y 1279 is
    // row 0. World units count as pixels, without scaling.
    return image.getPixel(static_cast<int>(world.x), image.getHeight() - 1 - static_cast<int>(world.y));
}

uint32_t of(const engine::Color4B& color) {
    return engine::Image::rgba(color.r, color.g, color.b, color.a);
}

uint32_t dimmed(const engine::Color4B& color, uint8_t faderAlpha) {
    // Fader alpha 128 keeps 1 - 128/255, about 0.498, so a channel of 200 becomes 99.6 and is cut
    // to 99. As the result is truncated, a drawn pixel may differ by a step.
    const float keep = 1.f - faderAlpha / 255.f;
    return engine::Image::rgba(uint8_t(color.r * keep), uint8_t(color.g * keep), uint8_t(color.b * keep), 255);
}

bool isSky(uint32_t pixel) {
    constexpr int kTolerance = 6;
    return engine::testing::colorNear(pixel, of(kSky), kTolerance);
}

}  // namespace pixels
