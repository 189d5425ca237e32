// The board of a top-answer round mid-round, drawn through headless GL and
// saved for a look (test-screenshots/ in the build folder).

#include <string>

#include <gtest/gtest.h>

#include "engine/nodes/Scale9Sprite.h"
#include "engine/render/Image.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "quiz/GameBase.h"
#include "quiz/TimerNode.h"
#include "tests/quiz/game_fixture.h"
#include "tests/support/ScreenshotTest.h"

namespace gametest {
namespace {

using GameScreenshotTest = ScreenshotTest<GameRoundTest>;

TEST_F(GameScreenshotTest, BoardMidRound) {
    Storage::write("tutorial_combo", true);
    GameBase* scene = startOpenRound();
    ASSERT_NE(rightTag(scene), 0);
    tapTile(scene, rightTag(scene));
    game.advance(kPairSeconds);
    // The second pair, a few seconds into its countdown.
    game.advance(4.0);
    ASSERT_EQ(scene->getPairIndex(), 2);
    ASSERT_FALSE(scene->getTimer()->isTimerPaused());
    engine::RefPtr<engine::Image> shot = shootImage("game_board_mid_round.png");
    ASSERT_TRUE(shot);
    engine::Node* tile = game.findNode(GameBase::kFirstTileName);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(pixels::showsPicture(*shot, tile->getChildByTag(0)));
}

TEST_F(GameScreenshotTest, FirstGameHint) {
    GameBase* scene = startRound(true);
    // Through the overlay's two steps; the hint then waits over the dimmed board.
    walkThroughModeOverlay(game, 1.0);
    ASSERT_FALSE(scene->isInputBlocked());
    ASSERT_TRUE(scene->getTutorialBubble()->isVisible());
    engine::RefPtr<engine::Image> shot = shootImage("game_first_game_hint.png");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(pixels::showsPicture(*shot, scene->getTutorialBubble()->getBackground()));
}

}  // namespace
}  // namespace gametest
