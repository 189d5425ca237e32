// A new player's first minutes, from the start screen into the lobby.

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

TEST_F(PlayThroughTest, FirstStartTutorialFirstRoundResultAndLobby) {
    const ProgramRun run = prepare("first_start.script");
    play(run, "first_start.script");
    expectShots(run, {"01_start.png", "02_tutorial.png", "03_mode_overlay.png", "04_round.png", "05_combo_hint.png",
                      "06_result.png", "07_lobby.png"});

    // Five nuts: 1 + 2 + 3 + 4 + 5 and the combo's 7; a coin for the fourth
    // nut and two for the fifth on the 20 of a new player; the tutorial's
    // round costs no berry.
    EXPECT_EQ(saved(run, "xp"), 22);
    EXPECT_EQ(saved(run, "coins"), 23);
    EXPECT_EQ(saved(run, "energy"), 10);
    EXPECT_EQ(saved(run, "maxEnergy"), 10);
    EXPECT_EQ(saved(run, "tutorial"), 1);
    EXPECT_EQ(saved(run, "tutorial_app_0"), 1);
    EXPECT_EQ(saved(run, "cp_right_0"), 5);
    EXPECT_EQ(saved(run, "levelUp"), 0);
    EXPECT_NE(journal(run).find("\"name\":\"initTuneTracking\""), std::string::npos);
}

}  // namespace
}  // namespace e2e
