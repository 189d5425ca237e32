// The duel's message exchange without a scene: the handshake and the host
// decision, the host's set reaching the guest, the keepalive and the 14 s
// rule, the set-up time-out, the rematch in all its orders, the computer
// match. The other side is a second machine or a scripted copy that follows
// the duel rules word for word.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/Utils.h"
#include "tests/multiplayer/DuelContent.h"
#include "tests/multiplayer/DuelRig.h"
#include "tests/support/engine/LogCapture.h"

namespace {

using dueltest::DuelRig;
using dueltest::DuelSide;
using P = DuelProtocol;
using Peer = DuelPeer;

// Base of the tests below: it supplies the questions from which the sets are built and records the
// log.
class DuelProtocolTest : public dueltest::DuelContentTest {
protected:
    // The base class sets up first, since the duel content is added on top of what it prepares.
    void SetUp() override {
        DuelContentTest::SetUp();
        dueltest::addDuelContent();
    }

    // As a member it listens from before SetUp until the test is over, so warnings from any step
    // can be looked up.
    engine::testing::LogCapture log{engine::LogLevel::Warning};
};

// The configuration holds the look in Base64, while a side notes the received look as plain text;
// this builds the note to expect on the other side.
std::string plainLookOf(const DuelProtocol::Config& config) { return "look " + Utils::b64Decode(config.ownLook); }

// The messages a side sent, without the repeating keepalives and handshake calls.
std::vector<std::string> namesSent(const DuelSide& side) {
    std::vector<std::string> names;
    for (const auto& message : side.sent()) {
        // How often these three are sent depends on latency and on the length of the match.
        // Without them the rest is a fixed sequence that can be compared as a whole.
        if (message.msg != P::kKeepAlive && message.msg != P::kInitMP && message.msg != P::kInitMPOkay) {
            names.push_back(message.msg);
        }
    }
    return names;
}

// --- handshake and host ------------------------------------------------------------------

TEST_F(DuelProtocolTest, CrossingHandshakeDecidesExactlyOneHostAndBothPlayTheSameSet) {
    // From immediate delivery to more than a second each way, so that handshake calls and rolls
    // cross in different orders. Three seeds per latency vary the rolls.
    for (const double latency : {0.0, 0.05, 0.6, 1.7}) {
        for (const uint32_t seed : {1u, 2u, 3u}) {
            engine::Random::seed(seed);
            DuelProtocol::Config b = DuelRig::ownConfig();
            // The second side gets a look of its own, otherwise a side that received its own look
            // back would go unnoticed.
            b.ownLook = Utils::b64Encode("1,-1,-1,-1,-1,0,");
            DuelRig rig(DuelRig::ownConfig(), b);
            rig.latency = latency;
            // Two right answers in five, a different number from the first side's four, so the
            // counts below also show whose answers arrived where.
            rig.other().answers = {false, false, true, false, true};
            rig.advance(60.0);
            const std::string where = "latency " + std::to_string(latency) + " seed " + std::to_string(seed);
            DuelSide& a = rig.game();
            DuelSide& o = rig.other();
            for (DuelSide* side : {&a, &o}) {
                EXPECT_EQ(side->sentCount(P::kDecideRoll), 1u) << where;
                EXPECT_EQ(side->sentCount(P::kSendAvatar), 1u) << where;
                EXPECT_EQ(side->count("prepare"), 1u) << where;
                EXPECT_EQ(side->count("lost"), 0u) << where;
                EXPECT_EQ(side->machine().getState(), P::State::Ended) << where;
            }
            // Which side hosts depends on the rolls, so the roles are read from the result and the
            // message sequences are checked by role.
            DuelSide& host = a.machine().getRole() == P::Role::Host ? a : o;
            DuelSide& guest = &host == &a ? o : a;
            EXPECT_EQ(guest.machine().getRole(), P::Role::Guest) << where;
            EXPECT_GT(host.machine().getOwnRoll(), guest.machine().getOwnRoll()) << where;
            EXPECT_EQ(namesSent(host), (std::vector<std::string>{P::kDecideRoll, P::kSendAvatar, P::kSetupGameMode,
                                                                 P::kSetup, P::kProgress, P::kProgress, P::kProgress,
                                                                 P::kProgress, P::kProgress}))
                << where;
            // The mode and the set are the host's business alone; a guest that sent them too could
            // replace the set under the other side.
            EXPECT_EQ(guest.sentCount(P::kSetupGameMode) + guest.sentCount(P::kSetup), 0u) << where;
            // The note contains the mode and the id list, so equal notes mean the same questions
            // in the same order.
            EXPECT_EQ(a.first("prepare"), o.first("prepare")) << where;
            EXPECT_EQ(a.first("look"), plainLookOf(b)) << where;
            EXPECT_EQ(o.first("look"), plainLookOf(DuelRig::ownConfig())) << where;
            // Notes are counted by their beginning: "answer" finds the right and the wrong ones,
            // "answer 1" the right ones.
            EXPECT_EQ(a.count("answer"), 5u) << where;
            EXPECT_EQ(a.count("answer 1"), 2u) << where << ": the other side's two right answers";
            EXPECT_EQ(o.count("answer 1"), 4u) << where;
            // Every "initMP" got its answer, and the repetition stopped with the first answer.
            EXPECT_EQ(a.sentCount(P::kInitMPOkay), o.sentCount(P::kInitMP)) << where;
            // An answer takes a round trip of twice the latency, and the calls go on until it
            // arrives. At 1.7 s this allows 3 + 2 = 5 calls, with immediate delivery 2.
            EXPECT_LE(a.sentCount(P::kInitMP), static_cast<size_t>(2 * latency) + 2) << where;
        }
    }
}

// The opponent's roll may overtake the handshake. It is then kept, the poll goes on without
// deciding, and the own roll follows with the first "initMPOkay". After that the roll is final.
TEST_F(DuelProtocolTest, RollBeforeTheOwnHandshakeWaitsForTheOwnRollThenDecidesOnce) {
    DuelRig rig(Peer::Options::silentPeer());
    // Arrives before any "initMPOkay", so there is no own roll yet to compare it with.
    rig.deliver(P::kDecideRoll, "5");
    rig.advance(2.5);
    DuelProtocol& machine = rig.game().machine();
    EXPECT_EQ(machine.getRole(), P::Role::Undecided);
    EXPECT_EQ(machine.getEnemyRoll(), 5);
    EXPECT_TRUE(rig.game().timerRunning(P::Timer::DecideRoll)) << "the poll waits for the own roll";
    rig.deliver(P::kInitMPOkay, "");
    // The roll is drawn as soon as the handshake is answered, without waiting for the next poll.
    EXPECT_GE(machine.getOwnRoll(), 0);
    rig.advance(1.2);
    // The rest of the test needs the game to win the roll. Should another seed or another order of
    // draws change that, the test stops here with this reason.
    ASSERT_GT(machine.getOwnRoll(), 5) << "the default seed rolls high";
    EXPECT_EQ(machine.getRole(), P::Role::Host);
    EXPECT_FALSE(rig.game().timerRunning(P::Timer::DecideRoll));
    EXPECT_EQ(namesSent(rig.game()),
              (std::vector<std::string>{P::kDecideRoll, P::kSendAvatar, P::kSetupGameMode, P::kSetup}));
    EXPECT_EQ(rig.game().count("prepare"), 1u);

    // A late answer to an earlier "initMP" draws no new roll and sends nothing.
    const int roll = machine.getOwnRoll();
    // Repeated "initMP" calls can bring several answers. Were each of them to draw anew, the two
    // sides could compare different rolls and disagree about the host.
    const size_t before = namesSent(rig.game()).size();
    rig.deliver(P::kInitMPOkay, "");
    rig.advance(1.0);
    EXPECT_EQ(machine.getOwnRoll(), roll);
    EXPECT_EQ(namesSent(rig.game()).size(), before);
}

// Builds the set a second time from the id list the peer sent, and compares it with the game's set
// question by question; a different order would have the two players answer different questions in
// the same round.
TEST_F(DuelProtocolTest, GuestRebuildsTheHostsSetInItsOrder) {
    for (const int mode : {GAMEMODE_QUIZ, GAMEMODE_TOPANSWER}) {
        Peer::Options host = Peer::Options::honestHost();
        host.mode = mode;
        DuelRig rig(host);
        rig.advance(3.0);
        ASSERT_TRUE(rig.peer().isHost());
        ASSERT_EQ(rig.game().machine().getRole(), P::Role::Guest);
        const std::string list = Utils::b64Decode(rig.peer().idList());
        EXPECT_EQ(rig.game().first("prepare"), "prepare " + std::to_string(mode) + " " + list);
        const auto expected = MultiplayerContentHelper::createFromIdList(static_cast<DuelGameMode>(mode), list);
        ASSERT_TRUE(expected && rig.game().set());
        for (int n = 0; n < 5; ++n) {
            EXPECT_EQ(rig.game().set()->getQuestion(n), expected->getQuestion(n)) << "mode " << mode << " round " << n;
        }
        // The answers must agree as well, since the questions alone do not tell which answers
        // stand with them.
        EXPECT_EQ(rig.game().set()->getAnswerPairs(), expected->getAnswerPairs());
    }
}

// The mode arrives as text. Anything but "1" is taken as the top answer mode, and text that is
// neither "0" nor "1" also leaves a warning in the log.
TEST_F(DuelProtocolTest, ModeTextOtherThanOneIsTopAnswer) {
    // The id list has to come from a top answer set, because that is the mode the game will read
    // it in.
    const auto top = MultiplayerContentHelper::create(GAMEMODE_TOPANSWER);
    ASSERT_TRUE(top);
    DuelRig rig(Peer::Options::silentPeer());
    rig.deliver(P::kInitMPOkay, "");
    // The highest possible roll makes the game the guest, and a guest is the side that accepts a
    // mode and a set.
    rig.deliver(P::kDecideRoll, std::to_string(P::kMaxRoll));
    rig.advance(0.3);
    ASSERT_EQ(rig.game().machine().getRole(), P::Role::Guest);
    rig.deliver(P::kSetupGameMode, "x");
    rig.deliver(P::kSetup, top->getIdList());
    EXPECT_EQ(rig.game().first("prepare"), "prepare 0 " + top->getIdListText());
    EXPECT_TRUE(log.contains("neither 0 nor 1"));
}

// On a tie the game rolls again and sends the new roll. The opponent may do the same or stay with
// its first one; both ways must lead to a single host, without a third roll.
TEST_F(DuelProtocolTest, TiedRollsAreRolledAgain) {
    struct Case {
        const char* name;
        bool opponentRollsAgain;
    };
    for (const Case c : {Case{"the opponent rolls again", true}, Case{"the opponent keeps its roll", false}}) {
        DuelRig rig(Peer::Options::silentPeer());
        DuelProtocol& machine = rig.game().machine();
        rig.deliver(P::kInitMPOkay, "");
        const int first = machine.getOwnRoll();
        // Sends the game's own roll back to it, which is a tie whatever the seed has drawn.
        rig.deliver(P::kDecideRoll, std::to_string(first));
        rig.advance(0.3);
        ASSERT_EQ(rig.game().sentCount(P::kDecideRoll), 2u) << c.name;
        const int second = machine.getOwnRoll();
        EXPECT_EQ(rig.game().sent().back().data, std::to_string(second)) << c.name;
        // The new roll must not be compared at once with the opponent's old one: an opponent that
        // also rolled again would compare different numbers.
        EXPECT_EQ(machine.getRole(), P::Role::Undecided) << c.name;
        if (c.opponentRollsAgain) {
            // Both sides of our kind rolled again: the two new rolls decide at the next poll.
            rig.deliver(P::kDecideRoll, std::to_string(second == 0 ? 1 : second - 1));
            rig.advance(0.3);
            // The delivered roll lies next to the new own one. With 7 the opponent has 6 and the
            // game hosts; with 0 it has 1, as there is nothing lower, and the game is the guest.
            EXPECT_EQ(machine.getRole(), second == 0 ? P::Role::Guest : P::Role::Host) << c.name;
        } else {
            // A copy without a tie-break keeps its roll; after three polls the new roll decides against it.
            rig.advance(1.9);
            // About 2.2 s after the tie, and the game still waits for a new roll from the
            // opponent. Little more than a second later it takes the old one as final.
            EXPECT_EQ(machine.getRole(), P::Role::Undecided) << c.name;
            rig.advance(1.2);
            EXPECT_EQ(machine.getRole(), second > first ? P::Role::Host : P::Role::Guest) << c.name;
        }
        EXPECT_EQ(rig.game().sentCount(P::kDecideRoll), 2u) << c.name;
    }
}

TEST_F(DuelProtocolTest, CopyThatTiesStillGetsExactlyOneHost) {
    for (const uint32_t seed : {1u, 2u, 3u, 4u}) {
        engine::Random::seed(seed);
        DuelRig rig(Peer::Options::hostile(Peer::Role::Host, Peer::Fault::EqualRoll));
        rig.advance(8.0);
        EXPECT_EQ(rig.game().sentCount(P::kDecideRoll), 2u);
        // Compares two truth values, so it demands that exactly one side is the host: neither both
        // nor none.
        EXPECT_NE(rig.peer().isHost(), rig.game().machine().getRole() == P::Role::Host);
        EXPECT_EQ(rig.game().count("prepare"), 1u);
        EXPECT_EQ(rig.game().count("lost"), 0u);
    }
}

// --- liveness -------------------------------------------------------------------------------

TEST_F(DuelProtocolTest, KeepaliveEverySecondFromFiveSecondsCarriesTheSecondsLeft) {
    DuelRig rig(Peer::Options::honestHost());
    // A value that is easy to recognise; it has to turn up as the text of each keepalive.
    rig.game().keepAliveValue = 12;
    rig.advance(4.9);
    EXPECT_EQ(rig.game().sentCount(P::kKeepAlive), 0u);
    // This leads to 11.1 s, just after the keepalive at 11 s: from 5 to 11 that makes seven.
    rig.advance(6.2);
    std::vector<double> times;
    for (const auto& message : rig.game().sent()) {
        if (message.msg != P::kKeepAlive) continue;
        EXPECT_EQ(message.data, "12");
        times.push_back(message.time);
    }
    ASSERT_EQ(times.size(), 7u) << "at 5, 6, ..., 11 s";
    EXPECT_NEAR(times.front(), 5.0, 0.05);
    for (size_t i = 1; i < times.size(); ++i) EXPECT_NEAR(times[i] - times[i - 1], 1.0, 0.05);

    rig.advance(60.0);
    ASSERT_EQ(rig.game().machine().getState(), P::State::Ended);
    const size_t atEnd = rig.game().sentCount(P::kKeepAlive);
    rig.advance(10.0);
    EXPECT_EQ(rig.game().sentCount(P::kKeepAlive), atEnd) << "no keepalive after the end sequence";
    // The opponent's own keepalives must have prevented a loss through the whole match, even in
    // stretches without answers.
    EXPECT_EQ(rig.game().count("lost"), 0u);
}

TEST_F(DuelProtocolTest, SilentOpponentLosesTheMatchAfterFourteenSeconds) {
    DuelRig rig(Peer::Options::silentPeer());
    // Nothing may be lost at 14.5 s, and by 16.1 s it must have happened: the rule says 14 s, and
    // the check that notices it runs at intervals.
    rig.advance(14.5);
    EXPECT_EQ(rig.game().count("lost"), 0u);
    rig.advance(1.6);
    // Compares the complete list, so it also shows that no look and no set was reported before the
    // loss.
    EXPECT_EQ(rig.game().calls(), (std::vector<std::string>{"lost silence"}));
    EXPECT_NEAR(rig.game().times("lost")[0], 15.0, 1.0);
    DuelProtocol& machine = rig.game().machine();
    EXPECT_TRUE(machine.isLost());
    // A lost opponent counts as gone, as after "leavingGame", so the result screen has nobody to
    // ask for a rematch.
    EXPECT_TRUE(machine.getRestartEnemyLeft());
    EXPECT_EQ(machine.getState(), P::State::Ended);
    // Nothing repeats after the loss: no "initMP", no keepalive, no second loss.
    const size_t sent = rig.game().sent().size();
    rig.advance(30.0);
    EXPECT_EQ(rig.game().sent().size(), sent);
    EXPECT_EQ(rig.game().count("lost"), 1u);
}

// Being logged out stops the sending but not the watch on the opponent; otherwise the player would
// wait for ever in a match that can no longer go on.
TEST_F(DuelProtocolTest, LoggedOutSendsNoKeepaliveButSilenceStillEndsTheWait) {
    DuelRig rig(Peer::Options::silentPeer());
    rig.advance(6.5);
    rig.game().machine().setLoggedIn(false);
    rig.advance(12.0);
    EXPECT_EQ(rig.game().sentCount(P::kKeepAlive), 2u) << "at 5 and 6 s only";
    EXPECT_EQ(rig.game().count("lost silence"), 1u);
}

// Keepalives satisfy the silence rule, so a second limit is needed for an opponent that answers
// the handshake and then never gets to a set. The steps at 19.5 and 20.5 s enclose that limit of
// 20 s.
TEST_F(DuelProtocolTest, StalledOpponentCannotHoldThePlayerOnTheStartScreen) {
    DuelRig rig(Peer::Options::hostile(Peer::Role::Host, Peer::Fault::StallAfterHandshake));
    rig.advance(19.5);
    EXPECT_EQ(rig.game().count("lost"), 0u) << "its keepalives keep it alive";
    rig.advance(1.0);
    EXPECT_EQ(rig.game().first("lost"), "lost setup timeout");
    EXPECT_EQ(rig.game().count("prepare"), 0u);

    // The counterpart: once the set and the look are there, the timer must be off, or it would end
    // a match in full play.
    DuelRig honest(Peer::Options::honestHost());
    honest.advance(3.0);
    EXPECT_FALSE(honest.game().timerRunning(P::Timer::SetupTimeout)) << "a prepared match with a look stops it";
}

// Three seconds of delay each way, with the peer in both roles. Slowness must not be taken for
// silence, and all five answers have to arrive on both sides.
TEST_F(DuelProtocolTest, SlowOpponentStillDuels) {
    for (const Peer::Role role : {Peer::Role::Host, Peer::Role::Guest}) {
        DuelRig rig(Peer::Options::slow(role, 3.0));
        rig.latency = 3.0;
        rig.advance(70.0);
        EXPECT_EQ(rig.game().count("lost"), 0u);
        EXPECT_EQ(rig.game().count("prepare"), 1u);
        EXPECT_EQ(rig.game().count("answer"), 5u);
        EXPECT_EQ(rig.peer().answersReceived(), 5);
        EXPECT_EQ(rig.game().machine().getState(), P::State::Ended);
    }
}

// --- rematch ------------------------------------------------------------------------------------

// A match played to its result screen.
void playToTheEnd(DuelRig& rig) {
    rig.advance(45.0);
    ASSERT_EQ(rig.game().machine().getState(), P::State::Ended);
    // A lost match is in the state Ended as well, so the state alone would not prove that the
    // match was played out.
    ASSERT_FALSE(rig.game().machine().isLost());
}

TEST_F(DuelProtocolTest, FullRematchAskedByThisPlayer) {
    Peer::Options options = Peer::Options::honestGuest();
    options.acceptRematch = true;
    DuelRig rig(options);
    playToTheEnd(rig);
    EXPECT_EQ(rig.game().machine().pressRematch(), P::RematchPress::RequestSent);
    // The second press finds the request already out; just one "restartRequest" may reach the
    // opponent, which is checked below.
    EXPECT_EQ(rig.game().machine().pressRematch(), P::RematchPress::Ignored) << "a second press sends nothing";
    rig.advance(3.0);
    EXPECT_EQ(rig.peer().sentCount(P::kRestart), 1u);
    EXPECT_EQ(rig.game().sentCount(P::kRestartRequest), 1u);
    // The opponent's "restart" is its consent. The game answers it with "restartOkay" and starts
    // its new scene at the same time.
    EXPECT_EQ(rig.game().count("rematch"), 1u);
    EXPECT_EQ(rig.game().scenes(), 2);
    EXPECT_EQ(rig.peer().scenes(), 2);
    EXPECT_EQ(rig.peer().receivedCount(P::kRestartOkay), 1u);
    // The asked side answers with one "restartOkay" of its own, which our new scene takes for nothing.
    EXPECT_EQ(rig.peer().sentCount(P::kRestartOkay), 1u);
    // Both new scenes start over with "initMP" and duel again.
    rig.advance(50.0);
    EXPECT_GT(rig.game().sentCount(P::kInitMP), 1u);
    // Notes are kept across scenes, so two means one set for the first match and one for the
    // rematch.
    EXPECT_EQ(rig.game().count("prepare"), 2u);
    // Still one: the opponent's own "restartOkay" arrived in the new scene and must not have
    // started a third.
    EXPECT_EQ(rig.game().count("rematch"), 1u);
    EXPECT_EQ(rig.game().machine().getState(), P::State::Ended);
}

TEST_F(DuelProtocolTest, FullRematchAskedByTheOpponent) {
    DuelRig rig(Peer::Options::honestHost());
    playToTheEnd(rig);
    rig.peer().pressRematch(rig.now());
    rig.advance(0.5);
    EXPECT_EQ(rig.game().calls().back(), "news asked");
    EXPECT_TRUE(rig.game().machine().getRestartEnemySend());
    // The same button has another meaning once the opponent has asked: it agrees with "restart"
    // and sends no request of its own.
    EXPECT_EQ(rig.game().machine().pressRematch(), P::RematchPress::AgreementSent);
    rig.advance(0.5);
    EXPECT_EQ(rig.peer().scenes(), 2) << "the asker starts its scene on \"restart\"";
    EXPECT_EQ(rig.game().count("rematch"), 1u) << "and its \"restartOkay\" starts ours";
    EXPECT_EQ(rig.game().scenes(), 2);
    EXPECT_EQ(rig.game().sentCount(P::kRestartOkay), 1u);
    rig.advance(50.0);
    EXPECT_EQ(rig.game().count("rematch"), 1u);
    EXPECT_EQ(rig.game().count("prepare"), 2u);
}

// Both players press before the other's request has arrived. Each side then takes the incoming
// request as consent to its own; if both just waited for an answer, neither scene would start.
TEST_F(DuelProtocolTest, CrossingRematchRequestsCountAsAgreement) {
    struct Case {
        const char* name;
        double latency;
    };
    for (const Case c : {Case{"at once", 0.0}, Case{"late", 1.5}}) {
        // Two of our kind.
        DuelRig two(DuelRig::ownConfig(), DuelRig::ownConfig());
        two.latency = c.latency;
        two.advance(50.0);
        ASSERT_EQ(two.game().machine().getState(), P::State::Ended) << c.name;
        ASSERT_EQ(two.other().machine().getState(), P::State::Ended) << c.name;
        EXPECT_EQ(two.game().machine().pressRematch(), P::RematchPress::RequestSent);
        EXPECT_EQ(two.other().machine().pressRematch(), P::RematchPress::RequestSent);
        two.advance(8.0);
        for (DuelSide* side : {&two.game(), &two.other()}) {
            EXPECT_EQ(side->count("rematch"), 1u) << c.name;
            EXPECT_EQ(side->scenes(), 2) << c.name;
            // A request that crosses the own one is already the agreement, so the player is not
            // shown a question as well.
            EXPECT_EQ(side->count("news"), 0u) << c.name;
        }
        two.advance(50.0);
        EXPECT_EQ(two.game().count("prepare"), 2u) << c.name;
        EXPECT_EQ(two.other().count("prepare"), 2u) << c.name;

        // Ours against a copy that only knows the plain flags.
        DuelRig rig(Peer::Options::honestGuest());
        rig.latency = c.latency;
        playToTheEnd(rig);
        EXPECT_EQ(rig.game().machine().pressRematch(), P::RematchPress::RequestSent);
        // Pressed before time moves on, so the two requests are under way together even without
        // latency.
        rig.peer().pressRematch(rig.now());
        rig.advance(8.0);
        EXPECT_EQ(rig.game().count("rematch"), 1u) << c.name;
        EXPECT_EQ(rig.peer().scenes(), 2) << c.name;
    }
}

TEST_F(DuelProtocolTest, OpponentLeavingDuringTheWaitEndsTheRematch) {
    DuelRig rig(Peer::Options::honestGuest());
    playToTheEnd(rig);
    DuelProtocol& machine = rig.game().machine();
    ASSERT_EQ(machine.pressRematch(), P::RematchPress::RequestSent);
    ASSERT_TRUE(rig.game().timerRunning(P::Timer::RematchWait));
    rig.peer().leave(rig.now());
    rig.advance(0.5);
    // The news takes the place of the wait: its timer stops and the own request is withdrawn.
    EXPECT_EQ(rig.game().calls().back(), "news left");
    EXPECT_FALSE(rig.game().timerRunning(P::Timer::RematchWait));
    EXPECT_TRUE(machine.getRestartEnemyLeft());
    EXPECT_FALSE(machine.getRestartSend());
    EXPECT_EQ(machine.pressRematch(), P::RematchPress::SearchNewMatch) << "\"Neues Duell!\" looks for a new match";
    // A late "restart" of the opponent that left no longer starts anything.
    rig.peer().send(P::kRestart, "", rig.now());
    // Longer than the 20 s wait for a rematch, so a timer that had survived would show itself as
    // "news expired".
    rig.advance(25.0);
    EXPECT_EQ(rig.game().count("rematch"), 0u);
    EXPECT_EQ(rig.game().count("news expired"), 0u);
}

// Runs the 20 s wait for both ways into it, after a request of one's own and after agreeing to the
// opponent's. In either case the game gives up, tells the opponent with "leavingGame" and clears
// all rematch flags, so the next press looks for a new match.
TEST_F(DuelProtocolTest, RematchWaitWithoutAnswerSendsLeavingGame) {
    for (const bool asked : {false, true}) {
        DuelRig rig(Peer::Options::honestGuest());
        playToTheEnd(rig);
        DuelProtocol& machine = rig.game().machine();
        if (asked) {
            rig.peer().pressRematch(rig.now());
            rig.advance(0.5);
            ASSERT_EQ(machine.pressRematch(), P::RematchPress::AgreementSent);
            rig.peer().start(rig.now());  // its scene was replaced by something else; our "restart" goes unanswered
        } else {
            ASSERT_EQ(machine.pressRematch(), P::RematchPress::RequestSent);
        }
        // The wait counts from the press: nothing may be sent at 19.5 s, and by 20.5 s it must
        // have ended.
        rig.advance(19.5);
        EXPECT_EQ(rig.game().sentCount(P::kLeavingGame), 0u);
        rig.advance(1.0);
        EXPECT_EQ(rig.game().sentCount(P::kLeavingGame), 1u);
        EXPECT_EQ(rig.game().calls().back(), "news expired");
        EXPECT_TRUE(machine.getRestartEnemyLeft());
        EXPECT_FALSE(machine.getRestartSend());
        EXPECT_FALSE(machine.getRestartEnemySend());
        EXPECT_EQ(machine.pressRematch(), P::RematchPress::SearchNewMatch);
        EXPECT_EQ(rig.game().count("rematch"), 0u);
    }
}

// Leaving is final. It withdraws the request, stops the wait and tells the opponent once; whatever
// arrives afterwards, even consent to the request, must not start a scene the player has just
// walked away from.
TEST_F(DuelProtocolTest, LeavingClearsTheRematchAndIgnoresItsMessages) {
    DuelRig rig(Peer::Options::honestGuest());
    playToTheEnd(rig);
    DuelProtocol& machine = rig.game().machine();
    ASSERT_EQ(machine.pressRematch(), P::RematchPress::RequestSent);
    machine.pressLeave();
    EXPECT_EQ(machine.getState(), P::State::Leaving);
    EXPECT_FALSE(machine.getRestartSend());
    EXPECT_FALSE(rig.game().timerRunning(P::Timer::RematchWait));
    EXPECT_EQ(rig.game().sentCount(P::kLeavingGame), 1u);
    // The opponent's answer to the request arrives during the way out.
    for (const char* msg : {P::kRestartRequest, P::kRestart, P::kRestartOkay}) rig.deliver(msg, "");
    rig.advance(25.0);
    EXPECT_EQ(rig.game().count("rematch"), 0u);
    EXPECT_EQ(rig.game().count("news"), 0u);
    // Ignored and not SearchNewMatch: the scene is already on its way out, so the button has no
    // meaning any more.
    EXPECT_EQ(machine.pressRematch(), P::RematchPress::Ignored);
    machine.pressLeave();
    EXPECT_EQ(rig.game().sentCount(P::kLeavingGame), 1u) << "leaving once";
}

TEST_F(DuelProtocolTest, NewRoomDropsEveryMessageButTheWayOutStillSays) {
    DuelRig rig(Peer::Options::honestHost());
    rig.advance(12.0);
    DuelProtocol& machine = rig.game().machine();
    // Taken in the middle of the match, as the reference that must not move once the new room is
    // connected.
    const int answers = machine.getOpponentAnswers();
    machine.newRoomConnected();
    // The old opponent's messages are dropped from here on, which looks like silence for longer
    // than 14 s, and yet no loss may be reported.
    rig.advance(20.0);
    EXPECT_EQ(machine.getOpponentAnswers(), answers);
    EXPECT_EQ(rig.game().count("lost"), 0u);
    EXPECT_FALSE(rig.game().timerRunning(P::Timer::KeepAlive));
    machine.pressLeave();
    // Sending still works where receiving does not: the old opponent has to learn that the player
    // has gone.
    EXPECT_EQ(rig.game().sent().back().msg, P::kLeavingGame);
}

// --- the computer opponent -----------------------------------------------------------------

TEST_F(DuelProtocolTest, ComputerMatchSendsNothingAndAnswersFiveTimesOnItsOwnClock) {
    for (const uint32_t seed : {1u, 5u, 9u, 13u}) {
        engine::Random::seed(seed);
        auto rig = DuelRig::computer();
        DuelSide& game = rig->game();
        // Checked before any time has passed: with no opponent to agree with, there is neither a
        // handshake nor a roll to wait for.
        EXPECT_EQ(game.count("prepare"), 1u) << "set up at once, as a host would";
        EXPECT_EQ(game.machine().getRole(), P::Role::Computer);
        rig->advance(120.0);
        EXPECT_TRUE(game.sent().empty());
        EXPECT_EQ(game.count("lost"), 0u);
        const auto times = game.times("answer");
        ASSERT_EQ(times.size(), 5u);
        EXPECT_NEAR(times.front(), 9.5, 0.05);
        for (size_t i = 1; i < times.size(); ++i) {
            EXPECT_GE(times[i] - times[i - 1], 5.0 - 0.05);
            EXPECT_LE(times[i] - times[i - 1], 7.0 + 0.05);
        }
        // 9.5 s for the first answer and four gaps of at most 7 s give 37.5 s as the latest end.
        EXPECT_LE(times.back(), 37.5 + 0.05);
        EXPECT_EQ(game.machine().getState(), P::State::Ended);
    }
}

TEST_F(DuelProtocolTest, ComputerAnswersRightSevenTimesInTen) {
    int right = 0;
    int all = 0;
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        engine::Random::seed(seed);
        auto rig = DuelRig::computer();
        // The player's answers are not needed here; without them the notes hold nothing but the
        // computer's.
        rig->game().autoplay = false;
        rig->advance(40.0);
        right += static_cast<int>(rig->game().count("answer 1"));
        all += static_cast<int>(rig->game().count("answer"));
    }
    EXPECT_EQ(all, 500);
    // A hundred matches of five answers, so between 315 and 385 right ones pass. Each match has
    // its own seed, which makes the total the same in each run.
    EXPECT_NEAR(right / 500.0, 0.7, 0.07);
}

