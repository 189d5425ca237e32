// The single-player loop on the real game, drawn through headless GL: start
// screen -> tutorial -> its first round -> result -> lobby -> a round from
// the play button -> result -> lobby, and a second start on the same save
// straight into the lobby and round again. Every screen is saved to
// <build>/test-screenshots/lobby_loop/ for looking at.
//
// The loop is played at level 1: the experience is put back before each
// round from the lobby, so that no level-up or level-2 tutorial takes the
// road elsewhere.

#include <filesystem>
#include <string>

#include "foundation/StartScene.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "quiz/AnswerBox.h"
#include "quiz/GameBase.h"
#include "tests/lobby/lobby_fixture.h"

namespace lobbytest {
namespace {

namespace fs = std::filesystem;

// Half the phone's frame: every frame of the loop is drawn, a quarter of
// the pixels keeps that quick.
GameHarness::Options withGL() {
    GameHarness::Options options;
    options.offscreenGL = true;
    options.frameSize = engine::Size(360.f, 640.f);
    options.dpi = 160.f;
    return options;
}
constexpr double kStep = 0.25;
// The tutorial's play button shows 11.3 s after it starts, this share of the
// screen height up.
constexpr double kTutorialSeconds = 12.0;
constexpr float kTutorialButtonShare = 0.15f;
// Seconds between taps on a tile: a judged pair and the next pair's flight.
constexpr double kTapEvery = 4.0;
// A round, its result screen and the way back take far less than this.
constexpr double kRoundLimit = 90.0;

class LobbyLoopTest : public LobbyTest {
protected:
    LobbyLoopTest() : LobbyTest(withGL()) {}

    void SetUp() override {
        LobbyTest::SetUp();
        if (!game.hasGL()) GTEST_SKIP() << "no headless GL here";
        _dir = fs::path(GameHarness::screenshotFolder()) / "lobby_loop";
        fs::create_directories(_dir);
    }

    void shot(const std::string& name) { EXPECT_TRUE(game.screenshot((_dir / (name + ".png")).string())) << name; }

    /// Plays the running round to its end by tapping the left tile, leaves
    /// its result screen by its continue button when there is one, and
    /// returns once the lobby runs (false after the limit).
    bool playRoundIntoTheLobby(const std::string& shotPrefix) {
        bool resultShot = false;
        double sinceTap = kTapEvery;
        for (double t = 0.0; t < kRoundLimit; t += kStep) {
            if (game.runningSceneType() == "Lobby") return true;
            if (auto* round = game.runningSceneAs<GameBase>()) {
                if (!round->isGameOver()) {
                    if (sinceTap >= kTapEvery && !round->getTiles().empty()) {
                        game.tap(engine::testing::EngineHarness::worldCenter(round->getTiles().front()));
                        sinceTap = 0.0;
                    }
                } else if (engine::Node* result = game.findNode(GameBase::kResultScreenName);
                           result && Utils::isNodeVisibleInSceneGraph(result)) {
                    if (!resultShot) {
                        game.advance(1.0);
                        shot(shotPrefix + "_result");
                        resultShot = true;
                    }
                    engine::Node* leave = game.findNode(std::string(GameBase::kResultScreenName) + "/_buttonGiveUp");
                    if (leave && Utils::isNodeVisibleInSceneGraph(leave)) game.tap(touchCentreOf(leave));
                }
            }
            game.advance(kStep);
            sinceTap += kStep;
        }
        return false;
    }

    /// From the lobby: the play button, the berry's flight, the walk, the round.
    void playFromTheLobby(const std::string& shotPrefix) {
        User::setXP(0);
        ASSERT_EQ(game.runningSceneType(), "Lobby");
        game.advance(0.5);
        shot(shotPrefix + "_lobby");
        ASSERT_TRUE(game.tap("_navi/_gameNode"));
        game.advance(0.6);
        shot(shotPrefix + "_berry");
        game.advance(1.6);
        ASSERT_EQ(game.runningSceneType(), GameBase::kSceneName);
        game.advance(4.5);
        shot(shotPrefix + "_round");
        ASSERT_TRUE(playRoundIntoTheLobby(shotPrefix));
    }

    fs::path _dir;
};

TEST_F(LobbyLoopTest, StartTutorialRoundResultLobbyRoundResultLobbyAndASecondStart) {
    const int energy = User::getEnergy();
    game.advance(1.5);
    shot("1_start");
    ASSERT_TRUE(game.tap(StartScene::kPlayButtonName));
    game.advance(0.5);
    ASSERT_EQ(game.runningSceneType(), "TutorialStart");
    // The squirrel wakes, greets and offers its play button low in the middle.
    game.advance(kTutorialSeconds);
    shot("1_tutorial");
    game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, kTutorialButtonShare * DISPLAY_HEIGHT));
    game.advance(4.5);
    ASSERT_EQ(game.runningSceneType(), GameBase::kSceneName);
    shot("1_first_round");
    game.tap(engine::Vec2(0.5f * DISPLAY_WIDTH, 0.5f * DISPLAY_HEIGHT));  // the first game's hint
    ASSERT_TRUE(playRoundIntoTheLobby("1_first_round"));
    EXPECT_EQ(User::getEnergy(), energy) << "the tutorial's game is free";

    playFromTheLobby("2");
    EXPECT_EQ(User::getEnergy(), energy - 1);
    game.advance(0.5);
    shot("3_lobby_again");

    ASSERT_TRUE(game.restart());
    game.advance(1.5);
    ASSERT_TRUE(game.tap(StartScene::kPlayButtonName));
    game.advance(0.5);
    ASSERT_EQ(game.runningSceneType(), "Lobby") << "the tutorial is done";
    playFromTheLobby("4_second_start");
    EXPECT_EQ(User::getEnergy(), energy - 2);
    game.advance(0.5);
    shot("5_lobby_again");
}

}  // namespace
}  // namespace lobbytest
