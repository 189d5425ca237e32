#pragma once
// Screenshots of the game for tests: the running scene drawn through the game
// harness's headless GL (the process's one GL context) and saved as PNG below
// the build folder for a look: <build>/test-screenshots/ unless a suite keeps
// a folder of its own (new suites: test-screenshots/<suite>/).
//
//   class ShopScreenshotTest : public ScreenshotTest<ShopTest> {};
//   TEST_F(ShopScreenshotTest, List) {
//       showShop();
//       shoot("shop_list.png");   // <build>/test-screenshots/shop_list.png
//   }
//
// Without GL (no EGL for the SDL offscreen driver) a ScreenshotTest skips.

#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/render/Image.h"
#include "tests/engine/render/render_test_support.h"
#include "tests/support/GameHarness.h"

/// The phone frame the game's tests run at unless they need another (UI_UNIT 28).
inline constexpr float kPhoneWidth = 720.f;
inline constexpr float kPhoneHeight = 1280.f;
inline constexpr int kPhoneDpi = 320;

/// options with headless GL drawing switched on (the rest as given).
GameHarness::Options withOffscreenGL(GameHarness::Options options = {});
/// A harness that is not launched, for tests that run scenes of their own,
/// on a frame of that size (pixels) and density.
GameHarness::Options unlaunchedHarness(float width = kPhoneWidth, float height = kPhoneHeight, int dpi = kPhoneDpi);
/// What the launch sets before its first scene, for such tests: the screen
/// globals of a frame, the game font and text colour, the energy refill time,
/// the level table, the catalogue (made once) and the store (read again from
/// the writable folder).
void setUpGameGlobals(float width, float height, int dpi);

/// Draws and saves the running scene of a harness made with offscreen GL.
/// The harness must outlive it.
class Screenshots {
public:
    /// folder: absolute, ending with '/'; by default the one most suites share.
    explicit Screenshots(GameHarness& game, std::string folder = GameHarness::screenshotFolder());
    /// A folder below the build folder ("" is the build folder itself).
    static std::string inBuildFolder(const std::string& relative);

    /// The folder (ends with '/'); made on the first shot.
    const std::string& folder() const { return _folder; }
    std::string pathOf(const std::string& name) const { return _folder + name; }

    /// Draws the running scene and saves it as folder()/name, then reads the
    /// file back: it must be a PNG of the view's frame size. Returns the path,
    /// or "" after adding the reason as a test failure.
    std::string shoot(const std::string& name);
    /// shoot(), and the saved picture (top row first); null after a test failure.
    engine::RefPtr<engine::Image> shootImage(const std::string& name);
    /// Runs one frame through the director and reads it back, saving nothing.
    engine::RefPtr<engine::Image> drawFrame();

private:
    GameHarness& _game;
    std::string _folder;
};

/// Pixel checks on screenshots (colours compare with engine::testing::colorNear).
namespace pixels {

/// The plain backdrop the screenshot tests put behind what they look at.
inline constexpr engine::Color4B kSky{120, 190, 230, 255};

/// Pixel (0xRRGGBBAA) at a world point, origin bottom-left, of a picture whose top row comes first.
uint32_t at(const engine::Image& image, const engine::Vec2& world);
inline uint32_t at(const engine::Image& image, float x, float y) { return at(image, engine::Vec2(x, y)); }

/// colour as a pixel value.
uint32_t of(const engine::Color4B& color);
/// colour seen through black at faderAlpha (a dialog's or popup's fader).
uint32_t dimmed(const engine::Color4B& color, uint8_t faderAlpha);
/// The sky, give or take the rasteriser's rounding.
bool isSky(uint32_t pixel);

/// Whether the shot shows node's picture (the node, a Sprite or a nine-slice,
/// or its child "sprite") where the scene draws it: of a grid of points over
/// it (a nine-slice's middle slice) where the picture is opaque, at least a
/// third show the picture's colour (tinted by the node's colour). What is drawn
/// over parts of it may differ; a blank, shifted or missing drawing fails.
::testing::AssertionResult showsPicture(const engine::Image& shot, const engine::Node* node);
/// showsPicture on the PNG saved at path.
::testing::AssertionResult showsPicture(const std::string& path, const engine::Node* node);

}  // namespace pixels

/// A fixture Base (a GoogleTest fixture whose constructor takes
/// GameHarness::Options and that holds `GameHarness game`) drawing through
/// headless GL, with shoot() into one folder. Skips when there is no GL.
template <class Base>
class ScreenshotTest : public Base {
protected:
    /// options: the harness Base would get (offscreen GL is switched on here).
    explicit ScreenshotTest(GameHarness::Options options = {}, std::string folder = GameHarness::screenshotFolder())
        : Base(withOffscreenGL(options)), shots(this->game, std::move(folder)) {}

    void SetUp() override {
        Base::SetUp();
        if (!this->game.hasGL()) GTEST_SKIP() << "no OpenGL ES 2 context could be made (SDL offscreen video driver with EGL)";
    }

    std::string shoot(const std::string& name) { return shots.shoot(name); }
    engine::RefPtr<engine::Image> shootImage(const std::string& name) { return shots.shootImage(name); }

    Screenshots shots;
};

/// The plainest Base for ScreenshotTest: a harness and nothing else.
class HarnessTest : public ::testing::Test {
protected:
    explicit HarnessTest(const GameHarness::Options& options = {}) : game(options) {}
    GameHarness game;
};
