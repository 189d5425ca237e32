// The redis game services between desktop hosts, against a real redis-server
// on loopback: login, random pairing, the relay of duel messages, invitations,
// leaving a room, leaderboards, achievements and snapshots.

#include <set>

#include "host/RedisInbox.h"
#include "host/RedisKeys.h"
#include "host/RedisScripts.h"
#include "tests/host/RedisHostFixture.h"

namespace vqhost::testing {
namespace {

// Nothing is escaped here, so callers pass only text that can stand in a JSON string as it is.
// sendMessage("initMP", "") gives {"msg":"initMP", "data":""}.
std::string sendMessage(const std::string& msg, const std::string& data) {
    return R"({"msg":")" + msg + R"(", "data":")" + data + R"("})";
}

// Follows the matchmaking queue through a whole round: Anna waits in it, Ben's search takes her
// out, and Carla then finds nobody and leaves it again.
TEST_F(RedisHostTest, TwoSearchingPlayersArePairedIntoOneRoomAndAThirdWaits) {
    Player& anna = join("Anna");
    Player& ben = join("Ben");
    Player& carla = join("Carla");
    ASSERT_TRUE(loginAll());
    EXPECT_EQ(anna.last("onReceivedInvitationCount"), R"({"count":0})");
    EXPECT_EQ(field(anna.last("onReceivedLoginState"), "state"), "success");

    anna.command("randomEnemy");
    // Asking twice must not queue Anna twice; the ZCARD of 1 below confirms that she has a single
    // entry.
    anna.command("randomEnemy");
    settle(0.3);
    EXPECT_TRUE(anna.services().isSearching());
    EXPECT_EQ(anna.count("onReceivedMpConnectionState"), 0u) << "a search that finds nobody stays silent";
    // The pairing script asked for Anna again while she waits: nobody, and not herself.
    auto redis = direct();
    // The script is run by hand with Anna as the searcher while she is the only one queued. It has
    // to return nil and leave her entry where it is, or Ben could not find her afterwards.
    EXPECT_TRUE(redis->eval(redis::scripts::PAIR, {keys().queue(), keys().alive()}, {"Anna", "15000", "64"}).isNil());
    EXPECT_EQ(redis->command({"ZCARD", keys().queue()}).integer(), 1);
    ben.command("randomEnemy");
    ASSERT_TRUE(paired(anna, ben));
    EXPECT_EQ(anna.services().opponentId(), "Ben");
    EXPECT_EQ(ben.services().opponentId(), "Anna");
    for (Player* p : {&anna, &ben}) {
        const std::string state = p->last("onReceivedMpConnectionState");
        EXPECT_EQ(field(state, "state"), "success");
        EXPECT_EQ(field(state, "self").rfind("file:///", 0), 0u) << state;
        EXPECT_NE(field(state, "opponent").find("player_icon.png"), std::string::npos) << state;
        EXPECT_FALSE(p->services().isSearching());
    }
    // If a host passed on its own picture as the opponent's, both checks above would still hold.
    // Only this comparison tells the two files apart.
    EXPECT_NE(field(anna.last("onReceivedMpConnectionState"), "opponent"), field(anna.last("onReceivedMpConnectionState"), "self"))
        << "each player's own icon file";

    carla.command("randomEnemy");
    // These checks are about something not happening, so the pause is longer: a wrong pairing
    // should have time to show.
    settle(1.0);
    EXPECT_EQ(carla.count("onReceivedMpConnectionState"), 0u);
    EXPECT_TRUE(carla.services().roomId().empty());
    EXPECT_EQ(anna.count("onReceivedMpConnectionState"), 1u) << "nobody is paired twice";
    EXPECT_EQ(ben.count("onReceivedMpConnectionState"), 1u);

    // Stopping a search has to take the entry out of the queue as well. Left there, it could be
    // handed to the next player who searches.
    carla.command("resetRandomEnemyFlag");
    settle(0.2);
    EXPECT_FALSE(carla.services().isSearching());
    EXPECT_EQ(redis->command({"ZCARD", keys().queue()}).integer(), 0) << "the queue is empty again";
}

TEST_F(RedisHostTest, ASearchingPlayerWhosePresenceLapsedIsNeverPaired) {
    Player& anna = join("Anna");
    ASSERT_TRUE(loginAll());
    // A player that crashed while searching: in the queue, its last sign of life long ago.
    auto redis = direct();
    // Ghost goes into both sets. In the queue alone it would be a player without any sign of life,
    // which is a different case from one whose sign of life has grown old.
    redis->command({"ZADD", keys().queue(), "1", "Ghost"});
    redis->command({"ZADD", keys().alive(), "1", "Ghost"});
    anna.command("randomEnemy");
    settle(0.5);
    EXPECT_EQ(anna.count("onReceivedMpConnectionState"), 0u);
    EXPECT_TRUE(anna.services().isSearching());
    // Anna's search did the clearing. ZSCORE answers nil for a member that is gone, and text() is
    // then empty.
    EXPECT_FALSE(redis->command({"ZSCORE", keys().queue(), "Ghost"}).text()) << "the stale entry is dropped";
}

TEST_F(RedisHostTest, DuelMessagesArriveInOrderAndThoseOfAnotherRoomAreDropped) {
    Player& anna = join("Anna");
    Player& ben = join("Ben");
    ASSERT_TRUE(loginAll());
    ASSERT_TRUE(meet(anna, ben));
    const std::string oldRoom = anna.services().roomId();

    std::vector<std::string> sent;
    // The number in each message makes all 60 different, so comparing the lists finds a lost,
    // doubled or swapped one. The first three are "keepalive:0", "progress:1" and
    // "sendAvatar:QXZhdGFy2==".
    for (int i = 0; i < 60; ++i) {
        const std::string msg = i % 3 == 0 ? "keepalive" : i % 3 == 1 ? "progress" : "sendAvatar";
        const std::string data = i % 3 == 2 ? "QXZhdGFy" + std::to_string(i) + "==" : std::to_string(i);
        anna.command("sendMessage", sendMessage(msg, data));
        sent.push_back(msg + ":" + data);
    }
    ben.command("sendMessage", sendMessage("initMP", ""));
    // The wait covers both directions, so Ben's single message is also shown to get through
    // against the stream of Anna's.
    ASSERT_TRUE(until([&] { return ben.messages().size() == sent.size() && anna.messages().size() == 1; }));
    EXPECT_EQ(ben.messages(), sent);
    EXPECT_EQ(anna.messages(), std::vector<std::string>{"initMP:"}) << "empty data arrives as empty data";

    // A new room for the same two players; what is still tagged with the old one is dropped.
    anna.command("disconnectMp");
    // Ben's host has to be out of the old room before the two meet again, or meet() would start
    // while he still holds it.
    ASSERT_TRUE(until([&] { return ben.services().roomId().empty(); }));
    ASSERT_TRUE(meet(anna, ben));
    ASSERT_NE(anna.services().roomId(), oldRoom);
    redis::InboxEntry late;
    late.room = oldRoom;
    late.from = "Anna";
    late.msg = "progress";
    late.data = "1";
    auto redis = direct();
    // The entry is written straight to Ben's inbox because Anna's host would tag it with the
    // current room. It lies ahead of the "initMP" sent next, so once that one arrives the late
    // entry has already been passed over.
    redis->command(late.xadd(keys().inbox("Ben"), 100));
    anna.command("sendMessage", sendMessage("initMP", ""));
    ASSERT_TRUE(until([&] { return ben.messages().size() == sent.size() + 1; }));
    settle(0.2);
    EXPECT_EQ(ben.messages().back(), "initMP:");
    // One more than before the room change: the "initMP" is counted and the late "progress" is
    // not.
    EXPECT_EQ(ben.messages().size(), sent.size() + 1);
    EXPECT_TRUE(ben.noted("dropped 'progress' of another room"));
}

TEST_F(RedisHostTest, AnInvitationReachesTheNamedPlayerAndAcceptingOpensTheRoomForBoth) {
    Player& anna = join("Anna", "Ben");
    Player& ben = join("Ben");
    ASSERT_TRUE(loginAll());
    // With openInvitations false the command sends an invitation to the name given as join()'s
    // second argument, here Ben.
    anna.command("connectMp", R"({"openInvitations":false})");
    ASSERT_TRUE(until([&] { return ben.count("onReceivedNewInvitation") == 1; }));
    EXPECT_EQ(ben.last("onReceivedInvitationCount"), R"({"count":1})");
    const std::string invitation = ben.last("onReceivedNewInvitation");
    EXPECT_EQ(field(invitation, "name"), "Anna");
    EXPECT_NE(field(invitation, "icon").find("player_icon.png"), std::string::npos);
    const std::string id = field(invitation, "id");
    EXPECT_TRUE(redis::isRandomId(id)) << id;
    EXPECT_EQ(anna.count("onReceivedMpConnectionState"), 0u) << "the inviter waits for the answer";

    ben.command("startWithInvitation", R"({"invitationId":")" + id + R"("})");
    ASSERT_TRUE(paired(anna, ben));
    EXPECT_EQ(field(anna.last("onReceivedMpConnectionState"), "state"), "success");
    EXPECT_EQ(field(ben.last("onReceivedMpConnectionState"), "state"), "success");
    // The new count is a separate event from the connection state, so it may still be on its way
    // when the pairing is complete.
    EXPECT_TRUE(until([&] { return ben.last("onReceivedInvitationCount") == R"({"count":0})"; }));

    // Taken once: a second acceptance fails, and a made-up id finds nothing.
    ben.command("startWithInvitation", R"({"invitationId":")" + id + R"("})");
    ben.command("startWithInvitation", R"({"invitationId":"x\"}; DEL *"})");
    // Three states in all: the success from the first acceptance and one failure for each of the
    // two later tries. They are checked by position, so their order counts as well.
    ASSERT_TRUE(until([&] { return ben.count("onReceivedMpConnectionState") == 3; }));
    const std::vector<Delivered> states = ben.events("onReceivedMpConnectionState");
    EXPECT_EQ(field(states[1].data, "state"), "failed");
    EXPECT_EQ(field(states[2].data, "state"), "failed");
    // Ben is in a match when the two tries fail. The failures are reported to the game but must
    // not cost him the room he has.
    EXPECT_EQ(ben.services().roomId(), anna.services().roomId()) << "a failed acceptance leaves the room alone";
}

TEST_F(RedisHostTest, TheInvitationInboxAcceptsTheNewestAndInvitationsWaitForALogin) {
    Player& anna = join("Anna", "Carla");
    Player& ben = join("Ben", "Carla");
    Player& carla = join("Carla");
    ASSERT_TRUE(loginAll());
    anna.command("connectMp", R"({"openInvitations":false})");
    // Ben invites only after Anna's invitation has arrived. This fixes which of the two is the
    // newest, and the rest of the test builds on it.
    ASSERT_TRUE(until([&] { return carla.count("onReceivedNewInvitation") == 1; }));
    ben.command("connectMp", R"({"openInvitations":false})");
    ASSERT_TRUE(until([&] { return carla.count("onReceivedNewInvitation") == 2; }));
    EXPECT_EQ(carla.last("onReceivedInvitationCount"), R"({"count":2})");
    EXPECT_EQ(field(carla.last("onReceivedNewInvitation"), "name"), "Ben");

    // A later login of the same device reports what is open.
    carla.command("login");
    ASSERT_TRUE(until([&] { return carla.count("onReceivedLoginState") == 2; }));
    // The third event comes from the login and not from a new invitation, and it names Ben again,
    // whose invitation is the newer of the two still open.
    ASSERT_TRUE(until([&] { return carla.count("onReceivedNewInvitation") == 3; }));
    EXPECT_EQ(field(carla.last("onReceivedNewInvitation"), "name"), "Ben");

    // With openInvitations true the same command accepts instead of inviting. It takes Ben's
    // invitation and leaves Anna's open, so the count goes from 2 to 1 and Anna gets no room.
    carla.command("connectMp", R"({"openInvitations":true})");
    ASSERT_TRUE(paired(ben, carla));
    EXPECT_TRUE(anna.services().roomId().empty());
    EXPECT_TRUE(until([&] { return carla.last("onReceivedInvitationCount") == R"({"count":1})"; }));
}

TEST_F(RedisHostTest, InvitingNobodyAnOfflinePlayerOrOneselfIsCancelled) {
    Player& anna = join("Anna");
    Player& ben = join("Ben", "Niemand");
    Player& carla = join("Carla", "Carla");
    ASSERT_TRUE(loginAll());
    // Three reasons to cancel at once: Anna has no name to invite, Ben names a player who never
    // logged in, and Carla names herself.
    for (Player* p : {&anna, &ben, &carla}) p->command("connectMp", R"({"openInvitations":false})");
    // Anna now opens her invitation inbox, which is empty. That is her second cancellation, hence
    // the 2 in the wait below.
    anna.command("connectMp", R"({"openInvitations":true})");
    ASSERT_TRUE(until([&] {
        return anna.count("onReceivedMpConnectionState") == 2 && ben.count("onReceivedMpConnectionState") == 1 &&
               carla.count("onReceivedMpConnectionState") == 1;
    }));
    for (Player* p : {&anna, &ben, &carla}) {
        // Each of these ends as "cancelled", unlike accepting an invitation that is already taken,
        // which reports "failed".
        for (const Delivered& d : p->events("onReceivedMpConnectionState")) EXPECT_EQ(field(d.data, "state"), "cancelled");
    }
    EXPECT_TRUE(anna.noted("invite=NAME"));
    EXPECT_TRUE(ben.noted("Niemand is not online"));
}

TEST_F(RedisHostTest, LeavingTheRoomTellsTheOtherSide) {
    Player& anna = join("Anna");
    Player& ben = join("Ben");
    ASSERT_TRUE(loginAll());
    ASSERT_TRUE(meet(anna, ben));
    anna.command("disconnectMp");
    ASSERT_TRUE(until([&] { return ben.count("onReceivedMpConnectionState") == 2; }));
    // Compared as a whole string, so the two picture fields have to be there and empty.
    EXPECT_EQ(ben.last("onReceivedMpConnectionState"), R"({"state":"disconnected","self":"","opponent":""})");
    EXPECT_TRUE(ben.services().roomId().empty());
    EXPECT_TRUE(anna.services().roomId().empty());
    // Ben's host has dropped the room, so the message is noted and goes nowhere. Anna, who left
    // first, must not receive it either.
    ben.command("sendMessage", sendMessage("leavingGame", ""));
    settle(0.3);
    EXPECT_TRUE(ben.noted("no match to send 'leavingGame' to"));
    EXPECT_TRUE(anna.messages().empty());
}

TEST_F(RedisHostTest, ARoomNobodyAskedForIsDeclined) {
    Player& anna = join("Anna");
    Player& ben = join("Ben");
    ASSERT_TRUE(loginAll());
    anna.command("randomEnemy");
    // Anna really searches and then gives up. Her host is left logged in but no longer looking for
    // a match, which is the state the rest of the test needs.
    settle(0.2);
    anna.command("resetRandomEnemyFlag");
    settle(0.2);
    // Ben's host pairs with Anna's old search anyway, as if the two crossed.
    auto redis = direct();
    redis->command({"ZADD", keys().queue(), "1", "Anna"});
    // The very large score keeps Anna from counting as lapsed. With an old one her entry would be
    // dropped, as Ghost's is in the presence test, and Ben would not be paired at all.
    redis->command({"ZADD", keys().alive(), std::to_string(9'999'999'999'999LL), "Anna"});
    ben.command("randomEnemy");
    // Ben hears two things in turn: first that the match stands, then, once Anna's host has
    // declined the room, that it is over.
    ASSERT_TRUE(until([&] { return ben.count("onReceivedMpConnectionState") == 2; }));
    EXPECT_EQ(field(ben.events("onReceivedMpConnectionState")[0].data, "state"), "success");
    EXPECT_EQ(field(ben.last("onReceivedMpConnectionState"), "state"), "disconnected");
    // Anna's game never asked for this match, so it must not hear of it, not even as a
    // disconnection.
    EXPECT_EQ(anna.count("onReceivedMpConnectionState"), 0u);
    EXPECT_TRUE(anna.services().roomId().empty());
}

TEST_F(RedisHostTest, LeaderboardsKeepTheBestScoreAndAchievementsTheHighestValue) {
    Player& anna = join("Anna");
    Player& ben = join("Ben");
    ASSERT_TRUE(loginAll());
    anna.command("uploadScore", R"({"score":"120",  "leaderboardtype":"level"})");
    // The lower score comes after the higher one on purpose: if the last upload won, Anna would
    // end with 80 and stand behind Ben's 95.
    anna.command("uploadScore", R"({"score":"80",  "leaderboardtype":"level"})");
    ben.command("uploadScore", R"({"score":"95",  "leaderboardtype":"level"})");
    anna.command("uploadAchievement", R"({"achievement":"10_streak", "value":" 3"})");
    anna.command("uploadAchievement", R"({"achievement":"10_streak", "value":" 5"})");
    // The values go 3, 5, 4, so neither keeping the first nor keeping the last would give the
    // expected 5.
    anna.command("uploadAchievement", R"({"achievement":"10_streak", "value":" 4"})");
    settle(0.1);  // Ben's score comes from another host: on the board before Anna looks
    anna.command("showLeaderboard");
    anna.command("showAchievements");
    settle(0.2);
    auto redis = direct();
    EXPECT_EQ(redis->command({"ZSCORE", keys().leaderboard("level"), "Anna"}).text(), "120");
    EXPECT_EQ(redis->command({"HGET", keys().achievements("Anna"), "10_streak"}).text(), "5");
    // The board is listed from the highest score down and its ranks begin at 1.
    EXPECT_TRUE(anna.noted("level: 1. Anna 120 2. Ben 95"));
    EXPECT_TRUE(anna.noted("10_streak 5"));
}

TEST_F(RedisHostTest, SnapshotsRoundTripAndBelongToTheirPlayerAlone) {
    Player& anna = join("Anna");
    Player& ben = join("Ben");
    ASSERT_TRUE(loginAll());
    // The quotes and the ö are there to test the way through JSON and Redis: both must come back
    // unchanged, while the blank in front is gone.
    anna.command("openSnapshots", R"({"level":"7", "dataToSave":" 20|10|0|Jörg \"x\""})");
    settle(0.2);
    for (Player* p : {&anna, &ben}) p->host->mutableConfig().snapshotMode = HostConfig::SnapshotMode::Load;
    // Level 8 is asked for although level 7 was stored, and the load still succeeds: the stored
    // snapshot belongs to the player, not to a level. The " 99|" must not replace it.
    anna.command("openSnapshots", R"({"level":"8", "dataToSave":" 99|"})");
    ben.command("openSnapshots", R"({"level":"8", "dataToSave":" 99|"})");
    ASSERT_TRUE(until([&] { return anna.count("onLoadedSnapshot") == 1; }));
    // Anna's load is no sign that Ben's command is finished too, and his has no snapshot event to
    // wait for.
    settle(0.2);
    EXPECT_EQ(field(anna.last("onLoadedSnapshot"), "data"), "20|10|0|Jörg \"x\"");
    EXPECT_EQ(ben.count("onLoadedSnapshot"), 0u) << "Ben has none of his own";
    EXPECT_TRUE(ben.noted("no snapshot stored to load"));

