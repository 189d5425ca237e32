// Pictures of the duel hub through headless GL, written into the build folder
// ("hub_shots/") for a look: logged out, logged in, at level 3, the inbox
// with an invitation, the invitation notice, the cloud-save warning and the
// random search's wait overlay, with pixel checks that each tile shows where a finger goes.

#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "tests/multiplayer/HubFixture.h"
#include "tests/support/ScreenshotTest.h"

namespace hubtest {
namespace {

class HubScreenshotTest : public ScreenshotTest<HubTest> {
protected:
    HubScreenshotTest() : ScreenshotTest({}, Screenshots::inBuildFolder("hub_shots/")) {}

    /// The tile's middle shows the tile, not the lobby behind it.
    static void expectDrawn(const engine::Image& shot, const Button* tile, const engine::Image& lobby) {
        ASSERT_NE(tile, nullptr);
        const engine::Vec2 at = touchCentreOf(tile);
        EXPECT_NE(pixels::at(shot, at), pixels::at(lobby, at)) << tile->getName();
    }
};

TEST_F(HubScreenshotTest, LoggedOutLoggedInAndAtLevelThree) {
    Lobby* lobby = lobbyAt(5);
    engine::RefPtr<engine::Image> plain = shootImage("lobby.png");
    MPPopup* hub = openHub(lobby);
    engine::RefPtr<engine::Image> out = shootImage("hub_logged_out.png");
    ASSERT_TRUE(plain && out);
    expectDrawn(*out, hub->getLoginTile(), *plain);
    expectDrawn(*out, hub->getAchievementsTile(), *plain);

    login();
    game.advance(kSettle);
    engine::RefPtr<engine::Image> in = shootImage("hub_logged_in.png");
    ASSERT_TRUE(in);
    for (const Button* tile : {hub->getInviteTile(), hub->getRandomTile(), hub->getInvitationsTile(),
                               hub->getHighscoresTile(), hub->getAchievementsTile(), hub->getCloudTile()}) {
        expectDrawn(*in, tile, *plain);
    }

    vn::MultiplayerModule::reset();
    Lobby* young = lobbyAt(3, 5, true);
    openHub(young);
    shoot("hub_level_3.png");
}

TEST_F(HubScreenshotTest, TheInboxWithAnInvitation) {
    Lobby* lobby = lobbyAt(6, 5, true);
    MPPopup* hub = openHub(lobby);
    invitations(2);
    newInvitation("inv-7f3a", "", "Eichhorn Emil");
    game.advance(kSettle);
    press(hub->getInvitationsTile());
    game.advance(kSettle);
    ASSERT_EQ(hub->getPopupMode(), MPPopup::INBOX);
    shoot("hub_inbox.png");

    newInvitation("inv-7f3b", "", "Frau Haselnuss von Baumkronenhausen");
    game.advance(kSettle);
    shoot("hub_inbox_long_name.png");
}

TEST_F(HubScreenshotTest, TheInvitationNotice) {
    Lobby* lobby = lobbyAt(6, 5, true);
    invitations(1);
    newInvitation("inv-7f3a", "", "Eichhorn Emil");
    game.advance(kSettle);
    ASSERT_TRUE(lobby->getMPNotification()->isVisible());
    shoot("notice_invitation.png");

    lobby->getMPNotification()->setEnemyData("Frau Haselnuss von Baumkronenhausen", "");
    shoot("notice_long_name.png");
    lobby->getMPNotification()->setEnemyData("", "");
    shoot("notice_no_name.png");
}

TEST_F(HubScreenshotTest, TheCloudWarningAndTheWaitOverlay) {
    Lobby* lobby = lobbyAt(6, 5, true);
    MPPopup* hub = openHub(lobby);
    game.sendHostEvent("mp", "onLoadedSnapshot", "{\"data\":\"" + Storage::getForSavegame() + "\"}");
    game.advance(kSettle);
    ASSERT_NE(hub->getWarningDialog(), nullptr);
    shoot("hub_cloud_warning.png");
    hub->getWarningDialog()->close();
    game.advance(kSettle);

    press(hub->getRandomTile());
    game.advance(1.0);
    ASSERT_TRUE(lobby->getBlockscreen()->isVisible());
    shoot("hub_wait_random.png");
    game.tap(touchCentreOf(lobby->getBlockscreen()->getCloseButton()));
    game.advance(kSettle);

    // No berry left: the energy popup over the hub.
    User::setEnergy(0);
    press(hub->getRandomTile());
    game.advance(1.0);
    ASSERT_TRUE(lobby->getNavi()->isEnergyPopupActive());
    shoot("hub_energy_popup.png");
}

}  // namespace
}  // namespace hubtest
