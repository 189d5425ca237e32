// Hostile opponents: every fault the scripted peer can commit on purpose, and
// messages in the wrong place. None may crash the game, restart its rounds,
// count more than five answers or one look, or start a rematch (which charges
// energy) without the player's press; each is logged.

#include <functional>
#include <random>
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
using Fault = DuelPeer::Fault;

// Runs the game's side of a duel in a DuelRig against a scripted peer and checks that the match
// neither breaks nor restarts. The peer commits a fault of its own, or a test hands messages to
// the game with deliver; simulated time moves on with advance. The game's side keeps a log of
// entries such as "prepare", "look", "answer 1" and "lost silence", which the tests read with
// first and count beside the state of the protocol machine. SetUp adds the duel content before
// each test, because the question sets are made from it.
class DuelRobustnessTest : public dueltest::DuelContentTest {
protected:
    void SetUp() override {
        DuelContentTest::SetUp();
        dueltest::addDuelContent();
    }
};

// The log entry expected when a look can't be read: the default look stands in for it.
// kDefaultLook is plain text already, so it isn't decoded as in peerLook.
const std::string kBareAdult = std::string("look ") + P::kDefaultLook;

// The peer's options hold its look in base64 while the game logs it decoded, so it is decoded here
// to compare the two.
std::string peerLook(DuelRig& rig) { return "look " + Utils::b64Decode(rig.peer().options().look); }

struct HostileCase {
    const char* name;
    // The peer's role, so the game takes the other one: with Guest here the game hosts and sends
    // the mode and the set itself.
    Peer::Role role;
    Fault fault;
    /// "" when the match is played to its end.
    std::string lost;
    /// Extra checks on the finished rig.
    std::function<void(DuelRig&)> check;
    /// A warning names the fault (a set that only comes before its mode is no fault of the opponent's).
    bool warned = true;
};

// The marks of a match played to its end. The "answer" entries are the opponent's, and the count
// takes in right and wrong ones alike.
void expectPlayed(DuelRig& rig) {
    EXPECT_EQ(rig.game().count("prepare"), 1u);
    EXPECT_EQ(rig.game().count("answer"), 5u);
    EXPECT_EQ(rig.game().machine().getState(), P::State::Ended);
}

