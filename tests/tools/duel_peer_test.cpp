// The duel peer program (tools/duel_peer) on a real redis-server: two peers
// meet through the desktop host's Redis game services, at random or by an
// invitation, and play the whole duel exchange over the wire, on real time.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ProgramRun.h"
#include "tests/support/RedisServer.h"

namespace {

namespace fs = std::filesystem;
using app::testing::ProgramResult;
using app::testing::RunningProgram;

// Every peer run here ends by itself well within this.
constexpr double kRunLimitSeconds = 120.0;

// Runs peers as separate processes and judges them only from outside: exit status, printed lines,
// milestone files and the journal each one leaves in its writable folder. A test starts its peers
// against the fixture's Redis server, waits for each to end, and then counts lines and journal
// messages. The player name keys a peer's folders, so two peers in one test need different names.
class DuelPeerProgramTest : public ::testing::Test {
protected:
    // A failed ASSERT here ends the set-up and GoogleTest skips the test body, so no peer is
    // started without its binary or server. The folder carries the running test's name, which
    // keeps the files of different tests apart.
    void SetUp() override {
        ASSERT_FALSE(app::testing::toolBinary("duel_peer").empty()) << "build the duel_peer target first";
        ASSERT_TRUE(redis.running()) << redis.error();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = app::testing::freshScreenshotFolder(std::string("tools/") + info->name());
    }

