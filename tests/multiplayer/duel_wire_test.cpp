// The duel protocol on the real wire: the match scene runs the machine with
// the engine's scheduler and clock and sends through the game-services
// module; the scripted peer sits behind the recording host, reading the
// ("mp", "sendMessage") commands and answering with ("mp", "onReceivedMessage")
// events.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "foundation/Avatar.h"
#include "foundation/Utils.h"
#include "multiplayer/DuelProtocol.h"
#include "multiplayer/MultiplayerContentHelper.h"
#include "tests/multiplayer/DuelMatchFixture.h"

namespace {

using P = DuelProtocol;
using Peer = DuelPeer;

class DuelWireTest : public dueltest::DuelMatchTest {
protected:
    // Reads the recorder afresh on each call, so a list taken earlier does not grow with later
    // sends. Call it after the time step whose messages matter.
    std::vector<std::string> wireTexts() {
        std::vector<std::string> texts;
        for (const auto& command : game.host().commands("mp", "sendMessage")) texts.push_back(command.data);
        return texts;
    }
};

TEST_F(DuelWireTest, HandshakeAndSetArriveByteExact) {
    Peer::Options options = Peer::Options::honestHost();
    options.mode = GAMEMODE_QUIZ;
    MultiplayerGame* match = startNetworked(options);
    game.advance(3.0);

    const auto texts = wireTexts();
    ASSERT_GE(texts.size(), 3u);
    // Exact text, down to the blank after the comma; an equivalent JSON with other spacing fails
    // here.
    EXPECT_EQ(texts[0], R"({"msg":"initMP", "data":""})");
    EXPECT_EQ(link->peer().receivedCount(P::kInitMPOkay), 1u);
    EXPECT_EQ(link->peer().receivedCount(P::kDecideRoll), 1u);
    // The expected text is built from the match's own avatar, and the count of exactly 1 also
    // fails on a repeated send.
    const std::string look = R"({"msg":"sendAvatar", "data":")" + match->getPlayerAvatar()->getAvatarAsString() + R"("})";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), look), 1);
    EXPECT_EQ(match->getProtocol()->getRole(), P::Role::Guest);
    ASSERT_NE(match->getContentHelper(), nullptr);
    EXPECT_EQ(match->getContentHelper()->getIdList(), link->peer().idList());
    EXPECT_EQ(match->getAnswerBoxes().size(), 4u);
    ASSERT_NE(match->getEnemyAvatar(), nullptr);
    EXPECT_TRUE(game.host().malformedCommands().empty());

    game.advance(2.5);
    // 5.5 s have passed since the start, and the value still counts whole seconds of the question.
    EXPECT_EQ(game.host().commands("mp", "sendMessage").back().data, R"({"msg":"keepalive", "data":"17"})")
        << "the seconds left of the question on screen, which waits for the start";
}

TEST_F(DuelWireTest, WallClockJumpDoesNotLoseAMatchThatTalks) {
    MultiplayerGame* match = startNetworked(Peer::Options::honestGuest());
    game.advance(6.0);
    // One hour forward in a single step: a silence measured on the wall clock would far exceed the
    // limit, although the peer keeps answering.
    engine::Clock::setWallTime(engine::Clock::wallTime() + 3600.0);
    game.advance(20.0);
    EXPECT_FALSE(match->isConnectionLost());
    EXPECT_EQ(match->getProtocol()->getRole(), P::Role::Host);
    // A second setup would mean that the jump had restarted the handshake.
    EXPECT_EQ(link->peer().receivedCount(P::kSetup), 1u);
}

TEST_F(DuelWireTest, WallClockSetBackDoesNotKeepASilentMatchAlive) {
    MultiplayerGame* match = startNetworked(Peer::Options::silentPeer());
    game.advance(3.0);
    engine::Clock::setWallTime(engine::Clock::wallTime() - 86400.0);
    // 3.0 + 11.5 = 14.5 s of silence is still allowed, while 14.5 + 1.6 = 16.1 s is not, so the
    // limit is pinned between the two. A deadline on the wall clock would now lie a day further
    // off.
    game.advance(11.5);
    EXPECT_FALSE(match->isConnectionLost());
    game.advance(1.6);
    EXPECT_TRUE(match->isConnectionLost());
}

}  // namespace
