// Pictures through headless GL, written into the build folder for a look:
// the share card's preview, the picture it saved, the category board and the
// category popup.

#include <filesystem>

#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/Image.h"
#include "foundation/DialogBase.h"
#include "lobby/Achievements.h"
#include "lobby/CategoryPopup.h"
#include "lobby/CategoryProgress.h"
#include "lobby/QuizShare.h"
#include "lobby/Shop.h"
#include "lobby/ShopDialog.h"
#include "lobby/ShopItem.h"
#include "foundation/Avatar.h"
#include "tests/lobby/share_fixture.h"
#include "tests/support/ScreenshotTest.h"

namespace sharetest {
namespace {

using ShareScreenshotTest = ScreenshotTest<ShareTest>;

// Checks the share card in two places: on screen, where the close button's picture has to show,
// and in the file it saves, decoded back to pixels. The card is opened twice because only a second
// drawing can show remains of the first one in the empty corners.
TEST_F(ShareScreenshotTest, CardPreviewAndSavedPicture) {
    setProfile(6, 300, {0, 12});
    Storage::write("av_hat", 0);
    Storage::write("av_body", 12);
    Achievements::set(Achievements::ANSWERS, 420);
    Lobby* lobby = showLobby();
    QuizShare* share = QuizShare::create();
    lobby->addChild(share, 300, "share");
    share->reloadAvatar();
    share->start();
    game.frames(1);
    // The picture file is read further down, so its saving has to be over before the test goes on.
    share->waitForSaving();
    game.advance(1.0);
    engine::RefPtr<engine::Image> card = shootImage("share_card.png");
    ASSERT_TRUE(card);
    EXPECT_TRUE(pixels::showsPicture(*card, share->getCloseButton()->getContent()));

    const std::string saved = game.writablePath() + QuizShare::kImageFile;
    ASSERT_TRUE(std::filesystem::exists(saved));
    // Without overwrite_existing the copy throws as soon as a picture from an earlier run lies in
    // the folder.
    std::filesystem::copy_file(saved, shots.pathOf("share_saved.png"),
                               std::filesystem::copy_options::overwrite_existing);
    const std::vector<uint8_t> bytes = readFile(saved);
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(engine::Image::decodePixels(bytes.data(), bytes.size(), width, height, rgba));
    // The turned card leaves the corners empty: cleared to transparent, not
    // left over from an earlier drawing; the middle is the card itself.
    auto alphaAt = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3]; };
    // Four bytes a pixel with alpha last: in a picture 100 wide, (1, 1) is byte (100 + 1) * 4 + 3
    // = 407.
    EXPECT_EQ(alphaAt(1, 1), 0);
    EXPECT_EQ(alphaAt(width - 2, height - 2), 0);
    EXPECT_EQ(alphaAt(width / 2, height / 2), 255);

    // A second opening over the same render target: the corners stay clear.
    share->close();
    game.advance(0.5);
    share->start();
    game.frames(1);
    share->waitForSaving();
    game.advance(1.0);
    const std::vector<uint8_t> again = readFile(saved);
    ASSERT_TRUE(engine::Image::decodePixels(again.data(), again.size(), width, height, rgba));
    // alphaAt holds width and rgba by reference, so it now reads the pixels just decoded, not
    // those of the first picture.
    EXPECT_EQ(alphaAt(1, 1), 0);
}

TEST_F(ShareScreenshotTest, BoardAndPopup) {
    setProfile(12, 400, {0, 1, 19, 11});
    setAnswers(0, 40, 10);
    setAnswers(1, 7, 9);
    setAnswers(2, 120, 30);
    Lobby* lobby = showLobby();
    game.advance(0.2);
    CategoryProgress* board = lobby->getCategoryView();
    ASSERT_NE(board, nullptr);
    // The squirrel tap slides the lobby's own board in.
    Avatar* avatar = lobby->getAvatar();
    // The tap lands 0.4 of the avatar's height away from its position along y: 80 units for an
    // avatar 200 high.
    game.tap(avatar->getPosition() + engine::Vec2(0.f, 0.4f * avatar->getAvatarSize().height));
    ASSERT_TRUE(board->isActive());
    // Two shots of one entry: this one 1.2 s after the tap, the next at 1.2 + 2.3 = 3.5 s, with
    // the board at rest.
    game.advance(1.2);
    shoot("share_board.png");
    // The rating words have flown into their plates.
    game.advance(2.3);
    engine::RefPtr<engine::Image> rest = shootImage("share_board_rest.png");
    ASSERT_TRUE(rest);
    EXPECT_TRUE(pixels::showsPicture(*rest, board->getPlates()[CAT_KULTUR]->getContent()));

    board->categoryInfo(CAT_KULTUR);
    game.advance(0.3);
    engine::RefPtr<engine::Image> popup = shootImage("share_popup.png");
    ASSERT_TRUE(popup);
    auto* frame = board->getChildByName<DialogBase>(CategoryProgress::kPopupName);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(pixels::showsPicture(*popup, frame->getBackgroundSprite()));
    ASSERT_TRUE(game.tap("categoryView/" + std::string(CategoryProgress::kPopupName) + "/tile1"));
    game.advance(0.3);
    shoot("share_popup_details.png");
    ASSERT_TRUE(game.tap("categoryView/" + std::string(CategoryProgress::kPopupName) + "/" +
                         CategoryPopup::kDetailContainerName + "/" + CategoryPopup::kBuyButtonName));
    // Adds up to 6.65 s after the press on the buy button, which aims the shot at the board's
    // feedback.
    game.advance(0.1 * 40 + 1.05 + 0.3 + 1.3);
    shoot("share_board_feedback.png");
}

TEST_F(ShareScreenshotTest, ShopLastPageWithTheBoard) {
    setProfile(5, 500, {11});
    // Buying the free shirt on a first visit sets this flag; written before the shop is made, it
    // keeps the first-visit guide out of the pictures.
    Storage::write("tut_back_first", true);
    Shop* shop = Shop::create();
    game.director()->replaceScene(shop);
    game.frames(2);
    game.advance(1.5);
    ShopItem* row = shop->getRowForItem(0);
    ASSERT_NE(row, nullptr);
    row->trigger();
    game.advance(0.1);
    shop->getDialog()->getBuyButton()->trigger();
    // Item 0 sends 27 coins at 0.1 s each: 2.7 + 1.05 + 2.75 + 1.0 = 7.5 s from the press to the
    // feedback shot.
    game.advance(0.1 * 27 + 1.05 + 2.75 + 1.0);
    shoot("share_shop_feedback.png");
    game.advance(3.0);
    // The dialog has no board until a purchase reaches its last page, so this also checks that the
    // waits above were long enough.
    ASSERT_NE(shop->getDialog()->getCategoryBoard(), nullptr);
    engine::RefPtr<engine::Image> board = shootImage("share_shop_board.png");
    ASSERT_TRUE(board);
    EXPECT_TRUE(pixels::showsPicture(*board, shop->getDialog()->getCategoryBoard()->getPlates()[0]->getContent()));
}

}  // namespace
}  // namespace sharetest