// The computer agrees to any rematch, but after a pause of 4 s, so that the press is not answered
// instantly. During that pause the player can still leave, and the pending rematch has to be
// dropped.
TEST_F(DuelProtocolTest, ComputerRematchComesFourSecondsAfterThePressUnlessThePlayerLeaves) {
    auto rig = DuelRig::computer();
    rig->advance(45.0);
    DuelSide& game = rig->game();
    ASSERT_EQ(game.machine().getState(), P::State::Ended);
    EXPECT_EQ(game.machine().pressRematch(), P::RematchPress::RequestSent);
    rig->advance(3.9);
    EXPECT_EQ(game.count("rematch"), 0u);
    // From 3.9 to 4.1 s after the press, around the moment the rematch is due.
    rig->advance(0.2);
    EXPECT_EQ(game.count("rematch"), 1u);
    rig->advance(0.1);
    EXPECT_EQ(game.scenes(), 2);
    EXPECT_EQ(game.count("prepare"), 2u);

    rig->advance(45.0);
    ASSERT_EQ(game.machine().pressRematch(), P::RematchPress::RequestSent);
    rig->advance(2.0);
    game.machine().pressLeave();
    rig->advance(5.0);
    // The count still includes the first rematch, so one means that the second never came,
    // although 7 s have passed since the press.
    EXPECT_EQ(game.count("rematch"), 1u) << "\"Übersicht\" within the 4 s cancels it";
    EXPECT_TRUE(game.sent().empty());
}

}  // namespace