    // Another device calling itself Anna is not Anna: its login fails and nothing loads.
    Player& impostor = join("Anna");
    impostor.host->mutableConfig().snapshotMode = HostConfig::SnapshotMode::Load;
    // The command is sent by hand because loginAll() would expect this login to succeed.
    impostor.command("login");
    ASSERT_TRUE(until([&] { return impostor.count("onReceivedLoginState") == 1; }));
    EXPECT_EQ(impostor.last("onReceivedLoginState"), R"({"state":"failed"})");
    impostor.command("openSnapshots", R"({"level":"1", "dataToSave":" 1|"})");
    settle(0.3);
    EXPECT_EQ(impostor.count("onLoadedSnapshot"), 0u);
    EXPECT_TRUE(anna.services().isLoggedIn()) << "the real Anna stays logged in";
    auto redis = direct();
    const std::optional<std::string_view> digest = redis->command({"HGET", keys().player("Anna"), "key"}).text();
    ASSERT_TRUE(digest);
    EXPECT_EQ(digest->size(), 40u) << "only a digest of the device key is kept in Redis";
}

TEST_F(RedisHostTest, NamesGoIntoKeysOnlyEscaped) {
    // Unescaped, this name would bring the tag of the matchmaking queue into a player's key. The
    // leaderboard type below tries the same by closing its own brace early.
    Player& odd = join("{mm}:queue x");
    ASSERT_TRUE(loginAll());
    odd.command("uploadScore", R"({"score":"5",  "leaderboardtype":"}:{lb:x"})");
    settle(0.2);
    auto redis = direct();
    // The pattern begins with the fixture's prefix, so only keys of this test are collected.
    redis::RedisReply all = redis->command({"KEYS", prefix + ":*"});
    std::set<std::string> found;
    // The text is copied into a string because it is only a view into the reply.
    for (size_t i = 0; i < all.size(); ++i) found.insert(std::string(*all[i].text()));
    EXPECT_TRUE(found.count(prefix + ":{p:%7Bmm%7D%3Aqueue%20x}:player")) << ::testing::PrintToString(found);
    EXPECT_TRUE(found.count(prefix + ":{lb:%7D%3A%7Blb%3Ax}:board"));
    // Nobody searches in this test, so a queue key could only come from the odd name.
    EXPECT_FALSE(found.count(prefix + ":{mm}:queue"));
}

TEST_F(RedisHostTest, TheSameDeviceLoggingInElsewhereEndsTheFirstSession) {
    Player& first = join("Anna");
    ASSERT_TRUE(loginAll());
    // The same device (its key copied) on a second host.
    Player& second = join("Anna");
    // The key file is replaced before the second host logs in. With a key of its own it would be
    // refused, like the other Anna in the snapshot test; with the copied one it counts as the same
    // device and takes over.
    engine::FileUtils::getInstance()->writeStringToFile(
        engine::FileUtils::getInstance()->getStringFromFile(first.dir + RedisGameServices::KEY_FILE),
        second.dir + RedisGameServices::KEY_FILE);
    ASSERT_TRUE(loginAll());
    // Nothing tells the first host directly that it was replaced, hence the longer limit of 15
    // seconds.
    ASSERT_TRUE(until([&] { return first.count("onReceivedLoginState") == 2; }, 15.0))
        << "the first session notices at its next presence refresh";
    EXPECT_EQ(first.last("onReceivedLoginState"), R"({"state":"failed"})");
    EXPECT_TRUE(second.services().isLoggedIn());
}

}  // namespace
}  // namespace vqhost::testing
