// The category popup: tiles per category, the three states and the way back,
// buying with coins and wearing or taking off an owned item.

#include "foundation/Avatar.h"
#include "lobby/CategoryPopup.h"
#include "lobby/CategoryProgress.h"
#include "tests/lobby/share_fixture.h"
#include "tests/support/KillSteps.h"

namespace sharetest {
namespace {

// Below 30 coins each coin is one piece. From 30 on the rows fit 30 pieces plus a tenth of the
// price, each worth the price divided by the pieces, rounded: 90 gives 30 + 9 = 39 pieces and 90 /
// 39 = 2.3, so 2. The product may miss the price, here 39 * 2 = 78. Price 0 has no pieces, and its
// worth must be 0 without a division.
TEST(ShareCoinPiecesTest, PiecesAndTheirWorth) {
    const struct {
        int price;
        int pieces;
        int worth;
    } cases[] = {{0, 0, 0}, {1, 1, 1}, {29, 29, 1}, {30, 33, 1}, {90, 39, 2}, {300, 60, 5}, {1000, 130, 8}};
    for (const auto& c : cases) {
        EXPECT_EQ(CategoryPopup::coinPieces(c.price), c.pieces) << c.price;
        EXPECT_EQ(CategoryPopup::coinPieceValue(c.price), c.worth) << c.price;
    }
}

// Drives the popup through the board as a player would: openPopup shows it, the tap helpers press
// its nodes by path, and the tests then read the popup's state and the store.
class SharePopupTest : public ShareTest {
protected:
    /// A lobby with the board, and the popup opened for category c.
    CategoryPopup* openPopup(Categorys c) {
        Lobby* lobby = showLobby();
        board = CategoryProgress::create();
        lobby->addChild(board, Lobby::kAvatarZ + 1, "categoryBoard");
        // The board has not slid in, but it is not moving either, so the call is accepted; during
        // a slide it would be ignored.
        board->categoryInfo(c);
        game.advance(0.1);
        EXPECT_TRUE(board->isPopupOpen());
        return board->getPopup();
    }

    // The slot is the number in the tile's name, not an index into getTiles(). Slot 0 is the
    // hat's, so in the first category, which has none, slot 1 is the first entry of
    // getTileItems().
    bool tapTile(int slot) {
        return game.tap("categoryBoard/" + std::string(CategoryProgress::kPopupName) + "/tile" + std::to_string(slot));
    }
    bool tapClose() {
        return game.tap("categoryBoard/" + std::string(CategoryProgress::kPopupName) + "/" +
                        DialogBase::kCloseButtonName);
    }

