// Buying and claiming in the shop's item dialog: coins, the worn state, the
// energy bonus, the counters, rewards by their thresholds, the flags of the
// tutorials, and a process killed at any moment of a purchase.

#include "tests/lobby/shop_fixture.h"

#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/ShopConfig.h"
#include "lobby/CategoryProgress.h"
#include "lobby/QuizShare.h"
#include "multiplayer/MPPopup.h"
#include "tests/support/KillSteps.h"
#include "tests/support/engine/LogCapture.h"

namespace shoptest {
namespace {

// Drives a purchase the way a player does: a row's press opens the shop's dialog, its buy button
// pays, and closing it hands the new state back to the row. The helpers cut this path into pieces
// so that a test can look at the state between them. Time moves only through game.advance, so each
// check sits at a known moment after the press, and savedInt shows what the file holds then.
class ShopBuyTest : public ShopTest {
protected:
    /// Presses the row of id: its dialog opens.
    ShopDialog* openDialog(Shop* shop, int id) {
        ShopItem* row = shop->getRowForItem(id);
        EXPECT_NE(row, nullptr) << id;
        // EXPECT_NE lets the function run on, and the ASSERT macros cannot be used where a value
        // is returned, so a missing row leaves here by hand; buy() checks for the null.
        if (!row) return nullptr;
        row->trigger();
        game.advance(0.1);
        ShopDialog* dialog = shop->getDialog();
        EXPECT_TRUE(dialog->isVisible());
        return dialog;
    }

    /// Presses the row of id and then the dialog's buy button.
    ShopDialog* buy(Shop* shop, int id) {
        ShopDialog* dialog = openDialog(shop, id);
        if (dialog) dialog->getBuyButton()->trigger();
        return dialog;
    }

    void closeAfterPurchase(ShopDialog* dialog) {
        // kPurchaseTime is 3.0 + 1.05 + 3.0 + 3.5 + 0.2 = 10.75 s, counted with the largest flight
        // of 30 coins, so it is long enough for an item of any price.
        game.advance(kPurchaseTime);
        closeDialog(dialog);
    }

