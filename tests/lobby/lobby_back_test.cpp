// The lobby's back-key chain and the leave dialog.

#include "foundation/Button.h"
#include "foundation/DialogBase.h"
#include "foundation/ExpBar.h"
#include "lobby/LeaveGameDialog.h"
#include "tests/lobby/lobby_fixture.h"

namespace lobbytest {
namespace {

// Checks the order in which the back key closes what lies open over the lobby, with the leave
// dialog as the last stop. The chain tests take a bubble-free lobby from quietLobby, open
// something, press back and then look at both that thing and the leave dialog, which must stay
// hidden while anything else was there to close. Time moves only when a test advances it, so
// sliding parts get their time before the next press. Two more tests cover the open dialog itself:
// its hold on taps and its layout.
class LobbyBackTest : public LobbyTest {
protected:
    Lobby* quietLobby(int level = 3) {
        // Profile and keys must be stored before showLobby, because the lobby chooses its bubbles
        // from them as it enters.
        setProfile({.level = level});
        quietEntry();
        Lobby* lobby = showLobby();
        game.advance(0.5);
        return lobby;
    }
};

TEST_F(LobbyBackTest, TheChainEndsAtTheLeaveDialogWhichASecondBackKeepsOpen) {
    Lobby* lobby = quietLobby();
    LeaveGameDialog* dialog = lobby->getLeaveDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isVisible());
    game.backKey();
    EXPECT_TRUE(dialog->isVisible());
    game.backKey();
    EXPECT_TRUE(dialog->isVisible());

    game.tap(touchCentreOf(dialog->getCancelButton()));
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(LobbyBackTest, TheBarsDialogsAndThePreviewCloseFirst) {
    Lobby* lobby = quietLobby();
    Navi* navi = lobby->getNavi();
    {
        SCOPED_TRACE("energy popup");
        navi->addEnergy();
        game.advance(0.3);
        ASSERT_TRUE(navi->isEnergyPopupActive());
        game.backKey();
        game.advance(0.3);
        EXPECT_FALSE(navi->isEnergyPopupActive());
        EXPECT_FALSE(lobby->getLeaveDialog()->isVisible());
    }
    {
        SCOPED_TRACE("experience preview");
        ExpBar* bar = navi->getExpBar();
        bar->openPreview();
        // No time has passed since openPreview, so this press is swallowed: it neither closes the
        // preview nor lets the leave dialog up. After 0.8 s the same key works.
        game.backKey();
        EXPECT_TRUE(bar->isActive()) << "ignored while it still opens";
        game.advance(0.8);
        game.backKey();
        game.advance(0.8);
        EXPECT_FALSE(bar->isActive());
        EXPECT_FALSE(lobby->getLeaveDialog()->isVisible());
    }
    {
        SCOPED_TRACE("settings");
        navi->getSettingsButton()->trigger();
        game.advance(0.5);
        ASSERT_TRUE(navi->isSettingsActive());
        game.backKey();
        game.advance(0.5);
        EXPECT_FALSE(navi->isSettingsActive());
        EXPECT_FALSE(lobby->getLeaveDialog()->isVisible());
    }
    // With energy popup, preview and settings all closed, the same key now reaches the leave
    // dialog.
    game.backKey();
    EXPECT_TRUE(lobby->getLeaveDialog()->isVisible());
}

TEST_F(LobbyBackTest, TheLevelOneShopDialogClosesBeforeTheLeaveQuestion) {
    Lobby* lobby = quietLobby(1);
    lobby->switchToShop();
    game.advance(0.3);
    ASSERT_TRUE(lobby->getNoShopDialog()->isVisible());
    game.backKey();
    game.advance(0.3);
    EXPECT_FALSE(lobby->getNoShopDialog()->isVisible());
    EXPECT_FALSE(lobby->getLeaveDialog()->isVisible());
}

TEST_F(LobbyBackTest, TheOpenLeaveDialogTakesEveryTapOutsideItsButtons) {
    Lobby* lobby = quietLobby();
    game.backKey();
    ASSERT_TRUE(lobby->getLeaveDialog()->isVisible());
    const int energy = User::getEnergy();
    // The tap by path reports success even though the button does nothing, so the proof lies in
    // the unchanged state checked below.
    ASSERT_TRUE(game.tap("_navi/_gameNode"));
    game.tap(touchCentreOf(lobby->getNavi()->getShopButton()));
    game.tap(onAvatar(lobby->getAvatar()));
    game.tap(engine::Vec2(2.f, 2.f));
    game.tap(engine::Vec2(DISPLAY_WIDTH - 2.f, DISPLAY_HEIGHT - 2.f));
    game.advance(0.5);
    EXPECT_EQ(User::getEnergy(), energy);
    EXPECT_FALSE(lobby->isSwitchingToGame());
    EXPECT_TRUE(lobby->isAvatarTouchable());
    EXPECT_EQ(game.runningScene(), lobby);
    EXPECT_TRUE(lobby->getLeaveDialog()->isVisible());
}

TEST_F(LobbyBackTest, TheLeaveDialogSitsBetweenTheBarsWithASadSquirrel) {
    Lobby* lobby = quietLobby();
    LeaveGameDialog* dialog = lobby->getLeaveDialog();
    const Navi* navi = lobby->getNavi();
    const engine::Size size = dialog->getContentSize();
    EXPECT_FLOAT_EQ(size.width, 0.95f * DISPLAY_WIDTH);
    // The dialog fills the gap between the bars. With a 1280 high screen, a top bar of 100 and a
    // bottom bar of 180, the height is 1000 and the centre lies at 500 + 180 = 680, so it spans
    // 180 to 1180.
    EXPECT_FLOAT_EQ(size.height, DISPLAY_HEIGHT - navi->getTopHeight() - navi->getBotHeight());
    EXPECT_FLOAT_EQ(dialog->getPositionY(), 0.5f * size.height + navi->getBotHeight());
    EXPECT_EQ(dialog->getAvatar()->getMood(), Avatar::MOOD_NEGATIVE);
    EXPECT_GT(dialog->getCancelButton()->getPositionY(), dialog->getExitButton()->getPositionY());
}

}  // namespace
}  // namespace lobbytest