// Each row gets a rig of its own. The limits that hold for every fault stand in the loop at the
// end, and a row's check adds what is special to its fault.
TEST_F(DuelRobustnessTest, HostileOpponentCostsNothing) {
    const std::vector<HostileCase> cases = {
        {"duplicate setup", Peer::Role::Host, Fault::DuplicateSetup, "",
         [](DuelRig& rig) {
             expectPlayed(rig);
             // substr(10) drops the eight characters of "prepare " and two more that stand before
             // the decoded id list. What is left must be the peer's own list, not the one sent
             // after it.
             EXPECT_EQ(rig.game().first("prepare").substr(10), Utils::b64Decode(rig.peer().idList()))
                 << "the first set stays";
         }},
        {"duplicate roll, peer hosts", Peer::Role::Host, Fault::DuplicateDecideRoll, "", expectPlayed},
        {"duplicate roll, game hosts", Peer::Role::Guest, Fault::DuplicateDecideRoll, "",
         [](DuelRig& rig) {
             expectPlayed(rig);
             // A second roll that counted would settle the roles again and send the mode and the
             // set once more.
             EXPECT_EQ(rig.game().sentCount(P::kSetupGameMode), 1u);
             EXPECT_EQ(rig.game().sentCount(P::kSetup), 1u);
         }},
        {"setup before the mode", Peer::Role::Host, Fault::SetupBeforeMode, "",
         [](DuelRig& rig) {
             expectPlayed(rig);
             // The set that came too early must be played in the mode the peer announces, not in
             // one the machine held before.
             EXPECT_EQ(rig.game().machine().getGameMode(), rig.peer().mode());
         },
         false},
        {"setup without a mode", Peer::Role::Host, Fault::SetupWithoutMode, "lost setup timeout",
         [](DuelRig& rig) { EXPECT_EQ(rig.game().count("prepare"), 0u); }},
        {"short id list", Peer::Role::Host, Fault::ShortIdList, "lost bad question set",
         [](DuelRig& rig) { EXPECT_EQ(rig.game().count("prepare"), 0u); }},
        {"id list out of range", Peer::Role::Host, Fault::OutOfRangeIdList, "lost bad question set",
         [](DuelRig& rig) { EXPECT_EQ(rig.game().count("prepare"), 0u); }},
        {"bad rolls, peer hosts", Peer::Role::Host, Fault::BadRoll, "",
         [](DuelRig& rig) {
             expectPlayed(rig);
             // The enemy roll settles who hosts: kMaxRoll leaves the peer as host, 0 makes the
             // game host. The bad values must not stay in its place.
             EXPECT_EQ(rig.game().machine().getEnemyRoll(), P::kMaxRoll);
         }},
        {"bad rolls, game hosts", Peer::Role::Guest, Fault::BadRoll, "",
         [](DuelRig& rig) {
             expectPlayed(rig);
             EXPECT_EQ(rig.game().machine().getEnemyRoll(), 0);
         }},
        {"garbage look", Peer::Role::Host, Fault::GarbageAvatar, "",
         [](DuelRig& rig) {
             expectPlayed(rig);
             // An unreadable look isn't dropped but replaced, so the match goes on with an
             // opponent who can be drawn.
             EXPECT_EQ(rig.game().first("look"), kBareAdult);
         }},
        {"second look", Peer::Role::Host, Fault::DuplicateAvatar, "",
         [](DuelRig& rig) {
             expectPlayed(rig);
             EXPECT_EQ(rig.game().first("look"), peerLook(rig)) << "the first look stays";
         }},
        {"six answers at once", Peer::Role::Host, Fault::ProgressFlood, "",
         [](DuelRig& rig) {
             expectPlayed(rig);
             // Together with the five entries of expectPlayed this means that each answer kept is
             // a right one and the sixth left no entry.
             EXPECT_EQ(rig.game().count("answer 1"), 5u);
         }},
        {"answers before the set", Peer::Role::Host, Fault::EarlyProgress, "",
         [](DuelRig& rig) {
             expectPlayed(rig);
             EXPECT_EQ(rig.game().count("answer 1"), 3u) << "its own five answers, not the early ones";
         }},
        {"unknown names", Peer::Role::Guest, Fault::UnknownNames, "", expectPlayed},
        {"huge data", Peer::Role::Host, Fault::HugeData, "",
         [](DuelRig& rig) {
             expectPlayed(rig);
             // The oversized data must replace neither the look nor the roll that the peer sent
             // properly.
             EXPECT_EQ(rig.game().first("look"), peerLook(rig));
             EXPECT_EQ(rig.game().machine().getEnemyRoll(), P::kMaxRoll);
         }},
        {"forged rematch", Peer::Role::Guest, Fault::ForgedRematch, "",
         [](DuelRig& rig) {
             expectPlayed(rig);
             EXPECT_EQ(rig.game().count("news asked"), 1u) << "a request the player may answer";
             EXPECT_EQ(rig.game().sentCount(P::kRestartOkay), 0u);
         }},
        {"stalled after the handshake", Peer::Role::Host, Fault::StallAfterHandshake, "lost setup timeout",
         [](DuelRig& rig) { EXPECT_EQ(rig.game().count("look"), 0u); }},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands before the rig, so warnings logged while the rig is being built count too. A new
        // capture for each case keeps one case's warnings from passing the next.
        engine::testing::LogCapture log;
        DuelRig rig(Peer::Options::hostile(c.role, c.fault));
        // An honest match is over within 45 s, as the next test asserts. The time beyond that lets
        // a late second "lost" or "prepare" show up.
        rig.advance(70.0);
        DuelSide& game = rig.game();
        // first gives "" when there is no such entry, so an empty c.lost also demands that the
        // match was not lost.
        EXPECT_EQ(game.first("lost"), c.lost);
        EXPECT_LE(game.count("lost"), 1u);
        EXPECT_LE(game.count("prepare"), 1u);
        EXPECT_LE(game.count("look"), 1u);
        EXPECT_LE(game.count("answer"), 5u);
        EXPECT_EQ(game.count("rematch"), 0u);
        EXPECT_EQ(game.scenes(), 1) << "no new scene, so no energy charged";
        if (c.warned) {
            EXPECT_GE(log.warnings(), 1u) << "the fault is logged";
        }
        c.check(rig);
    }
}

// The messages are pairs of name and data, delivered in order. modeBefore is the mode read just
// before them, for checks that it stayed.
struct StrayCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> messages;
    std::function<void(DuelSide&, DuelGameMode modeBefore)> check;
};