    void closeDialog(ShopDialog* dialog) {
        dialog->getCloseButton()->trigger();
        game.advance(0.2);
        EXPECT_FALSE(dialog->isVisible());
    }
};

TEST_F(ShopBuyTest, ExactCoinsBuyTheHatAndTheRowTurnsWorn) {
    // The hat costs exactly 90: one coin less and the next test's refusal applies.
    setProfile({.level = 3, .coins = 90});
    Shop* shop = showShop();
    ShopDialog* dialog = buy(shop, 0);
    EXPECT_EQ(dialog->getFlyingCoins(), 27);
    // savedInt loads the store again from its file, so this proves the payment was written out and
    // not just changed in memory. No time has passed since the press.
    EXPECT_EQ(savedInt("coins"), 0) << "paid at the press, in the file";
    EXPECT_EQ(savedInt("shopitem_0"), 1);
    // 0 is the hat's own id, not an empty place: a bare head is -1.
    EXPECT_EQ(savedInt("av_hat"), 0);
    EXPECT_EQ(savedInt("ach_items_unlocked"), 1);
    EXPECT_EQ(savedInt("ach_categorys"), 2) << "the hat opens a second category";
    EXPECT_EQ(shop->getNavi()->getCoinsDisplayAmount(), 0);

    ShopItem* row = shop->getRowForItem(0);
    // The row is fetched before the wait and kept, so the checks on both sides of closeDialog look
    // at the same object.
    game.advance(kPurchaseTime);
    EXPECT_FALSE(row->isOwned()) << "the row follows when the dialog closes";
    ASSERT_TRUE(dialog->isVisible()) << "a bought item's last page waits for the player";
    EXPECT_TRUE(dialog->getCloseButton()->isVisible());
    EXPECT_FALSE(dialog->getCloseButton()->isLocked());
    closeDialog(dialog);
    EXPECT_TRUE(row->isOwned());
    EXPECT_TRUE(row->getEquipped());
    EXPECT_EQ(row->getActionByTag(ShopItem::kWobbleTag), nullptr);
    EXPECT_EQ(savedInt("ach_items_unlocked"), 1) << "counted once";
}

TEST_F(ShopBuyTest, TooFewCoinsBuyNothingAndCloseTheDialog) {
    setProfile({.level = 3, .coins = 89});
    Shop* shop = showShop();
    ShopDialog* dialog = buy(shop, 0);
    game.advance(kPurchaseTime);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(savedInt("coins"), 89);
    // -12345 is savedInt's default, so the key is absent from the file: the refused purchase did
    // not even write a false.
    EXPECT_EQ(savedInt("shopitem_0"), -12345);
    EXPECT_EQ(savedInt("av_hat"), -12345);
    EXPECT_FALSE(shop->getRowForItem(0)->isOwned());
    // The list has to scroll again once the dialog has closed by itself.
    EXPECT_FALSE(shop->getScrollLayer()->isLocked());
}

TEST_F(ShopBuyTest, FlyingCoinsFollowThePriceUpToThirty) {
    // The pairs fit three tenths of the price, rounded down: 3 gives 0.9 and so no coin, 4 gives
    // 1.2 and so one, 90 gives 27. From 100 on the count stays at 30, which bounds the flight to 3
    // s.
    const std::pair<int, int> cases[] = {{0, 0}, {3, 0}, {4, 1}, {90, 27}, {100, 30}, {1000, 30}};
    for (const auto& [price, coins] : cases) EXPECT_EQ(ShopDialog::flyingCoinsForPrice(price), coins) << price;
}

TEST_F(ShopBuyTest, TheFreeShirtFlipsAtOnceAndEndsTheFirstVisit) {
    setProfile({.level = 2, .coins = 20, .visited = false});
    Shop* shop = showShop();
    ShopDialog* dialog = buy(shop, 11);
    EXPECT_EQ(textOf(dialog->getPriceLabel()), "Gratis!");
    EXPECT_EQ(dialog->getFlyingCoins(), 0);
    // With no coins to wait for, 0.3 s is enough to reach the flip; a paid item would still be in
    // its coin flight.
    game.advance(0.3);
    EXPECT_TRUE(dialog->isSwitched());
    EXPECT_EQ(savedInt("tut_back_first"), 1) << "the guide cannot come back for a shirt already owned";
    EXPECT_EQ(savedInt("coins"), 20);
    game.advance(kPurchaseTime);
    closeDialog(dialog);
    EXPECT_FALSE(shop->isFirstVisit());
    // The play button comes back some time after the dialog has closed, so its lock is checked
    // only after this wait.
    game.advance(2.5);
    Button* play = shop->getNavi()->getGameButton();
    EXPECT_TRUE(play->isVisible());
    EXPECT_FALSE(play->isLockedBy(Shop::kScreenLockId));
}

TEST_F(ShopBuyTest, AnEnergyItemRaisesCapAndEnergyOnce) {
    setProfile({.level = 3, .coins = 70});
    Shop* shop = showShop();
    ShopDialog* dialog = buy(shop, 7);
    // setProfile starts with a cap of 10 and an energy of 5, so one bonus makes 11 and 6.
    EXPECT_EQ(savedInt("maxEnergy"), 11);
    EXPECT_EQ(savedInt("energy"), 6);
    EXPECT_EQ(savedInt("av_face"), 7);
    // The price of 70 sends 21 coins: 2.1 + 1.05 + 3.0 = 6.15 s, which is on the last page.
    game.advance(0.1 * 21 + 1.05 + 3.0);
    EXPECT_TRUE(dialog->getHintLabel()->isVisible()) << "the last page of an energy item carries the hint";
    // A further 10.75 s runs the purchase past its end: a bonus given again by a later step would
    // show as 12 and 7.
    game.advance(kPurchaseTime);
    EXPECT_EQ(savedInt("maxEnergy"), 11);
    EXPECT_EQ(savedInt("energy"), 6);
}

// Items of no quiz category (duel and quest rewards, the crown) ask for no
// category picture, neither in their rows nor in the dialog; a category's
// item shows its own.
TEST_F(ShopBuyTest, ItemsOfNoCategoryAskForNoCategoryPicture) {
    // Starts before the shop is made, so that what the rows log while they are built is caught as
    // well.
    engine::testing::LogCapture log;
    setProfile({.level = 50, .coins = 5000, .questPoints = 50});
    Shop* shop = showShop();
    for (const int id : {0, 37}) {
        SCOPED_TRACE(id);
        // selectItem makes the shared SHOP describe this item; quizCategory is copied right away,
        // before the purchase below works with the shop again.
        ASSERT_TRUE(SHOP->selectItem(id));
        const bool none = SHOP->quizCategory == CAT_NONE;
        EXPECT_EQ(none, id == 37) << "item 0 is a category's hat, item 37 a quest reward";
        ShopDialog* dialog = buy(shop, id);
        game.advance(0.1 * 30 + 1.05 + 1.0);
        // One comparison covers both items: for 37 none is true and the picture has to be missing,
        // for 0 it is false and the picture has to be there.
        EXPECT_EQ(dialog->getCategorySquare()->getChildByName(Utils::kPictureName) == nullptr, none);
        closeAfterPurchase(dialog);
    }
    EXPECT_FALSE(log.contains("categorys/")) << log.joined();
}

// The last page after a purchase shows the category board; the bought hat
// flies into its plate, which comes back whole when it lands.
TEST_F(ShopBuyTest, TheLastPageShowsTheBoardAndTheHatFliesIntoItsPlate) {
    setProfile({.level = 3, .coins = 500});
    Shop* shop = showShop();
    ShopDialog* dialog = buy(shop, 0);
    ASSERT_TRUE(SHOP->selectItem(0));
    const int category = SHOP->quizCategory;
    CategoryProgress* board = nullptr;
    // Steps single frames, up to 720 of them or 12 s, and stops at the one in which the board
    // appears. The waits below therefore count from the board's start, whatever the coin flight
    // took.
    for (int frame = 0; frame < 12 * 60 && !board; ++frame) {
        game.advance(1.0 / 60.0);
        board = dialog->getCategoryBoard();
    }
    ASSERT_NE(board, nullptr) << "the last page makes the board";
    EXPECT_TRUE(board->isVisible());
    EXPECT_TRUE(board->isShopView());
    EXPECT_FALSE(dialog->getHintLabel()->isVisible()) << "the feedback takes the hint's place";
    ASSERT_EQ(board->getPlates().size(), 8u);

    game.advance(0.5);
    EXPECT_NE(board->getChildByName(CategoryProgress::kFeedbackPictureName), nullptr);
    engine::Node* plate = board->getPlateContent(category);
    ASSERT_NE(plate, nullptr);
    ASSERT_NE(plate->getChildByName(CategoryProgress::kProgressBgName), nullptr);
    EXPECT_FALSE(plate->getChildByName(CategoryProgress::kProgressBgName)->isVisible()) << "hidden until it lands";

    // Now 3.5 s after the board appeared: the flying picture has been removed and the plate's
    // progress is shown again.
    game.advance(3.0);
    EXPECT_EQ(board->getChildByName(CategoryProgress::kFeedbackPictureName), nullptr);
    EXPECT_TRUE(plate->getChildByName(CategoryProgress::kProgressBgName)->isVisible());
    EXPECT_NE(board->getChildByName(CategoryProgress::kExplainTextName), nullptr) << "in the shop the text stays";

    // The plates stand inside the screen, between the bars.
    for (Button* button : board->getPlates()) {
        // A button's position is relative to its parent, so the parent converts it before it is
        // compared with the screen's edges and the bars.
        const engine::Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
        EXPECT_GT(at.x, 0.f);
        EXPECT_LT(at.x, DISPLAY_WIDTH);
        EXPECT_GT(at.y, shop->getNavi()->getBotHeight());
        EXPECT_LT(at.y, DISPLAY_HEIGHT - shop->getNavi()->getTopHeight());
    }

    // The next purchase hides the board until its own last page, which
    // rebuilds the same board.
    closeDialog(dialog);
    // The hat took 90 of the 500 coins, so 410 are left for this item's 70.
    dialog = buy(shop, 7);
    EXPECT_FALSE(board->isVisible());
    game.advance(kPurchaseTime);
    // The same pointer as before: the dialog keeps its board and does not make one per purchase.
    EXPECT_EQ(dialog->getCategoryBoard(), board);
    EXPECT_TRUE(board->isVisible());
    EXPECT_TRUE(dialog->getHintLabel()->isVisible()) << "an energy item has no plate to fly to";
    EXPECT_EQ(board->getChildByName(CategoryProgress::kFeedbackPictureName), nullptr);
}

TEST_F(ShopBuyTest, ClosingWithoutBuyingLeavesTheRowAlone) {
    setProfile({.level = 3, .coins = 500});
    Shop* shop = showShop();
    shop->getRowForItem(0)->trigger();
    game.advance(0.1);
    shop->getDialog()->close();
    game.advance(0.2);
    EXPECT_FALSE(shop->getDialog()->isVisible());
    EXPECT_FALSE(shop->getRowForItem(0)->isOwned());
    EXPECT_EQ(savedInt("coins"), 500);
}

TEST_F(ShopBuyTest, ALockedDuelRewardSendsToTheDuelsAndGivesNothing) {
    // The shirt needs 10 duels; with 3 played the text has to name the 7 that are left.
    setProfile({.level = 5, .duels = 3});
    Shop* shop = showShop();
    ShopDialog* dialog = buy(shop, 27);
    engine::Node* box = dialog->getInnerBox();
    EXPECT_EQ(textOf(box->getChildByName("achHead")), "Bald verfügbar!");
    EXPECT_EQ(textOf(box->getChildByName("achContent")),
              "Spiele noch 7 Pfoten-Duell(e) und erhalte das Freunde-Shirt GRATIS!");
    EXPECT_TRUE(dialog->getDuelIcon()->isVisible());
    game.advance(0.3);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(shop->getMPPopup()->isVisible()) << "the shop's duel hub, where the duels are";
    EXPECT_EQ(savedInt("shopitem_27"), -12345);
}

TEST_F(ShopBuyTest, RewardsAreClaimedByTheirThresholds) {
    // Items 27 and 37 are tried at their threshold and one below it: 10 and 9 duels, 5 and 4 quest
    // points.
    struct Case {
        int id, duels, questPoints;
        bool claimed;
    } cases[] = {{27, 10, 0, true}, {27, 9, 0, false}, {37, 0, 5, true}, {37, 0, 4, false}, {38, 0, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Items 27 and 37 come up twice, and a claim from the pass before would still be in the
        // store. Because of this write an unclaimed item reads 0 below, not -12345.
        Storage::write(User::shopItemKey(c.id), false);
        setProfile({.level = 5, .coins = 40, .duels = c.duels, .questPoints = c.questPoints});
        Shop* shop = showShop();
        buy(shop, c.id);
        game.advance(kPurchaseTime);
        EXPECT_EQ(savedInt(User::shopItemKey(c.id)), c.claimed ? 1 : 0);
        EXPECT_EQ(savedInt("coins"), 40) << "rewards are free";
    }
}

TEST_F(ShopBuyTest, OnlyADuelRewardMarksTheDuelShirtFetched) {
    setProfile({.level = 5, .coins = 0, .questPoints = 5});
    // Has to follow setProfile, which writes true to this key.
    Storage::write(Shop::kDuelShirtFetchedKey, false);
    Shop* shop = showShop();
    buy(shop, 37);
    EXPECT_EQ(savedInt("quest_buy_breakpoint_5"), 1);
    EXPECT_EQ(savedInt("tut_ach_shirt"), 0) << "a quest reward is no duel shirt";
    game.advance(kPurchaseTime);

    Achievements::set(Achievements::MPGAMES, 10);
    // Ten duels reach the shirt's threshold; a new shop is made so that it starts with the reward
    // tutorial.
    shop = showShop();
    EXPECT_EQ(shop->getTutorialTargetId(), 27);
    buy(shop, 27);
    EXPECT_EQ(savedInt("tut_ach_shirt"), 1);
    EXPECT_FALSE(shop->isRewardTutorialActive());
    EXPECT_EQ(shop->getChildByName(Shop::kFaderTopName), nullptr);
}

TEST_F(ShopBuyTest, DuringTheTutorialTheDialogCannotBeLeftWithoutTheItem) {
    setProfile({.level = 5, .duels = 12});
    // setProfile has marked the shirt as fetched; taking that back, together with 12 duels, is
    // what brings the tutorial up.
    Storage::write(Shop::kDuelShirtFetchedKey, false);
    Shop* shop = showShop();
    shop->getRowForItem(27)->trigger();
    game.advance(0.1);
    ShopDialog* dialog = shop->getDialog();
    EXPECT_FALSE(dialog->getCloseButton()->isVisible());
    game.backKey();
    game.advance(0.2);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ShopBuyTest, BackKeyClosesOnlyTheDialogThenLeaves) {
    setProfile({.level = 3, .coins = 0});
    Shop* shop = showShop();
    shop->getRowForItem(0)->trigger();
    game.advance(0.1);
    game.backKey();
    game.advance(0.2);
    EXPECT_FALSE(shop->getDialog()->isVisible());
    EXPECT_EQ(game.runningScene(), shop);
    // With the dialog gone, the same key now leaves the shop.
    game.backKey();
    game.advance(0.2);
    EXPECT_EQ(game.runningSceneType(), "Lobby");
}

TEST_F(ShopBuyTest, OnTheFirstVisitTheBackKeyWaitsForTheShirt) {
    setProfile({.level = 2, .visited = false});
    Shop* shop = showShop();
    game.backKey();
    game.advance(0.3);
    EXPECT_EQ(game.runningScene(), shop);
    // The back key works again only after the shirt is bought, the dialog closed and the guide
    // given its 2.5 s to end.
    closeAfterPurchase(buy(shop, 11));
    game.advance(2.5);
    game.backKey();
    game.advance(0.2);
    EXPECT_EQ(game.runningSceneType(), "Lobby");
    EXPECT_EQ(savedInt("tut_back_first"), 1);
}

TEST_F(ShopBuyTest, PlayAndShopButtonsLeadBackToTheLobby) {
    for (bool play : {true, false}) {
        setProfile({.level = 3});
        // Each pass needs its own shop, since the press replaces the running scene with the lobby.
        Shop* shop = showShop();
        Navi* navi = shop->getNavi();
        (play ? navi->getGameButton() : navi->getShopButton())->trigger();
        game.advance(0.2);
        EXPECT_EQ(game.runningSceneType(), "Lobby") << play;
    }
}

// Each kind of item goes on with a press on its owned row and off with the next.
TEST_F(ShopBuyTest, OwnedItemsGoOnAndOffByPlace) {
    // The stored values differ by place. Hat, face, body and other hold the item's id, or -1 for
    // nothing, as 0 is a real hat. The companion holds 1 or 0 instead of its id 42, and the
    // background its id or 0.
    struct Case {
        int id;
        const char* key;
        int on, off;
    } cases[] = {{0, "av_hat", 0, -1},  {7, "av_face", 7, -1},        {11, "av_body", 11, -1},
                 {19, "av_other", 19, -1}, {42, "av_companion", 1, 0}, {39, "background", 39, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        setProfile({.level = 50, .questPoints = 50}, {c.id});
        // Starts with the place empty, so that the first press puts the item on and the second
        // takes it off.
        Storage::write(c.key, c.off);
        Shop* shop = showShop();
        ShopItem* row = shop->getRowForItem(c.id);
        ASSERT_NE(row, nullptr);
        row->trigger();
        // The default -9 is none of the on and off values, so a missing key cannot pass for
        // either.
        EXPECT_EQ(Storage::read(c.key, -9), c.on);
        EXPECT_TRUE(row->getEquipped());
        // The press has also opened the dialog; it is closed before the row is pressed again.
        game.advance(2.0);
        shop->getDialog()->close();
        game.advance(0.2);
        row->trigger();
        EXPECT_EQ(Storage::read(c.key, -9), c.off);
        EXPECT_FALSE(row->getEquipped());
        if (c.id == 0) {
            game.advance(0.1);
            EXPECT_EQ(shop->getDialog()->getPreviewAvatar()->hat, -1) << "the preview shows the hat taken off";
        }
        game.advance(2.0);
        shop->getDialog()->close();
        game.advance(0.2);
    }
}

TEST_F(ShopBuyTest, ASecondBackgroundTakesTheFirstOnesPlace) {
    setProfile({.level = 50, .questPoints = 50}, {39, 41});
    Storage::write("background", 39);
    Shop* shop = showShop();
    ShopItem* meadow = shop->getRowForItem(39);
    ShopItem* forest = shop->getRowForItem(41);
    EXPECT_TRUE(meadow->getEquipped());
    forest->trigger();
    EXPECT_EQ(Storage::read("background", -9), 41);
    EXPECT_FALSE(meadow->getEquipped());
    EXPECT_TRUE(forest->getEquipped());
    game.advance(2.0);
    shop->getDialog()->close();
    game.advance(0.2);
    forest->trigger();
    // Taking off the second background leaves none; the first one does not come back.
    EXPECT_EQ(Storage::read("background", -9), 0);
}

// The card comes half a second after the rows begin to slide away and leaves
// a tenth of a second after they begin to come back, also once a new
// background has rebuilt it.
TEST_F(ShopBuyTest, TheShareCardWaitsForTheRowsAlsoAfterANewBackground) {
    setProfile({.level = 50, .questPoints = 50}, {41});
    Shop* shop = showShop();
    QuizShare* share = shop->getShare();
    ASSERT_NE(share, nullptr);
    // The order matters: the first pass needs the card as the shop built it, the second puts on
    // background 41 and so rebuilds it. The share pointer stays in use through both.
    for (const bool newBackground : {false, true}) {
        SCOPED_TRACE(newBackground ? "after a new background" : "as the shop built it");
        if (newBackground) {
            shop->getRowForItem(41)->trigger();
            game.advance(2.0);
            closeDialog(shop->getDialog());
        }
        share->start();
        // Checks on both sides of the half second: hidden at 0.4 s, visible at 0.6 s.
        game.advance(0.4);
        EXPECT_FALSE(share->isVisible()) << "the rows are still on their way out";
        game.advance(0.2);
        EXPECT_TRUE(share->isVisible());
        game.advance(1.0);
        share->waitForSaving();
        share->close();
        // Again on both sides, now of the tenth of a second: still visible at 0.05 s, gone at 0.35
        // s.
        game.advance(0.05);
        EXPECT_TRUE(share->isVisible()) << "the rows begin to come back first";
        game.advance(0.3);
        EXPECT_FALSE(share->isVisible());
        // Lets the rows finish coming back before the next pass presses one or sends them away
        // again.
        game.advance(0.5);
    }
}

// A kill between any two steps of a purchase: the save file holds either the
// profile before it or the whole purchase, never coins paid without the item.
TEST_F(ShopBuyTest, AKillAtAnyStepOfAPurchaseLeavesTheOldOrTheWholeNewProfile) {
    setProfile({.level = 3, .coins = 100});
    Shop* shop = showShop();
    // Opened without buying, so that the steps can start before the press.
    ShopDialog* dialog = openDialog(shop, 7);
    // These are the values that one purchase of item 7 changes; a half-written purchase would show
    // as a mix of their old and new states.
    killtest::KillSteps kill({"coins", User::shopItemKey(7), "av_face", "maxEnergy", "energy", "ach_items_unlocked"});
    EXPECT_EQ(kill.before(), (killtest::Values{{"coins", 100}, {User::shopItemKey(7), std::nullopt}, {"av_face", std::nullopt},
                                               {"maxEnergy", 10}, {"energy", 5}, {"ach_items_unlocked", std::nullopt}}));
    kill.step("before the press");
    dialog->getBuyButton()->trigger();
    kill.step("at the press");
    // During the coin flight, at each flip, the last page, after closing.
    double now = 0.0;
    // The stops are seconds since the press, so each pass advances by the difference: 1.0, 2.2,
    // 0.3, 2.5, 0.5 and 5.5. Only 12.0 lies past kPurchaseTime, so the dialog is closed once, at
    // the end.
    for (const double stop : {1.0, 3.2, 3.5, 6.0, 6.5, 12.0}) {
        game.advance(stop - now);
        now = stop;
        if (stop >= kPurchaseTime) closeDialog(dialog);
        kill.step("at " + std::to_string(stop) + " s");
    }
    // The whole purchase: 100 - 70 = 30 coins, the item owned and worn, the cap up from 10 to 11
    // and the energy from 5 to 6. A file that holds some of these beside old values fails.
    EXPECT_TRUE(kill.neverSplit({{"coins", 30}, {User::shopItemKey(7), 1}, {"av_face", 7}, {"maxEnergy", 11},
                                 {"energy", 6}, {"ach_items_unlocked", 1}}));
    // Guards the reason it cannot split: with a second save there would be a moment at which only
    // part of the purchase is in the file.
    EXPECT_EQ(kill.saves(), 1) << "a purchase is one save";
}

}  // namespace
}  // namespace shoptest
