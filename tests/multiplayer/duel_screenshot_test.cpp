// Duel screens drawn through headless GL and saved for a look
// (test-screenshots/duel/ in the build folder): the start screen before and
// after the opponent is known, a round of each mode, the nut bar mid-match,
// the wait for the opponent and every outcome of the result screen.

#include <string>

#include <gtest/gtest.h>

#include "foundation/Storage.h"
#include "tests/multiplayer/DuelMatchFixture.h"
#include "tests/support/ScreenshotTest.h"

namespace dueltest {
namespace {

class DuelScreenshotTest : public ScreenshotTest<DuelMatchTest> {
protected:
    DuelScreenshotTest() : ScreenshotTest({}, Screenshots::inBuildFolder("test-screenshots/duel/")) {}
};

TEST_F(DuelScreenshotTest, ComputerQuizDuel) {
    Storage::write("booster5050", 3);
    MultiplayerGame* scene = startComputer();
    game.advance(0.3);
    shoot("duel_start_connecting.png");
    game.advance(1.5);
    shoot("duel_start_known.png");
    game.advance(kComputerStart);
    shoot("duel_round_1.png");
    answer(scene, true);
    answer(scene, false);
    shoot("duel_round_3.png");
}

TEST_F(DuelScreenshotTest, WaitingAndResult) {
    MultiplayerGame* scene = startComputer();
    game.advance(kComputerStart);
    for (int i = 0; i < 5; ++i) answer(scene, true);
    game.advance(2.0);
    shoot("duel_waiting.png");
    game.advance(40.0);
    shoot("duel_result.png");
    tapButton(scene->getResultscreen()->getSettleButton());
    game.advance(1.2);
    shoot("duel_result_payout.png");
    game.advance(8.0);
    shoot("duel_result_buttons.png");
    tapButton(scene->getResultscreen()->getRematchButton());
    game.advance(1.0);
    shoot("duel_result_rematch_wait.png");
}

}  // namespace
}  // namespace dueltest
