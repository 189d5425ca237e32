// A duel against the computer played through the built program from the
// lobby: its start screen, five questions, the wait for the computer, the
// payout and the way back. Nothing of it goes to the game services.

#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

using app::testing::writeSave;

TEST_F(PlayThroughTest, ADuelAgainstTheComputerFromTheLobbyAndBack) {
    const ProgramRun run = prepare("duel_computer.script");
    ASSERT_TRUE(writeSave(run.writableDir(), returningPlayerSave()));
    play(run, "duel_computer.script");
    expectShots(run, {"01_start_screen.png", "02_first_question.png", "03_nut_bar.png", "04_waiting.png",
                      "05_result.png", "06_buttons.png"});

    EXPECT_EQ(saved(run, "ach_mpgames"), 1);
    EXPECT_EQ(saved(run, "leader_mpgames"), 1);
    EXPECT_GT(saved(run, "xp"), 22) << "every outcome but a lost connection pays experience";
    EXPECT_GE(saved(run, "energy"), 9);
    const std::string log = journal(run);
    EXPECT_EQ(log.find("\"name\":\"sendMessage\""), std::string::npos) << log;
    EXPECT_EQ(log.find("\"name\":\"disconnectMp\""), std::string::npos);
}

}  // namespace
}  // namespace e2e
