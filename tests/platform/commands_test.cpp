/*
 * Pins the exact text of the commands that the modules send to the host. Each table row pairs a
 * call with the module, command and JSON expected from it; the parameterised test makes the call
 * and compares it with what RecordingHost caught. The tests after it cover the string escaping
 * those texts rely on and the layout of the ads init data. Since whole strings are compared, a
 * changed blank or key order fails just like a changed value.
 */
#include <functional>

#include "foundation/Settings.h"
#include "platform/JsonEscape.h"
#include "tests/platform/PlatformFixture.h"

namespace vn::testing {
namespace {

struct CommandCase {
    // Becomes the last part of the test's name, so it has to be unique and made of letters, digits
    // or underscores.
    const char* name;
    // Stored as a function so the call happens inside the test, after SetUp() has registered the
    // modules and the recording host is in place.
    std::function<void()> send;
    RecordingHost::Command expected;
};

class CommandTextTest : public PlatformFixture, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandTextTest, SendsTheExactText) {
    GetParam().send();
    // Exactly one: the base set-up sends nothing, so a second command would come from the call
    // under test.
    ASSERT_EQ(host.commands().size(), 1u);
    EXPECT_EQ(host.last(), GetParam().expected);
    // The texts must also pass the host's own check of their form, which catches a row whose
    // expected text is itself broken.
    EXPECT_TRUE(host.malformedCommands().empty());
}

const CommandCase kCommands[] = {
    {"isConnected", [] { PlatformModule::isConnected(); }, {"platform", "isConnected", ""}},
    {"initTuneTrackingNew", [] { PlatformModule::initTuneTracking("1234567", false); },
     {"platform", "initTuneTracking", R"({"userId":"1234567", "isExistingUser":"false"})"}},
    {"initTuneTrackingExisting", [] { PlatformModule::initTuneTracking("42", true); },
     {"platform", "initTuneTracking", R"({"userId":"42", "isExistingUser":"true"})"}},
    {"openUrl", [] { PlatformModule::openUrl("https://www.varnok-games.example/privacy"); },
     {"platform", "openUrl", R"({"url":"https://www.varnok-games.example/privacy"})"}},
    {"openUrlWithQuote", [] { PlatformModule::openUrl("https://a.example/\"x"); },
     {"platform", "openUrl", R"({"url":"https://a.example/\u0022x"})"}},
    {"showMessage", [] { PlatformModule::showMessage("Sag \"Nüsse\"\nbitte"); },
     {"platform", "showMessage", R"({"message":"Sag \u0022Nüsse\u0022\u000abitte"})"}},
    {"shareWithLineBreak", [] { PlatformModule::share("Ich bin Level 5!\nhttps://m.example/de/apps"); },
     {"platform", "share", R"({"text":"Ich bin Level 5!\u000ahttps://m.example/de/apps"})"}},
    {"pushNotification", [] { PlatformModule::pushNotification("Deine Beeren sind voll!", 3600, 2); },
     {"platform", "pushNotification",
      R"({"message":"Deine Beeren sind voll!", "interval":"3600", "notification_tag":"2"})"}},
    {"cancelNotification", [] { PlatformModule::cancelNotification(-1); },
     {"platform", "cancelNotification", R"({"notification_tag":"-1"})"}},
    {"showPopupMessage", [] { PlatformModule::showPopupMessage("Geladen", "C:\\Spiel"); },
     {"platform", "showPopupMessage", R"({"title":"Geladen", "message":"C:\u005cSpiel"})"}},
    {"login", [] { MultiplayerModule::loginToGameServices(); }, {"mp", "login", ""}},
    {"requestLoginState", [] { MultiplayerModule::requestGameServicesLoginState(); }, {"mp", "requestLoginState", ""}},
    {"getPlayerIcon", [] { MultiplayerModule::requestPlayerIcon(); }, {"mp", "getPlayerIcon", ""}},
    {"showLeaderboard", [] { MultiplayerModule::showLeaderboard(); }, {"mp", "showLeaderboard", ""}},
    {"showAchievements", [] { MultiplayerModule::showAchievements(); }, {"mp", "showAchievements", ""}},
    {"randomEnemy", [] { MultiplayerModule::randomEnemy(); }, {"mp", "randomEnemy", ""}},
    {"resetRandomEnemyFlag", [] { MultiplayerModule::resetRandomEnemyFlag(); }, {"mp", "resetRandomEnemyFlag", ""}},
    {"disconnectMp", [] { MultiplayerModule::disconnectMp(); }, {"mp", "disconnectMp", ""}},
    {"connectMpInvite", [] { MultiplayerModule::connectMp(false); }, {"mp", "connectMp", R"({"openInvitations":false})"}},
    {"connectMpInbox", [] { MultiplayerModule::connectMp(true); }, {"mp", "connectMp", R"({"openInvitations":true})"}},
    {"startMatch", [] { MultiplayerModule::startMatch("inv-01\"x"); },
     {"mp", "startWithInvitation", R"({"invitationId":"inv-01\u0022x"})"}},
    {"sendMessage", [] { MultiplayerModule::sendMessage("answer", "MTI="); },
     {"mp", "sendMessage", R"({"msg":"answer", "data":"MTI="})"}},
    {"openSnapshots", [] { MultiplayerModule::openSnapshots(7, "20|10|"); },
     {"mp", "openSnapshots", R"({"level":"7", "dataToSave":" 20|10|"})"}},
    {"uploadAchievement", [] { MultiplayerModule::uploadAchievement("ach_nuts", 25); },
     {"mp", "uploadAchievement", R"({"achievement":"ach_nuts", "value":" 25"})"}},
    {"uploadScore", [] { MultiplayerModule::uploadScore(1200, "lb_level"); },
     {"mp", "uploadScore", R"({"score":"1200",  "leaderboardtype":"lb_level"})"}},
    {"adsInit", [] { AdsModule::init(AdsModule::gameInitializer()); },
     {"ads", "init",
      std::string(R"({"adUnitId":")") + Settings::kDefaultAdUnitId +
          R"(","bannerList":[{"id":"ersterBanner","format":1},{"id":"popup_banner","format":2}],"videoAdId":")" +
          Settings::kDefaultVideoAppId + R"("})"}},
    {"playVideoWithSound", [] { AdsModule::playVideo(true); }, {"ads", "playVideo", R"({"withSound":true})"}},
    {"playVideoMuted", [] { AdsModule::playVideo(false); }, {"ads", "playVideo", R"({"withSound":false})"}},
};

// Without the name generator the cases would be numbered, and a failure would not say which
// command broke.
INSTANTIATE_TEST_SUITE_P(EveryCommand, CommandTextTest, ::testing::ValuesIn(kCommands),
                         [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST(JsonEscape, ControlBytesQuotesAndBackslashesBecomeSixCharacterEscapes) {
    struct Case {
        std::string in;
        std::string out;
    };
    // The edges of the rule: 0x00 and 0x1f are escaped as control bytes, while the slash, the
    // umlauts' bytes and even a lone 0xff pass unchanged. The zero byte is built with
    // std::string(1, '\0') because a plain literal would end at it and give an empty input.
    const Case cases[] = {
        {"", ""},
        {"plain-id_42", "plain-id_42"},
        {"\"", "\\u0022"},
        {"\\", "\\u005c"},
        {"\n", "\\u000a"},
        {"\t\r", "\\u0009\\u000d"},
        {std::string(1, '\0'), "\\u0000"},
        {"\x1f", "\\u001f"},
        {"Grüße \xff", "Grüße \xff"},
        {"/", "/"},
    };
    for (const Case& c : cases) EXPECT_EQ(escapeJsonString(c.in), c.out) << "input: " << c.in;
}

TEST_F(PlatformFixture, InitRegistersTheAdsCallbackAndKeepsBannersInOrderWithoutBlanks) {
    AdsModule::Initializer initializer;
    // The popup banner comes first although its format number, 2, is the higher one, so output
    // sorted by format would fail the check below.
    initializer.bannerList = {{"a", AdsModule::BANNER_FORMAT_POPUP}, {"b", AdsModule::BANNER_FORMAT_TOP}};
    initializer.adUnitId = "ca-app-pub-1234567890123456/1234567890";
    initializer.videoAdId = "0123456789abcdef01234567";
    AdsModule::init(initializer);
    // SetUp() has cleared the callbacks and does not initialise ads, so this registration can only
    // come from the init call above.
    EXPECT_TRUE(PlatformBridge::hasCallback("ads"));
    const std::string data = host.last().data;
    EXPECT_NE(data.find(R"("bannerList":[{"id":"a","format":2},{"id":"b","format":1}])"), std::string::npos) << data;
    // None of the ids contains a blank, so one found here would come from the separators between
    // the fields.
    EXPECT_EQ(data.find(' '), std::string::npos) << data;
}

}  // namespace
}  // namespace vn::testing