    // Set by openPopup and null before it, so a test has to open a popup before it uses the board.
    // The board hangs in the lobby's node tree and is not owned here.
    CategoryProgress* board = nullptr;
};

TEST_F(SharePopupTest, FirstCategoryHasTwoCentredTilesAndNoHat) {
    setProfile(12, 0);
    setAnswers(0, 0, 0);
    CategoryPopup* popup = openPopup(CAT_ALLGEMEIN);
    EXPECT_EQ(popup->getState(), CategoryPopup::STATE_OVERVIEW);
    ASSERT_EQ(popup->getTiles().size(), 2u);
    EXPECT_EQ(popup->getTileItems(), (std::vector<int>{11, 20}));
    const float w = popup->getDialogSize().width;
    // Two positions that add up to the dialog width have their middle at half of it, for example
    // 200 + 400 in a width of 600.
    EXPECT_NEAR(popup->getTiles()[0]->getPositionX() + popup->getTiles()[1]->getPositionX(), w, 0.5f);
    EXPECT_EQ(textOf(popup->getHeadline()), "Allgemein");
    // No answers: the hint instead of the rating, centred.
    EXPECT_TRUE(popup->hasNoAnswers());
    EXPECT_FALSE(popup->getRatingLabel()->isVisible());
    EXPECT_FALSE(popup->getCountLabel()->isVisible());
    EXPECT_EQ(textOf(popup->getRatingLineLabel()), CategoryPopup::kNoAnswersText);
    EXPECT_NEAR(popup->getRatingLineLabel()->getPositionX(), 0.5f * w, 0.5f);
}

TEST_F(SharePopupTest, OneAnswerShowsTheRatingAndALockedHatGivesTheHint) {
    setProfile(3, 0);
    // One right answer out of one is a ratio of 1, above the 80 % bound, so a single answer
    // already reaches the top word.
    setAnswers(1, 1, 0);
    CategoryPopup* popup = openPopup(CAT_KULTUR);
    EXPECT_FALSE(popup->hasNoAnswers());
    EXPECT_TRUE(popup->getRatingLabel()->isVisible());
    EXPECT_EQ(textOf(popup->getRatingLabel()), "nusstastisch");
    EXPECT_EQ(textOf(popup->getCountLabel()), "1 Fragen in dieser Kategorie gespielt!");
    EXPECT_EQ(textOf(popup->getRatingLineLabel()), CategoryPopup::kRatingLineText);

    // Category 2 has no answers either, but unlike the first category it has a hat that is not
    // owned yet, so the hat hint takes the place of the no-answers text.
    setAnswers(2, 0, 0);
    board->closePopup();
    game.advance(0.3);
    board->categoryInfo(CAT_SPORT);
    game.advance(0.1);
    // The pointer comes from the first opening, so the board must keep one popup and refill it for
    // the new category.
    EXPECT_EQ(textOf(popup->getRatingLineLabel()), CategoryPopup::kHatHintText);
}

TEST_F(SharePopupTest, AllLockedOpensTheMessageAndCloseClosesAtOnce) {
    // With 5000 coins at level 1, the level is what locks the items, not the price.
    setProfile(1, 5000);
    CategoryPopup* popup = openPopup(CAT_GEOGRAFIE);
    EXPECT_TRUE(popup->isAllLocked());
    EXPECT_EQ(popup->getState(), CategoryPopup::STATE_MESSAGE);
    EXPECT_EQ(textOf(popup->getMessageLabel()), CategoryPopup::kAllLockedText);
    // The popup opened straight into the message, so there is no overview to return to and one
    // press closes it.
    ASSERT_TRUE(tapClose());
    game.advance(0.3);
    EXPECT_FALSE(board->isPopupOpen());
}

TEST_F(SharePopupTest, LockedTileLeadsToTheMessageAndBack) {
    // Level 3 is just enough for the hat, so the popup starts in the overview although the other
    // tiles may still be locked.
    setProfile(3, 5000);
    CategoryPopup* popup = openPopup(CAT_KULTUR);
    EXPECT_FALSE(popup->isAllLocked());
    ASSERT_EQ(popup->getTileItems(), (std::vector<int>{0, 12, 19}));
    ASSERT_TRUE(tapTile(1));  // the time item needs level 7
    game.frames(1);
    EXPECT_EQ(popup->getState(), CategoryPopup::STATE_MESSAGE);
    EXPECT_EQ(textOf(popup->getMessageLabel()), CategoryPopup::kItemLockedText);
    EXPECT_FALSE(popup->getTiles()[0]->isVisible());
    // The same button as in the all-locked case, but this message was reached from a tile, so it
    // goes back one state and leaves the popup open.
    ASSERT_TRUE(tapClose());
    game.frames(1);
    EXPECT_EQ(popup->getState(), CategoryPopup::STATE_OVERVIEW);
    EXPECT_TRUE(board->isPopupOpen());
    EXPECT_TRUE(popup->getTiles()[0]->isVisible());
}

TEST_F(SharePopupTest, BuyingPaysOwnsAndWears) {
    setProfile(3, 100);
    // Item 0 is a real hat, so "no hat" has to be stored as -1; otherwise the check for a worn hat
    // 0 would prove nothing.
    Storage::write(Avatar::kHatKey, -1);
    Storage::write(User::itemNewKey(0), true);
    CategoryPopup* popup = openPopup(CAT_KULTUR);
    ASSERT_TRUE(tapTile(0));  // the hat, 90 coins
    game.frames(1);
    ASSERT_EQ(popup->getState(), CategoryPopup::STATE_DETAILS);
    engine::Node* buy = popup->getDetailContainer()->getChildByName(CategoryPopup::kBuyButtonName);
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(game.tap("categoryBoard/" + std::string(CategoryProgress::kPopupName) + "/" +
                         CategoryPopup::kDetailContainerName + "/" + CategoryPopup::kBuyButtonName));
    game.frames(1);
    // Paid and owned at once; the close button waits for the coins.
    EXPECT_EQ(User::getCoins(), 10);
    EXPECT_TRUE(CategoryProgress::isItemOwned(0));
    // Read with a default of true, so a missing key would fail as well as a flag left set.
    EXPECT_FALSE(Storage::read(User::itemNewKey(0), true));
    EXPECT_FALSE(popup->isCloseAble());
    // A close request must be refused while the popup is not closeable, even when it comes from
    // the board.
    board->closePopup();
    EXPECT_TRUE(board->isPopupOpen());

    // 39 pieces at 0.1 s each, 1.05 s until the item is put on, and 0.2 s of slack: 5.15 s in all.
    game.advance(39 * 0.1 + 1.05 + 0.2);
    EXPECT_EQ(Storage::read(Avatar::kHatKey, -1), 0);
    // The pieces are worth only 39 * 2 = 78, so counting them down from 100 would end at 22. The
    // display has to finish on the real balance.
    EXPECT_EQ(game.runningSceneAs<Lobby>()->getNavi()->getCoinsDisplayAmount(), 10);
    game.advance(0.3);
    EXPECT_FALSE(board->isPopupOpen());
    // The board now shows the category open.
    EXPECT_NE(board->getPlateContent(1)->getChildByName(CategoryProgress::kProgressNodeName), nullptr);
    game.advance(6.0);
}

// Killed at any moment of a purchase, the next start finds the coins and the
// item together: both old, or both new.
TEST_F(SharePopupTest, AKillAtAnyStepOfAPurchaseLeavesTheOldOrTheWholeNewProfile) {
    setProfile(3, 100);
    Storage::write(User::itemNewKey(0), true);
    CategoryPopup* popup = openPopup(CAT_KULTUR);
    ASSERT_TRUE(tapTile(0));  // the hat, 90 coins
    game.frames(1);
    ASSERT_EQ(popup->getState(), CategoryPopup::STATE_DETAILS);
    // The three keys that a purchase changes: the balance, the ownership and the new flag.
    killtest::KillSteps kill({"coins", User::shopItemKey(0), User::itemNewKey(0)});
    kill.step("before the press");
    ASSERT_TRUE(game.tap("categoryBoard/" + std::string(CategoryProgress::kPopupName) + "/" +
                         CategoryPopup::kDetailContainerName + "/" + CategoryPopup::kBuyButtonName));
    kill.step("at the press");
    EXPECT_EQ(kill.saves(), 1) << "paid, owned and no longer new in one save";
    // During the coin flight (39 pieces, 5 s), as the popup closes, after.
    for (const double step : {0.5, 2.0, 4.0, 1.25, 6.0}) {
        // The steps add up to 0.5, 2.5, 6.5, 7.75 and 13.75 s after the press. The first two fall
        // within the flight of about 3.9 + 1.05 = 4.95 s, the others after it.
        game.advance(step);
        kill.step("later");
    }
    // The whole new profile: 100 - 90 = 10 coins, the hat owned, the new flag cleared. A mix of
    // these with old values counts as split.
    EXPECT_TRUE(kill.neverSplit({{"coins", 10}, {User::shopItemKey(0), 1}, {User::itemNewKey(0), 0}}));
}

TEST_F(SharePopupTest, TooFewCoinsBuysNothing) {
    // One coin short of the hat's price of 90, the closest case that must still be refused.
    setProfile(3, 89);
    CategoryPopup* popup = openPopup(CAT_KULTUR);
    ASSERT_TRUE(tapTile(0));
    game.frames(1);
    ASSERT_EQ(popup->getState(), CategoryPopup::STATE_DETAILS);
    ASSERT_TRUE(game.tap("categoryBoard/" + std::string(CategoryProgress::kPopupName) + "/" +
                         CategoryPopup::kDetailContainerName + "/" + CategoryPopup::kBuyButtonName));
    game.advance(0.5);
    EXPECT_EQ(User::getCoins(), 89);
    EXPECT_FALSE(CategoryProgress::isItemOwned(0));
    // Nothing was bought, so the popup must not stay locked waiting for a coin flight.
    EXPECT_TRUE(popup->isCloseAble());
    EXPECT_EQ(game.runningScene()->getChildByName("icons/Coin.png0"), nullptr);
}

TEST_F(SharePopupTest, FreeItemFliesNoCoins) {
    setProfile(2, 0);
    CategoryPopup* popup = openPopup(CAT_ALLGEMEIN);
    ASSERT_TRUE(tapTile(1));  // item 11, free
    game.frames(1);
    ASSERT_TRUE(game.tap("categoryBoard/" + std::string(CategoryProgress::kPopupName) + "/" +
                         CategoryPopup::kDetailContainerName + "/" + CategoryPopup::kBuyButtonName));
    game.frames(1);
    EXPECT_TRUE(CategoryProgress::isItemOwned(11));
    EXPECT_EQ(User::getCoins(), 0);
    EXPECT_EQ(game.runningScene()->getChildByName("icons/Coin.png0"), nullptr);
    // Without pieces only the 1.05 s remain before the item is put on, plus a little slack.
    game.advance(1.05 + 0.1);
    EXPECT_EQ(Storage::read(Avatar::kBodyKey, -1), 11);
    (void)popup;
    game.advance(6.0);
}

TEST_F(SharePopupTest, TappingTheWornItemTakesItOffAndOnAgain) {
    // Item 11 is owned and worn, so the tap switches it directly; there is no details state and no
    // buy button in between.
    setProfile(12, 0, {11});
    Storage::write(Avatar::kBodyKey, 11);
    CategoryPopup* popup = openPopup(CAT_ALLGEMEIN);
    ASSERT_TRUE(tapTile(1));
    game.frames(1);
    // Nothing worn is -1. The default of 0 differs from it, so a missing key would fail here too.
    EXPECT_EQ(Storage::read(Avatar::kBodyKey, 0), -1);
    // The lobby is locked while its squirrel changes clothes.
    Lobby* lobby = game.runningSceneAs<Lobby>();
    EXPECT_TRUE(lobby->getNavi()->getGameButton()->isLocked());
    game.advance(0.3);
    EXPECT_FALSE(board->isPopupOpen());
    // Lets the change of clothes run out, so that the second tap starts from an unlocked lobby.
    game.advance(6.0);
    EXPECT_FALSE(lobby->getNavi()->getGameButton()->isLockedBy(-1));

    board->categoryInfo(CAT_ALLGEMEIN);
    game.advance(0.1);
    ASSERT_TRUE(tapTile(1));
    game.frames(1);
    EXPECT_EQ(Storage::read(Avatar::kBodyKey, 0), 11);
    (void)popup;
    game.advance(6.0);
}

}  // namespace
}  // namespace sharetest
