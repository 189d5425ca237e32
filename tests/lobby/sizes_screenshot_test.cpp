// The lobby's busiest screens on a small phone (360x640) and on a tablet
// (1536x2048), drawn through headless GL into test-screenshots/sizes/ for a
// look: the category board and its popup, the panels, a quest's dialog, the
// energy popup and the shop. Every shot goes through the layout check; each
// screen also has to show its frame picture where the scene draws it.

#include <string>

#include <gtest/gtest.h>

#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/Image.h"
#include "foundation/Avatar.h"
#include "foundation/DialogBase.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "lobby/Achievements.h"
#include "lobby/CategoryPopup.h"
#include "lobby/CategoryProgress.h"
#include "lobby/QuestDetails.h"
#include "lobby/QuestView.h"
#include "lobby/Quests.h"
#include "lobby/Shop.h"
#include "lobby/ShopDialog.h"
#include "lobby/ShopItem.h"
#include "lobby/TeaserBubble.h"
#include "tests/lobby/lobby_fixture.h"
#include "tests/lobby/share_fixture.h"
#include "tests/support/ScreenshotTest.h"

namespace sharetest {
namespace {

struct Screen {
    float width;
    float height;
    int dpi;
    const char* name;
};

GameHarness::Options screenOptions(const Screen& screen) {
    GameHarness::Options options;
    options.frameSize = engine::Size(screen.width, screen.height);
    options.dpi = static_cast<float>(screen.dpi);
    return options;
}

class SizesScreenshotTest : public ScreenshotTest<ShareTest>, public ::testing::WithParamInterface<Screen> {
protected:
    SizesScreenshotTest() : ScreenshotTest(screenOptions(GetParam()), Screenshots::inBuildFolder("test-screenshots/sizes/")) {}

    engine::RefPtr<engine::Image> shot(const std::string& name) {
        return shootImage(name + "_" + GetParam().name + ".png");
    }

    /// A level-9 player with answers in three categories and a few quests going.
    Lobby* busyLobby() {
        setProfile(9, 340, {0, 1, 11, 19});
        setAnswers(0, 60, 12);
        setAnswers(1, 3, 9);
        setAnswers(2, 140, 30);
        Achievements::set(Achievements::ANSWERS, 215);
        Achievements::set(Achievements::ITEMS_UNLOCKED, 4);
        for (int i = 0; i < 4; ++i) Quests::updateCounter(Quests::RIGHT_ANSWERS_APP_0);
        lobbytest::quietEntry();
        return showLobby();
    }

