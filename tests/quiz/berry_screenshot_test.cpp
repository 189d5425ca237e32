// The berry game drawn through headless GL and saved for a look
// (test-screenshots/ in the build folder): the berries waiting for the free
// pick, the offer after a coin prize, and the tutorial's explanation.

#include <string>

#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "tests/quiz/berry_fixture.h"

namespace berrytest {
namespace {

GameHarness::Options withGL() {
    GameHarness::Options options;
    options.offscreenGL = true;
    return options;
}

class BerryScreenshotTest : public BerryTest {
protected:
    BerryScreenshotTest() : BerryTest(withGL()) {}

    void shoot(const std::string& name) {
        const std::string path = GameHarness::screenshotFolder() + name;
        ASSERT_TRUE(game.screenshot(path));
        engine::RefPtr<engine::Image> image(engine::Image::createWithFile(path));
        ASSERT_NE(image.get(), nullptr);
        EXPECT_EQ(image->getWidth(), 720);
        EXPECT_EQ(image->getHeight(), 1280);
    }

    /// A whole round played right at level, then on into the berry game as
    /// the player gets there, so the game's board and tiles are out of the way.
    void playIntoBerryGame(int level, bool tutorial) {
        setLevel(level);
        Storage::write("tutorial_combo", true);
        Storage::write("first_game_done", true);
        Storage::write("tut_extragame", !tutorial);
        scene = startOpenRound();
        keep = scene;
        for (int pair = 0; pair < 5; ++pair) {
            EXPECT_NE(rightTag(scene), 0);
            tapTile(scene, rightTag(scene));
            game.advance(gametest::kPairSeconds);
        }
        game.advance(12.0);
        result = scene->getResultScreen();
        ASSERT_TRUE(result->isAnimationStarted());
        if (tutorial) {
            game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.5f * DISPLAY_HEIGHT));
            game.advance(0.6);
        }
        tapContinue();
        ASSERT_EQ(result->getState(), ResultScreen::STATE_BERRY_GAME);
        slot = result->getChildByName<SlotGame>(ResultScreen::kSlotGameName);
        ASSERT_NE(slot, nullptr);
    }
};

TEST_F(BerryScreenshotTest, BerriesAndOffer) {
    if (!game.hasGL()) GTEST_SKIP() << "no headless GL";
    User::setCoins(12);
    playIntoBerryGame(8, false);
    game.advance(1.0);
    shoot("berry_start.png");
    game.advance(kBerriesOpenSeconds - 1.0);
    shoot("berry_pick.png");
    pick(1, SlotGame::COINS);
    game.advance(1.2);
    shoot("berry_prize_flying.png");
    game.advance(kOfferSeconds - 1.2);
    shoot("berry_offer.png");
}

TEST_F(BerryScreenshotTest, Tutorial) {
    if (!game.hasGL()) GTEST_SKIP() << "no headless GL";
    playIntoBerryGame(4, true);
    game.advance(kBerriesOpenSeconds);
    shoot("berry_tutorial_pick.png");
    pick(0);
    game.advance(kOfferSeconds);
    shoot("berry_tutorial_prize.png");
    game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.9f * DISPLAY_HEIGHT));
    game.advance(1.5);
    shoot("berry_tutorial_offer.png");
}

}  // namespace
}  // namespace berrytest
