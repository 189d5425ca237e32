// The duel's result screen through whole matches: the outcome table with its
// payouts and sounds, the payout's one save, the rematch button's labels and
// waits, the rematch at 0 energy, a second press, a full rematch, the
// computer's rematch, "Übersicht" after a networked and a computer duel, and
// a new room that connects during the result screen.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "foundation/Navi.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "multiplayer/MPNotification.h"
#include "tests/multiplayer/DuelMatchFixture.h"
#include "tests/support/KillSteps.h"

namespace dueltest {
namespace {

using Peer = DuelPeer;

// Sets the quiz mode on top of the honest host's options. The answers matter only if the options
// go straight to a start call, as playTo() overwrites them, which is why callers there pass an
// empty list.
Peer::Options quizHost(std::vector<bool> answers) {
    Peer::Options options = Peer::Options::honestHost();
    options.mode = GAMEMODE_QUIZ;
    options.answers = std::move(answers);
    return options;
}

// Each test follows the same order: start a match, play it to the result screen, then settle()
// before touching the rematch button or "Übersicht", because both show only after the payout.
class DuelResultTest : public DuelMatchTest {
protected:
    /// A networked quiz match played to its result screen: own answers as given, the peer's as given.
    MultiplayerGame* playTo(const std::vector<bool>& own, const std::vector<bool>& theirs,
                            Peer::Options options = quizHost({})) {
        // Replaces whatever answers the caller's options carried. The other settings, such as
        // acceptRematch, stay as passed in.
        options.answers = theirs;
        MultiplayerGame* scene = startNetworked(options);
        // EXPECT and not ASSERT, since ASSERT can only be used in functions returning void. After
        // a failure the helper runs on and still returns the scene.
        EXPECT_TRUE(waitForRounds(scene));
        for (const bool right : own) answer(scene, right);
        EXPECT_TRUE(waitForResult(scene));
        return scene;
    }
    /// A computer match played quickly to its result screen.
    void playComputer(MultiplayerGame* scene) {
        // A failed ASSERT returns from this helper only; the calling test carries on with its next
        // line.
        ASSERT_TRUE(waitForRounds(scene));
        // Rounds 0 to 2 are answered right, 3 and 4 wrong, so the player always ends with 3 of 5.
        for (int i = 0; i < 5; ++i) answer(scene, i < 3);
        ASSERT_TRUE(waitForResult(scene, 40.0));
    }
    /// Presses "Abrechnung" and waits until the rematch button and "Übersicht" show.
    void settle(MultiplayerGame* scene) {
        MultiplayerResultscreen* result = scene->getResultscreen();
        game.advance(1.0);
        tapButton(result->getSettleButton());
        // Seven seconds cover the flights of the payout; DuelOutcomeTest walks through the same
        // span in 14 steps of 0.5.
        game.advance(7.0);
        ASSERT_TRUE(result->getOverviewButton()->isVisible());
        ASSERT_TRUE(result->getRematchButton()->isVisible());
    }
};

// One row of the outcome table. xp, coins and berries are the gains expected from "Abrechnung",
// not totals. An empty sound means that neither of the two result sounds may have played.
struct OutcomeCase {
    const char* name;
    std::vector<bool> own;
    std::vector<bool> theirs;
    // Means a lost connection, not a lost match: the row named "Lost" has false here. When true,
    // own and theirs are not used.
    bool lost;
    const char* title;
    int xp;
    int coins;
    int berries;
    const char* sound;
};

class DuelOutcomeTest : public DuelResultTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(DuelOutcomeTest, PaysItsBagsAndPlaysItsSound) {
    const OutcomeCase& c = GetParam();
    setEnergy(5);
    // With a silent peer no rounds are played, so this path skips playTo() and has to wait for the
    // result itself below.
    MultiplayerGame* scene = c.lost ? startNetworked(Peer::Options::silentPeer()) : playTo(c.own, c.theirs);
    if (c.lost) {
        ASSERT_TRUE(waitForResult(scene));
    }
    MultiplayerResultscreen* result = scene->getResultscreen();
    EXPECT_EQ(labelText(result->getOutcomeLabel()), c.title);
    for (const char* sound : {"resultscreen_positive", "game_negative"}) {
        // Both sounds are checked in every case. "Won" expects 1 and 0, "Lost" expects 0 and 1,
        // and "Draw" with its empty sound expects 0 and 0.
        EXPECT_EQ(played(sound).size(), std::string(c.sound) == sound ? 1u : 0u) << sound;
    }
    // Read after the match but before the payout, so the start's charge is already in: energy 5
    // became 4, and "Won" with its one berry must bring it back to 5.
    const int xp = User::getXP();
    const int coins = User::getCoins();
    const int energy = User::getEnergy();
    ASSERT_EQ(energy, 4) << "the duel's berry";
    game.advance(1.0);
    // Set up right before the press, so that the payout's save falls inside the span it watches.
    killtest::KillSteps kill({"xp", "coins", "energy"});
    tapButton(result->getSettleButton());
    // Saved at once, all of it; the bars count up while the pictures fly.
    EXPECT_EQ(User::getXP(), xp + c.xp);
    EXPECT_EQ(User::getCoins(), coins + c.coins);
    EXPECT_EQ(User::getEnergy(), energy + c.berries);
    // The stored coins have already risen, but the display must still show the old amount. It
    // catches up only by the end of the flights, which is checked after the loop.
    EXPECT_EQ(result->getNavi()->getCoinsDisplayAmount(), coins);
    // 14 steps of 0.5 make 7 seconds. The saved state is looked at after each step, so a payout
    // spread over the flights would be noticed midway.
    for (int step = 0; step < 14; ++step) {
        game.advance(0.5);
        kill.step("flights");
    }
    EXPECT_TRUE(kill.neverSplit({{"xp", xp + c.xp}, {"coins", coins + c.coins}, {"energy", energy + c.berries}}));
    EXPECT_EQ(kill.saves(), 1) << "the whole payout is one save";
    EXPECT_EQ(result->getNavi()->getCoinsDisplayAmount(), coins + c.coins);
    EXPECT_EQ(User::getXP(), xp + c.xp) << "paid once";
    EXPECT_EQ(User::getCoins(), coins + c.coins);
    // A second press after the payout must not pay the coins again.
    tapButton(result->getSettleButton());
    game.advance(1.0);
    EXPECT_EQ(User::getCoins(), coins + c.coins);
}

// The number of right answers decides, not which rounds they fell in: "Draw" is 2 to 2 with
// different rounds won. 0 to 0 is a case of its own, titled "VERLOREN" but paying the 3 XP of a
// draw, without coins or sound. The row names become test names, so they must be unique and hold
// no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, DuelOutcomeTest,
    ::testing::Values(
        OutcomeCase{"Won", {true, true, true, false, false}, {true, false, false, false, false}, false, "GEWONNEN", 5, 3, 1,
                    "resultscreen_positive"},
        OutcomeCase{"Lost", {true, false, false, false, false}, {true, true, true, false, false}, false, "VERLOREN", 1, 0, 0,
                    "game_negative"},
        OutcomeCase{"Draw", {true, true, false, false, false}, {false, true, true, false, false}, false, "GLEICHSTAND", 3, 1,
                    0, ""},
        OutcomeCase{"Nothing", {false, false, false, false, false}, {false, false, false, false, false}, false, "VERLOREN", 3,
                    0, 0, ""},
        OutcomeCase{"ConnectionLost", {}, {}, true, "VERBINDUNG VERLOREN", 0, 0, 1, ""}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

TEST_F(DuelResultTest, TheBerryComesBackOnlyUpToTheCap) {
    setEnergy(5);
    MultiplayerGame* scene = playTo({true, true, true, true, true}, {false, false, false, false, false});
    // The duel's charge had left 4, which would leave room for the winner's berry. Filling up to
    // the maximum first means that the berry of this 5 to 0 win would go over the cap.
    User::setEnergy(User::getMaxEnergy());
    game.advance(1.0);
    tapButton(scene->getResultscreen()->getSettleButton());
    game.advance(7.0);
    EXPECT_EQ(User::getEnergy(), User::getMaxEnergy());
}

TEST_F(DuelResultTest, TheDuelChargesOneBerryAndStartsTheRefillClockWhenFull) {
    // energy and max are set before the duel and after is the energy once it has started.
    // clockRestarts is true just for the rows that begin with a full bar.
    struct Case {
        int energy;
        int max;
        bool computer;
        int after;
        bool clockRestarts;
    };
    // From 5/5 the charge leaves 4 and the refill clock starts now. From 3/5 it leaves 2, and the
    // clock already running must keep its time. At 0 a computer duel still starts, and the energy
    // stays at 0 instead of going negative.
    for (const Case& c : {Case{5, 5, false, 4, true}, Case{3, 5, false, 2, false}, Case{5, 5, true, 4, true},
                          Case{3, 5, true, 2, false}, Case{0, 5, true, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.energy) + "/" + std::to_string(c.max) + (c.computer ? " computer" : ""));
        setEnergy(c.energy, c.max);
        // 100 seconds in the past, so an untouched clock can be told apart from one that was
        // restarted at the present second.
        const int then = static_cast<int>(engine::Clock::wallTimeSeconds()) - 100;
        User::setLastEnergyTime(then);
        game.advance(1.0);
        if (c.computer) {
            startComputer();
        } else {
            startNetworked(Peer::Options::honestGuest());
        }
        EXPECT_EQ(User::getEnergy(), c.after);
        if (c.clockRestarts) {
            EXPECT_EQ(User::getLastEnergyTime(), static_cast<int>(engine::Clock::wallTimeSeconds()));
        } else {
            EXPECT_EQ(User::getLastEnergyTime(), then);
        }
        // Drops the connection of this case before the next one starts, as all five duels run on
        // the same fixture object.
        link.reset();
    }
}

TEST_F(DuelResultTest, TheRematchButtonWaitsForTheOpponentAndGivesUpAfterTwentySeconds) {
    MultiplayerGame* scene = playTo({true, true, false, false, false}, {true, false, false, false, false});
    MultiplayerResultscreen* result = scene->getResultscreen();
    settle(scene);
    EXPECT_EQ(result->getRematchLabel(), MultiplayerResultscreen::kRematchText);

    tapButton(result->getRematchButton());
    // The opponent has not asked for a rematch, so the press sends a request. Had the opponent
    // asked first, the press would send "restart", as the next test shows.
    EXPECT_EQ(sent("restartRequest"), 1u);
    EXPECT_FALSE(result->getRematchButton()->isVisible());
    ASSERT_TRUE(result->getWaitNode()->isVisible());
    auto* waitLabel = result->getWaitNode()->getChildByName<engine::Label>(MultiplayerResultscreen::kLabelName);
    EXPECT_EQ(labelText(waitLabel), "20");
    EXPECT_EQ(labelText(result->getBubble()->getLabel()), MultiplayerResultscreen::kRequestSentText);
    game.advance(5.0);
    EXPECT_EQ(labelText(waitLabel), "15");
    EXPECT_EQ(sent("leavingGame"), 0u);
    // 5.0 plus 15.2 is 20.2 seconds, just past the limit of 20. The check before it shows that no
    // goodbye was sent while the wait still ran.
    game.advance(15.2);
    EXPECT_EQ(sent("leavingGame"), 1u) << "the wait ran out";
    MPNotification* notice = scene->getNotification();
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(labelText(notice->getHeadline()), MPNotification::kErrorHeadline);
    EXPECT_EQ(labelText(notice->getBody()), MPNotification::kErrorText);
    EXPECT_EQ(result->getRematchLabel(), MultiplayerResultscreen::kNewDuelText);
    EXPECT_TRUE(result->getRematchButton()->isVisible());
    EXPECT_FALSE(result->getWaitNode()->isVisible());

    // The next press looks for a new opponent instead.
    tapButton(notice->getCloseButton());
    game.advance(0.5);
    tapButton(result->getRematchButton());
    // The count covers the whole test, so the match before it did not ask for a connection this
    // way; only this press does.
    EXPECT_EQ(game.host().count("mp", "connectMp"), 1u);
    EXPECT_EQ(game.host().commands("mp", "connectMp").back().data, R"({"openInvitations":false})");
}

TEST_F(DuelResultTest, AnOpponentsRequestRelabelsTheButtonAndASecondWaitCountsOn) {
    MultiplayerGame* scene = playTo({true, false, false, false, false}, {true, false, false, false, false});
    MultiplayerResultscreen* result = scene->getResultscreen();
    // Asked before "Abrechnung": only the label changes, the bubble shows after the buttons.
    // (Sent by hand: this opponent will not confirm the agreement.)
    link->peer().send("restartRequest", "", engine::Clock::frameTime());
    game.advance(0.5);
    EXPECT_EQ(result->getRematchLabel(), MultiplayerResultscreen::kAcceptText);
    settle(scene);
    EXPECT_TRUE(result->getBubble()->isVisible());
    EXPECT_EQ(labelText(result->getBubble()->getLabel()), MultiplayerResultscreen::kInvitedText);

    // "Mitspielen!" agrees; the opponent never confirms.
    tapButton(result->getRematchButton());
    EXPECT_EQ(sent("restart"), 1u);
    // Agreeing starts the same 20 second wait as asking does, and it ends the same way, with a
    // goodbye and the notice.
    game.advance(20.5);
    EXPECT_EQ(sent("leavingGame"), 1u);
    tapButton(scene->getNotification()->getCloseButton());
    game.advance(0.5);

    // Asked again: the second wait shows 0 at once (the countdown is not reset).
    link->peer().send("restartRequest", "", engine::Clock::frameTime());
    game.advance(0.5);
    EXPECT_EQ(result->getRematchLabel(), MultiplayerResultscreen::kAcceptText);
    tapButton(result->getRematchButton());
    auto* waitLabel = result->getWaitNode()->getChildByName<engine::Label>(MultiplayerResultscreen::kLabelName);
    EXPECT_TRUE(result->getWaitNode()->isVisible());
    EXPECT_EQ(labelText(waitLabel), "0");
}

TEST_F(DuelResultTest, AtZeroEnergyTheRematchButtonOpensTheEnergyPopupAndSendsNothing) {
    MultiplayerGame* scene = playTo({true, false, false, false, false}, {true, true, false, false, false});
    settle(scene);
    // Set only after the match and the payout, because both change the energy.
    User::setEnergy(0);
    // Remembers the length of the command log, so that only commands issued after the press are
    // examined.
    const size_t commands = game.host().commands().size();
    tapButton(scene->getResultscreen()->getRematchButton());
    game.advance(0.5);
    EXPECT_TRUE(scene->getResultscreen()->getNavi()->isEnergyPopupActive());
    size_t duelCommands = 0;
    for (size_t i = commands; i < game.host().commands().size(); ++i) {
        const auto& command = game.host().commands()[i];
        // Any "mp" command other than "sendMessage" counts as duel traffic. Messages are opened
        // below and count unless they are keepalives, which may go out at any time.
        duelCommands += command.module == "mp" && command.method != "sendMessage" ? 1 : 0;
        if (command.method == "sendMessage") {
            const auto wire = DuelPeer::parseWire(command.data);
            duelCommands += wire && wire->first != "keepalive" ? 1 : 0;
        }
    }
    EXPECT_EQ(duelCommands, 0u);
}

TEST_F(DuelResultTest, ASecondPressWhileTheRequestIsPendingSendsNothing) {
    MultiplayerGame* scene = playTo({true, false, false, false, false}, {true, true, false, false, false});
    settle(scene);
    tapButton(scene->getResultscreen()->getRematchButton());
    // Called directly, because the first press hides the rematch button while the wait runs.
    scene->getResultscreen()->anotherOne();
    game.advance(1.0);
    EXPECT_EQ(sent("restartRequest"), 1u);
    EXPECT_EQ(sent("restart"), 0u);
}

TEST_F(DuelResultTest, AnAgreedRematchIsANewMatchThatChargesAgain) {
    setEnergy(5);
    Peer::Options options = quizHost({});
    options.acceptRematch = true;
    MultiplayerGame* scene = playTo({true, false, false, false, false}, {true, true, false, false, false}, options);
    settle(scene);
    // The duel was lost 1 to 2, which returns no berry, so this is 5 - 1 = 4. The rematch must
    // take it to 3.
    const int energy = User::getEnergy();
    // Taken before the press, since the first match has already sent its own handshake; only
    // growth beyond this number proves a new one.
    const size_t initMPs = sent("initMP");
    tapButton(scene->getResultscreen()->getRematchButton());
    game.advance(3.0);
    auto* next = running();
    ASSERT_NE(next, nullptr);
    // From here on the old scene's pointer is only compared and never followed, because the new
    // scene has taken its place.
    EXPECT_NE(next, scene);
    EXPECT_EQ(sent("restartOkay"), 1u);
    EXPECT_GT(sent("initMP"), initMPs) << "the new scene starts from the handshake";
    EXPECT_EQ(User::getEnergy(), energy - 1);
    EXPECT_FALSE(next->isNPCMatch());
}

TEST_F(DuelResultTest, ARematchAgainstTheComputerKeepsItsLook) {
    // A fixed seed makes the computer opponent's random choices the same on each run.
    engine::Random::seed(3);
    MultiplayerGame* scene = startComputer();
    const std::string look = Storage::read(MultiplayerGame::kNpcDataKey, "");
    playComputer(scene);
    settle(scene);
    // Copied into a string now, since the old scene must not be asked once the rematch has
    // replaced it.
    const std::string shown = scene->getEnemyAvatar()->getAvatarAsString();
    tapButton(scene->getResultscreen()->getRematchButton());
    // The default is false here and true in the check after the switch. A missing key therefore
    // fails both times: the flag has to be really stored as true, and later really stored as
    // false.
    EXPECT_TRUE(Storage::read(MultiplayerGame::kNpcRematchKey, false));
    // 3.9 seconds is just short of the computer's 4 second wait, and the further 0.3 brings it to
    // 4.2, just past it.
    game.advance(3.9);
    EXPECT_EQ(running(), scene);
    game.advance(0.3);
    MultiplayerGame* next = running();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, scene);
    ASSERT_TRUE(next->isNPCMatch());
    EXPECT_EQ(Storage::read(MultiplayerGame::kNpcDataKey, ""), look);
    EXPECT_EQ(next->getEnemyAvatar()->getAvatarAsString(), shown);
    EXPECT_FALSE(Storage::read(MultiplayerGame::kNpcRematchKey, true)) << "cleared by the new scene's set-up";
}

TEST_F(DuelResultTest, UebersichtWithinTheComputersFourSecondsLeavesForTheLobby) {
    MultiplayerGame* scene = startComputer();
    playComputer(scene);
    settle(scene);
    tapButton(scene->getResultscreen()->getRematchButton());
    game.advance(1.0);
    tapButton(scene->getResultscreen()->getOverviewButton());
    // Leaving takes the rematch flag back at once. With true as the default, a key that was merely
    // absent would not pass.
    EXPECT_FALSE(Storage::read(MultiplayerGame::kNpcRematchKey, true));
    // 1 + 6 seconds is well past the 4 second wait, so a rematch that was still pending would have
    // put a match here instead of the lobby.
    game.advance(6.0);
    EXPECT_EQ(game.runningSceneType(), "Lobby");
    // A duel against the computer has no room, so leaving it sends no goodbye and closes no
    // connection.
    EXPECT_EQ(game.host().count("mp", "sendMessage"), 0u);
    EXPECT_EQ(game.host().count("mp", "disconnectMp"), 0u);
}

TEST_F(DuelResultTest, UebersichtAfterANetworkedDuelSaysGoodbyeAndDisconnects) {
    MultiplayerGame* scene = playTo({true, false, false, false, false}, {true, true, false, false, false});
    settle(scene);
    tapButton(scene->getResultscreen()->getOverviewButton());
    EXPECT_EQ(sent("leavingGame"), 1u);
    game.advance(1.5);
    EXPECT_EQ(running(), scene) << "2 s and the squirrel's animation first";
    game.advance(4.0);
    EXPECT_EQ(game.runningSceneType(), "Lobby");
    ASSERT_EQ(game.host().count("mp", "disconnectMp"), 1u);
    // Each index keeps the last match in the log. The counts checked above show that both commands
    // are there, so the starting 0 does not stand for a missing one.
    size_t leaving = 0;
    size_t disconnect = 0;
    const auto& commands = game.host().commands();
    for (size_t i = 0; i < commands.size(); ++i) {
        if (commands[i].method == "disconnectMp") disconnect = i;
        const auto wire = commands[i].method == "sendMessage" ? DuelPeer::parseWire(commands[i].data) : std::nullopt;
        if (wire && wire->first == "leavingGame") leaving = i;
    }
    EXPECT_LT(leaving, disconnect) << "goodbye first, then the room closes";
}

TEST_F(DuelResultTest, ANewRoomDuringTheResultScreenLeavesIntoItsMatch) {
    MultiplayerGame* scene = playTo({true, false, false, false, false}, {true, true, false, false, false});
    settle(scene);
    game.sendHostEvent("mp", "onReceivedMpConnectionState",
                       R"({"state":"success", "self":"https://pics.example/me.png", "opponent":"https://pics.example/you.png"})");
    EXPECT_EQ(sent("leavingGame"), 1u);
    // Counted after the goodbye. The number includes keepalives, so the check below demands that
    // nothing at all is sent during that second.
    const size_t before = game.host().commands("mp", "sendMessage").size();
    // These two messages would normally lead to a rematch in the old room. Here they arrive when
    // the scene is already on its way into the new one.
    link->peer().send("restartRequest", "", engine::Clock::frameTime());
    link->peer().send("restartOkay", "", engine::Clock::frameTime());
    game.advance(1.0);
    EXPECT_EQ(game.host().commands("mp", "sendMessage").size(), before) << "messages of the old room are dropped";
    EXPECT_EQ(running(), scene);
    game.advance(4.0);
    MultiplayerGame* next = running();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, scene);
    EXPECT_FALSE(next->isNPCMatch());
    // The picture from the connection event has to reach the new scene, which shows that it
    // belongs to the new room's opponent.
    EXPECT_EQ(next->getIconUrlOpponent(), "https://pics.example/you.png");
    // Unlike "Übersicht", this way out says goodbye without disconnecting, since the next match
    // needs the connection.
    EXPECT_EQ(game.host().count("mp", "disconnectMp"), 0u);
    EXPECT_EQ(sent("leavingGame"), 1u);
}

}  // namespace
}  // namespace dueltest
