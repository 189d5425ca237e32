// How a round is reached and what reaches it: the start screen's route for a
// new player (through the tutorial stand-in, carrying the avatar), the lobby's
// play road, and the host's store rating while the round runs.

#include <gtest/gtest.h>

#include "foundation/Avatar.h"
#include "foundation/StartScene.h"
#include "foundation/Storage.h"
#include "lobby/Lobby.h"
#include "quiz/GameBase.h"
#include "quiz/TempGameContent.h"
#include "quiz/TutorialStart.h"
#include "tests/quiz/game_fixture.h"

namespace gametest {
namespace {

// Follows the ways into a round and one message that arrives during it. The first two tests change
// scenes as the app does, check the type of the running scene and look for the handed-over avatar
// under the round's overlay by its node path. The last one sends a host event into an open round
// and reads the outcome from Storage.
TEST_F(GameRoundTest, NewPlayerReachesTheFirstGameWithTheCarriedAvatar) {
    game.advance(1.2);
    ASSERT_TRUE(game.tap(StartScene::kPlayButtonName));
    game.advance(0.1);
    ASSERT_EQ(game.runningSceneType(), "TutorialStart");
    game.advance(TutorialStart::kButtonTime + 0.1);
    ASSERT_TRUE(game.tap(TutorialStart::kButtonName));
    game.advance(0.1);
    ASSERT_EQ(game.runningSceneType(), "GameScene");
    EXPECT_EQ(Storage::read("tutorial", 0), 1);
    auto* scene = game.runningSceneAs<GameBase>();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->isTutorial());
    EXPECT_EQ(scene->getContent()->getQuestion(), "Pizzabelag");
    auto* carried = dynamic_cast<Avatar*>(game.findNode("_explainScreen/_avatar"));
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->getPosition(), engine::Vec2(360.f, 640.f));
    EXPECT_EQ(carried->getMood(), Avatar::MOOD_DEFAULT);
    // One reference left: the overlay's.
    EXPECT_EQ(carried->getReferenceCount(), 1u);
}

TEST_F(GameRoundTest, TheLobbysPlayRoadHandsItsAvatarToTheRound) {
    // Both flags are set before the lobby exists, so the round it starts is an ordinary one whose
    // overlay goes away without taps.
    Storage::write("tutorial", 1);
    Storage::write("tutorial_app_0", true);
    Lobby* lobby = Lobby::create();
    ASSERT_NE(lobby, nullptr);
    game.director()->replaceScene(lobby);
    game.frames(2);
    lobby->switchToGame();
    game.frames(2);
    ASSERT_EQ(game.runningSceneType(), "GameScene");
    auto* carried = dynamic_cast<Avatar*>(game.findNode("_explainScreen/_avatar"));
    ASSERT_NE(carried, nullptr);
    // The overlay and the opening of the first pair take 3.85 s; the extra 0.1 s makes the check
    // independent of the exact frame.
    game.advance(kOverlaySeconds + 0.1);
    EXPECT_EQ(game.findNode("_explainScreen"), nullptr);
    EXPECT_FALSE(game.runningSceneAs<GameBase>()->actionsRunning()) << "the first pair is open";
}

TEST_F(GameRoundTest, HostRatingIsStoredForTheRoundsQuestion) {
    GameBase* scene = startOpenRound();
    const std::string question = scene->getContent()->getQuestion();
    // The event carries only the rating. The question it belongs to must come from the running
    // round, whose text forms the key.
    game.sendHostEvent("platform", "onRated", "{\"rating\": 4}");
    EXPECT_EQ(Storage::read(TempGameContent::ratingKey(question), 0), 4);
}

}  // namespace
}  // namespace gametest
