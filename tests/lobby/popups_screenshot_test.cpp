// Pictures of the energy popup (below and at the cap), the settings dialog and
// the house-ad screen through the headless GL renderer, written into the build
// folder ("popups_shots/") for a look, with a few pixel checks.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/nodes/LayerColor.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/render/Image.h"
#include "lobby/AdsPopup.h"
#include "lobby/PaymentPopup.h"
#include "lobby/SettingsDialog.h"
#include "tests/engine/render/render_test_support.h"
#include "tests/lobby/popups_fixture.h"

namespace popups_test {
namespace {

using engine::Vec2;

constexpr engine::Color4B kSky{120, 190, 230, 255};

class PopupsScreenshotTest : public PopupsTest {
protected:
    void SetUp() override {
        PopupsTest::SetUp();
        gl = engine::testing::sharedGLRenderer();
        if (!gl) GTEST_SKIP() << "no OpenGL ES 2 context could be made (SDL offscreen video driver with EGL)";
        harness.director()->setRenderer(gl);
    }

    /// A sky-coloured screen with the lobby's bars.
    Navi* lobbyWithBars(int energy) {
        setEnergy(energy);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(kSky, DISPLAY_WIDTH, DISPLAY_HEIGHT), 1, "sky");
        return showBars(Navi::kTypeDefault, scene);
    }

    /// Draws the running scene at the screen's size and saves it.
    engine::RefPtr<engine::Image> shoot(const std::string& name) {
        const int w = static_cast<int>(DISPLAY_WIDTH), h = static_cast<int>(DISPLAY_HEIGHT);
        engine::RenderTexture* rt = engine::RenderTexture::create(w, h);
        EXPECT_NE(rt, nullptr);
        if (!rt) return {};
        rt->beginWithClear(0.f, 0.f, 0.f, 1.f);
        rt->visit(harness.runningScene());
        rt->end();
        const std::string folder = std::string(VQ_BINARY_DIR) + "/popups_shots/";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(rt->saveToFile(folder + name));
        return engine::RefPtr<engine::Image>(rt->newImage());
    }

    static uint32_t at(const engine::Image& image, const Vec2& p) {
        return image.getPixel(static_cast<int>(p.x), image.getHeight() - 1 - static_cast<int>(p.y));
    }
    static bool isSky(uint32_t c) {
        return engine::testing::colorNear(c, engine::Image::rgba(kSky.r, kSky.g, kSky.b, 255), 6);
    }
    /// The sky seen through the popup's fader (black at alpha 120).
    static bool isDimmedSky(uint32_t c) {
        const float keep = 1.f - 120.f / 255.f;
        return engine::testing::colorNear(
            c, engine::Image::rgba(uint8_t(kSky.r * keep), uint8_t(kSky.g * keep), uint8_t(kSky.b * keep), 255), 8);
    }

    engine::GLRenderer* gl = nullptr;
};

TEST_F(PopupsScreenshotTest, EnergyPopupBelowAndAtTheCap) {
    Navi* navi = lobbyWithBars(3);
    // A point of the bottom bar beside the buttons, before and under the fader.
    const Vec2 bottomBar(0.3f * DISPLAY_WIDTH, 0.5f * navi->getBotHeight());
    engine::RefPtr<engine::Image> before = shoot("lobby_before_popup.png");
    ASSERT_TRUE(before);
    harness.tap(touchCentreOf(navi->getEnergyButton()));
    harness.advance(0.3);
    auto* popup = dynamic_cast<PaymentPopup*>(navi->getEnergyPopup());
    ASSERT_NE(popup, nullptr);
    engine::RefPtr<engine::Image> shot = shoot("energy_popup_3of10.png");
    ASSERT_TRUE(shot);
    const uint32_t plain = at(*before, bottomBar), dimmed = at(*shot, bottomBar);
    EXPECT_LT(engine::testing::red(dimmed), engine::testing::red(plain) * 0.7f) << "the fader dims the bottom bar";
    auto* tile = popup->getChildByName<Button>(PaymentPopup::kVideoButtonName);
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(isSky(at(*shot, touchCentreOf(tile))));
    EXPECT_FALSE(isSky(at(*shot, centreOf(popup->getCloseButton()))));

    popup->close();
    harness.advance(0.3);
    User::setEnergy(10);
    navi->updateGUI();
    harness.tap(touchCentreOf(navi->getEnergyButton()));
    harness.advance(0.3);
    shot = shoot("energy_popup_full.png");
    ASSERT_TRUE(shot);
}

TEST_F(PopupsScreenshotTest, SettingsDialogWithSoundMuted) {
    Storage::write("sound_muted", true);
    Navi* navi = lobbyWithBars(10);
    harness.tap(touchCentreOf(navi->getSettingsButton()));
    harness.advance(0.4);
    auto* dialog = dynamic_cast<SettingsDialog*>(navi->getSettingsDialog());
    ASSERT_NE(dialog, nullptr);
    engine::RefPtr<engine::Image> shot = shoot("settings_sound_muted.png");
    ASSERT_TRUE(shot);
    EXPECT_FALSE(isSky(at(*shot, touchCentreOf(dialog->getSoundButton()))));
    EXPECT_FALSE(isSky(at(*shot, touchCentreOf(dialog->getMusicButton()))));
}

TEST_F(PopupsScreenshotTest, HouseAdCountingAndReady) {
    AdsPopup::resetLastBannerIndex();
    AdsPopup* screen = AdsPopup::create();
    ASSERT_NE(screen, nullptr);
    harness.runWithScene(screen);
    harness.advance(1.2);
    engine::RefPtr<engine::Image> shot = shoot("house_ad_counting.png");
    ASSERT_TRUE(shot);
    harness.advance(4.0);
    shot = shoot("house_ad_ready.png");
    ASSERT_TRUE(shot);
    EXPECT_FALSE(engine::testing::colorNear(at(*shot, touchCentreOf(screen->getExitButton())),
                                            engine::Image::rgba(0, 0, 0, 255), 10))
        << "the exit button is drawn";
    AdsPopup::resetLastBannerIndex();
}

}  // namespace
}  // namespace popups_test