    /// The dialog frame's picture shows in the shot.
    static void expectFrame(const engine::Image& shot, const DialogBase* dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(pixels::showsPicture(shot, dialog->getBackgroundSprite()));
    }
};

TEST_P(SizesScreenshotTest, CategoryBoardAndItsPopup) {
    Lobby* lobby = busyLobby();
    CategoryProgress* board = lobby->getCategoryView();
    ASSERT_NE(board, nullptr);
    Avatar* avatar = lobby->getAvatar();
    game.tap(avatar->getPosition() + engine::Vec2(0.f, 0.4f * avatar->getAvatarSize().height));
    ASSERT_TRUE(board->isActive());
    // Past the rating words' flight: the board at rest.
    game.advance(3.5);
    engine::RefPtr<engine::Image> rest = shot("board");
    ASSERT_TRUE(rest);
    EXPECT_TRUE(pixels::showsPicture(*rest, board->getPlates()[0]->getContent()));

    // "Allgemein": two tiles, the "?" icons beside the headline.
    board->categoryInfo(CAT_ALLGEMEIN);
    game.advance(0.3);
    engine::RefPtr<engine::Image> general = shot("popup_general");
    ASSERT_TRUE(general);
    expectFrame(*general, board->getChildByName<DialogBase>(CategoryProgress::kPopupName));
    board->closePopup();
    game.advance(0.4);
    // A category with one item owned, one to buy and one for a higher level.
    board->categoryInfo(static_cast<Categorys>(2));
    game.advance(0.3);
    ASSERT_TRUE(shot("popup_locked"));
    board->closePopup();
    game.advance(0.4);
    // A category all of whose items wait for higher levels: the squirrel's message.
    board->categoryInfo(static_cast<Categorys>(7));
    game.advance(0.3);
    ASSERT_TRUE(shot("popup_message"));
}

TEST_P(SizesScreenshotTest, AchievementPanel) {
    busyLobby();
    ASSERT_TRUE(game.tap("achievementButton"));
    game.advance(1.5);
    engine::RefPtr<engine::Image> panel = shot("achievements");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(pixels::showsPicture(*panel, game.findNode("achievementView/_scroller/nodeContainer")));
}

TEST_P(SizesScreenshotTest, QuestListAndAQuestDialog) {
    busyLobby();
    ASSERT_TRUE(game.tap("questButton"));
    game.advance(1.5);
    ASSERT_TRUE(shot("quests"));
    auto* quests = dynamic_cast<QuestView*>(game.findNode("questView"));
    ASSERT_NE(quests, nullptr);
    quests->showQuestDetail(0);
    game.advance(0.4);
    engine::RefPtr<engine::Image> details = shot("quest_details");
    ASSERT_TRUE(details);
    expectFrame(*details, quests->getDetails());
}

TEST_P(SizesScreenshotTest, EnergyPopup) {
    busyLobby();
    ASSERT_TRUE(game.tap("_navi/_energyContainer"));
    game.advance(0.4);
    engine::RefPtr<engine::Image> popup = shot("energy_popup");
    ASSERT_TRUE(popup);
    expectFrame(*popup, dynamic_cast<DialogBase*>(game.findNode("_navi/_paymentPopup")));
}

TEST_P(SizesScreenshotTest, ShopListAndABuyPage) {
    setProfile(8, 260, {11, 19});
    Shop* shop = Shop::create();
    game.director()->replaceScene(shop);
    game.frames(2);
    game.advance(1.5);
    engine::RefPtr<engine::Image> list = shot("shop");
    ASSERT_TRUE(list);
    ShopItem* row = shop->getRowForItem(12);
    ASSERT_NE(row, nullptr);
    row->trigger();
    game.advance(0.3);
    engine::RefPtr<engine::Image> page = shot("shop_buy");
    ASSERT_TRUE(page);
    EXPECT_TRUE(pixels::showsPicture(*page, shop->getDialog()->getBuyButton()->getContent()));
}

TEST_P(SizesScreenshotTest, TeaserPages) {
    // The pages with the most text and pictures, and the longest text beside the continue sign
    // (level 3), one level after another.
    for (int level : {3, 5, 9}) {
        SCOPED_TRACE("level " + std::to_string(level));
        setProfile(level, 100);
        lobbytest::quietEntry();
        Storage::write(TeaserBubble::keyForLevel(level), false);
        Lobby* lobby = showLobby();
        game.advance(1.5);
        ASSERT_NE(lobby->getTeaserBubble(), nullptr);
        engine::RefPtr<engine::Image> page = shot("teaser_level" + std::to_string(level));
        ASSERT_TRUE(page);
        EXPECT_TRUE(pixels::showsPicture(*page, lobby->getTeaserBubble()->getBackground()));
    }
}

TEST_P(SizesScreenshotTest, AFinishedQuestsBubbleStaysBelowTheRefillCountdown) {
    // From level 4 the squirrel stands tall enough to lift the bubble to the top bar on a tablet.
    setProfile(4, 100);
    lobbytest::quietEntry();
    for (const auto& [counter, amount] : Quests::getRequirements(0)) Storage::write(Quests::counterKey(0, counter), amount);
    Lobby* lobby = showLobby();
    game.advance(1.0);
    ASSERT_NE(lobby->getQuestBubble(), nullptr);
    engine::RefPtr<engine::Image> page = shot("quest_done");
    ASSERT_TRUE(page);
    EXPECT_TRUE(pixels::showsPicture(*page, lobby->getQuestBubble()->getBackground()));
}

INSTANTIATE_TEST_SUITE_P(Screens, SizesScreenshotTest,
                         ::testing::Values(Screen{360.f, 640.f, 160, "360x640"}, Screen{1536.f, 2048.f, 264, "1536x2048"}),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sharetest