    /// A peer named player, in its own writable folder and signal folder, at quick answers.
    RunningProgram startPeer(const std::string& player, std::vector<std::string> arguments) {
        // Both peers get the same services address, which is how they can meet. The peer's own
        // timeout of 100 lies below the 120 of kRunLimitSeconds, so a stuck peer should end itself
        // before finish() gives up on it.
        std::vector<std::string> argv = {app::testing::toolBinary("duel_peer").string(),
                                         "--services", redis.url("peertest"),
                                         "--player", player,
                                         "--writable", (folder / player).string(),
                                         "--signal-dir", signals(player).string(),
                                         "--assets", VQ_ASSET_DIR,
                                         "--first-answer", "1",
                                         "--answer-interval", "0.5",
                                         "--idle-exit", "20",
                                         "--timeout", "100"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunningProgram::start(argv, folder, player, false);
    }

    // Lies beside the player's writable folder, not inside it: "carla" writes to folder/carla and
    // signals in folder/carla-signals.
    fs::path signals(const std::string& player) const { return folder / (player + "-signals"); }

    /// Waits until the peer left the milestone's file.
    bool reached(const std::string& player, const std::string& milestone, double seconds = 30.0) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // With an error code, exists() returns false instead of throwing, so a signal folder that
        // is not there yet just counts as not reached.
        std::error_code ec;
        // The file is looked for before the deadline is checked, so a milestone already there
        // succeeds even with seconds at 0.
        while (!fs::exists(signals(player) / milestone, ec)) {
            if (std::chrono::steady_clock::now() >= until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }

    // Always hands back a result, so the caller can go on to the other peer. On a timeout it
    // records a non-fatal failure with the output so far, stops the process and then waits for it
    // to end.
    static ProgramResult finish(RunningProgram& program) {
        std::optional<ProgramResult> result = program.waitFor(kRunLimitSeconds);
        if (!result) {
            ADD_FAILURE() << "the peer did not end by itself:\n" << program.stdoutText();
            program.stop();
            return program.wait();
        }
        return *result;
    }

    // Moves on by one character after each hit, so overlapping hits count too: "aa" is found twice
    // in "aaa".
    static size_t count(const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    /// Journal lines of that kind ("command", "event") holding the duel message msg.
    size_t journalMessages(const std::string& player, const std::string& kind, const std::string& msg) const {
        const std::string log = journal(player);
        size_t n = 0;
        size_t begin = 0;
        while (begin < log.size()) {
            size_t end = log.find('\n', begin);
            // A last line without a line break is still counted; begin then passes the end of the
            // log and the loop stops.
            if (end == std::string::npos) end = log.size();
            const std::string line = log.substr(begin, end - begin);
            // The kind is a plain JSON field, but the duel message is JSON held inside a JSON
            // string, so its quotes appear in the file with backslashes: \"msg\":\"setup\". Both
            // patterns allow no blank after the colon.
            if (line.find("\"kind\":\"" + kind + "\"") != std::string::npos &&
                line.find("\\\"msg\\\":\\\"" + msg + "\\\"") != std::string::npos) {
                ++n;
            }
            begin = end + 1;
        }
        return n;
    }

    std::string journal(const std::string& player) const {
        return app::testing::readTextFile(folder / player / "host_journal.jsonl");
    }

    // Built anew with the fixture for each test and destroyed after the test body's locals, so the
    // server outlives the RunningProgram objects.
    vqhost::testing::RedisServer redis;
    fs::path folder;
};

TEST_F(DuelPeerProgramTest, TwoPeersMeetAtRandomPlayAMatchAndARematchAndLeave) {
    // It asks for its rematch 1 s after the first match; the guest agrees 1 s after hearing of it.
    RunningProgram host = startPeer("anna", {"--role", "host", "--mode", "1", "--rematch", "ask",
                                             "--leave-after-match", "5"});
    RunningProgram guest = startPeer("bert", {"--role", "guest", "--rematch", "accept"});
    // Both peers are already running side by side; waiting for the host first only sets the order
    // in which the results are collected.
    const ProgramResult hostRun = finish(host);
    const ProgramResult guestRun = finish(guest);
    const std::string hostOut = host.stdoutText();
    const std::string guestOut = guest.stdoutText();
    EXPECT_EQ(hostRun.status, 0) << hostOut << hostRun.stderrText;
    EXPECT_EQ(guestRun.status, 0) << guestOut << guestRun.stderrText;

    EXPECT_EQ(count(hostOut, "duel_peer: paired"), 1u) << hostOut;
    EXPECT_EQ(count(guestOut, "duel_peer: paired"), 1u) << guestOut;
    EXPECT_EQ(count(hostOut, "prepared as host, mode 1"), 2u) << "the match and its rematch\n" << hostOut;
    EXPECT_EQ(count(guestOut, "prepared as guest, mode 1"), 2u) << guestOut;
    EXPECT_EQ(count(hostOut, "match-over"), 2u) << hostOut;
    EXPECT_EQ(count(guestOut, "match-over"), 2u) << guestOut;
    EXPECT_NE(hostOut.find("leaving"), std::string::npos) << hostOut;
    EXPECT_NE(guestOut.find("closed the opponent closed the room"), std::string::npos) << guestOut;
    EXPECT_NE(hostOut.find("scenes=2"), std::string::npos) << hostOut;

    // Everything went through the desktop host's commands and events, as a copy of the game sees them.
    const std::string hostLog = journal("anna");
    EXPECT_NE(hostLog.find(R"("name":"randomEnemy")"), std::string::npos);
    // In the journal a command is what the peer sends and an event what reaches it, so one peer's
    // commands are compared with the other's events.
    EXPECT_EQ(journalMessages("anna", "command", "setup"), 2u) << "one set for each match";
    EXPECT_EQ(journalMessages("bert", "event", "setup"), 2u) << "both sets arrived";
    // Five answers in each of two matches make 10.
    EXPECT_EQ(journalMessages("bert", "command", "progress"), 10u);
    EXPECT_EQ(journalMessages("bert", "event", "progress"), 10u) << "five answers each match, in and out";
    EXPECT_EQ(journalMessages("anna", "event", "progress"), 10u);
    EXPECT_NE(hostLog.find(R"("name":"disconnectMp")"), std::string::npos);
}

TEST_F(DuelPeerProgramTest, AnInvitationByNameIsAcceptedAndTheMatchIsPlayed) {
    RunningProgram invitee = startPeer("carla", {"--accept-from", "dora", "--role", "guest"});
    // The invitee must be logged in before the inviter starts, or the invitation could go out to a
    // player who is not there yet.
    ASSERT_TRUE(reached("carla", "logged-in")) << invitee.stdoutText();
    RunningProgram inviter = startPeer("dora", {"--invite", "carla", "--role", "host", "--leave-after-match", "1"});
    const ProgramResult inviterRun = finish(inviter);
    const ProgramResult inviteeRun = finish(invitee);
    EXPECT_EQ(inviterRun.status, 0) << inviter.stdoutText();
    EXPECT_EQ(inviteeRun.status, 0) << invitee.stdoutText();
    EXPECT_NE(inviter.stdoutText().find("inviting carla"), std::string::npos) << inviter.stdoutText();
    EXPECT_NE(invitee.stdoutText().find("invited accepts the invitation from dora"), std::string::npos)
        << invitee.stdoutText();
    // Neither peer is given --rematch, so a single match is expected.
    EXPECT_EQ(count(invitee.stdoutText(), "match-over"), 1u) << invitee.stdoutText();
    EXPECT_NE(journal("carla").find(R"("name":"startWithInvitation")"), std::string::npos);
}

TEST_F(DuelPeerProgramTest, APeerThatLeavesMidMatchSendsNothingMoreAndClosesTheRoom) {
    RunningProgram leaver = startPeer("emil", {"--behaviour", "leave", "--leave-after", "2", "--role", "host"});
    RunningProgram stayer = startPeer("frida", {"--role", "guest"});
    const ProgramResult leaverRun = finish(leaver);
    const ProgramResult stayerRun = finish(stayer);
    EXPECT_EQ(leaverRun.status, 0) << leaver.stdoutText();
    EXPECT_EQ(stayerRun.status, 0) << stayer.stdoutText();
    EXPECT_NE(leaver.stdoutText().find("left after 2 answers"), std::string::npos) << leaver.stdoutText();
    // Counts the leaver's own output, while the journal check below counts what arrived at the
    // other peer; both must give 2.
    EXPECT_EQ(count(leaver.stdoutText(), "answered-"), 2u);
    EXPECT_NE(stayer.stdoutText().find("closed the opponent closed the room"), std::string::npos)
        << stayer.stdoutText();
    EXPECT_EQ(journalMessages("frida", "event", "progress"), 2u) << "the two answers the leaver gave before it went";
    // How many keepalives are sent depends on real time, so the two sides are compared with each
    // other instead of with a fixed number.
    EXPECT_EQ(journalMessages("frida", "event", "keepalive"), journalMessages("emil", "command", "keepalive"));
}

// Needs no fixture, since a refused command line must end the program with status 2 before any
// server matters.
TEST(DuelPeerProgramUsage, ABadCommandLineIsRefusedWithItsReason) {
    const fs::path folder = app::testing::freshScreenshotFolder("tools/usage");
    const std::string binary = app::testing::toolBinary("duel_peer").string();
    ASSERT_FALSE(binary.empty());
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;
    };
    // Each row has one reason to be refused and a piece of the text expected on stderr. "1012"
    // breaks the answers rule twice: it has four characters instead of five, and 2 is neither 0
    // nor 1.
    const std::vector<Case> cases = {
        {{"--player", "x"}, "--services and --player are needed"},
        {{"--services", "redis://127.0.0.1:1", "--player", "x", "--behaviour", "rude"}, "unknown behaviour 'rude'"},
        {{"--services", "redis://127.0.0.1:1", "--player", "x", "--behaviour", "hostile"},
         "needs at least one --fault"},
        {{"--services", "redis://127.0.0.1:1", "--player", "x", "--fault", "nonsense"}, "unknown fault 'nonsense'"},
        {{"--services", "redis://127.0.0.1:1", "--player", "x", "--answers", "1012"}, "five of 0 and 1"},
        {{"--services", "memcache://x", "--player", "x"}, "is no Redis address"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::vector<std::string> argv = {binary, "--assets", VQ_ASSET_DIR};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        // The counter gives each run its own name, case0 to case5.
        RunningProgram program = RunningProgram::start(argv, folder, "case" + std::to_string(n++), false);
        const ProgramResult result = program.wait();
        // EXPECT lets the remaining cases run after a failure, and the reason in the message tells
        // which case it was.
        EXPECT_EQ(result.status, 2) << c.reason;
        EXPECT_NE(result.stderrText.find(c.reason), std::string::npos) << result.stderrText;
    }
}

}  // namespace
