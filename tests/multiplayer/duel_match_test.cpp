// Duel matches played through the launched game: the scene's set-up and
// rounds against the scripted peer or the computer, tapped like a player.

#include <string>

#include <gtest/gtest.h>

#include "engine/nodes/Label.h"
#include "foundation/Storage.h"
#include "lobby/Achievements.h"
#include "tests/multiplayer/DuelMatchFixture.h"

namespace dueltest {
namespace {

TEST_F(DuelMatchTest, ComputerMatchFromStartToTheLobby) {
    MultiplayerGame* scene = startComputer();
    game.advance(kComputerStart);
    for (int i = 0; i < 5; ++i) answer(scene, i % 2 == 0);
    game.advance(40.0);
    ASSERT_TRUE(scene->hasEnded());
    ASSERT_TRUE(scene->getResultscreen()->isVisible());
    tapButton(scene->getResultscreen()->getSettleButton());
    game.advance(8.0);
    tapButton(scene->getResultscreen()->getOverviewButton());
    game.advance(5.0);
    EXPECT_EQ(game.runningSceneType(), "Lobby");
    EXPECT_EQ(game.host().count("mp", "sendMessage"), 0u);
}

}  // namespace
}  // namespace dueltest
