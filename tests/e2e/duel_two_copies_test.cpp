// Two copies of the program duel each other through one Redis, as two players
// on two phones would: a random pairing from the duel hub with a whole duel,
// a rematch both accept and the way back, and an invitation by name accepted
// from the other copy's lobby. Both copies run on real time.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>
#include <thread>

#include "host/RedisConnection.h"
#include "tests/e2e/duel_network_fixture.h"

namespace e2e {
namespace {

using app::testing::saveInt;

/// The two sides of one match agree on who won: one won and the other lost, or
/// both drew (0:0 is lost on both sides).
bool outcomesAgree(const std::string& mine, const std::string& theirs) {
    static const std::set<std::pair<std::string, std::string>> agreeing = {
        {"GEWONNEN", "VERLOREN"}, {"VERLOREN", "GEWONNEN"}, {"GLEICHSTAND", "GLEICHSTAND"}, {"VERLOREN", "VERLOREN"}};
    return agreeing.count({mine, theirs}) == 1;
}

/// The game's own round trip over the wire: each "initMP" it sent to the first
/// "initMPOkay" it heard after it (through its host, Redis, the other host and game, and back).
std::vector<double> roundTrips(const std::vector<JournalMessage>& sent,
                               const std::vector<JournalMessage>& heard) {
    std::vector<double> trips;
    size_t next = 0;
    for (const auto& ask : sent) {
        while (next < heard.size() && heard[next].time < ask.time) ++next;
        if (next == heard.size()) break;
        trips.push_back(heard[next].time - ask.time);
    }
    return trips;
}

/// One way through both hosts and Redis: each duel message one copy's host journaled as sent
/// to the same message its opponent's host journaled as received (in order; both journals
/// carry the real wall time of one machine).
std::vector<double> relayTimes(const std::vector<JournalMessage>& sent, const std::vector<JournalMessage>& heard) {
    // A message the other side never heard (sent before its scene, or after it left) is passed
    // over: the same message is looked for only within kRelayWindow seconds.
    constexpr double kRelayWindow = 2.0;
    std::vector<double> times;
    size_t next = 0;
    for (const JournalMessage& m : sent) {
        while (next < heard.size() && heard[next].time < m.time) ++next;
        for (size_t at = next; at < heard.size() && heard[at].time <= m.time + kRelayWindow; ++at) {
            if (heard[at].msg == m.msg && heard[at].data == m.data) {
                times.push_back(heard[at].time - m.time);
                next = at + 1;
                break;
            }
        }
    }
    return times;
}

double percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * (values.size() - 1) + 0.5))];
}

class DuelTwoCopiesTest : public DuelNetworkTest {
protected:
    /// Checks a copy's save after its matches, from the outcomes it showed.
    void expectSave(const ProgramRun& run, const std::vector<std::string>& outcomes) {
        const engine::ValueMap save = app::testing::readSave(run.writableDir());
        int energy = 5 - static_cast<int>(outcomes.size());
        int coins = 60;
        for (const std::string& title : outcomes) {
            energy += payoutOf(title).energy;
            coins += payoutOf(title).coins;
        }
        EXPECT_EQ(saveInt(save, "energy"), std::min(energy, 10)) << "one berry a match, one back for a win";
        EXPECT_EQ(saveInt(save, "coins"), coins);
        EXPECT_EQ(saveInt(save, "ach_mpgames"), static_cast<int>(outcomes.size()));
        EXPECT_GE(saveInt(save, "xp"), 150 + static_cast<int>(outcomes.size())) << "every match pays experience";
        EXPECT_LE(saveInt(save, "xp"), 150 + 5 * static_cast<int>(outcomes.size()));
    }

    /// The modes of the matches, as the hosting side sent them.
    static std::vector<std::string> modes(const ProgramRun& a, const ProgramRun& b) {
        std::vector<std::string> found;
        for (const ProgramRun* run : {&a, &b}) {
            for (const JournalMessage& m : messages(*run, "command", "setupGameMode")) found.push_back(m.data);
        }
        return found;
    }
};