TEST_F(DuelRobustnessTest, MessagesInTheWrongPlaceChangeNothing) {
    // A well-formed set, so it is refused for coming mid-match and not for its form. The row that
    // uses it sends both modes, "0" and "1", so one of them differs from the mode being played.
    const std::string anotherSet = MultiplayerContentHelper::create(GAMEMODE_TOPANSWER)->getIdList();
    // In the last row the length 10 covers the eight letters of "progress", the zero byte and the
    // x. Without it the string would end at the zero byte and be a real answer.
    const std::vector<StrayCase> midMatch = {
        {"rematch messages during the match", {{"restartRequest", ""}, {"restart", ""}, {"restartOkay", ""}},
         [](DuelSide& game, DuelGameMode) {
             EXPECT_EQ(game.count("news"), 0u);
             EXPECT_FALSE(game.machine().getRestartEnemySend());
         }},
        {"a new mode and set mid-match", {{"setupGameMode", "0"}, {"setupGameMode", "1"}, {"setup", anotherSet}},
         [](DuelSide& game, DuelGameMode modeBefore) {
             EXPECT_EQ(game.count("prepare"), 1u);
             EXPECT_EQ(game.machine().getGameMode(), modeBefore);
         }},
        {"a late roll", {{"decideRoll", "2147483647"}},
         [](DuelSide& game, DuelGameMode) {
             // A high enemy roll would make the peer host if it still counted, so the game must
             // still be host and must not have sent a second set.
             EXPECT_EQ(game.machine().getRole(), P::Role::Host);
             EXPECT_EQ(game.sentCount(P::kSetup), 1u);
         }},
        {"answers that are no answers", {{"progress", "2"}, {"progress", ""}, {"progress", "1 "}},
         [](DuelSide& game, DuelGameMode) { EXPECT_EQ(game.machine().getOpponentAnswers(), 0); }},
        {"an empty name and a name with a zero byte", {{"", "1"}, {std::string("progress\0x", 10), "1"}},
         [](DuelSide& game, DuelGameMode) { EXPECT_EQ(game.machine().getOpponentAnswers(), 0); }},
    };
    for (const StrayCase& c : midMatch) {
        SCOPED_TRACE(c.name);
        // The same random numbers for each case, so its outcome doesn't depend on the cases that
        // ran before it.
        engine::Random::seed(engine::Random::DEFAULT_SEED);
        Peer::Options guest = Peer::Options::honestGuest();
        guest.firstAnswerAfter = 30.0;  // quiet while the stray messages come
        DuelRig rig(guest);
        rig.advance(3.0);
        ASSERT_EQ(rig.game().machine().getRole(), P::Role::Host);
        const DuelGameMode modeBefore = rig.game().machine().getGameMode();
        // Begins only after the handshake, so the count below holds warnings about the stray
        // messages and none from the setup.
        engine::testing::LogCapture log;
        for (const auto& [msg, data] : c.messages) rig.deliver(msg, data);
        rig.advance(1.0);
        EXPECT_GE(log.warnings(), c.messages.size());
        c.check(rig.game(), modeBefore);
        EXPECT_EQ(rig.game().count("lost"), 0u);
    }

    // After the end: answers no longer count, and nothing but the player's press starts a rematch.
    DuelRig rig(Peer::Options::honestGuest());
    rig.advance(45.0);
    ASSERT_EQ(rig.game().machine().getState(), P::State::Ended);
    engine::testing::LogCapture log;
    // Only the first restart request is in place here and leads to the one "news asked"; the other
    // five messages make the five warnings. kRestartOkay comes before and after that request, and
    // both times it agrees to a rematch the player never asked for.
    rig.deliver(P::kProgress, "1");
    rig.deliver(P::kRestart, "");
    rig.deliver(P::kRestartOkay, "");
    rig.deliver(P::kRestartRequest, "");
    rig.deliver(P::kRestartOkay, "");
    rig.deliver(P::kRestartRequest, "");
    rig.advance(30.0);
    EXPECT_EQ(rig.game().machine().getOpponentAnswers(), 5);
    EXPECT_EQ(rig.game().count("news asked"), 1u);
    EXPECT_EQ(rig.game().count("rematch"), 0u);
    EXPECT_EQ(log.warnings(), 5u) << log.joined();
}

