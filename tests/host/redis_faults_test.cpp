// The redis game services when things go wrong: the server killed and started
// again mid-search and mid-match, a server that is not there at login, and
// entries and values in Redis that no host of ours wrote.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "host/RedisInbox.h"
#include "host/RedisKeys.h"
#include "tests/host/RedisHostFixture.h"
#include "tests/support/engine/LogCapture.h"

namespace vqhost::testing {
namespace {

using redis::InboxEntry;

// The tests in this class kill and restart their server, so players join `own` instead of whatever
// the base fixture offers. crash() and comeBack() return only once every player's login state has
// followed, which lets a test assert on sessions right after them.
class RedisRestartTest : public RedisHostTest {
protected:
    void SetUp() override {
        // The base comes first because joinOwn() needs its prefix. A fatal assertion in SetUp
        // keeps GoogleTest from running the test body, so no test starts without a server.
        RedisHostTest::SetUp();
        ASSERT_TRUE(own.running()) << own.error();
    }
    // The empty second argument means nobody to invite. The URL carries the fixture's prefix, so
    // keys() names the same keys on this server that the players use.
    Player& joinOwn(const std::string& name) { return join(name, "", own.url(prefix)); }
    /// Kills the server; true once every player has heard its login is lost.
    bool crash() { return own.kill() && everyLoginIs("failed"); }
    /// Starts it again; true once every player is logged in again by itself.
    bool comeBack() { return own.restart() && everyLoginIs("success", 20.0); }

