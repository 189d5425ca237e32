// The roads into and out of the lobby played by the built program, headless,
// as CI and the demos run it: a first start through the tutorial into its
// first game, then a second start on the same save straight into the lobby,
// its dialogs and a round from its play button. Each screen is saved as a
// picture in <build>/test-screenshots/lobby_playthrough/shots/ for looking at.
// The whole loop through the result screen is played in lobby_loop_test.cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using app::testing::ProgramResult;

class LobbyPlaythroughTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(app::testing::programBinary().empty()) << "build the varnokquiz target first";
        _dir = app::testing::freshScreenshotFolder("lobby_playthrough");
    }

    ProgramResult play(const std::string& script) {
        return app::testing::ProgramRun(_dir).setSeed(7).play(app::testing::sourceScript("lobby", script));
    }

    void expectShots(std::initializer_list<const char*> names) {
        for (const char* name : names)
            EXPECT_EQ(app::testing::pngSize(_dir / "shots" / name), std::make_pair(720u, 1280u)) << name;
    }

    fs::path _dir;
};

TEST_F(LobbyPlaythroughTest, FirstStartThroughTheTutorialSecondStartIntoTheLobbyAndARound) {
    const ProgramResult first = play("lobby_first_start.script");
    ASSERT_EQ(first.status, 0) << first.stderrText;
    expectShots({"first_01_start.png", "first_02_tutorial.png", "first_03_round.png"});

    const ProgramResult second = play("lobby_second_start.script");
    ASSERT_EQ(second.status, 0) << second.stderrText;
    expectShots({"second_01_lobby.png", "second_02_noshop.png", "second_03_leave.png", "second_04_berry.png",
                 "second_05_round.png"});
}

}  // namespace
