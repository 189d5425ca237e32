// The board of a top-answer round mid-round, drawn through headless GL and
// saved for a look (test-screenshots/ in the build folder).

#include <string>

#include <gtest/gtest.h>

#include "engine/render/Image.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "quiz/GameBase.h"
#include "quiz/TimerNode.h"
#include "tests/quiz/game_fixture.h"

namespace gametest {
namespace {

GameHarness::Options withGL() {
    GameHarness::Options options;
    options.offscreenGL = true;
    return options;
}

class GameScreenshotTest : public GameRoundTest {
protected:
    GameScreenshotTest() : GameRoundTest(withGL()) {}
};

TEST_F(GameScreenshotTest, BoardMidRound) {
    if (!game.hasGL()) GTEST_SKIP() << "no headless GL";
    Storage::write("tutorial_combo", true);
    GameBase* scene = startOpenRound();
    ASSERT_NE(rightTag(scene), 0);
    tapTile(scene, rightTag(scene));
    game.advance(kPairSeconds);
    // The second pair, a few seconds into its countdown.
    game.advance(4.0);
    ASSERT_EQ(scene->getPairIndex(), 2);
    ASSERT_FALSE(scene->getTimer()->isTimerPaused());
    const std::string path = GameHarness::screenshotFolder() + "game_board_mid_round.png";
    ASSERT_TRUE(game.screenshot(path));
    engine::RefPtr<engine::Image> image(engine::Image::createWithFile(path));
    ASSERT_NE(image.get(), nullptr);
    EXPECT_EQ(image->getWidth(), 720);
    EXPECT_EQ(image->getHeight(), 1280);
}

TEST_F(GameScreenshotTest, FirstGameHint) {
    if (!game.hasGL()) GTEST_SKIP() << "no headless GL";
    GameBase* scene = startRound(true);
    // Through the overlay's two steps; the hint then waits over the dimmed board.
    const engine::Vec2 centre(360.f, 640.f);
    game.advance(2.2);
    game.tap(centre);
    game.advance(1.5);
    game.tap(centre);
    game.advance(1.0);
    ASSERT_FALSE(scene->isInputBlocked());
    ASSERT_TRUE(scene->getTutorialBubble()->isVisible());
    ASSERT_TRUE(game.screenshot(GameHarness::screenshotFolder() + "game_first_game_hint.png"));
}

}  // namespace
}  // namespace gametest
