// A host that misbehaves: events of the ads, platform and game-services
// modules with data of the wrong shape, missing or mistyped keys, numbers out
// of range, huge texts and arrays nested a million deep, events and modules
// nobody knows; and a host that never answers a rewarded video. The game must
// drop what it cannot read with a line naming module and event, keep going,
// and pay no energy for a video that did not finish.

#include <map>

#include "tests/robustness/RobustRun.h"

namespace robust {
namespace {

const std::string kHugeText(1 << 20, 'x');
const std::string kDeepArrays = std::string(1000000, '[') + std::string(1000000, ']');

struct HostEvent {
    std::string module;
    std::string event;
    std::string data;
    /// The game logs "Host event MODULE/EVENT dropped" for it.
    bool dropped;
};

// Sent in the lobby. Unknown modules and events are passed over without a
// word (a newer host may know more events than this game).
const std::vector<HostEvent> kLobbyEvents = {
    {"ads", "onReceivedVideoState", "not json at all", true},
    {"ads", "onReceivedVideoState", "[\"completed\"]", true},
    {"ads", "onReceivedVideoState", "{}", true},
    {"ads", "onReceivedVideoState", "{\"state\":7}", true},
    {"ads", "onReceivedVideoState", "{\"state\":null}", true},
    {"ads", "onReceivedVideoState", kDeepArrays, true},
    // Nobody asked for a video: a completion pays nothing.
    {"ads", "onReceivedVideoState", "{\"state\":\"completed\"}", false},
    {"ads", "onReceivedVideoState", "{\"state\":\"" + kHugeText + "\"}", false},
    {"ads", "onSomethingNew", "{}", false},
    {"platform", "connectionState", "{\"connected\":false}", true},
    {"platform", "connectionState", "{\"connected\":\"" + kHugeText + "\"}", false},
    {"mp", "onReceivedLoginState", "{\"state\":" + kDeepArrays + "}", true},
    {"mp", "onReceivedLoginState", "{\"state\":1}", true},
    {"mp", "onReceivedInvitationCount", "{\"count\":\"many\"}", true},
    {"mp", "onReceivedInvitationCount", "{\"count\":-2147483649}", true},
    {"mp", "onReceivedInvitationCount", "{\"count\":2147483647}", false},
    {"mp", "onReceivedNewInvitation", "{\"id\":\"1\",\"icon\":\"x\"}", true},
    {"mp", "onReceivedNewInvitation", "{\"id\":\"1\",\"icon\":\"file:///etc/passwd\",\"name\":\"" + kHugeText + "\"}",
     false},
    {"mp", "onReceivedMessage", "{\"msg\":5,\"data\":\"\"}", true},
    {"mp", "onLoadedSnapshot", "{\"data\":{\"coins\":999999}}", true},
    {"mp", "getPlayerIcon", "{\"iconurl\":[\"file:///etc/passwd\"]}", true},
    {"mp", "onReceivedMpConnectionState", "{\"state\":\"success\"}", true},
    {"shell", "run", "{\"cmd\":\"rm -rf /\"}", false},
    {kHugeText, kHugeText, kHugeText, false},
};

// Sent while a round runs, whose scene takes the player's rating.
const std::vector<HostEvent> kRoundEvents = {
    {"platform", "onRated", "{\"rating\":\"five\"}", true},
    {"platform", "onRated", "{\"rating\":1e99}", true},
    {"platform", "onRated", "{\"rating\":99999999999}", true},
    {"platform", "onRated", "{}", true},
};

std::string sendAll(const std::vector<HostEvent>& events) {
    std::string lines;
    for (const HostEvent& e : events) lines += "host-event " + e.module + " " + e.event + " " + e.data + "\nwait 0.1\n";
    return lines;
}

size_t countLines(const RunResult& run, const std::string& text) {
    size_t n = 0;
    for (const std::string& line : run.stderrLines) n += line.find(text) != std::string::npos ? 1 : 0;
    return n;
}

class HostEventsTest : public RobustRunTest {};

TEST_F(HostEventsTest, MalformedEventsAreDroppedWithALineAndTheGameGoesOn) {
    const Profile veteran = veteranProfile();
    SaveFile::write(data(), veteran, quietLobbyKeys());
    const std::string script = "wait 1.5\nexpect-scene StartScene\ntap @realbutton\nwait 2\nexpect-scene Lobby\n" +
                               sendAll(kLobbyEvents) +
                               "wait 0.5\nexpect-scene Lobby\nexpect-store energy 7\nexpect-store coins 523\n"
                               // The invitation with the huge name is a real one: its notice shows and closes.
                               "expect-node _mpNotification\nback\nwait 0.5\nexpect-no-node _mpNotification\n"
                               "tap _navi/_gameNode\nwait 2.5\nexpect-store energy 6\n" +
                               sendAll(kRoundEvents) + "wait 1\nexpect-store energy 6\nquit\n";
    const RunResult run = playText("host_events.script", script);
    expectCleanRun(run);

    std::map<std::string, size_t> dropped;
    for (const auto* events : {&kLobbyEvents, &kRoundEvents}) {
        for (const HostEvent& e : *events) dropped[e.module + "/" + e.event] += e.dropped ? 1 : 0;
    }
    for (const auto& [name, count] : dropped) {
        if (name.size() < 200) {
            EXPECT_EQ(countLines(run, "Host event " + name + " dropped"), count) << name;
        }
    }

    Profile after;
    ASSERT_TRUE(SaveFile::read(data(), after));
    Profile expected = veteran;
    expected.energy -= 1;  // the round
    EXPECT_EQ(after, expected);
}

TEST_F(HostEventsTest, AVideoTheHostNeverAnswersIsGivenUpAndPaysNothing) {
    const Profile veteran = veteranProfile();
    SaveFile::write(data(), veteran, quietLobbyKeys());
    writeHostConfig("video_outcome=never\n");
    // The script checks the energy while the request is open, after the
    // minute the popup waits, and after the round that follows.
    const RunResult run = play("video_never.script");
    expectCleanRun(run);
    expectLogLine(run, {"No answer to the video request after 60 s"});
    EXPECT_NE(app::testing::readTextFile(data() / "host_journal.jsonl").find("playVideo"), std::string::npos)
        << "the request reached the host";

    Profile after;
    ASSERT_TRUE(SaveFile::read(data(), after));
    Profile expected = veteran;
    expected.energy -= 1;  // the round, and no berry for the video
    EXPECT_EQ(after, expected);
}

}  // namespace
}  // namespace robust