TEST_F(DuelTwoCopiesTest, TwoCopiesMeetAtRandomDuelAgreeOnTheWinnerPlayARematchAndGoBack) {
    // Seeds whose rolls and draws give one match of each mode.
    const ProgramRun anna = copy("anna", 11, true);
    const ProgramRun bert = copy("bert", 23, true);

    // The Redis round trip beside the duel, on a connection of its own.
    std::atomic<bool> running{true};
    std::vector<double> pings;
    std::thread pinger([&] {
        std::string why;
        auto link = vqhost::redis::RedisConnection::open(redis.host(), redis.port(), {}, why);
        while (link && running) {
            const auto before = std::chrono::steady_clock::now();
            if (!link->command({"PING"}).isStatus()) break;
            pings.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - before).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    RunningProgram a = start(anna, "duel_pair.script", "anna", "bert");
    RunningProgram b = start(bert, "duel_pair.script", "bert", "anna");
    finish(a, "anna");
    finish(b, "bert");
    running = false;
    pinger.join();

    for (const char* dump : {"dumps/result1.json", "dumps/result2.json"}) {
        SCOPED_TRACE(dump);
        const std::string annaSaw = outcome(anna, dump);
        const std::string bertSaw = outcome(bert, dump);
        EXPECT_TRUE(outcomesAgree(annaSaw, bertSaw)) << annaSaw << " / " << bertSaw;
        EXPECT_NE(annaSaw, "VERBINDUNG VERLOREN");
    }
    expectSave(anna, {outcome(anna, "dumps/result1.json"), outcome(anna, "dumps/result2.json")});
    expectSave(bert, {outcome(bert, "dumps/result1.json"), outcome(bert, "dumps/result2.json")});

    const std::vector<std::string> played = modes(anna, bert);
    EXPECT_EQ(played.size(), 2u) << "one host decision a match";
    EXPECT_EQ(std::set<std::string>(played.begin(), played.end()), (std::set<std::string>{"0", "1"}))
        << "a top-answer match and a quiz match";
    for (const ProgramRun* run : {&anna, &bert}) {
        const std::string log = journal(*run);
        EXPECT_NE(log.find(R"("name":"randomEnemy")"), std::string::npos);
        EXPECT_NE(log.find(R"("name":"disconnectMp")"), std::string::npos) << "\"Übersicht\" closes the room";
        // One press each: a request, or the agreement to the other's (requests that cross both agree).
        EXPECT_LE(messages(*run, "command", "restartRequest").size(), 1u);
        EXPECT_GE(messages(*run, "command", "restartRequest").size() + messages(*run, "command", "restart").size(), 1u);
    }
    expectShots(anna, {"01_start_screen.png", "02_round.png", "03_result.png"});

    // The figures: a duel message one way through both hosts and Redis, the game's own round
    // trip ("initMP" to the "initMPOkay" it hears back, the other copy's frame included), and
    // PING beside them.
    std::vector<double> relay = relayTimes(messages(anna, "command", ""), messages(bert, "event", ""));
    const std::vector<double> back = relayTimes(messages(bert, "command", ""), messages(anna, "event", ""));
    relay.insert(relay.end(), back.begin(), back.end());
    std::vector<double> trips = roundTrips(messages(anna, "command", "initMP"), messages(anna, "event", "initMPOkay"));
    const std::vector<double> more =
        roundTrips(messages(bert, "command", "initMP"), messages(bert, "event", "initMPOkay"));
    trips.insert(trips.end(), more.begin(), more.end());
    ASSERT_GT(relay.size(), 40u) << "two matches' messages both ways";
    ASSERT_FALSE(trips.empty());
    ASSERT_FALSE(pings.empty());
    std::printf("duel messages one way (%zu): median %.2f ms, p99 %.2f ms; round trip initMP to initMPOkay (%zu): "
                "median %.2f ms; Redis PING (%zu): median %.3f ms, p99 %.3f ms\n",
                relay.size(), 1000.0 * percentile(relay, 0.5), 1000.0 * percentile(relay, 0.99), trips.size(),
                1000.0 * percentile(trips, 0.5), pings.size(), 1000.0 * percentile(pings, 0.5),
                1000.0 * percentile(pings, 0.99));
    RecordProperty("relay_median_ms", std::to_string(1000.0 * percentile(relay, 0.5)));
    RecordProperty("round_trip_median_ms", std::to_string(1000.0 * percentile(trips, 0.5)));
    RecordProperty("ping_median_ms", std::to_string(1000.0 * percentile(pings, 0.5)));
}

TEST_F(DuelTwoCopiesTest, AnInvitationByNameIsAcceptedFromTheOtherCopysLobby) {
    const ProgramRun clara = copy("clara", 31, true);
    const ProgramRun dora = copy("dora", 47, true, true);
    RunningProgram invited = start(dora, "duel_invited.script", "dora", "clara");
    RunningProgram inviter = start(clara, "duel_invite.script", "clara", "dora", {"--invite", "dora"});
    finish(inviter, "clara");
    finish(invited, "dora");

    const std::string claraSaw = outcome(clara, "dumps/result1.json");
    const std::string doraSaw = outcome(dora, "dumps/result1.json");
    EXPECT_TRUE(outcomesAgree(claraSaw, doraSaw)) << claraSaw << " / " << doraSaw;
    expectSave(clara, {claraSaw});
    expectSave(dora, {doraSaw});
    EXPECT_NE(journal(clara).find(R"("name":"connectMp","data":"{\"openInvitations\":false}")"), std::string::npos);
    EXPECT_NE(journal(dora).find(R"("name":"startWithInvitation")"), std::string::npos);
    expectShots(dora, {"01_invitation.png"});
}

}  // namespace
}  // namespace e2e
