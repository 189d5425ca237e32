// The lobby's corner buttons: which show at which level, the duel button's
// mail badge, sliding out and in, the two panels with the play button as
// their back button, the share card, and the duel button opening the hub
// with the joker tip.

#include <string>

#include <gtest/gtest.h>

#include "foundation/Metrics.h"
#include "lobby/AchievementView.h"
#include "lobby/LeaveGameDialog.h"
#include "lobby/QuestView.h"
#include "lobby/QuizShare.h"
#include "platform/MultiplayerModule.h"
#include "tests/lobby/lobby_fixture.h"

namespace lobbytest {
namespace {

// Feeds the module the same kind of JSON login event the platform would send. The state lives
// behind static calls, so it can be set before a lobby exists and has to be reset in TearDown.
void setConnected(bool connected) {
    vn::MultiplayerModule::onPlatformEvent("onReceivedLoginState",
                                           connected ? "{\"state\":\"success\"}" : "{\"state\":\"failed\"}");
}

// Looks inside the button's content node, not among the button's own children. Gives null when the
// button, its content or the named child does not exist, so callers assert on the result before
// using it.
engine::Node* mailPart(Lobby* lobby, const char* name) {
    Button* duel = lobby->getMPButton();
    return duel && duel->getContent() ? duel->getContent()->getChildByName(name) : nullptr;
}

class CornerTest : public LobbyTest {
protected:
    void TearDown() override {
        // The login state is static and would outlive the test; without the reset a connected case
        // could leak its badge into the next one.
        vn::MultiplayerModule::reset();
        LobbyTest::TearDown();
    }
    // The profile, the entry keys and the teaser keys are all written before showLobby, because
    // the lobby chooses its entry bubble from them. The second that follows lets the corner
    // buttons finish flying in, so tests can record resting positions.
    Lobby* quietLobby(int level) {
        setProfile({.level = level, .energy = 5});
        quietEntry();
        // Marks the teasers of level 2 up to the given level as seen: level 5 writes teaser_2 to
        // teaser_5, level 1 writes nothing.
        for (int l = 2; l <= level; ++l) Storage::write("teaser_" + std::to_string(l), true);
        Lobby* lobby = showLobby();
        game.advance(1.0);
        return lobby;
    }
};

struct BadgeCase {
    bool connected;
    int level;
    bool shown;
};

class MailBadgeTest : public CornerTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(MailBadgeTest, ShownOnlyWhenConnectedAboveLevelThree) {
    const BadgeCase& c = GetParam();
    // Logged in or out before the lobby is built, so the lobby starts with the state under test.
    setConnected(c.connected);
    Lobby* lobby = quietLobby(c.level);
    engine::Node* icon = mailPart(lobby, Lobby::kMailIconName);
    engine::Node* counter = mailPart(lobby, Lobby::kMailCounterName);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(icon->isVisible(), c.shown);
    EXPECT_EQ(counter->isVisible(), c.shown);
}

// Levels 3 and 4 pin the boundary for a connected player; the level 10 case shows that a high
// level alone does not bring the badge.
INSTANTIATE_TEST_SUITE_P(Badges, MailBadgeTest,
                         ::testing::Values(BadgeCase{false, 10, false}, BadgeCase{true, 3, false},
                                           BadgeCase{true, 4, true}, BadgeCase{true, 12, true}));

TEST_F(CornerTest, ShareAndDuelShowFromLevelThreeAndFlyInsideTheScreen) {
    Lobby* two = quietLobby(2);
    EXPECT_FALSE(two->getShareButton()->isVisible());
    EXPECT_FALSE(two->getMPButton()->isVisible());

    Lobby* three = quietLobby(3);
    for (Button* button : {three->getShareButton(), three->getMPButton()}) {
        ASSERT_TRUE(button->isVisible());
        const engine::Vec2 at = button->getPosition();
        EXPECT_GT(at.x, 0.f);
        EXPECT_LT(at.x, DISPLAY_WIDTH);
        // Above the bottom bar, so the bar cannot cover the buttons.
        EXPECT_GT(at.y, three->getNavi()->getBotHeight());
    }
    EXPECT_LT(three->getShareButton()->getPositionX(), three->getMPButton()->getPositionX());
    // The top corners: achievements right, quests left, both on screen.
    EXPECT_LT(three->getAchievementButton()->getPositionX(), DISPLAY_WIDTH);
    EXPECT_GT(three->getQuestButton()->getPositionX(), 0.f);
    EXPECT_EQ(three->getChildByName(QuestView::kQuestButtonName), three->getQuestButton());
}

TEST_F(CornerTest, SlidingOutTwiceMovesOnceAndSlidingInPutsThemBack) {
    Lobby* lobby = quietLobby(5);
    const engine::Vec2 duel = lobby->getMPButton()->getPosition();
    const engine::Vec2 achievements = lobby->getAchievementButton()->getPosition();
    lobby->toggleSocial(true);
    game.advance(0.1);
    // The distance is checked below: a button 100 wide must end 150 to the right of its start. A
    // second slide added from the halfway point would carry it further.
    lobby->toggleSocial(true);  // while the first slide still runs
    game.advance(0.5);
    EXPECT_GT(lobby->getAchievementButton()->getPositionX(), DISPLAY_WIDTH);
    EXPECT_NEAR(lobby->getMPButton()->getPositionX() - duel.x, 1.5f * lobby->getMPButton()->getContentSize().width,
                0.5f);
    lobby->toggleSocial(false);
    game.advance(0.5);
    // Compared with the positions taken before the first slide, so an offset left over from the
    // interrupted double call would show here.
    EXPECT_NEAR(lobby->getMPButton()->getPositionX(), duel.x, 0.5f);
    EXPECT_NEAR(lobby->getMPButton()->getPositionY(), duel.y, 0.5f);
    EXPECT_NEAR(lobby->getAchievementButton()->getPositionX(), achievements.x, 0.5f);
}

TEST_F(CornerTest, APanelMakesThePlayButtonItsBackButtonUntilItCloses) {
    // Each pass builds its own lobby and sets the energy back to 5, so the berry spent at the end
    // of the first pass does not reach the second.
    for (const bool quests : {false, true}) {
        SCOPED_TRACE(quests ? "quests" : "achievements");
        Lobby* lobby = quietLobby(5);
        const int energy = User::getEnergy();
        Button* corner = quests ? lobby->getQuestButton() : lobby->getAchievementButton();
        game.tap(touchCentreOf(corner));
        game.advance(0.5);
        const bool open = quests ? lobby->getQuestView()->isActive() : lobby->getAchievementView()->isActive();
        EXPECT_TRUE(open);
        EXPECT_LT(lobby->getAvatar()->getPositionY(), 0.f) << "the squirrel waits below";
        EXPECT_TRUE(lobby->getAchievementButton()->isLockedBy(Lobby::kLockId));
        EXPECT_TRUE(lobby->isSocialHidden());

        // The same node is tapped twice in this test. This first tap must only close the panel;
        // the later one, with no panel open, must start a game.
        ASSERT_TRUE(game.tap("_navi/_gameNode"));
        game.advance(1.0);
        EXPECT_FALSE(lobby->getQuestView()->isActive());
        EXPECT_FALSE(lobby->getAchievementView()->isActive());
        EXPECT_EQ(User::getEnergy(), energy) << "closing a panel spends nothing";
        EXPECT_FALSE(lobby->isSwitchingToGame());
        EXPECT_NEAR(lobby->getAvatar()->getPositionY(), lobby->getAvatar()->getDefaultPosition().y, 0.5f);
        EXPECT_FALSE(lobby->getAchievementButton()->isLocked());
        EXPECT_FALSE(lobby->isSocialHidden());

        ASSERT_TRUE(game.tap("_navi/_gameNode"));
        EXPECT_TRUE(lobby->isSwitchingToGame()) << "the play button plays again";
        // Spent in the tap itself, with no time passed: 5 becomes 4.
        EXPECT_EQ(User::getEnergy(), energy - 1);
        // Gives the switch to the game time to run before the next pass sets up another lobby.
        game.advance(4.0);
    }
}

TEST_F(CornerTest, TheShareButtonOpensTheCardAndTheBackKeyClosesIt) {
    Lobby* lobby = quietLobby(5);
    ASSERT_NE(lobby->getShare(), nullptr);
    game.tap(touchCentreOf(lobby->getShareButton()));
    game.advance(1.0);
    // The card's saving is awaited explicitly instead of trusting a fixed delay; the half second
    // after it lets the lobby carry on before the card must be active.
    lobby->getShare()->waitForSaving();
    game.advance(0.5);
    ASSERT_TRUE(lobby->getShare()->isActive());
    EXPECT_TRUE(lobby->getShareButton()->isLockedBy(Lobby::kLockId));
    EXPECT_TRUE(lobby->isSocialHidden());
    game.backKey();
    game.advance(1.5);
    EXPECT_FALSE(lobby->getShare()->isActive());
    EXPECT_FALSE(lobby->getLeaveDialog()->isVisible()) << "the back key went to the card";
    EXPECT_FALSE(lobby->getShareButton()->isLocked());
    EXPECT_FALSE(lobby->isSocialHidden());
}

TEST_F(CornerTest, TheDuelButtonOpensTheHubWithTheJokerTipAndItsCloseGivesTheLobbyBack) {
    Lobby* lobby = quietLobby(5);
    Speechbubble* tip = lobby->getBoosterHintBubble();
    // The tip already exists before the hub opens, so the same pointer serves for the visible
    // check and for the hidden one after closing.
    ASSERT_NE(tip, nullptr);
    game.tap(touchCentreOf(lobby->getMPButton()));
    game.advance(1.0);
    MPPopup* hub = lobby->getMPPopup();
    ASSERT_TRUE(hub->isVisible());
    EXPECT_TRUE(tip->isVisible());
    EXPECT_TRUE(lobby->getMPButton()->isLockedBy(Lobby::kLockId));
    EXPECT_TRUE(lobby->getNavi()->getGameButton()->isLocked());
    // The squirrel is lifted by its global order, which has to go back to the ordinary value on
    // closing, or it would stay drawn over whatever comes next.
    EXPECT_EQ(lobby->getAvatar()->getGlobalZOrder(), Metrics::kOverScreenGlobalZ) << "the squirrel peeks over the hub";

    game.tap(touchCentreOf(hub->getCloseButton()));
    game.advance(1.0);
    EXPECT_FALSE(hub->isVisible());
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(lobby->getNavi()->getGameButton()->isLocked()) << "the lobby is usable again";
    EXPECT_FALSE(lobby->getMPButton()->isLocked());
    EXPECT_EQ(lobby->getAvatar()->getGlobalZOrder(), Metrics::kOrdinaryGlobalZ);
}

}  // namespace
}  // namespace lobbytest
