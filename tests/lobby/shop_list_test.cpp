// The shop's list: which items are listed, locks by level and progress, the
// wobble, new badges, the scroll range and the reward tutorial's target.

#include "tests/lobby/shop_fixture.h"

#include "foundation/Button.h"

namespace shoptest {
namespace {

// The wobble is recognised by its tagged action, so a row counts as wobbling while that action is
// attached, whatever its current angle.
bool wobbles(const ShopItem* row) { return row->getActionByTag(ShopItem::kWobbleTag) != nullptr; }

// textOf() gives "<no label>" for a null node or one that isn't a Label, so a row without a lock
// text fails the comparison instead of crashing.
std::string lockText(const ShopItem* row) {
    return ShopTest::textOf(row->getContent()->getChildByName(ShopItem::kLockTextName));
}

TEST_F(ShopTest, FirstVisitAtLevelTwoListsTeaserShirtAndGlassesWithoutRewards) {
    // 60 duels and 20 quest points are more than other tests need to have rewards listed, so the
    // exact three-item list below shows that this visit leaves them out.
    setProfile({.level = 2, .coins = 20, .duels = 60, .questPoints = 20, .visited = false});
    Shop* shop = showShop();
    EXPECT_TRUE(shop->isFirstVisit());
    EXPECT_EQ(rowIds(shop), (std::vector<int>{0, 11, 7}));
    const std::vector<ShopItem*> rows = shop->getRows();
    EXPECT_EQ(lockText(rows[0]), "Ab Stufe 3");
    EXPECT_EQ(lockText(rows[2]), "Ab Stufe 3");
    EXPECT_FALSE(rows[1]->isItemLocked());
    EXPECT_TRUE(wobbles(rows[1])) << "the free shirt can be had now";
    EXPECT_FALSE(wobbles(rows[0]));
    EXPECT_NE(shop->getChildByName(Shop::kGuideAvatarName), nullptr);
    EXPECT_NE(shop->getChildByName(Shop::kGuideBubbleName), nullptr);
    Button* play = shop->getNavi()->getGameButton();
    EXPECT_FALSE(play->isVisible());
    EXPECT_TRUE(play->isLockedBy(Shop::kScreenLockId));
    // The default passed to read() is true, so this holds only if the shop really stored false; a
    // missing key would fail.
    EXPECT_FALSE(Storage::read(User::kShopBuyableFlagKey, true));
}

TEST_F(ShopTest, RewardsFollowTheLevelItemsUpToTheFirstOneOutOfReach) {
    // 12 duels reach item 27, whose threshold is 10, but not 28. With 0 quest points already the
    // first quest reward, 37, is out of reach.
    setProfile({.level = 5, .coins = 0, .duels = 12, .questPoints = 0});
    Shop* shop = showShop();
    const std::vector<int> ids = rowIds(shop);
    // Must be an ASSERT: with fewer than three ids, ids.end() - 3 below would point before the
    // start of the vector.
    ASSERT_GE(ids.size(), 3u);
    EXPECT_EQ(std::vector<int>(ids.end() - 3, ids.end()), (std::vector<int>{27, 28, 37}));
    // The count includes the reward that is listed but still locked: 37 alone gives 1.
    EXPECT_EQ(shop->getQuestRewardsListed(), 1);
    ShopItem* shirt = shop->getRowForItem(27);
    ShopItem* later = shop->getRowForItem(28);
    ShopItem* quest = shop->getRowForItem(37);
    EXPECT_FALSE(shirt->isItemLocked());
    EXPECT_TRUE(wobbles(shirt));
    EXPECT_EQ(lockText(later), "Bald verfügbar!");
    EXPECT_TRUE(quest->isItemLocked());
    EXPECT_EQ(later->getContent()->getChildByName(ShopItem::kValueNodeName)->getChildByName("mpIcon")->isVisible(), false);
}

TEST_F(ShopTest, DuelRewardsWaitForLevelFourQuestRewardsDoNot) {
    setProfile({.level = 3, .duels = 200, .questPoints = 12});
    Shop* shop = showShop();
    for (int id : rowIds(shop)) {
        // selectItem() makes the id the current entry of SHOP, and bonusType on the next line is
        // read from that entry. If the selection failed, the check would look at the previous
        // item.
        ASSERT_TRUE(SHOP->selectItem(id));
        EXPECT_NE(SHOP->bonusType, ShopConfig::BONUS_DUEL) << id;
    }
    EXPECT_NE(shop->getRowForItem(37), nullptr);
    EXPECT_NE(shop->getRowForItem(38), nullptr);
    EXPECT_NE(shop->getRowForItem(39), nullptr) << "the first quest reward out of reach is shown too";
    // 12 points reach 37 and 38; 39 is the first one missed and closes the list, so 40 stays out
    // and three are counted.
    EXPECT_EQ(shop->getRowForItem(40), nullptr);
    EXPECT_EQ(shop->getQuestRewardsListed(), 3);
}

TEST_F(ShopTest, ExactlyTheThresholdUnlocksADuelReward) {
    // Exactly 10 duels, where the test with 12 could not tell "at least" from "more than".
    setProfile({.level = 5, .duels = 10});
    Shop* shop = showShop();
    ShopItem* shirt = shop->getRowForItem(27);
    ASSERT_NE(shirt, nullptr);
    EXPECT_FALSE(shirt->isItemLocked());
    EXPECT_TRUE(wobbles(shirt));
}

TEST_F(ShopTest, TeaserAndCrownFollowLevelAndOwnership) {
    setProfile({.level = 51, .coins = 5000});
    Shop* top = showShop();
    // At this level a locked row is accepted only if it is a reward, since no duels or quest
    // points are set.
    for (ShopItem* row : top->getRows()) EXPECT_FALSE(row->isItemLocked() && !row->isReward()) << row->getId();
    EXPECT_EQ(top->getRowForItem(36), nullptr) << "the crown is listed only when owned";

    // setProfile() writes ownership only for the ids it is given and takes none away, so this
    // purchase still stands after the call below.
    Storage::write(User::shopItemKey(36), true);
    setProfile({.level = 8, .coins = 0});
    Shop* shop = showShop();
    EXPECT_NE(shop->getRowForItem(36), nullptr);
    // Above level 8 the smallest threshold is 9 (id 1); id 20 (11) waits.
    ShopItem* next = shop->getRowForItem(1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(lockText(next), "Ab Stufe 9");
    EXPECT_EQ(shop->getRowForItem(20), nullptr);
}

TEST_F(ShopTest, PressingARowClearsItsNewBadge) {
    setProfile({.level = 3, .coins = 0});
    // Set before showShop() so the new shop finds the flag when it decides on the badge.
    Storage::write(User::itemNewKey(0), true);
    Shop* shop = showShop();
    ShopItem* hat = shop->getRowForItem(0);
    ASSERT_NE(hat->getContent()->getChildByName(ShopItem::kNewBadgeName), nullptr);
    hat->trigger();
    // Read with true as the default, so a flag that was merely absent would not pass as cleared.
    EXPECT_FALSE(Storage::read(User::itemNewKey(0), true));
    EXPECT_EQ(hat->getContent()->getChildByName(ShopItem::kNewBadgeName), nullptr);
    EXPECT_TRUE(shop->getDialog()->isVisible());
    EXPECT_TRUE(shop->getScrollLayer()->isLocked());
}

TEST(ShopScroll, RangeAndTutorialJumpStayInsideTheList) {
    struct Case {
        int rows;
        float rowHeight, visible, range;
    } cases[] = {
        {3, 100.f, 1000.f, 0.f},    // fewer rows than fit: no scrolling
        {10, 100.f, 1000.f, 40.f},  // 10.5 rows overflow, 10.4 rows leave 40
        {10, 100.f, 1045.f, 0.f},   // 10.5 rows overflow but 10.4 rows fit: never negative
        {20, 100.f, 1000.f, 1040.f},
    };
    // The range is 10.4 rows' worth less the visible height: 10 × 100 gives 1040 - 1000 = 40. At
    // 1045 visible the same sum is -5, which has to become 0.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Shop::scrollRange(c.rows, c.rowHeight, c.visible), c.range) << c.rows;

    EXPECT_FLOAT_EQ(Shop::tutorialScrollY(18, 20, 100.f, 1040.f), 1040.f) << "the next-to-last row";
    EXPECT_FLOAT_EQ(Shop::tutorialScrollY(19, 20, 100.f, 1040.f), 1040.f) << "clamped at the top of the range";
    EXPECT_FLOAT_EQ(Shop::tutorialScrollY(2, 20, 100.f, 1040.f), 0.f) << "clamped at the rest position";
    EXPECT_FLOAT_EQ(Shop::tutorialScrollY(0, 3, 100.f, 0.f), 0.f);
    // Row 10 lies eight rows before row 18, which sits at 1040, so it needs 1040 - 8 × 100 = 240
    // and neither clamp applies.
    EXPECT_FLOAT_EQ(Shop::tutorialScrollY(10, 20, 100.f, 1040.f), 240.f);
}

TEST_F(ShopTest, RewardTutorialPointsAtTheFirstReachedShirtNotOwned) {
    // Not owned has to come first: both rounds share one store, and setProfile() never takes a
    // bought item back.
    for (bool firstOwned : {false, true}) {
        SCOPED_TRACE(firstOwned);
        setProfile({.level = 6, .duels = 60, .questPoints = 30}, firstOwned ? std::vector<int>{27} : std::vector<int>{});
        // setProfile() stores true under this key, so it must be overwritten after that call and
        // before the shop is created, or no tutorial would start.
        Storage::write(Shop::kDuelShirtFetchedKey, false);
        Shop* shop = showShop();
        // 60 duels reach both shirts, so owning 27 moves the target on to 28.
        const int target = firstOwned ? 28 : 27;
        EXPECT_EQ(shop->getTutorialTargetId(), target);
        EXPECT_NE(shop->getChildByName(Shop::kFaderTopName), nullptr);
        EXPECT_NE(shop->getChildByName(Shop::kFaderBotName), nullptr);
        for (ShopItem* row : shop->getRows()) {
            // Both directions at once: each row other than the target carries the tutorial lock,
            // and the target must not.
            EXPECT_EQ(row->isLockedBy(Shop::kTutorialLockId), row->getId() != target) << row->getId();
        }
        EXPECT_TRUE(shop->getScrollLayer()->isLocked());
        const float y = shop->getScrollLayer()->getPositionY();
        EXPECT_GE(y, 0.f);
        EXPECT_LE(y, shop->getScrollableHeight());
    }
}

TEST_F(ShopTest, RewardTutorialWithNothingToClaimLeavesTheListFree) {
    // 12 duels reach only shirt 27, which is already owned, so the tutorial has no target although
    // its key says it is still due.
    setProfile({.level = 6, .duels = 12}, {27});
    Storage::write(Shop::kDuelShirtFetchedKey, false);
    Shop* shop = showShop();
    EXPECT_FALSE(shop->isRewardTutorialActive());
    EXPECT_EQ(shop->getChildByName(Shop::kFaderTopName), nullptr);
    // isLocked() covers locks of whatever id. That works here because showShop() has already
    // waited for the rows' start lock to end.
    for (ShopItem* row : shop->getRows()) EXPECT_FALSE(row->isLocked()) << row->getId();
}

}  // namespace
}  // namespace shoptest
