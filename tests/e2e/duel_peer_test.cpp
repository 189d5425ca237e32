// A copy of the program against the duel peer program over one Redis, and
// two copies whose Redis dies: whatever the peer or the server does, the game
// never crashes, never hangs without a way out (every run ends in the lobby
// through the result screen), and charges and pays exactly what the outcome
// says. The copy runs fast until its script reaches the duel hub, then on
// real time.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/duel_network_fixture.h"

namespace e2e {
namespace {

using app::testing::saveInt;

class DuelAgainstPeerTest : public DuelNetworkTest {
protected:
    /// Plays the game's script against a peer started with arguments; returns the game's run.
    ProgramRun playAgainst(const std::string& peerName, const std::string& script,
                           std::vector<std::string> peerArguments, const std::string& afterAnswers = "") {
        ProgramRun game = copy("game", 5, false);
        RunningProgram peer = startPeer(peerName, std::move(peerArguments));
        RunningProgram run = start(game, script, "game", peerName, {}, {{"{afterAnswers}", afterAnswers}});
        finish(run, "the game");
        std::optional<ProgramResult> peerResult = peer.waitFor(kRunLimitSeconds);
        EXPECT_TRUE(peerResult) << "the peer stays after the game left";
        if (peerResult) {
            EXPECT_EQ(peerResult->status, 0) << peer.stdoutText() << peerResult->stderrText;
        }
        return game;
    }

    /// The save after one match that ended with title: one berry charged, the payout of the outcome.
    void expectOneMatch(const ProgramRun& game, const std::string& title) {
        const engine::ValueMap save = app::testing::readSave(game.writableDir());
        EXPECT_EQ(saveInt(save, "energy"), 4 + payoutOf(title).energy) << title;
        EXPECT_EQ(saveInt(save, "coins"), 60 + payoutOf(title).coins) << title;
        EXPECT_EQ(saveInt(save, "ach_mpgames"), 1);
        if (title == "VERBINDUNG VERLOREN") {
            EXPECT_EQ(saveInt(save, "xp"), 150) << "a lost connection pays no experience";
        } else {
            EXPECT_GT(saveInt(save, "xp"), 150);
        }
    }

    /// A match the game played to its end against the peer: five answers sent, no more.
    void expectPlayedToTheEnd(const ProgramRun& game) {
        const std::string title = outcome(game, "dumps/result.json");
        EXPECT_TRUE(title == "GEWONNEN" || title == "VERLOREN" || title == "GLEICHSTAND") << "'" << title << "'";
        EXPECT_EQ(messages(game, "command", "progress").size(), 5u) << "the rounds ran once";
        expectOneMatch(game, title);
    }

