// The lobby's category board: a tap on the squirrel slides it in and out
// once the category item is owned, the squirrel shrinks into the middle, and
// the back key and the play button close it.

#include <cmath>

#include "lobby/CategoryPopup.h"
#include "lobby/CategoryProgress.h"
#include "lobby/LeaveGameDialog.h"
#include "tests/lobby/lobby_fixture.h"

namespace lobbytest {
namespace {

/// The lobby's name for its category board.
constexpr const char* kBoardName = "categoryView";

class LobbyCategoryTest : public LobbyTest {
protected:
    /// A lobby whose board has been made (it comes 0.1 s after the lobby).
    Lobby* boardLobby(int level, bool categoryItem = true) {
        // The item key is written before the lobby is shown, and passing false stores an explicit
        // "not owned". The 0.2 s wait covers the board's delay but is too short for the corner
        // buttons' fly-in, which one test relies on.
        setProfile({.level = level, .energy = 5});
        quietEntry();
        Storage::write(Lobby::kCategoryItemKey, categoryItem);
        Lobby* lobby = showLobby();
        game.advance(0.2);
        return lobby;
    }

    // Aims at wherever the squirrel stands now, so the same call opens the board from home and
    // closes it from the middle. It reports nothing; tests read the board's state instead.
    void tapAvatar(Lobby* lobby) { game.tap(onAvatar(lobby->getAvatar())); }
};

TEST_F(LobbyCategoryTest, TheBoardComesAMomentAfterTheLobby) {
    setProfile({.level = 5, .energy = 5});
    quietEntry();
    Storage::write(Lobby::kCategoryItemKey, true);
    // Built by hand and run for two frames only, so the test can look at the lobby before the 0.1
    // s delay is over.
    Lobby* lobby = Lobby::create();
    game.director()->replaceScene(lobby);
    game.frames(2);
    EXPECT_EQ(lobby->getCategoryView(), nullptr);
    tapAvatar(lobby);
    EXPECT_EQ(lobby->getCategoryView(), nullptr) << "an early tap only pets the squirrel";
    // Together with the two frames this passes the 0.1 s mark.
    game.advance(0.15);
    ASSERT_NE(lobby->getCategoryView(), nullptr);
    EXPECT_EQ(lobby->getCategoryView()->getParent(), lobby);
    // One step above the squirrel, so the board is drawn over it among the lobby's children.
    EXPECT_EQ(lobby->getCategoryView()->getLocalZOrder(), Lobby::kAvatarZ + 1);
    EXPECT_FALSE(lobby->getCategoryView()->isActive());
}

TEST_F(LobbyCategoryTest, TheSquirrelTapOpensAndClosesTheBoard) {
    Lobby* lobby = boardLobby(5);
    CategoryProgress* board = lobby->getCategoryView();
    ASSERT_NE(board, nullptr);
    Avatar* avatar = lobby->getAvatar();
    const engine::Vec2 home = avatar->getPosition();
    const float homeScale = avatar->getScale();

    tapAvatar(lobby);
    EXPECT_TRUE(board->isActive());
    // Active flips in the tap itself while the slide has only begun. The two flags are separate:
    // active tells which way the board is going, moving tells whether it has arrived.
    EXPECT_TRUE(board->isMoving());
    EXPECT_TRUE(lobby->isSocialHidden());
    EXPECT_TRUE(lobby->getAchievementButton()->isLockedBy(Lobby::kLockId));
    EXPECT_TRUE(lobby->isPanelBusy()) << "the experience bar leaves the board alone";
    // If this tap counted, it would close the board again, since a tap on an open, resting board
    // does just that.
    tapAvatar(lobby);
    EXPECT_TRUE(board->isActive()) << "a tap while it slides changes nothing";

    game.advance(1.0);
    EXPECT_FALSE(board->isMoving());
    // The squirrel stands small in the middle: 0.4 screen widths wide.
    EXPECT_NEAR(avatar->getPositionX(), 0.5f * DISPLAY_WIDTH, 0.5f);
    EXPECT_NEAR(avatar->getAvatarSize().width, 0.4f * DISPLAY_WIDTH, 1.f);
    // The squirrel's position is its bottom edge, so half its height is added to get its centre.
    // On a screen 960 high, a squirrel 300 high must stand at y 330 to be centred at 480.
    EXPECT_NEAR(avatar->getPositionY() + 0.5f * avatar->getAvatarSize().height, 0.5f * DISPLAY_HEIGHT, 1.f);
    for (Button* plate : board->getPlates()) {
        EXPECT_GT(plate->getPositionX(), 0.f);
        EXPECT_LT(plate->getPositionX(), DISPLAY_WIDTH);
    }

    tapAvatar(lobby);
    EXPECT_FALSE(board->isActive());
    game.advance(1.0);
    EXPECT_FALSE(board->isMoving());
    EXPECT_FALSE(lobby->isSocialHidden());
    EXPECT_FALSE(lobby->getAchievementButton()->isLockedBy(Lobby::kLockId));
    EXPECT_NEAR(avatar->getPositionX(), home.x, 0.5f);
    EXPECT_NEAR(avatar->getPositionY(), home.y, 0.5f);
    EXPECT_NEAR(avatar->getScale(), homeScale, 1e-4f);
}

// A berry refilled by the clock while the squirrel is away being re-dressed,
// or while it stands small in the middle of the open board, wakes it only
// once it is back: the lobby frees itself again and the squirrel stands at
// home in its full size.
TEST_F(LobbyCategoryTest, ARefillWakesTheSquirrelOnlyOnceTheReDressOrTheBoardHasItBack) {
    // Both passes share one timeline and differ only in what keeps the squirrel busy when the
    // berry arrives.
    for (const bool redress : {true, false}) {
        SCOPED_TRACE(redress ? "during the re-dress" : "with the board open");
        // The refill falls due about two seconds in. Opening the board takes 1.2 s after
        // showLobby, and the re-dress steps bring that to 2.0 s, so the berry comes during the
        // wait further down, with the squirrel already away.
        setProfile({.level = 5, .energy = 5, .sinceRefill = GAME_TIME_PER_ENERGY - 2});
        quietEntry();
        Storage::write(Lobby::kCategoryItemKey, true);
        Lobby* lobby = showLobby();
        game.advance(0.2);
        CategoryProgress* board = lobby->getCategoryView();
        ASSERT_NE(board, nullptr);
        tapAvatar(lobby);
        game.advance(1.0);
        ASSERT_TRUE(board->isActive());
        // Waking swaps in a new Avatar object, so comparing pointers tells whether it has
        // happened. This one must still be in place after the refill and be replaced once the
        // board has closed.
        Avatar* before = lobby->getAvatar();
        const float smallScale = before->getScale();
        const engine::Vec2 middle = before->getPosition();
        if (redress) {
            board->categoryInfo(CAT_ALLGEMEIN);
            game.advance(0.3);
            CategoryPopup* popup = board->getPopup();
            ASSERT_TRUE(popup->isVisible());
            // Category 0's cloth tile (its second), owned: a tap wears it.
            Storage::write("shopitem_" + std::to_string(popup->getTileItems().at(1)), true);
            // Called after the ownership is stored, so the popup sets up its tiles with the item
            // already owned and the tap wears it.
            popup->setItemCategory(CAT_ALLGEMEIN);
            ASSERT_TRUE(game.tap(std::string(kBoardName) + "/" + CategoryProgress::kPopupName + "/" +
                                 CategoryPopup::kTilePrefix + "1"));
            game.advance(0.5);
            ASSERT_FALSE(popup->isVisible()) << "the popup closes as the squirrel goes to dress";
        }

        game.advance(2.0);
        ASSERT_EQ(User::getEnergy(), 6) << "the clock refilled a berry";
        EXPECT_EQ(lobby->getAvatar(), before) << "the squirrel is not taken from the re-dress or the board";
        EXPECT_FLOAT_EQ(lobby->getAvatar()->getScale(), smallScale) << "no full-size squirrel over the plates";
        // Long enough for the re-dress to end and put the squirrel back in the middle; in the
        // other pass nothing should change in this time.
        game.advance(5.0);
        EXPECT_FALSE(lobby->getNavi()->getGameButton()->isLocked()) << "the re-dress freed the lobby";
        EXPECT_EQ(lobby->getAvatar()->getPosition(), middle) << "back in the board's middle";
        // Closing the board is what lets the held-back wake happen, in both passes.
        tapAvatar(lobby);
        game.advance(1.0);
        ASSERT_FALSE(board->isActive());
        Avatar* after = lobby->getAvatar();
        ASSERT_NE(after, nullptr);
        EXPECT_NE(after, before) << "woken";
        // Checked against the new squirrel's own defaults, since the old one's small scale and
        // middle position must not be carried over.
        EXPECT_EQ(after->getPosition(), after->getDefaultPosition());
        EXPECT_FLOAT_EQ(after->getScale(), after->getDefaultScale());
        EXPECT_FALSE(lobby->getNavi()->getGameButton()->isLocked());
        EXPECT_FALSE(lobby->getNavi()->getShopButton()->isLocked());
    }
}

// The board opened while the corner buttons still fly in: they still leave
// the screen, and come back to their corners.
TEST_F(LobbyCategoryTest, AnEarlyOpenSendsTheCornerButtonsWhollyAway) {
    Lobby* lobby = boardLobby(5);
    Button* duel = lobby->getMPButton();
    Button* share = lobby->getShareButton();
    // Guards the test's premise: had the fly-in already ended, the checks below would pass without
    // covering the early open.
    ASSERT_NE(duel->getActionByTag(Lobby::kSocialSlideTag), nullptr) << "the fly-in is still running";
    const float duelWidth = duel->getContentSize().width;
    const float shareWidth = share->getContentSize().width;
    tapAvatar(lobby);
    game.advance(1.0);
    // Measured at the button's inner edge, not its centre: a button 100 wide must have its centre
    // more than 50 past the border.
    EXPECT_GT(duel->getPositionX() - 0.5f * duelWidth, DISPLAY_WIDTH);
    EXPECT_LT(share->getPositionX() + 0.5f * shareWidth, 0.f);

    tapAvatar(lobby);
    game.advance(1.0);
    // The corner is worked out from the width and margin, because the position at the time of the
    // tap was only a point on the fly-in. With a screen 640 wide, a button 100 wide and a margin
    // of 10, duel rests at 580; a share button of the same width rests at 60.
    EXPECT_NEAR(duel->getPositionX(), DISPLAY_WIDTH - 0.5f * duelWidth - Lobby::getEndMargin(), 0.5f);
    EXPECT_NEAR(share->getPositionX(), 0.5f * shareWidth + Lobby::getEndMargin(), 0.5f);
}

struct GateCase {
    const char* what;
    int level;
    bool categoryItem;
    bool opens;
};

class LobbyCategoryGateTest : public LobbyCategoryTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(LobbyCategoryGateTest, OnlyWithTheCategoryItemAboveLevelOne) {
    const GateCase& c = GetParam();
    Lobby* lobby = boardLobby(c.level, c.categoryItem);
    // The board is made in every case, even at level 1 or without the item; the gate lies in the
    // tap, not in the board's creation.
    ASSERT_NE(lobby->getCategoryView(), nullptr);
    tapAvatar(lobby);
    // Read without advancing the clock, as an accepted tap makes the board active at once.
    EXPECT_EQ(lobby->getCategoryView()->isActive(), c.opens) << c.what;
}

// Each refused case fails one condition only: level 1 owns the item, level 6 does not. Level 2 is
// the lowest level that opens.
INSTANTIATE_TEST_SUITE_P(Gates, LobbyCategoryGateTest,
                         ::testing::Values(GateCase{"level 1", 1, true, false},
                                           GateCase{"without the item", 6, false, false},
                                           GateCase{"level 2 with the item", 2, true, true}));

TEST_F(LobbyCategoryTest, AnOpenPanelKeepsTheBoardShut) {
    Lobby* lobby = boardLobby(5);
    lobby->showAchievements();
    // The panel is fully open by now, so the refusal comes from the open panel and not from its
    // slide.
    game.advance(1.0);
    tapAvatar(lobby);
    EXPECT_FALSE(lobby->getCategoryView()->isActive());
}

TEST_F(LobbyCategoryTest, BackKeyClosesPopupThenBoardButNotWhileItSlides) {
    Lobby* lobby = boardLobby(5);
    CategoryProgress* board = lobby->getCategoryView();
    tapAvatar(lobby);
    game.backKey();
    EXPECT_TRUE(lobby->getLeaveDialog()->isVisible()) << "while the board slides the back key asks to leave";
    // Put away by hand, so the dialog does not take the later back keys and the last check can
    // tell that it did not open again.
    lobby->getLeaveDialog()->setVisible(false);
    game.advance(1.0);

    board->categoryInfo(CAT_ALLGEMEIN);
    game.advance(0.5);
    ASSERT_TRUE(board->isPopupOpen());
    tapAvatar(lobby);
    EXPECT_TRUE(board->isPopupOpen()) << "the squirrel under the popup takes no tap";
    game.backKey();
    game.advance(0.5);
    EXPECT_FALSE(board->isPopupOpen());
    EXPECT_TRUE(board->isActive()) << "the first back key closes only the popup";

    game.backKey();
    // No time has passed since the key: the board counts as closed as soon as its slide out
    // starts.
    EXPECT_FALSE(board->isActive());
    EXPECT_FALSE(lobby->getLeaveDialog()->isVisible());
}

TEST_F(LobbyCategoryTest, PlayPressSlidesTheBoardOut) {
    Lobby* lobby = boardLobby(5);
    CategoryProgress* board = lobby->getCategoryView();
    tapAvatar(lobby);
    game.advance(1.0);
    ASSERT_TRUE(game.tap("_navi/_gameNode"));
    EXPECT_FALSE(board->isActive());
    // Unlike the achievement and quest panels, the board does not turn the play button into a mere
    // back button: one press closes it and also spends a berry, 5 to 4, already saved.
    EXPECT_EQ(savedInt("energy"), 4);
}

}  // namespace
}  // namespace lobbytest
