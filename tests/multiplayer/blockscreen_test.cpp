// The duel's wait overlay over the lobby's hub: how long each kind waits,
// that opening again restarts the wait, the random search's close button and
// its time-out into a duel against the computer, the squirrel behind it, the
// back key, and the dots of "Bitte warten".

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "foundation/Metrics.h"
#include "multiplayer/MultiplayerGame.h"
#include "tests/multiplayer/HubFixture.h"

namespace hubtest {
namespace {

class BlockscreenTest : public HubTest {
protected:
    /// A lobby at level 5, logged in, its hub open.
    MPBlockscreen* overlayOver(Lobby*& lobby, MPPopup*& hub) {
        lobby = lobbyAt(5, 5, true);
        hub = openHub(lobby);
        return lobby->getBlockscreen();
    }
};

TEST_F(BlockscreenTest, AMatchWaitClosesAfterFiveSecondsAndOpeningAgainRestartsIt) {
    Lobby* lobby = nullptr;
    MPPopup* hub = nullptr;
    MPBlockscreen* overlay = overlayOver(lobby, hub);
    press(hub->getInviteTile());
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_FALSE(overlay->getCloseButton()->isVisible()) << "a match wait has no control";
    EXPECT_TRUE(hub->getRandomTile()->isLocked()) << "the hub waits under it";
    EXPECT_EQ(lobby->getAvatar()->getGlobalZOrder(), Metrics::kOrdinaryGlobalZ) << "the squirrel goes behind it";

    game.advance(3.0);
    lobby->setBlockscreenVisible(true, MPBlockscreen::WAIT_FOR_MATCH);
    game.advance(4.9);
    EXPECT_TRUE(overlay->isVisible()) << "7.9 s after the first open, 4.9 s after the second";
    game.backKey();
    game.advance(0.05);
    EXPECT_TRUE(hub->isVisible()) << "the back key does not walk away from the wait";
    game.advance(0.2);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(hub->getRandomTile()->isLocked());
    EXPECT_FALSE(hub->getCloseButton()->isLocked());
    EXPECT_EQ(lobby->getAvatar()->getGlobalZOrder(), Metrics::kOverScreenGlobalZ) << "back over the hub with the tip";
    EXPECT_TRUE(mp("resetRandomEnemyFlag").empty()) << "no search to cancel";
}

TEST_F(BlockscreenTest, ARandomSearchLeftAloneForTwentySecondsStartsAComputerDuel) {
    Lobby* lobby = nullptr;
    MPPopup* hub = nullptr;
    MPBlockscreen* overlay = overlayOver(lobby, hub);
    press(hub->getRandomTile());
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_TRUE(overlay->getCloseButton()->isVisible());
    EXPECT_FALSE(overlay->getCloseButton()->isLocked());
    game.advance(19.8);
    EXPECT_EQ(game.runningScene(), lobby);
    EXPECT_TRUE(mp("resetRandomEnemyFlag").empty());
    game.advance(0.4);
    EXPECT_EQ(mp("resetRandomEnemyFlag").size(), 1u) << "the search ends with the game services";
    auto* duel = game.runningSceneAs<MultiplayerGame>();
    ASSERT_NE(duel, nullptr);
    EXPECT_TRUE(duel->isNPCMatch());
    EXPECT_TRUE(mp("sendMessage").empty());
}

TEST_F(BlockscreenTest, TheDotsCycleOnceASecondFromTheirFirstChangeAt0_6Seconds) {
    Lobby* lobby = lobbyAt(5);
    // A new overlay, to count from its own start.
    MPBlockscreen* fresh = MPBlockscreen::create();
    ASSERT_NE(fresh, nullptr);
    lobby->addChild(fresh);
    EXPECT_EQ(fresh->getLabel()->getString(), "Bitte warten..");
    const char* const cycle[] = {"Bitte warten...", "Bitte warten", "Bitte warten.", "Bitte warten.."};
    game.advance(0.65);
    for (const char* expected : cycle) {
        EXPECT_EQ(fresh->getLabel()->getString(), expected);
        game.advance(1.0);
    }
}

}  // namespace
}  // namespace hubtest
