// Pictures of the energy popup (below and at the cap), the settings dialog and
// the house-ad screen through the headless GL renderer, written into the build
// folder ("popups_shots/") for a look, with a few pixel checks.

#include <gtest/gtest.h>

#include <string>

#include "engine/nodes/LayerColor.h"
#include "engine/render/Image.h"
#include "lobby/AdsPopup.h"
#include "lobby/PaymentPopup.h"
#include "lobby/SettingsDialog.h"
#include "tests/lobby/popups_fixture.h"
#include "tests/support/ScreenshotTest.h"

namespace popups_test {
namespace {

using engine::Vec2;

// Puts up lobby and ad screens, shoots them into image files and probes single pixels. The popup
// tests build the bars over a plain sky colour, tap a bar button at its touch centre, let time
// pass and shoot, so a sky pixel where a button belongs means it was not drawn. The ad test runs
// its screen as the scene itself and shoots it twice as time goes on. A null image ends a test
// before its pixels are read.
class PopupsScreenshotTest : public ScreenshotTest<PopupsTest> {
protected:
    PopupsScreenshotTest() : ScreenshotTest(unlaunchedHarness(), Screenshots::inBuildFolder("popups_shots/")) {}

    /// A sky-coloured screen with the lobby's bars.
    Navi* lobbyWithBars(int energy) {
        // The energy has to be set before the bars are built; a later change shows only after
        // updateGUI(), as the first test does for the full state.
        setEnergy(energy);
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(pixels::kSky, DISPLAY_WIDTH, DISPLAY_HEIGHT), 1, "sky");
        return showBars(Navi::kTypeDefault, scene);
    }
};

TEST_F(PopupsScreenshotTest, EnergyPopupBelowAndAtTheCap) {
    Navi* navi = lobbyWithBars(3);
    // A point of the bottom bar beside the buttons, before and under the fader.
    const Vec2 bottomBar(0.3f * DISPLAY_WIDTH, 0.5f * navi->getBotHeight());
    // This picture is the reference for the dimming check, so it must be shot before the tap that
    // opens the popup.
    engine::RefPtr<engine::Image> before = shootImage("lobby_before_popup.png");
    ASSERT_TRUE(before);
    harness.tap(touchCentreOf(navi->getEnergyButton()));
    harness.advance(0.3);
    auto* popup = dynamic_cast<PaymentPopup*>(navi->getEnergyPopup());
    ASSERT_NE(popup, nullptr);
    engine::RefPtr<engine::Image> shot = shootImage("energy_popup_3of10.png");
    ASSERT_TRUE(shot);
    // Both pixels come from the same point, so only the fader can explain the difference. With a
    // red of 200 before, the dimmed red must be below 140.
    const uint32_t plain = pixels::at(*before, bottomBar), dimmed = pixels::at(*shot, bottomBar);
    EXPECT_LT(engine::testing::red(dimmed), engine::testing::red(plain) * 0.7f) << "the fader dims the bottom bar";
    auto* tile = popup->getChildByName<Button>(PaymentPopup::kVideoButtonName);
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(pixels::isSky(pixels::at(*shot, touchCentreOf(tile))));
    EXPECT_FALSE(pixels::isSky(pixels::at(*shot, centreOf(popup->getCloseButton()))));

    // The popup is closed and given time to go before the same button is tapped again, now with
    // the energy at 10.
    popup->close();
    harness.advance(0.3);
    User::setEnergy(10);
    navi->updateGUI();
    harness.tap(touchCentreOf(navi->getEnergyButton()));
    harness.advance(0.3);
    shot = shootImage("energy_popup_full.png");
    ASSERT_TRUE(shot);
}

TEST_F(PopupsScreenshotTest, SettingsDialogWithSoundMuted) {
    // The flag is stored before the bars exist because the dialog takes its pictures from the
    // stored flags when it is built.
    Storage::write("sound_muted", true);
    Navi* navi = lobbyWithBars(10);
    harness.tap(touchCentreOf(navi->getSettingsButton()));
    harness.advance(0.4);
    auto* dialog = dynamic_cast<SettingsDialog*>(navi->getSettingsDialog());
    ASSERT_NE(dialog, nullptr);
    engine::RefPtr<engine::Image> shot = shootImage("settings_sound_muted.png");
    ASSERT_TRUE(shot);
    EXPECT_FALSE(pixels::isSky(pixels::at(*shot, touchCentreOf(dialog->getSoundButton()))));
    EXPECT_FALSE(pixels::isSky(pixels::at(*shot, touchCentreOf(dialog->getMusicButton()))));
}

TEST_F(PopupsScreenshotTest, HouseAdCountingAndReady) {
    // The index belongs to the class and outlives a screen, so it is reset before the screen is
    // made and again for later tests.
    AdsPopup::resetLastBannerIndex();
    AdsPopup* screen = AdsPopup::create();
    ASSERT_NE(screen, nullptr);
    harness.runWithScene(screen);
    harness.advance(1.2);
    engine::RefPtr<engine::Image> shot = shootImage("house_ad_counting.png");
    ASSERT_TRUE(shot);
    // Together with the first 1.2 seconds this shoots the second picture 5.2 seconds in.
    harness.advance(4.0);
    shot = shootImage("house_ad_ready.png");
    ASSERT_TRUE(shot);
    // A pixel within 10 of opaque black would count as nothing drawn there.
    EXPECT_FALSE(engine::testing::colorNear(pixels::at(*shot, touchCentreOf(screen->getExitButton())),
                                            engine::Image::rgba(0, 0, 0, 255), 10))
        << "the exit button is drawn";
    AdsPopup::resetLastBannerIndex();
}

}  // namespace
}  // namespace popups_test