    // Persistence is what lets the score and the snapshot outlive kill(). GoogleTest builds a new
    // fixture object for each test, so no data passes from one test to the next.
    RedisServer own{RedisServer::Options{.persist = true}};
};

TEST_F(RedisRestartTest, KilledMidSearchTheLoginIsLostNothingStoredIsLostAndANewSearchWorks) {
    engine::testing::LogCapture log;
    Player& anna = joinOwn("Anna");
    Player& ben = joinOwn("Ben");
    ASSERT_TRUE(loginAll());
    // Snapshot mode is not yet Load, so this command stores. The value is sent with a leading
    // blank, " 40|2|", and is expected back further down as "40|2|".
    anna.command("openSnapshots", R"({"level":"4", "dataToSave":" 40|2|"})");
    anna.command("uploadScore", R"({"score":"300",  "leaderboardtype":"level"})");
    anna.command("randomEnemy");
    // A search that finds nobody sends the game nothing, so there is no event to wait for and a
    // fixed pause has to do.
    settle(0.3);
    ASSERT_TRUE(anna.services().isSearching());

    ASSERT_TRUE(crash());
    EXPECT_FALSE(anna.services().isSearching()) << "the search ended with the login";
    EXPECT_TRUE(log.contains("trying again with back-off")) << log.joined();
    // A search asked for while logged out is turned down with a note. It must not be kept for
    // later either: after the restart Ben searches and has to stay alone.
    anna.command("randomEnemy");
    settle(0.3);
    EXPECT_TRUE(anna.noted("not logged in"));

    ASSERT_TRUE(comeBack());
    // From here the same openSnapshots command loads. The " x" it carries must not come back, only
    // what was stored before the kill.
    anna.host->mutableConfig().snapshotMode = HostConfig::SnapshotMode::Load;
    anna.command("openSnapshots", R"({"level":"4", "dataToSave":" x"})");
    ASSERT_TRUE(until([&] { return anna.count("onLoadedSnapshot") == 1; }));
    EXPECT_EQ(field(anna.last("onLoadedSnapshot"), "data"), "40|2|");
    EXPECT_EQ(direct(own)->command({"ZSCORE", keys().leaderboard("level"), "Anna"}).text(), "300");

    // Ben searches first and alone. Had Anna's entry stayed in the queue, he would be paired at
    // once and his count would be 1 instead of 0.
    ben.command("randomEnemy");
    settle(0.3);
    EXPECT_EQ(ben.count("onReceivedMpConnectionState"), 0u) << "Anna's search from before the crash is gone";
    anna.command("randomEnemy");
    EXPECT_TRUE(paired(anna, ben));
}

TEST_F(RedisRestartTest, KilledMidMatchBothSidesLoseTheLoginAndMeetAgainAfterwards) {
    Player& anna = joinOwn("Anna");
    Player& ben = joinOwn("Ben");
    ASSERT_TRUE(loginAll());
    ASSERT_TRUE(meet(anna, ben));
    anna.command("sendMessage", R"({"msg":"initMP", "data":""})");
    // Waiting for delivery before the kill fixes Ben's list at exactly one message, which the
    // comparison at the end of the test relies on.
    ASSERT_TRUE(until([&] { return ben.messages().size() == 1; }));

    ASSERT_TRUE(crash());
    EXPECT_TRUE(anna.services().roomId().empty());
    EXPECT_TRUE(ben.services().roomId().empty());
    // There is no room at this moment, so the message has to vanish. If it were held back for the
    // next room, it would show up as a second entry in Ben's list.
    anna.command("sendMessage", R"({"msg":"progress", "data":"1"})");
    settle(0.3);

    ASSERT_TRUE(comeBack());
    ASSERT_TRUE(meet(anna, ben));
    ben.command("sendMessage", R"({"msg":"initMP", "data":""})");
    ASSERT_TRUE(until([&] { return anna.messages().size() == 1; }));
    EXPECT_EQ(ben.messages(), std::vector<std::string>{"initMP:"}) << "nothing of the old room came through";
}

TEST_F(RedisRestartTest, AServerThatIsNotThereAtLoginIsPickedUpOnceItStarts) {
    // The server is killed directly and not through crash(), since no player has a login to lose
    // yet.
    ASSERT_TRUE(own.kill());
    engine::testing::LogCapture log;
    Player& anna = joinOwn("Anna");
    anna.command("login");
    ASSERT_TRUE(until([&] { return anna.count("onReceivedLoginState") == 1; }));
    EXPECT_EQ(anna.loginState(), "failed");
    EXPECT_TRUE(log.contains("cannot reach Redis")) << log.joined();
    // The test sends no second login command: the host has to keep trying by itself after the
    // failed first attempt.
    ASSERT_TRUE(comeBack());
    EXPECT_TRUE(anna.services().isLoggedIn());
}

TEST_F(RedisHostTest, HostileInboxEntriesAreLoggedAndDroppedAndTheRelayGoesOn) {
    Player& anna = join("Anna");
    Player& ben = join("Ben");
    ASSERT_TRUE(loginAll());
    auto redis = direct();
    // Anna's icon rewritten by some other client: Ben's game must not fetch a local file for it.
    redis->command({"HSET", keys().player("Anna"), "icon", "file:///etc/passwd"});
    ASSERT_TRUE(meet(anna, ben));
    // The match still comes about and only the picture is left out. This is the same URL that
    // checkedIconUrl turns into an empty string in RedisIconUrlTest.
    EXPECT_EQ(field(ben.last("onReceivedMpConnectionState"), "opponent"), "");
    const std::string room = ben.services().roomId();
    const std::string inbox = keys().inbox("Ben");

    // Capturing starts after the pairing, so warnings from login and pairing do not count towards
    // the total checked at the end.
    engine::testing::LogCapture log;
    const std::vector<std::vector<std::string>> hostile = {
        {"t", "bogus", "from", "Anna"},
        {"t", "msg", "room", room, "from", "Anna", "msg", "initMP"},
        {"t", "msg", "room", room, "from", "Anna", "msg", "progress", "data", "\"}{\"x"},
        {"t", "msg", "room", room, "from", "Anna", "msg", "setup", "data", std::string(5000, 'A')},
        {"t", "msg", "room", "../../etc", "from", "Anna", "msg", "progress", "data", "1"},
        {"t", "msg", "room", room, "from", "anna%", "msg", "progress", "data", "1"},
        {"t", "msg", "room", room, "from", "Anna", "from", "Anna", "msg", "progress", "data", "1"},
        {"t", "msg", "room", room, "from", "Anna", "msg", "progress", "data", "1", "cmd", "FLUSHALL"},
        {"t", "room", "room", redis::newId(), "from", "Anna"},
        {"t", "invite", "invite", "not-an-id", "from", "Anna"},
    };
    for (const std::vector<std::string>& fields : hostile) {
        std::vector<std::string> args = {"XADD", inbox, "*"};
        args.insert(args.end(), fields.begin(), fields.end());
        // XADD answers with the id of the new entry. A text reply therefore proves that the entry
        // is in the stream; without this check the test could pass on entries Ben never received.
        ASSERT_TRUE(redis->command(args).text());
    }
    // Well-formed, but claiming to come from a player who is not in the room.
    InboxEntry spoofed;
    spoofed.room = room;
    spoofed.from = "Carla";
    spoofed.msg = "progress";
    spoofed.data = "1";
    redis->command(spoofed.xadd(inbox, 100));
    // An invitation entry whose invitation names someone else.
    const std::string other = redis::newId();
    // The id is well-formed and the invitation exists and is open, so the only thing that speaks
    // against it is "to", which names Carla and not Ben.
    redis->command({"HSET", keys().invite(other), "from", "Anna", "to", "Carla", "name", "Anna", "icon", "", "state",
                    "open"});
    InboxEntry invite;
    invite.kind = InboxEntry::Kind::Invite;
    invite.invite = other;
    invite.from = "Anna";
    redis->command(invite.xadd(inbox, 100));

    // This message goes into the same stream behind all the foreign entries. Once Ben has it, his
    // reader has got past every one of them, and his room still works.
    anna.command("sendMessage", R"({"msg":"initMP", "data":""})");
    ASSERT_TRUE(until([&] { return ben.messages().size() == 1; }));
    settle(0.2);
    EXPECT_EQ(ben.messages(), std::vector<std::string>{"initMP:"});
    EXPECT_EQ(ben.count("onReceivedNewInvitation"), 0u);
    EXPECT_EQ(ben.count("onReceivedMpConnectionState"), 1u) << "no room came of it";
    EXPECT_EQ(ben.services().roomId(), room);
    EXPECT_GE(log.warnings(), 10u) << log.joined();
    EXPECT_TRUE(log.contains("dropped inbox entry")) << log.joined();
}

TEST_F(RedisHostTest, DamagedValuesInRedisAreRefusedWithALogLine) {
    Player& anna = join("Anna");
    Player& ben = join("Ben");
    ASSERT_TRUE(loginAll());
    auto redis = direct();
    engine::testing::LogCapture log;
    redis->command({"SET", keys().snapshot("Anna"), "{\"data\": 12"});
    redis->command({"SET", keys().leaderboard("level"), "not a sorted set"});
    redis->command({"DEL", keys().inbox("Ben")});
    // With a plain string under the inbox key, stream commands on it get a type error from Redis.
    redis->command({"SET", keys().inbox("Ben"), "not a stream"});
    anna.host->mutableConfig().snapshotMode = HostConfig::SnapshotMode::Load;
    anna.command("openSnapshots", R"({"level":"1", "dataToSave":" 1|"})");
    anna.command("uploadScore", R"({"score":"10",  "leaderboardtype":"level"})");
    settle(1.5);
    EXPECT_EQ(anna.count("onLoadedSnapshot"), 0u);
    EXPECT_TRUE(log.contains("snapshot of Anna is damaged")) << log.joined();
    EXPECT_TRUE(log.contains("refused the score")) << log.joined();
    EXPECT_TRUE(log.contains("inbox cannot be read")) << log.joined();

    // The inbox repaired: Ben reads again from where he was.
    redis->command({"DEL", keys().inbox("Ben")});
    redis->command({"DEL", keys().player("Carla")});
    redis->command({"SET", keys().player("Carla"), "a player that is not a hash"});
    Player& carla = join("Carla");
    carla.command("login");
    ASSERT_TRUE(until([&] { return carla.count("onReceivedLoginState") == 1; }));
    EXPECT_EQ(carla.loginState(), "failed");
    EXPECT_TRUE(log.contains("refused the login")) << log.joined();
    // Pairing needs Ben's inbox to work again, and no command of this test has logged him in a
    // second time.
    EXPECT_TRUE(meet(anna, ben));
}

TEST(RedisConnectionTest, AWriteOnAClosedConnectionFailsInsteadOfEndingTheProgram) {
    // Something listening that never answers: enough to connect to.
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, so bind() picks a free one; getsockname() then writes the chosen port
    // back into the same struct for open() to use.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // The kernel completes the handshake for a listening socket by itself, so open() succeeds
    // although accept() is never called.
    ASSERT_EQ(::listen(listener, 1), 0);
    socklen_t length = sizeof(address);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string error;
    auto link = redis::RedisConnection::open("127.0.0.1", ntohs(address.sin_port), {}, error);
    ASSERT_TRUE(link) << error;
    // What stopping a host does to its blocked reader; a write after it raises SIGPIPE.
    link->interrupt();
    bool failed = false;
    std::thread owner([&] {
        redis::RedisConnection::keepBrokenPipesFromEndingTheProgram();
        failed = !link->command({"PING"}).exists() && link->isBroken();
    });
    // join() comes before `failed` is read, so the plain bool needs no lock.
    owner.join();
    EXPECT_TRUE(failed);
    ::close(listener);
}

}  // namespace
}  // namespace vqhost::testing