    /// A match the game ended as lost.
    void expectLost(const ProgramRun& game) {
        EXPECT_EQ(outcome(game, "dumps/result.json"), "VERBINDUNG VERLOREN");
        expectOneMatch(game, "VERBINDUNG VERLOREN");
    }
};

TEST_F(DuelAgainstPeerTest, ASilentPeerIsLostAfterFifteenSecondsAndTheBerryComesBack) {
    const ProgramRun game = playAgainst("still", "duel_peer_lost.script", {"--behaviour", "silent"});
    expectLost(game);
    // Lost 15 s after the room opened: from the room's event to the game's last duel message.
    const std::vector<JournalMessage> sent = messages(game, "command", "initMP");
    ASSERT_GE(sent.size(), 10u);
    EXPECT_NEAR(sent.back().time - sent.front().time, 14.0, 2.0) << "it asks until the match is lost";
}

TEST_F(DuelAgainstPeerTest, ASlowPeerIsWaitedForAndTheMatchEndsNormally) {
    // Its first answer comes 20 s after its set, the others 8 s apart, each 1.5 s late: the
    // game is through its five long before.
    const ProgramRun game = playAgainst("sloth", "duel_peer_plays.script",
                                        {"--behaviour", "slow", "--role", "host", "--first-answer", "20"},
                                        "wait-for _waitCircle 30\nexpect-text Warten auf Gegner...\n"
                                        "shot shots/waiting.png");
    expectPlayedToTheEnd(game);
    expectShots(game, {"waiting.png"});
}

TEST_F(DuelAgainstPeerTest, APeerThatLeavesMidMatchEndsItAsLost) {
    const ProgramRun game = playAgainst("runner", "duel_peer_lost.script",
                                        {"--behaviour", "leave", "--leave-after", "2", "--role", "host"});
    expectLost(game);
    EXPECT_EQ(messages(game, "event", "progress").size(), 2u);
}

TEST_F(DuelAgainstPeerTest, AFloodingPeerNeitherStallsNorBreaksTheMatch) {
    const ProgramRun game = playAgainst("flood", "duel_peer_plays.script",
                                        {"--behaviour", "flood", "--flood-rate", "100", "--role", "host"});
    expectPlayedToTheEnd(game);
    EXPECT_GT(messages(game, "event", "floodMessage").size(), 500u)
        << "the flood did arrive (a match is some 40 messages)";
}

TEST_F(DuelAgainstPeerTest, HostileMessagesOverTheWireChangeNothingTheyShouldNot) {
    // The robustness table at once: a second set and a second roll, a set before its mode, rolls
    // that are no rolls, names no copy knows, a megabyte of data, a look that is none and a second
    // look, answers before the set, and a rematch nobody asked for after the match; written
    // straight into the game's inbox, past the checks of the peer's own host.
    const ProgramRun game = playAgainst(
        "rogue", "duel_peer_plays.script",
        {"--behaviour", "hostile", "--past-host", "--role", "host",
         "--fault", "duplicate-setup", "--fault", "duplicate-decide-roll",
         "--fault", "setup-before-mode", "--fault", "bad-roll",
         "--fault", "unknown-names", "--fault", "huge-data",
         "--fault", "garbage-avatar", "--fault", "duplicate-avatar",
         "--fault", "early-progress", "--fault", "forged-rematch"});
    expectPlayedToTheEnd(game);
    EXPECT_EQ(messages(game, "command", "restartOkay").size(), 0u) << "no rematch without the player's press";
    EXPECT_EQ(messages(game, "command", "decideRoll").size(), 1u);
}

TEST_F(DuelAgainstPeerTest, ASetThatIsNoSetEndsTheMatchAsLost) {
    const ProgramRun game = playAgainst("liar", "duel_peer_lost.script",
                                        {"--behaviour", "hostile", "--role", "host", "--fault", "short-id-list"});
    expectLost(game);
    EXPECT_EQ(messages(game, "command", "progress").size(), 0u) << "no round was played on it";
}

// --- a dead server ---------------------------------------------------------------------------

TEST_F(DuelNetworkTest, RedisDiesMidMatchBothCopiesLoseItLogInAgainAndArePairedAgain) {
    const ProgramRun anna = copy("anna", 13, true);
    const ProgramRun bert = copy("bert", 29, true);
    RunningProgram a = start(anna, "duel_server_dies.script", "anna", "bert");
    RunningProgram b = start(bert, "duel_server_dies.script", "bert", "anna");
    ASSERT_TRUE(signalled("anna-playing", 300.0) && signalled("bert-playing", 60.0)) << "both in the match";
    ASSERT_TRUE(redis.kill());
    std::this_thread::sleep_for(std::chrono::seconds(3));
    ASSERT_TRUE(redis.restart()) << redis.error();
    ASSERT_TRUE(app::testing::writeTextFile(root / "signals" / "restarted", ""));
    finish(a, "anna");
    finish(b, "bert");

    for (const ProgramRun* run : {&anna, &bert}) {
        EXPECT_EQ(outcome(*run, "dumps/result.json"), "VERBINDUNG VERLOREN");
        const engine::ValueMap save = app::testing::readSave(run->writableDir());
        EXPECT_EQ(saveInt(save, "energy"), 4) << "charged, refunded, charged again for the new match";
        EXPECT_EQ(saveInt(save, "coins"), 60);
        EXPECT_EQ(saveInt(save, "xp"), 150);
        EXPECT_EQ(saveInt(save, "ach_mpgames"), 1);
        const std::string log = journal(*run);
        EXPECT_NE(log.find(R"("name":"onReceivedLoginState","data":"{\"state\":\"failed\"}")"), std::string::npos)
            << "the lost server is a lost login";
        size_t rooms = 0;
        for (size_t at = log.find(R"(\"state\":\"success\",\"self\")"); at != std::string::npos;
             at = log.find(R"(\"state\":\"success\",\"self\")", at + 1)) {
            ++rooms;
        }
        EXPECT_EQ(rooms, 2u) << "paired before the outage and again after it";
    }
}

TEST_F(DuelNetworkTest, RedisDiesMidSearchTheSearchEndsInAComputerDuelAndTheSaveStays) {
    const ProgramRun emma = copy("emma", 17, false);
    RunningProgram run = start(emma, "duel_search_server_dies.script", "emma", "nobody");
    ASSERT_TRUE(signalled("emma-searching", 240.0));
    ASSERT_TRUE(redis.kill());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_TRUE(redis.restart()) << redis.error();
    ASSERT_TRUE(app::testing::writeTextFile(root / "signals" / "restarted", ""));
    finish(run, "emma");

    const engine::ValueMap save = app::testing::readSave(emma.writableDir());
    EXPECT_EQ(saveInt(save, "energy"), 4) << "the computer duel's berry";
    EXPECT_EQ(saveInt(save, "coins"), 60);
    EXPECT_EQ(saveInt(save, "xp"), 150);
    EXPECT_EQ(saveInt(save, "leader_level"), 4);
    const std::string log = journal(emma);
    EXPECT_NE(log.find(R"("name":"resetRandomEnemyFlag")"), std::string::npos) << "the search's own time-out";
    EXPECT_EQ(log.find(R"("name":"sendMessage")"), std::string::npos) << "a computer duel sends nothing";
}

}  // namespace
}  // namespace e2e
