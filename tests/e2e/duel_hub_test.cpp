// The duel road through the hub, played by the program against the desktop
// host's local game services: nobody else plays on this machine, so the
// random search ends in a duel against the computer, a rematch follows and
// "Übersicht" goes back to the lobby; the save holds what the duels paid.

#include <string>

#include "tests/e2e/e2e_fixture.h"

namespace e2e {
namespace {

using app::testing::writeSave;

/// A level-4 player (150 experience points) who has seen the lobby's first bubbles.
engine::ValueMap levelFourSave() {
    engine::ValueMap save = returningPlayerSave();
    const engine::ValueMap changes = {
        {"xp", 150},        {"ach_points", 150}, {"leader_level", 4}, {"coins", 60},        {"teaser_2", 1},
        {"teaser_3", 1},    {"teaser_4", 1},     {"tut_cat_tut", 1},  {"tut_back_first", 1},
    };
    for (const auto& [key, value] : changes) save[key] = value;
    return save;
}

TEST_F(PlayThroughTest, TheHubLogsInARandomSearchEndsInComputerDuelsOfBothModesAndTheLobbyFollows) {
    ProgramRun run = prepare("duel_hub.script");
    // This seed gives a lost quiz duel first and a won top-answer rematch (the script checks both).
    run.setSeed(1);
    ASSERT_TRUE(writeSave(run.writableDir(), levelFourSave()));
    play(run, "duel_hub.script");
    expectShots(run, {"01_hub_logged_out.png", "02_hub_logged_in.png", "03_wait.png", "04_quiz_start.png",
                      "05_quiz_result.png", "06_top_answer_start.png", "07_top_answer_result.png",
                      "08_buttons.png", "09_lobby.png"});

    // Two berries for two duels, one back for the win; 1 + 5 experience points; 3 coins for the win.
    EXPECT_EQ(saved(run, "energy"), 9);
    EXPECT_EQ(saved(run, "coins"), 63);
    EXPECT_EQ(saved(run, "xp"), 156);
    EXPECT_EQ(saved(run, "ach_mpgames"), 2);
    EXPECT_EQ(saved(run, "leader_mpgames"), 2);

    const std::string log = journal(run);
    EXPECT_NE(log.find("\"login\""), std::string::npos);
    EXPECT_NE(log.find("\"randomEnemy\""), std::string::npos);
    EXPECT_NE(log.find("\"resetRandomEnemyFlag\""), std::string::npos) << "the search ends with the services";
    EXPECT_NE(log.find("\"uploadAchievement\""), std::string::npos) << "the login uploads the achievements";
    EXPECT_EQ(log.find("\"sendMessage\""), std::string::npos) << "the computer hears nothing";
    EXPECT_EQ(log.find("\"disconnectMp\""), std::string::npos);
}

}  // namespace
}  // namespace e2e
