// Pictures of the bars through the headless GL renderer, on a phone and on a
// tablet frame, written into the build folder ("navi_shots/") for a look.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/render/Image.h"
#include "tests/engine/render/render_test_support.h"
#include "tests/foundation/navi_fixture.h"

namespace navi_test {
namespace {

using engine::Vec2;

constexpr engine::Color4B kSky{120, 190, 230, 255};

class NaviScreenshotTest : public NaviTest {
protected:
    void SetUp() override {
        NaviTest::SetUp();
        gl = engine::testing::sharedGLRenderer();
        if (!gl) GTEST_SKIP() << "no OpenGL ES 2 context could be made (SDL offscreen video driver with EGL)";
        harness.director()->setRenderer(gl);
    }

    /// A sky-coloured lobby with the bars of a level-3 player with 3 of 10 energy.
    Navi* lobbyWithBars() {
        setProfile({.energy = 3, .coins = 1250, .xp = xpAt(3, 12), .sinceRefill = 1700});
        CountingLobby* scene = CountingLobby::create();
        scene->addChild(engine::LayerColor::create(kSky, DISPLAY_WIDTH, DISPLAY_HEIGHT), 1, "sky");
        Navi* navi = showBars(Navi::kTypeDefault, scene);
        harness.advance(0.3);
        return navi;
    }

    /// Draws the running scene at the screen's size and saves it; returns the picture.
    engine::RefPtr<engine::Image> shoot(const std::string& name) {
        const int w = static_cast<int>(DISPLAY_WIDTH), h = static_cast<int>(DISPLAY_HEIGHT);
        engine::RenderTexture* rt = engine::RenderTexture::create(w, h);
        EXPECT_NE(rt, nullptr);
        if (!rt) return {};
        rt->beginWithClear(0.f, 0.f, 0.f, 1.f);
        rt->visit(harness.runningScene());
        rt->end();
        const std::string folder = std::string(VQ_BINARY_DIR) + "/navi_shots/";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(rt->saveToFile(folder + name));
        return engine::RefPtr<engine::Image>(rt->newImage());
    }

    /// Pixel at a world point (origin bottom left) of a shot.
    static uint32_t at(const engine::Image& image, const Vec2& p) {
        return image.getPixel(static_cast<int>(p.x), image.getHeight() - 1 - static_cast<int>(p.y));
    }
    static bool isSky(uint32_t c) {
        return engine::testing::colorNear(c, engine::Image::rgba(kSky.r, kSky.g, kSky.b, 255), 6);
    }

    void checkBarsAreDrawn(const engine::Image& shot, const Navi* navi) {
        EXPECT_FALSE(isSky(at(shot, centreOf(navi->getGameButton())))) << "play button";
        EXPECT_FALSE(isSky(at(shot, centreOf(navi->getShopButton())))) << "shop button";
        EXPECT_FALSE(isSky(at(shot, Vec2(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT - 2.f)))) << "top bar";
        EXPECT_FALSE(isSky(at(shot, Vec2(DISPLAY_WIDTH / 2.f, navi->getBotHeight() / 2.f)))) << "bottom bar";
        EXPECT_TRUE(isSky(at(shot, Vec2(DISPLAY_WIDTH / 2.f, 0.35f * DISPLAY_HEIGHT)))) << "the middle stays free";
    }

    engine::GLRenderer* gl = nullptr;
};

TEST_F(NaviScreenshotTest, PhoneBarsAndPreview) {
    Navi* navi = lobbyWithBars();
    engine::RefPtr<engine::Image> bars = shoot("bars_720x1280.png");
    ASSERT_TRUE(bars);
    checkBarsAreDrawn(*bars, navi);

    navi->getExpBar()->openPreview();
    harness.advance(0.7);
    engine::RefPtr<engine::Image> preview = shoot("preview_720x1280.png");
    ASSERT_TRUE(preview);
    EXPECT_FALSE(isSky(at(*preview, centreOf(navi->getExpBar()->getBanner())))) << "banner";
}

TEST_F(NaviScreenshotTest, TabletBarsAndPreview) {
    useScreen(1536.f, 2048.f, 264);
    Navi::Hooks hooks;
    hooks.avatarTitle = [] { return std::string("Nussknacker"); };
    Navi::setHooks(hooks);
    Navi* navi = lobbyWithBars();
    engine::RefPtr<engine::Image> bars = shoot("bars_1536x2048.png");
    ASSERT_TRUE(bars);
    checkBarsAreDrawn(*bars, navi);

    navi->getExpBar()->openPreview();
    harness.advance(0.7);
    engine::RefPtr<engine::Image> preview = shoot("preview_1536x2048.png");
    ASSERT_TRUE(preview);
    EXPECT_FALSE(isSky(at(*preview, centreOf(navi->getExpBar()->getRewardPanel())))) << "reward panel";
}

TEST_F(NaviScreenshotTest, FullBarInAGameScreen) {
    setProfile({.energy = 10, .coins = 35, .xp = xpAt(5, 0)});
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(engine::LayerColor::create(kSky, DISPLAY_WIDTH, DISPLAY_HEIGHT), 1, "sky");
    Navi* navi = showBars(Navi::kTypeGame, scene);
    ExpBar* bar = navi->getExpBar();
    bar->setXp(bar->getMax(), bar->getMax(), 5);
    harness.advance(0.5);
    engine::RefPtr<engine::Image> shot = shoot("fullbar_game_720x1280.png");
    ASSERT_TRUE(shot);
    checkBarsAreDrawn(*shot, navi);
}

}  // namespace
}  // namespace navi_test
