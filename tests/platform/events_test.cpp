/*
 * Sends host events into the game and checks what reaches the running scene, what is logged and
 * what state stays behind. A scene is started first, then an event goes out as module, event name
 * and JSON text, and the recorded calls are compared in order. The table covers single events,
 * taken or dropped, with or without a warning. The tests after it cover what MultiplayerModule and
 * Storage keep from one event to the next.
 */
#include "tests/platform/PlatformFixture.h"

namespace vn::testing {
namespace {

// A row without calls means one of two things: with warns false the event is ignored, with warns
// true its data was refused. The name becomes part of the test's name, so it must be unique and
// hold just letters, digits or underscores.
struct EventCase {
    const char* name;
    SceneKind scene;
    const char* module;
    const char* event;
    const char* data;
    std::vector<std::string> calls;
    bool warns;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test beside the one PlatformFixture already has as a TEST_F fixture.
class HostEventTest : public PlatformFixture, public ::testing::WithParamInterface<EventCase> {};

TEST_P(HostEventTest, ReachesTheRunningSceneOrIsDropped) {
    const EventCase& c = GetParam();
    runScene(c.scene);
    // The capture begins after the scene is up, so a warning logged while the scene is built can't
    // be taken for an answer to the event.
    engine::testing::LogCapture log;
    deliver(c.module, c.event, c.data);
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(log.warnings() > 0, c.warns) << log.joined();
}

using Calls = std::vector<std::string>;
// A rating may be a number or a whole number in text ("5" gives 5), while 4.5, a word, a bool or
// 99999999999 warns. Good data for a scene with no use for it is dropped silently, as is an
// unknown event name, even with data that isn't JSON. A message without data arrives with an empty
// text, one without msg is dropped without a warning, but either field with the wrong type warns.
const EventCase kEvents[] = {
    // platform: store rating
    {"RatingInGame", SceneKind::Game, "platform", "onRated", R"({"rating":4})", Calls{"game.saveRating(4)"}, false},
    {"RatingAsText", SceneKind::Game, "platform", "onRated", R"({"rating":"5"})", Calls{"game.saveRating(5)"}, false},
    {"RatingInLobbyDropped", SceneKind::Lobby, "platform", "onRated", R"({"rating":4})", Calls{}, false},
    {"RatingMissing", SceneKind::Game, "platform", "onRated", R"({})", Calls{}, true},
    {"RatingFraction", SceneKind::Game, "platform", "onRated", R"({"rating":4.5})", Calls{}, true},
    {"RatingWordText", SceneKind::Game, "platform", "onRated", R"({"rating":"vier"})", Calls{}, true},
    {"RatingTextOverflow", SceneKind::Game, "platform", "onRated", R"({"rating":"99999999999"})", Calls{}, true},
    {"RatingBool", SceneKind::Game, "platform", "onRated", R"({"rating":true})", Calls{}, true},
    {"RatingMalformed", SceneKind::Game, "platform", "onRated", R"({"rating":)", Calls{}, true},
    {"RatingNotObject", SceneKind::Game, "platform", "onRated", R"([4])", Calls{}, true},
    {"RatingEmptyData", SceneKind::Game, "platform", "onRated", "", Calls{}, true},
    // platform: online state
    {"OnlineInLobby", SceneKind::Lobby, "platform", "connectionState", R"({"connected":"connected"})",
     Calls{"hub.setNetworkState(1)"}, false},
    {"OfflineInLobby", SceneKind::Lobby, "platform", "connectionState", R"({"connected":"none"})",
     Calls{"hub.setNetworkState(0)"}, false},
    {"OnlineInShop", SceneKind::Shop, "platform", "connectionState", R"({"connected":"connected"})",
     Calls{"hub.setNetworkState(1)"}, false},
    {"OnlineElsewhere", SceneKind::Game, "platform", "connectionState", R"({"connected":"connected"})", Calls{},
     false},
    {"OnlineMistyped", SceneKind::Lobby, "platform", "connectionState", R"({"connected":true})", Calls{}, true},
    {"OnlineMissing", SceneKind::Lobby, "platform", "connectionState", R"({"online":"connected"})", Calls{}, true},
    {"PlatformUnknownEvent", SceneKind::Lobby, "platform", "somethingNew", "garbage", Calls{}, false},
    // mp: login state
    {"LoginInLobby", SceneKind::Lobby, "mp", "onReceivedLoginState", R"({"state":"success"})",
     Calls{"hub.setPlayServicesState(1)"}, false},
    {"LoginInMatch", SceneKind::Match, "mp", "onReceivedLoginState", R"({"state":"success"})",
     Calls{"match.setPlayServicesState(1)"}, false},
    {"LoginInShop", SceneKind::Shop, "mp", "onReceivedLoginState", R"({"state":"success"})",
     Calls{"hub.setPlayServicesState(1)"}, false},
    {"LoginFailedInLobby", SceneKind::Lobby, "mp", "onReceivedLoginState", R"({"state":"failed"})",
     Calls{"hub.setPlayServicesState(0)"}, false},
    {"LoginElsewhere", SceneKind::Game, "mp", "onReceivedLoginState", R"({"state":"success"})", Calls{}, false},
    {"LoginStateMistyped", SceneKind::Lobby, "mp", "onReceivedLoginState", R"({"state":1})", Calls{}, true},
    // mp: match connection
    {"MatchInLobby", SceneKind::Lobby, "mp", "onReceivedMpConnectionState",
     R"({"state":"success","self":"s.png","opponent":"o.png"})", Calls{"hub.startMultiplayerMatch(s.png,o.png)"},
     false},
    {"MatchInMatch", SceneKind::Match, "mp", "onReceivedMpConnectionState",
     R"({"state":"success","self":"s.png","opponent":"o.png"})",
     Calls{"match.setIconUrls(s.png,o.png)", "match.setRestart(1)"}, false},
    {"MatchInShop", SceneKind::Shop, "mp", "onReceivedMpConnectionState",
     R"({"state":"success","self":"s","opponent":"o"})", Calls{"hub.startMultiplayerMatch(s,o)"}, false},
    {"MatchFailedNeedsNoIcons", SceneKind::Match, "mp", "onReceivedMpConnectionState", R"({"state":"cancelled"})",
     Calls{}, false},
    {"MatchSuccessWithoutIcons", SceneKind::Lobby, "mp", "onReceivedMpConnectionState", R"({"state":"success"})",
     Calls{}, true},
    {"MatchIconMistyped", SceneKind::Lobby, "mp", "onReceivedMpConnectionState",
     R"({"state":"success","self":"s","opponent":null})", Calls{}, true},
    {"MatchElsewhere", SceneKind::Game, "mp", "onReceivedMpConnectionState",
     R"({"state":"success","self":"s","opponent":"o"})", Calls{}, false},
    // mp: invitations
    {"InvitationCountMistyped", SceneKind::Lobby, "mp", "onReceivedInvitationCount", R"({"count":"zwei"})", Calls{},
     true},
    {"NewInvitationInLobby", SceneKind::Lobby, "mp", "onReceivedNewInvitation",
     R"({"id":"i1","icon":"i.png","name":"Kim"})", Calls{"hub.updateInvitationInfo()"}, false},
    {"NewInvitationInShop", SceneKind::Shop, "mp", "onReceivedNewInvitation",
     R"({"id":"i1","icon":"i.png","name":"Kim"})", Calls{"hub.updateInvitationInfo()"}, false},
    {"NewInvitationMissingName", SceneKind::Lobby, "mp", "onReceivedNewInvitation", R"({"id":"i1","icon":"i.png"})",
     Calls{}, true},
    // mp: match messages
    {"MessageInMatch", SceneKind::Match, "mp", "onReceivedMessage", R"({"msg":"answer","data":"MTI="})",
     Calls{"match.getResponse(answer,MTI=)"}, false},
    {"MessageWithoutData", SceneKind::Match, "mp", "onReceivedMessage", R"({"msg":"ready"})",
     Calls{"match.getResponse(ready,)"}, false},
    {"MessageWithoutMsg", SceneKind::Match, "mp", "onReceivedMessage", R"({"data":"1"})", Calls{}, false},
    {"MessageMsgMistyped", SceneKind::Match, "mp", "onReceivedMessage", R"({"msg":7,"data":"1"})", Calls{}, true},
    {"MessageDataMistyped", SceneKind::Match, "mp", "onReceivedMessage", R"({"msg":"a","data":[1]})", Calls{}, true},
    {"MessageElsewhere", SceneKind::Lobby, "mp", "onReceivedMessage", R"({"msg":"a","data":"b"})", Calls{}, false},
    // mp: cloud save
    {"SnapshotInLobby", SceneKind::Lobby, "mp", "onLoadedSnapshot", R"({"data":"20|10|"})",
     Calls{"hub.setSavegameData(20|10|)", "hub.triggerSavegameWarning()"}, false},
    {"SnapshotInShop", SceneKind::Shop, "mp", "onLoadedSnapshot", R"({"data":"20|10|"})", Calls{}, false},
    {"SnapshotMistyped", SceneKind::Lobby, "mp", "onLoadedSnapshot", R"({"data":20})", Calls{}, true},
    {"SnapshotMalformed", SceneKind::Lobby, "mp", "onLoadedSnapshot", R"({"data":"20|)", Calls{}, true},
    {"MpUnknownEvent", SceneKind::Lobby, "mp", "onSomethingElse", "{}", Calls{}, false},
};

INSTANTIATE_TEST_SUITE_P(EveryEvent, HostEventTest, ::testing::ValuesIn(kEvents),
                         [](const ::testing::TestParamInfo<EventCase>& info) { return std::string(info.param.name); });

// Five scene kinds, ten events and ten shapes make 500 deliveries. None of the shapes is usable
// data for any of the events, so besides surviving them the game must show no effect: no scene
// call, no login and no stored flag.
TEST_F(PlatformFixture, AnyShapeOfDataForAnyEventNeverCrashesTheGame) {
    const std::pair<const char*, const char*> events[] = {
        {"platform", "onRated"},
        {"platform", "connectionState"},
        {"mp", "onReceivedLoginState"},
        {"mp", "onReceivedMpConnectionState"},
        {"mp", "onReceivedInvitationCount"},
        {"mp", "onReceivedNewInvitation"},
        {"mp", "onReceivedMessage"},
        {"mp", "onLoadedSnapshot"},
        {"mp", "getPlayerIcon"},
        {"ads", "onReceivedVideoState"},
    };
    const char* shapes[] = {"", "null", "[]", "1", "\"text\"", "{", "{\"state\":{}}", "{\"count\":1e400}",
                            "{\"msg\":\"\\u0000\",\"data\":\"\\ud800\"}", "\xff\xfe"};
    AdsModule::init(AdsModule::gameInitializer());
    engine::testing::LogCapture log;
    for (SceneKind kind : {SceneKind::Plain, SceneKind::Lobby, SceneKind::Shop, SceneKind::Game, SceneKind::Match}) {
        runScene(kind);
        for (const auto& [module, event] : events) {
            for (const char* shape : shapes) host.sendEvent(module, event, shape);
        }
        // Runs while this scene is still the current one, so work that its hundred events put off
        // until the next frame happens here and not in the scene started after it.
        harness.frames(1);
    }
    EXPECT_TRUE(calls().empty());
    EXPECT_FALSE(MultiplayerModule::isConnected());
    // The false handed in is the default for a missing key, so this passes when the flag was never
    // written as well as when it is false.
    EXPECT_FALSE(Storage::read(MultiplayerModule::PLAY_SERVICES_KEY, false));
}

TEST_F(PlatformFixture, ASuccessfulLoginIsRememberedAndAsksForTheIcon) {
    runScene(SceneKind::Plain);
    deliver("mp", "onReceivedLoginState", R"({"state":"success"})");
    EXPECT_TRUE(MultiplayerModule::isConnected());
    EXPECT_TRUE(Storage::read(MultiplayerModule::PLAY_SERVICES_KEY, false));
    EXPECT_EQ(host.count("mp", "getPlayerIcon"), 1u);
    // The same name serves both ways: the getPlayerIcon counted above is the game's request to the
    // host, and here it is the host's answer carrying the address.
    deliver("mp", "getPlayerIcon", R"({"iconurl":"file:///tmp/p.png"})");
    EXPECT_EQ(MultiplayerModule::getPlayerIconUrl(), "file:///tmp/p.png");
}

// The two flags part ways here: isConnected follows the latest login state, while the stored flag
// keeps that a login once succeeded.
TEST_F(PlatformFixture, AFailedLoginClearsTheStateButKeepsTheStoredFlag) {
    runScene(SceneKind::Plain);
    deliver("mp", "onReceivedLoginState", R"({"state":"success"})");
    // Forgets the icon request of the successful login, so the count of 0 below speaks for the
    // failed one alone.
    host.clear();
    deliver("mp", "onReceivedLoginState", R"({"state":"failed"})");
    EXPECT_FALSE(MultiplayerModule::isConnected());
    EXPECT_TRUE(Storage::read(MultiplayerModule::PLAY_SERVICES_KEY, false));
    EXPECT_EQ(host.count("mp", "getPlayerIcon"), 0u);
}

// New means changed: the first 2 differs from what was known, the second doesn't and takes the
// mark away again. The second comes as text, which must compare as the number 2.
TEST_F(PlatformFixture, TheSameInvitationCountTwiceIsNoLongerNew) {
    runScene(SceneKind::Plain);
    deliver("mp", "onReceivedInvitationCount", R"({"count":2})");
    EXPECT_TRUE(MultiplayerModule::getNewInvitation());
    EXPECT_EQ(MultiplayerModule::getInvitations(), 2);
    deliver("mp", "onReceivedInvitationCount", R"({"count":"2"})");
    EXPECT_FALSE(MultiplayerModule::getNewInvitation());
    EXPECT_TRUE(calls().empty()) << "nothing is shown for a count";
}

TEST_F(PlatformFixture, ANewInvitationDuringAGameWaitsForTheNextLobby) {
    runScene(SceneKind::Game);
    deliver("mp", "onReceivedInvitationCount", R"({"count":1})");
    deliver("mp", "onReceivedNewInvitation", R"({"id":"inv7","icon":"k.png","name":"Kim"})");
    EXPECT_TRUE(MultiplayerModule::getNewInvitation());
    EXPECT_EQ(MultiplayerModule::getInvitationId(), "inv7");
    EXPECT_TRUE(calls().empty());

    runScene(SceneKind::Lobby);
    // Hands over what was kept: name and icon from the invitation, then the 1 from the count
    // event. Reading it takes the mark away, so the same invitation isn't announced twice.
    MultiplayerModule::checkNewInvitation();
    EXPECT_EQ(calls(), (std::vector<std::string>{"lobby.triggerMPNotification(Kim,k.png)", "hub.updateInvitations(1)"}));
    EXPECT_FALSE(MultiplayerModule::getNewInvitation());
}

// Unlike a plain game, a match takes the news at once. It is told the count alone, not the sender,
// and the mark is gone afterwards, so nothing is left waiting for the next lobby.
TEST_F(PlatformFixture, ANewInvitationInAMatchUpdatesTheMatch) {
    runScene(SceneKind::Match);
    deliver("mp", "onReceivedInvitationCount", R"({"count":3})");
    deliver("mp", "onReceivedNewInvitation", R"({"id":"i","icon":"c","name":"Alex"})");
    EXPECT_EQ(calls(), (std::vector<std::string>{"match.updateInvitations(3)"}));
    EXPECT_FALSE(MultiplayerModule::getNewInvitation());
}

// The bad invitation has a valid id and name around an icon of the wrong type. Storing field by
// field while reading would leave the id "bad" beside older data, so the whole event has to be
// checked before any of it is kept.
TEST_F(PlatformFixture, ABadEventLeavesTheKeptStateAsItWas) {
    runScene(SceneKind::Lobby);
    deliver("mp", "onReceivedNewInvitation", R"({"id":"good","icon":"g","name":"Gut"})");
    // Started after the good invitation, so the 2 at the end counts just the two bad events.
    engine::testing::LogCapture log;
    deliver("mp", "onReceivedNewInvitation", R"({"id":"bad","icon":5,"name":"Schlecht"})");
    deliver("mp", "getPlayerIcon", R"({"iconurl":null})");
    EXPECT_EQ(MultiplayerModule::getInvitationId(), "good");
    EXPECT_EQ(MultiplayerModule::getInvitationName(), "Gut");
    EXPECT_EQ(MultiplayerModule::getPlayerIconUrl(), "");
    EXPECT_EQ(log.warnings(), 2u);
}

}  // namespace
}  // namespace vn::testing
