// The result screen after a played round of five and of no right answers,
// drawn through headless GL and saved for a look (test-screenshots/ in the
// build folder).

#include <string>

#include <gtest/gtest.h>

#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/Image.h"
#include "foundation/Button.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "quiz/ResultScreen.h"
#include "quiz/Nutbar.h"
#include "quiz/TipsDialog.h"
#include "tests/quiz/result_fixture.h"
#include "tests/support/ScreenshotTest.h"

namespace gametest {
namespace {

using ResultScreenshotTest = ScreenshotTest<resulttest::ResultTest>;

// The pictures are also judged by code: the button's content has to show up in the shot, so a
// blank frame fails even if nobody looks at the saved file.
TEST_F(ResultScreenshotTest, FiveNuts) {
    User::setXP(User::getXPForLevel(2));  // level 3: no berry game yet
    ResultScreen* result = playRound(true);
    EXPECT_FALSE(result->getContinueButton()->isLocked());
    engine::RefPtr<engine::Image> shot = shootImage("result_five_nuts.png");
    // Ends the test on a null image, because the next line dereferences it.
    ASSERT_TRUE(shot);
    EXPECT_TRUE(pixels::showsPicture(*shot, result->getContinueButton()->getContent()));
}

TEST_F(ResultScreenshotTest, NoNuts) {
    // Same experience as in the five-nut test, so the answers given are what sets the two cases
    // apart.
    User::setXP(User::getXPForLevel(2));
    ResultScreen* result = playRound(false);
    EXPECT_FALSE(result->getReplayButton()->isLocked());
    engine::RefPtr<engine::Image> shot = shootImage("result_no_nuts.png");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(pixels::showsPicture(*shot, result->getReplayButton()->getContent()));
}

TEST_F(ResultScreenshotTest, FiveNutsPayout) {
    User::setXP(User::getXPForLevel(2));
    ResultScreen* result = playRound(true);
    // Asserted, since without the tap the later shot would show the screen before the payout. The
    // result pointer is used again after the 2.2 seconds, so the screen must still exist then.
    ASSERT_TRUE(game.tap("_gameDoneScreen/_buttonGiveUp"));
    game.advance(2.2);
    engine::RefPtr<engine::Image> shot = shootImage("result_five_nuts_payout.png");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(pixels::showsPicture(*shot, result->getContinueButton()->getContent()));
}

TEST_F(ResultScreenshotTest, TipsDialogOffersAndReveal) {
    Storage::write("tutorial_app_0", true);
    Storage::write(Nutbar::kTipsTutorialKey, true);
    // The stored count picks the case: with 0 the first openDialog(0) shows offers, with 3 the
    // same call further down reveals a tip.
    Storage::write(Nutbar::kTipsKey, 0);
    // This reference keeps the scene alive to the end of the test, and the raw bar pointer relies
    // on it.
    engine::RefPtr<resulttest::TipsScene> tips(resulttest::TipsScene::create());
    game.director()->replaceScene(tips.get());
    game.frames(2);
    game.advance(kOverlaySeconds + 0.1);
    Nutbar* bar = tips->getNutbar();
    bar->setFeatureEnabled(true);
    bar->updateProgress(false);
    bar->updateProgress(true);
    game.advance(2.5);
    bar->openDialog(0);
    game.advance(0.3);
    engine::RefPtr<engine::Image> offers = shootImage("result_tips_offers.png");
    ASSERT_TRUE(offers);
    EXPECT_TRUE(pixels::showsPicture(*offers, bar->getDialog()->getBackgroundSprite()));
    bar->getDialog()->close();
    game.advance(0.3);
    // Written only after the first dialog has closed, so that the second opening is the one that
    // meets the new count.
    Storage::write(Nutbar::kTipsKey, 3);
    bar->openDialog(0);
    game.advance(0.7);
    // Index 0 is the slot passed to openDialog. This flag is the check for the reveal, as the last
    // picture is only saved.
    EXPECT_TRUE(bar->getRevealed()[0]);
    shoot("result_tips_reveal.png");
}

}  // namespace
}  // namespace gametest
