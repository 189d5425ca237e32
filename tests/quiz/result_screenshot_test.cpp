// The result screen after a played round of five and of no right answers,
// drawn through headless GL and saved for a look (test-screenshots/ in the
// build folder).

#include <string>

#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "foundation/Button.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "quiz/ResultScreen.h"
#include "quiz/Nutbar.h"
#include "quiz/TipsDialog.h"
#include "tests/quiz/result_fixture.h"

namespace gametest {
namespace {

GameHarness::Options withGL() {
    GameHarness::Options options;
    options.offscreenGL = true;
    return options;
}

class ResultScreenshotTest : public GameRoundTest {
protected:
    ResultScreenshotTest() : GameRoundTest(withGL()) {}

    /// Plays a whole round, right or wrong on every pair, up to the first screen's buttons.
    ResultScreen* playRound(bool right) {
        Storage::write("tutorial_combo", true);
        Storage::write("first_game_done", true);
        scene = startOpenRound();
        keep = scene;
        for (int pair = 0; pair < 5; ++pair) {
            EXPECT_NE(rightTag(scene), 0);
            tapTile(scene, right ? rightTag(scene) : wrongTag(scene));
            game.advance(kPairSeconds);
        }
        // The celebration, the hand-over and the first screen's entry.
        game.advance(right ? 12.0 : 8.0);
        ResultScreen* result = scene->getResultScreen();
        EXPECT_TRUE(result->isAnimationStarted());
        EXPECT_EQ(result->getNuts(), right ? 5 : 0);
        return result;
    }

    void shoot(const std::string& name) {
        const std::string path = GameHarness::screenshotFolder() + name;
        ASSERT_TRUE(game.screenshot(path));
        engine::RefPtr<engine::Image> image(engine::Image::createWithFile(path));
        ASSERT_NE(image.get(), nullptr);
        EXPECT_EQ(image->getWidth(), 720);
        EXPECT_EQ(image->getHeight(), 1280);
    }

    GameBase* scene = nullptr;
    engine::RefPtr<GameBase> keep;
};

TEST_F(ResultScreenshotTest, FiveNuts) {
    if (!game.hasGL()) GTEST_SKIP() << "no headless GL";
    User::setXP(User::getXPForLevel(2));  // level 3: no berry game yet
    ResultScreen* result = playRound(true);
    EXPECT_FALSE(result->getContinueButton()->isLocked());
    shoot("result_five_nuts.png");
}

TEST_F(ResultScreenshotTest, NoNuts) {
    if (!game.hasGL()) GTEST_SKIP() << "no headless GL";
    User::setXP(User::getXPForLevel(2));
    ResultScreen* result = playRound(false);
    EXPECT_FALSE(result->getReplayButton()->isLocked());
    shoot("result_no_nuts.png");
}

TEST_F(ResultScreenshotTest, FiveNutsPayout) {
    if (!game.hasGL()) GTEST_SKIP() << "no headless GL";
    User::setXP(User::getXPForLevel(2));
    playRound(true);
    ASSERT_TRUE(game.tap("_gameDoneScreen/_buttonGiveUp"));
    game.advance(2.2);
    shoot("result_five_nuts_payout.png");
}

TEST_F(ResultScreenshotTest, TipsDialogOffersAndReveal) {
    if (!game.hasGL()) GTEST_SKIP() << "no headless GL";
    Storage::write("tutorial_app_0", true);
    Storage::write(Nutbar::kTipsTutorialKey, true);
    Storage::write(Nutbar::kTipsKey, 0);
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
    shoot("result_tips_offers.png");
    bar->getDialog()->close();
    game.advance(0.3);
    Storage::write(Nutbar::kTipsKey, 3);
    bar->openDialog(0);
    game.advance(0.7);
    EXPECT_TRUE(bar->getRevealed()[0]);
    shoot("result_tips_reveal.png");
}

}  // namespace
}  // namespace gametest
