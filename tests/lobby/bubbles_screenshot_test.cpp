// Pictures through headless GL, written into the build folder for a look:
// a teaser page with its trial look, and the corner buttons with the mail badge.

#include <gtest/gtest.h>

#include "engine/nodes/Scale9Sprite.h"
#include "foundation/Button.h"
#include "foundation/Storage.h"
#include "lobby/AvatarBubble.h"
#include "lobby/TeaserBubble.h"
#include "platform/MultiplayerModule.h"
#include "tests/lobby/lobby_fixture.h"
#include "tests/support/ScreenshotTest.h"

namespace lobbytest {
namespace {

class BubblesScreenshotTest : public ScreenshotTest<LobbyTest> {
protected:
    void TearDown() override {
        vn::MultiplayerModule::reset();
        LobbyTest::TearDown();
    }
};

TEST_F(BubblesScreenshotTest, TeaserPageWithItsTrialLook) {
    setProfile({.level = 3, .energy = 5});
    quietEntry();
    Storage::write(TeaserBubble::keyForLevel(3), false);
    Lobby* lobby = Lobby::create();
    game.director()->replaceScene(lobby);
    game.advance(1.5);
    ASSERT_NE(lobby->getTeaserBubble(), nullptr);
    engine::RefPtr<engine::Image> shot = shootImage("bubbles_teaser.png");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(pixels::showsPicture(*shot, lobby->getTeaserBubble()->getBackground()));
}

TEST_F(BubblesScreenshotTest, CornerButtonsWithTheMailBadge) {
    setProfile({.level = 6, .energy = 5});
    quietEntry();
    // The mail badge shows only to a player logged in to the game services.
    vn::MultiplayerModule::onPlatformEvent("onReceivedLoginState", "{\"state\":\"success\"}");
    vn::MultiplayerModule::onPlatformEvent("onReceivedInvitationCount", "{\"count\":2}");
    // Seen already: no invitation notice over the corners.
    vn::MultiplayerModule::setNewInvitationRead();
    showLobby();
    game.advance(2.0);
    ASSERT_TRUE(vn::MultiplayerModule::isConnected());
    engine::RefPtr<engine::Image> shot = shootImage("bubbles_corners.png");
    ASSERT_TRUE(shot);
    auto* duel = dynamic_cast<Button*>(game.findNode("MPButton"));
    ASSERT_NE(duel, nullptr);
    EXPECT_TRUE(pixels::showsPicture(*shot, duel->getContent()));
}

}  // namespace
}  // namespace lobbytest
