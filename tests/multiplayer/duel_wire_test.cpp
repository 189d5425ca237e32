// The duel protocol on the real wire: a small match scene runs the machine
// with the engine's scheduler and clock and sends through the game-services
// module; the scripted peer sits behind the recording host, reading the
// ("mp", "sendMessage") commands and answering with ("mp", "onReceivedMessage")
// events. This is the way the match scene and its tests plug the two together.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "foundation/Storage.h"
#include "foundation/Utils.h"
#include "multiplayer/DuelProtocol.h"
#include "multiplayer/MultiplayerContentHelper.h"
#include "multiplayer/MultiplayerGame.h"
#include "platform/MultiplayerModule.h"
#include "platform/PlatformBridge.h"
#include "tests/multiplayer/DuelContent.h"
#include "tests/support/DuelPeer.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace {

using P = DuelProtocol;
using Peer = DuelPeer;

// The protocol's half of a match scene: timers on the scene, messages through the module.
class WireMatch : public MultiplayerGame, public DuelProtocol::Delegate {
public:
    static WireMatch* create() { return engine::createAutoreleased<WireMatch>(); }

    bool init() override {
        if (!engine::Scene::init()) return false;
        P::Config config;
        config.ownLook = Utils::b64Encode("2,-1,-1,-1,-1,0,");
        _protocol = std::make_unique<DuelProtocol>(*this, config);
        _protocol->start(engine::Clock::frameTime());
        return true;
    }
    void getResponse(const std::string& msg, const std::string& data) override {
        _protocol->receive(msg, data, engine::Clock::frameTime());
    }

    DuelProtocol& protocol() { return *_protocol; }
    std::vector<std::string> calls;
    const MultiplayerContentHelper* set() const { return _set.get(); }

    void sendDuelMessage(const std::string& msg, const std::string& data) override {
        vn::MultiplayerModule::sendMessage(msg, data);
    }
    void startTimer(P::Timer timer, float interval, unsigned int repeat, float delay) override {
        schedule([this, timer](float) { _protocol->onTimer(timer, engine::Clock::frameTime()); }, interval, repeat,
                 delay, P::timerName(timer));
    }
    void stopTimer(P::Timer timer) override { unschedule(P::timerName(timer)); }
    void prepareMatch(DuelGameMode mode, std::unique_ptr<MultiplayerContentHelper> set) override {
        calls.push_back("prepare " + std::to_string(mode));
        _set = std::move(set);
    }
    void showOpponentLook(const std::string& plainLook) override { calls.push_back("look " + plainLook); }
    void opponentAnswered(bool right, int) override { calls.push_back(right ? "answer 1" : "answer 0"); }
    void matchLost(P::Loss why) override { calls.push_back(std::string("lost ") + P::lossName(why)); }
    void rematchNews(P::RematchNews) override { calls.push_back("news"); }
    void startRematch() override { calls.push_back("rematch"); }
    int keepAliveSeconds() override { return 0; }

protected:
    VQ_CREATABLE;
    WireMatch() = default;

private:
    std::unique_ptr<DuelProtocol> _protocol;
    std::unique_ptr<MultiplayerContentHelper> _set;
};

class DuelWireTest : public dueltest::DuelContentTest {
protected:
    void SetUp() override {
        DuelContentTest::SetUp();
        dueltest::addDuelContent();
        vn::PlatformBridge::clearCallbacks();
        vn::MultiplayerModule::reset();
        Storage::init("duelWireTest");
        vn::MultiplayerModule::init();
    }
    void TearDown() override {
        vn::MultiplayerModule::reset();
        vn::PlatformBridge::clearCallbacks();
        DuelContentTest::TearDown();
    }

    WireMatch* startMatch(DuelPeerLink& link) {
        auto* match = WireMatch::create();
        harness.runWithScene(match);
        link.start();
        return match;
    }

    std::vector<std::string> wireTexts() const {
        std::vector<std::string> texts;
        for (const auto& command : host.commands("mp", "sendMessage")) texts.push_back(command.data);
        return texts;
    }

    engine::testing::EngineHarness harness;
    vn::testing::RecordingHost host;
    engine::testing::LogCapture log;
};

size_t countOf(const std::vector<std::string>& calls, const std::string& prefix) {
    size_t n = 0;
    for (const auto& call : calls) n += call.starts_with(prefix) ? 1 : 0;
    return n;
}

TEST_F(DuelWireTest, WholeMatchAgainstACopyOnTheWire) {
    Peer::Options options = Peer::Options::honestHost();
    options.mode = GAMEMODE_QUIZ;
    DuelPeerLink link(host, options);
    WireMatch* match = startMatch(link);
    harness.advance(3.0);

    const auto texts = wireTexts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], R"({"msg":"initMP", "data":""})");
    EXPECT_EQ(link.peer().receivedCount(P::kInitMPOkay), 1u);
    EXPECT_EQ(link.peer().receivedCount(P::kDecideRoll), 1u);
    const std::string look = R"({"msg":"sendAvatar", "data":")" + Utils::b64Encode("2,-1,-1,-1,-1,0,") + R"("})";
    EXPECT_EQ(std::count(texts.begin(), texts.end(), look), 1);
    EXPECT_EQ(match->protocol().getRole(), P::Role::Guest);
    EXPECT_EQ(match->calls, (std::vector<std::string>{"look 1,-1,-1,-1,-1,0,", "prepare 1"}));
    ASSERT_TRUE(match->set());
    EXPECT_EQ(match->set()->getIdList(), link.peer().idList());

    match->protocol().gameStarted(engine::Clock::frameTime());
    for (const bool right : {true, false, true, true, true}) {
        harness.advance(2.0);
        match->protocol().sendProgress(right);
    }
    harness.advance(20.0);
    EXPECT_EQ(countOf(match->calls, "answer"), 5u);
    EXPECT_EQ(link.peer().answersReceived(), 5);
    EXPECT_EQ(countOf(match->calls, "lost"), 0u);
    EXPECT_EQ(host.commands("mp", "sendMessage").back().data, R"({"msg":"keepalive", "data":"0"})");
    EXPECT_TRUE(host.malformedCommands().empty());
}

TEST_F(DuelWireTest, WallClockJumpDoesNotLoseAMatchThatTalks) {
    DuelPeerLink link(host, Peer::Options::honestGuest());
    WireMatch* match = startMatch(link);
    harness.advance(6.0);
    engine::Clock::setWallTime(engine::Clock::wallTime() + 3600.0);
    harness.advance(20.0);
    EXPECT_EQ(countOf(match->calls, "lost"), 0u);
    EXPECT_EQ(match->protocol().getRole(), P::Role::Host);
    EXPECT_EQ(link.peer().receivedCount(P::kSetup), 1u);
}

TEST_F(DuelWireTest, WallClockSetBackDoesNotKeepASilentMatchAlive) {
    DuelPeerLink link(host, Peer::Options::silentPeer());
    WireMatch* match = startMatch(link);
    harness.advance(3.0);
    engine::Clock::setWallTime(engine::Clock::wallTime() - 86400.0);
    harness.advance(11.5);
    EXPECT_EQ(countOf(match->calls, "lost"), 0u);
    harness.advance(1.6);
    EXPECT_EQ(match->calls, (std::vector<std::string>{"lost silence"}));
}

}  // namespace
