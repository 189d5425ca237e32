// Pictures of the shop through headless GL, written into the build folder for
// a look: the list, an item's buy page and the preview after a purchase.

#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/Image.h"
#include "lobby/ShopDialog.h"
#include "lobby/ShopItem.h"
#include "tests/lobby/shop_fixture.h"
#include "tests/support/ScreenshotTest.h"

namespace shoptest {
namespace {

using ShopScreenshotTest = ScreenshotTest<ShopTest>;

TEST_F(ShopScreenshotTest, ListBuyPageAndPreview) {
    setProfile({.level = 8, .coins = 260, .duels = 12, .questPoints = 6}, {11, 19});
    Storage::write("av_body", 11);
    Storage::write(User::itemNewKey(12), true);
    Shop* shop = showShop();
    game.advance(1.0);
    engine::RefPtr<engine::Image> list = shootImage("shop_list.png");
    ASSERT_TRUE(list);
    ASSERT_FALSE(shop->getRows().empty());
    EXPECT_TRUE(pixels::showsPicture(*list, shop->getRows().front()->getContent()->getChildByName("_background")));

    shop->getRowForItem(12)->trigger();
    game.advance(0.2);
    engine::RefPtr<engine::Image> buy = shootImage("shop_dialog_buy.png");
    ASSERT_TRUE(buy);
    EXPECT_TRUE(pixels::showsPicture(*buy, shop->getDialog()->getBackgroundSprite()));

    shop->getDialog()->getBuyButton()->trigger();
    game.advance(0.1 * 30 + 1.05 + 0.3);
    EXPECT_TRUE(shop->getDialog()->isSwitched());
    shoot("shop_dialog_flip.png");
    game.advance(1.0);
    shoot("shop_dialog_preview.png");
    game.advance(2.0);
    shoot("shop_dialog_last.png");
}

}  // namespace
}  // namespace shoptest
