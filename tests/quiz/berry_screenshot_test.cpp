// The berry game drawn through headless GL and saved for a look
// (test-screenshots/ in the build folder): the berries waiting for the free
// pick, the offer after a coin prize, and the tutorial's explanation.

#include <string>

#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "engine/nodes/Scale9Sprite.h"
#include "foundation/Button.h"
#include "foundation/Speechbubble.h"
#include "tests/quiz/berry_fixture.h"
#include "tests/support/ScreenshotTest.h"

namespace berrytest {
namespace {

class BerryScreenshotTest : public ScreenshotTest<BerryTest> {
protected:
    /// A whole round played right at level, then on into the berry game as
    /// the player gets there, so the game's board and tiles are out of the way.
    void playIntoBerryGame(int level, bool tutorial) {
        setLevel(level);
        Storage::write("tut_extragame", !tutorial);
        result = playRound(true);
        ASSERT_TRUE(result->isAnimationStarted());
        // The result screen before the berry game: its button leads there.
        engine::RefPtr<engine::Image> before = shootImage(tutorial ? "berry_result_tutorial.png" : "berry_result.png");
        ASSERT_TRUE(before);
        const auto* bubble = dynamic_cast<const Speechbubble*>(result->getChildByName(ResultScreen::kTutorialBubbleName));
        if (tutorial) {
            ASSERT_NE(bubble, nullptr);
            EXPECT_TRUE(pixels::showsPicture(*before, bubble->getBackground()));
        } else {
            EXPECT_TRUE(pixels::showsPicture(*before, result->getContinueButton()->getContent()));
        }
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
    User::setCoins(12);
    playIntoBerryGame(8, false);
    game.advance(1.0);
    shoot("berry_start.png");
    game.advance(kBerriesOpenSeconds - 1.0);
    engine::RefPtr<engine::Image> picking = shootImage("berry_pick.png");
    ASSERT_TRUE(picking);
    for (Button* berry : slot->getBerries()) EXPECT_TRUE(pixels::showsPicture(*picking, berry->getContent()));
    pick(1, SlotGame::COINS);
    game.advance(1.2);
    shoot("berry_prize_flying.png");
    game.advance(kOfferSeconds - 1.2);
    engine::RefPtr<engine::Image> offer = shootImage("berry_offer.png");
    ASSERT_TRUE(offer);
    EXPECT_TRUE(pixels::showsPicture(*offer, slot->getBuyButton()->getContent()));
}

TEST_F(BerryScreenshotTest, Tutorial) {
    playIntoBerryGame(4, true);
    game.advance(kBerriesOpenSeconds);
    engine::RefPtr<engine::Image> picking = shootImage("berry_tutorial_pick.png");
    ASSERT_TRUE(picking);
    EXPECT_TRUE(pixels::showsPicture(*picking, slot->getBerries().front()->getContent()));
    pick(0);
    game.advance(kOfferSeconds);
    shoot("berry_tutorial_prize.png");
    game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.9f * DISPLAY_HEIGHT));
    game.advance(1.5);
    shoot("berry_tutorial_offer.png");
}

}  // namespace
}  // namespace berrytest
