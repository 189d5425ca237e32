// Pictures of the bars through the headless GL renderer, on a phone and on a
// tablet frame, written into the build folder ("navi_shots/") for a look.

#include <gtest/gtest.h>

#include <string>

#include "engine/nodes/LayerColor.h"
#include "engine/render/Image.h"
#include "tests/foundation/navi_fixture.h"
#include "tests/support/ScreenshotTest.h"

namespace navi_test {
namespace {

using engine::Image;
using engine::RefPtr;
using engine::Vec2;
using pixels::isSky;

constexpr const char* kFolder = "navi_shots/";
constexpr float kTabletWidth = 1536.f;
constexpr float kTabletHeight = 2048.f;
constexpr int kTabletDpi = 264;

class NaviScreenshotTest : public ScreenshotTest<NaviTest> {
protected:
    explicit NaviScreenshotTest(const GameHarness::Options& options = unlaunchedHarness())
        : ScreenshotTest(options, Screenshots::inBuildFolder(kFolder)) {}

    /// A sky-coloured lobby with the bars of a level-3 player with 3 of 10 energy.
    Navi* lobbyWithBars() {
        setProfile({.energy = 3, .coins = 1250, .xp = xpAt(3, 12), .sinceRefill = 1700});
        Navi* navi = showBarsOverSky(Navi::kTypeDefault, CountingLobby::create());
        harness.advance(0.3);
        return navi;
    }

    /// Bars of that type over a sky backdrop in scene, running after one frame.
    Navi* showBarsOverSky(const std::string& type, engine::Scene* scene) {
        scene->addChild(engine::LayerColor::create(pixels::kSky, DISPLAY_WIDTH, DISPLAY_HEIGHT), 1, "sky");
        return showBars(type, scene);
    }

    static void checkBarsAreDrawn(const Image& shot, const Navi* navi) {
        EXPECT_FALSE(isSky(pixels::at(shot, centreOf(navi->getGameButton())))) << "play button";
        EXPECT_FALSE(isSky(pixels::at(shot, centreOf(navi->getShopButton())))) << "shop button";
        EXPECT_FALSE(isSky(pixels::at(shot, Vec2(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT - 2.f)))) << "top bar";
        EXPECT_FALSE(isSky(pixels::at(shot, Vec2(DISPLAY_WIDTH / 2.f, navi->getBotHeight() / 2.f)))) << "bottom bar";
        EXPECT_TRUE(isSky(pixels::at(shot, Vec2(DISPLAY_WIDTH / 2.f, 0.35f * DISPLAY_HEIGHT)))) << "the middle stays free";
    }
};

/// The same on a tablet's frame, which the headless GL draws at from the start.
class NaviTabletScreenshotTest : public NaviScreenshotTest {
protected:
    NaviTabletScreenshotTest() : NaviScreenshotTest(unlaunchedHarness(kTabletWidth, kTabletHeight, kTabletDpi)) {}
};

TEST_F(NaviScreenshotTest, PhoneBarsAndPreview) {
    Navi* navi = lobbyWithBars();
    RefPtr<Image> bars = shootImage("bars_720x1280.png");
    ASSERT_TRUE(bars);
    checkBarsAreDrawn(*bars, navi);

    navi->getExpBar()->openPreview();
    harness.advance(0.7);
    RefPtr<Image> preview = shootImage("preview_720x1280.png");
    ASSERT_TRUE(preview);
    EXPECT_FALSE(isSky(pixels::at(*preview, centreOf(navi->getExpBar()->getBanner())))) << "banner";
}

TEST_F(NaviTabletScreenshotTest, TabletBarsAndPreview) {
    useScreen(kTabletWidth, kTabletHeight, kTabletDpi);
    Navi::Hooks hooks;
    hooks.avatarTitle = [] { return std::string("Nussknacker"); };
    Navi::setHooks(hooks);
    Navi* navi = lobbyWithBars();
    RefPtr<Image> bars = shootImage("bars_1536x2048.png");
    ASSERT_TRUE(bars);
    checkBarsAreDrawn(*bars, navi);

    navi->getExpBar()->openPreview();
    harness.advance(0.7);
    RefPtr<Image> preview = shootImage("preview_1536x2048.png");
    ASSERT_TRUE(preview);
    EXPECT_FALSE(isSky(pixels::at(*preview, centreOf(navi->getExpBar()->getRewardPanel())))) << "reward panel";
}

TEST_F(NaviScreenshotTest, FullBarInAGameScreen) {
    setProfile({.energy = 10, .coins = 35, .xp = xpAt(5, 0)});
    Navi* navi = showBarsOverSky(Navi::kTypeGame, engine::Scene::create());
    ExpBar* bar = navi->getExpBar();
    bar->setXp(bar->getMax(), bar->getMax(), 5);
    harness.advance(0.5);
    RefPtr<Image> shot = shootImage("fullbar_game_720x1280.png");
    ASSERT_TRUE(shot);
    checkBarsAreDrawn(*shot, navi);
}

}  // namespace
}  // namespace navi_test
