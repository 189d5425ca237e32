// The duel road through the hub, played by the program against the desktop
// host's local game services: nobody else plays on this machine, so the
// random search ends in a duel against the computer.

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

TEST_F(PlayThroughTest, TheHubLogsInAndARandomSearchEndsInAComputerDuel) {
    const ProgramRun run = prepare("duel_hub.script");
    ASSERT_TRUE(writeSave(run.writableDir(), levelFourSave()));
    play(run, "duel_hub.script");
    expectShots(run, {"01_hub_logged_out.png", "02_hub_logged_in.png", "03_wait.png"});
    const std::string log = journal(run);
    EXPECT_NE(log.find("\"randomEnemy\""), std::string::npos);
    EXPECT_NE(log.find("\"resetRandomEnemyFlag\""), std::string::npos);
    EXPECT_NE(log.find("\"uploadAchievement\""), std::string::npos) << "the login uploads the achievements";
}

}  // namespace
}  // namespace e2e