// The silent peer does nothing by itself, so the test plays the host by hand, in the order the
// protocol needs: handshake, roll, look, mode, set.
TEST_F(DuelRobustnessTest, AnswersAfterALostMatchDoNotCount) {
    DuelRig rig(Peer::Options::silentPeer());
    const auto set = MultiplayerContentHelper::create(GAMEMODE_QUIZ);
    rig.deliver(P::kInitMPOkay, "");
    rig.deliver(P::kDecideRoll, std::to_string(P::kMaxRoll));
    rig.deliver(P::kSendAvatar, Utils::b64Encode("2,-1,-1,-1,-1,0,"));
    rig.advance(0.5);
    // "1" is the quiz mode and so fits the quiz set that follows.
    rig.deliver(P::kSetupGameMode, "1");
    rig.deliver(P::kSetup, set->getIdList());
    rig.deliver(P::kProgress, "1");
    rig.deliver(P::kProgress, "0");
    // A wrong answer, "0", counts as an answer just like a right one.
    ASSERT_EQ(rig.game().machine().getOpponentAnswers(), 2);
    rig.advance(25.0);  // the rounds' start at 5.5 s counts as the last sign of life
    // The clock stands at 0.5 + 25 = 25.5 s, which is 20 s after the rounds' start, so the limit
    // for silence must have passed by now.
    ASSERT_EQ(rig.game().first("lost"), "lost silence");
    engine::testing::LogCapture log;
    for (int i = 0; i < 3; ++i) rig.deliver(P::kProgress, "1");
    EXPECT_EQ(rig.game().machine().getOpponentAnswers(), 2);
    EXPECT_EQ(rig.game().count("answer"), 2u);
    EXPECT_EQ(log.warnings(), 3u);
}

// Random names and data in every phase of a match: the invariants hold.
TEST_F(DuelRobustnessTest, RandomMessagesKeepTheInvariants) {
    const std::vector<std::string> names = {P::kInitMP,     P::kInitMPOkay,     P::kDecideRoll, P::kSetupGameMode,
                                            P::kSetup,      P::kSendAvatar,     P::kProgress,   P::kKeepAlive,
                                            P::kRestartRequest, P::kRestart,    P::kRestartOkay, P::kLeavingGame,
                                            "x",            ""};
    const auto quiz = MultiplayerContentHelper::create(GAMEMODE_QUIZ);
    const auto top = MultiplayerContentHelper::create(GAMEMODE_TOPANSWER);
    // Names and data are drawn apart, so a roll may carry an id list. Among the data are the
    // largest 32-bit int and the number one above it, a number with letters behind it, and valid
    // sets and looks that let some runs get further.
    const std::vector<std::string> data = {"", "0", "1", "-1", "12ab", "2147483647", "2147483648",
                                           quiz->getIdList(), top->getIdList(), Utils::b64Encode("0,1,2,3,4,"),
                                           Utils::b64Encode("2,0,-1,-1,-1,0,"), "////", std::string(5000, 'A')};
    engine::testing::LogCapture log;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The standard fixes the numbers mt19937 gives for a seed, and a plain % keeps the choice
        // the same with every library. The seed printed on failure therefore brings back the same
        // messages.
        std::mt19937 pick(seed);
        engine::Random::seed(seed);
        DuelRig rig(Peer::Options::silentPeer());
        rig.game().autoplay = seed % 2 == 0;
        for (int step = 0; step < 200; ++step) {
            rig.deliver(names[pick() % names.size()], data[pick() % data.size()]);
            // Twenty of the 200 steps move the clock, 10 s in all, so the messages are spread over
            // the handshake and what follows it.
            if (step % 10 == 0) rig.advance(0.5);
        }
        rig.advance(30.0);
        const DuelSide& game = rig.game();
        // Upper limits rather than exact counts, since a random run may never receive a set that
        // can be played.
        EXPECT_LE(game.count("prepare"), 1u) << "seed " << seed;
        EXPECT_LE(game.count("look"), 1u) << "seed " << seed;
        EXPECT_LE(game.count("answer"), 5u) << "seed " << seed;
        EXPECT_LE(game.count("lost"), 1u) << "seed " << seed;
        EXPECT_EQ(game.count("rematch"), 0u) << "seed " << seed << ": nobody pressed";
    }
}

}  // namespace
