/*
 * Sends commands to a DesktopHost as module, method and JSON text, and checks its three outputs:
 * events to the game, journal entries and files in the writable folder. Most cases advance the
 * virtual clock past the 0.5 s latency before they look at delivered. Commands that just write
 * files or show notices take effect at once, and their tests need neither the ads init nor the
 * clock. Other tests rebuild the host on the same folder to see what it reads back, or change its
 * configuration while it runs.
 */
#include <fstream>
#include <sstream>

#include <rapidjson/document.h>

#include "engine/io/FileUtils.h"
#include "host/AdsService.h"
#include "host/LocalGameServices.h"
#include "host/NotificationStore.h"
#include "host/PlatformService.h"
#include "tests/host/HostFixture.h"

namespace vqhost::testing {
namespace {

// Returns an empty string when the file cannot be opened, so a missing file shows up as a failed
// comparison in the caller.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One refused command. The name becomes part of the GoogleTest test name, so it must be unique and
// consist of letters, digits or underscores.
struct BadCommand {
    const char* name;
    const char* module;
    const char* method;
    const char* data;
    const char* reason;  // part of the journalled reason
};

class StrictParsingTest : public HostFixture, public ::testing::WithParamInterface<BadCommand> {};

TEST_P(StrictParsingTest, RefusesWithAJournalLineAndNoEvent) {
    const BadCommand& c = GetParam();
    // With the init done, an event from a wrongly accepted command would be delivered and seen
    // below instead of waiting in the host. The init itself must pass, since exactly one refusal
    // is expected.
    initAds();
    // Capturing starts after the init, so the single warning counted below belongs to the bad
    // command.
    engine::testing::LogCapture log;
    host->handleCommand(c.module, c.method, c.data);
    const auto refused = host->journal().entries(HostJournal::REFUSED);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].module, c.module);
    EXPECT_EQ(refused[0].name, c.method);
    EXPECT_EQ(refused[0].data, c.data);
    EXPECT_NE(refused[0].reason.find(c.reason), std::string::npos) << refused[0].reason;
    EXPECT_EQ(log.warnings(), 1u);
    // Far beyond the latency of 0.5 s, so a late answer would have arrived by now.
    harness.advance(10.0);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(host->heldEventCount(), 0u);
}

// The expected JSON type depends on the key. withSound must be a real boolean, so the text "true"
// is refused, while isExistingUser is sent as the text "true" or "false" and "ja" is refused. An
// interval is a number inside text: "bald" has the wrong type, and "-5" parses but is negative. In
// the last entry the quote inside the address ends the JSON string early, so parsing already
// fails.
const BadCommand kBadCommands[] = {
    {"NotJson", "mp", "login", "{oops", "not JSON"},
    {"NoKeyCommandWithText", "platform", "isConnected", "connected", "not JSON"},
    {"NotAnObject", "platform", "openUrl", R"(["https://a.example"])", "not a JSON object"},
    {"MissingKey", "platform", "showPopupMessage", R"({"title":"Hallo"})", "missing key \"message\""},
    {"TextExpected", "platform", "showMessage", R"({"message":5})", "wrong type"},
    {"FlagExpected", "ads", "playVideo", R"({"withSound":"true"})", "wrong type"},
    {"FlagTextExpected", "platform", "initTuneTracking", R"({"userId":"1", "isExistingUser":"ja"})", "wrong type"},
    {"NumberTextExpected", "platform", "pushNotification",
     R"({"message":"m", "interval":"bald", "notification_tag":"1"})", "wrong type"},
    {"NegativeInterval", "platform", "pushNotification", R"({"message":"m", "interval":"-5", "notification_tag":"1"})",
     "negative"},
    {"UnexpectedKey", "mp", "connectMp", R"({"openInvitations":true,"extra":1})", "unexpected key"},
    {"BadBannerEntry", "ads", "init", R"({"adUnitId":"a","bannerList":[{"id":"x"}],"videoAdId":"v"})", "banner entry"},
    {"UnknownCommand", "mp", "deleteEverything", "", "unknown command"},
    {"UnknownModule", "shell", "run", R"({"cmd":"rm"})", "unknown module"},
    {"QuoteBreaksUrl", "platform", "openUrl", R"({"url":"https://a.example/"x"})", "not JSON"},
};

INSTANTIATE_TEST_SUITE_P(BadCommands, StrictParsingTest, ::testing::ValuesIn(kBadCommands),
                         [](const ::testing::TestParamInfo<BadCommand>& info) { return std::string(info.param.name); });

TEST_F(HostFixture, EventsAreHeldUntilTheAdsInitThenSentInOrderAfterTheirLatency) {
    host->handleCommand("mp", "login", "");
    host->handleCommand("platform", "isConnected", "");
    // The login accounts for two of these events, the login state and the invitation count;
    // isConnected adds the third.
    EXPECT_EQ(host->heldEventCount(), 3u);
    harness.advance(5.0);
    EXPECT_TRUE(delivered.empty());

    initAds();
    EXPECT_TRUE(host->hasReceivedInit());
    // The 5 s spent waiting do not count. The events are still absent 0.4 s after the init and are
    // there at 0.6 s, in the order of their commands.
    harness.advance(kLatency - 0.1);
    EXPECT_TRUE(delivered.empty()) << "latency counts from the init";
    harness.advance(0.2);
    EXPECT_EQ(delivered, (std::vector<Delivered>{
                             {"mp", "onReceivedLoginState", R"({"state":"success"})"},
                             {"mp", "onReceivedInvitationCount", R"({"count":0})"},
                             {"platform", "connectionState", R"({"connected":"connected"})"},
                         }));
    EXPECT_EQ(host->journal().entries(HostJournal::HELD).size(), 3u);
    EXPECT_EQ(host->journal().entries(HostJournal::EVENT).size(), 3u);
}

// An outcome as written in the configuration, with the states the game should receive in order. An
// empty list means that the game hears nothing.
struct VideoCase {
    const char* outcome;
    std::vector<std::string> states;
};

class VideoOutcomeTest : public HostFixture, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(VideoOutcomeTest, SendsStartedThenTheOutcomeAfterTheDuration) {
    DesktopHost::Options o = options();
    ASSERT_TRUE(o.config.apply(std::string("video_outcome=") + GetParam().outcome));
    ASSERT_TRUE(o.config.apply("video_duration=2"));
    // The host from SetUp was built with the default options, so it is replaced. The new one has
    // not seen an ads init, which is why initAds comes afterwards.
    makeHost(o);
    initAds();
    host->handleCommand("ads", "playVideo", R"({"withSound":false})");
    // The first report is due at 0.5 s and the second 2 s later. This stops at 0.55 s, between the
    // two, and the next advance ends at 2.55 s, after both.
    harness.advance(kLatency + 0.05);
    std::vector<std::string> states;
    for (const Delivered& d : delivered) states.push_back(d.data);
    // The "never" outcome has no first report to check. "unavailable" has its single report
    // already at this point.
    if (!GetParam().states.empty()) {
        ASSERT_EQ(states.size(), 1u) << "only the first report before the duration";
    }
    harness.advance(2.0);
    states.clear();
    for (const Delivered& d : delivered) {
        EXPECT_EQ(d.event, AdsService::VIDEO_EVENT);
        states.push_back(d.data);
    }
    std::vector<std::string> expected;
    for (const std::string& s : GetParam().states) expected.push_back("{\"state\":\"" + s + "\"}");
    EXPECT_EQ(states, expected);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, VideoOutcomeTest,
                         ::testing::Values(VideoCase{"complete", {"started", "completed"}},
                                           VideoCase{"end", {"started", "ended"}},
                                           VideoCase{"unavailable", {"unavailable"}}, VideoCase{"never", {}}),
                         [](const ::testing::TestParamInfo<VideoCase>& info) { return std::string(info.param.outcome); });

TEST_F(HostFixture, NotificationsFireWhenDueAndCancelledOnesNever) {
    host->handleCommand("platform", "pushNotification",
                        R"({"message":"Deine Beeren sind voll!", "interval":"60", "notification_tag":"2"})");
    host->handleCommand("platform", "pushNotification",
                        R"({"message":"Komm zurück!", "interval":"30", "notification_tag":"3"})");
    // Tag 3 would be due after 30 s. Cancelling it leaves one entry in the store, and its text
    // must not turn up in the check at 59 s.
    host->handleCommand("platform", "cancelNotification", R"({"notification_tag":"3"})");
    ASSERT_EQ(host->platform().notifications().all().size(), 1u);
    EXPECT_NE(readFile(file(NotificationStore::FILE_NAME)).find("Deine Beeren"), std::string::npos);

    harness.advance(59.0);
    // Collects the texts of shown notifications from the journal, because showing one sends no
    // event to the game. Notes with other names are skipped.
    auto shown = [this] {
        std::vector<std::string> out;
        for (const auto& e : host->journal().entries(HostJournal::NOTE)) {
            if (e.name == "notification") out.push_back(e.data);
        }
        return out;
    };
    EXPECT_TRUE(shown().empty());
    // Brings the time to 61 s, just past the interval of 60. A shown notification also leaves the
    // store, so it does not fire twice.
    harness.advance(2.0);
    EXPECT_EQ(shown(), std::vector<std::string>{"shown: Deine Beeren sind voll!"});
    EXPECT_TRUE(host->platform().notifications().all().empty());
}

TEST_F(HostFixture, ANotificationOutlivesTheProgramAndTheSameTagReplacesIt) {
    host->handleCommand("platform", "pushNotification", R"({"message":"alt", "interval":"100", "notification_tag":"1"})");
    host->handleCommand("platform", "pushNotification", R"({"message":"neu", "interval":"100", "notification_tag":"1"})");
    // A new host on the same folder stands for a restart of the program; it can know the
    // notification just from the file.
    makeHost();
    const auto kept = host->platform().notifications().all();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].message, "neu");
    EXPECT_EQ(kept[0].tag, 1);
}

TEST_F(HostFixture, ADamagedNotificationFileStartsEmpty) {
    // The host is gone before the file is overwritten, and the capture starts before the next host
    // is built, since loading happens during its construction. The text has no closing bracket and
    // a tag that is not a number.
    host.reset();
    engine::FileUtils::getInstance()->writeStringToFile("[{\"tag\":\"x\"}, 5", file(NotificationStore::FILE_NAME));
    engine::testing::LogCapture log;
    makeHost();
    EXPECT_TRUE(host->platform().notifications().all().empty());
    EXPECT_EQ(log.warnings(), 1u);
}

TEST_F(HostFixture, ACloudSnapshotIsSavedAndLoadedBack) {
    initAds();
    // The level arrives as text and is stored as the number 7. The data loses its leading blank: "
    // 20|10|0|" becomes "20|10|0|".
    host->handleCommand("mp", "openSnapshots", R"({"level":"7", "dataToSave":" 20|10|0|"})");
    harness.advance(2.0);
    EXPECT_TRUE(delivered.empty()) << "saving answers nothing";
    rapidjson::Document saved;
    saved.Parse(readFile(file(LocalGameServices::SNAPSHOT_FILE)).c_str());
    ASSERT_TRUE(saved.IsObject());
    EXPECT_STREQ(saved["data"].GetString(), "20|10|0|") << "without the blank of the game's framing";
    EXPECT_EQ(saved["level"].GetInt(), 7);

    // The same command now loads instead of saving. Its own level and data are not used for the
    // answer: the event carries the stored "20|10|0|" and not "99|".
    host->mutableConfig().snapshotMode = HostConfig::SnapshotMode::Load;
    host->handleCommand("mp", "openSnapshots", R"({"level":"8", "dataToSave":" 99|"})");
    harness.advance(kLatency + 0.1);
    EXPECT_EQ(delivered, (std::vector<Delivered>{{"mp", "onLoadedSnapshot", R"({"data":"20|10|0|"})"}}));
}

TEST_F(HostFixture, LoadingWithoutAStoredSnapshotAnswersNothing) {
    initAds();
    host->mutableConfig().snapshotMode = HostConfig::SnapshotMode::Load;
    // No snapshot has been saved in this folder, so there is nothing to send and no failure event
    // either.
    host->handleCommand("mp", "openSnapshots", R"({"level":"1", "dataToSave":" 1|"})");
    harness.advance(2.0);
    EXPECT_TRUE(delivered.empty());
}

TEST_F(HostFixture, TheLocalBackendFindsNobody) {
    initAds();
    // The search sets a state that lasts through 30 s without an answer, until the reset command
    // clears it.
    host->handleCommand("mp", "randomEnemy", "");
    EXPECT_TRUE(host->gameServices().isSearching());
    harness.advance(30.0);
    EXPECT_TRUE(delivered.empty()) << "a random search is never answered";
    host->handleCommand("mp", "resetRandomEnemyFlag", "");
    EXPECT_FALSE(host->gameServices().isSearching());
    host->handleCommand("mp", "connectMp", R"({"openInvitations":false})");
    harness.advance(1.0);
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].event, "onReceivedMpConnectionState");
    // connectMp does get an answer, but one that does not report success. The size check above
    // must stop the test first if there is no event to index.
    EXPECT_EQ(delivered[0].data.find("\"success\""), std::string::npos);
}

TEST_F(HostFixture, LoginServesTheIconAsAFileUrlAndAFailedLoginSaysSo) {
    initAds();
    host->handleCommand("mp", "getPlayerIcon", "");
    harness.advance(1.0);
    ASSERT_EQ(delivered.size(), 1u);
    rapidjson::Document icon;
    icon.Parse(delivered[0].data.c_str());
    const std::string url = icon["iconurl"].GetString();
    // rfind with start position 0 can match at the very beginning alone, so this is a prefix test.
    EXPECT_EQ(url.rfind("file:///", 0), 0u) << url;
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(file(LocalGameServices::ICON_FILE)));

    // Drops the icon event so that the comparison below sees the login by itself. A failed login
    // sends one event; the invitation count that follows a successful one is absent.
    delivered.clear();
    host->mutableConfig().loginSucceeds = false;
    host->handleCommand("mp", "login", "");
    harness.advance(1.0);
    EXPECT_EQ(delivered, (std::vector<Delivered>{{"mp", "onReceivedLoginState", R"({"state":"failed"})"}}));
}

// The numbers arrive as text, for achievements with a leading blank, and are stored as JSON
// numbers. A score of 80 after 120 leaves 120 in the file, and an achievement value of 5 after 3
// becomes 5.
TEST_F(HostFixture, ScoresAndAchievementsKeepTheBestValue) {
    host->handleCommand("mp", "uploadScore", R"({"score":"120",  "leaderboardtype":"lb_level"})");
    host->handleCommand("mp", "uploadScore", R"({"score":"80",  "leaderboardtype":"lb_level"})");
    host->handleCommand("mp", "uploadAchievement", R"({"achievement":"ach_1", "value":" 3"})");
    host->handleCommand("mp", "uploadAchievement", R"({"achievement":"ach_1", "value":" 5"})");
    EXPECT_EQ(readFile(file(LocalGameServices::LEADERBOARD_FILE)), R"({"lb_level":120})");
    EXPECT_EQ(readFile(file(LocalGameServices::ACHIEVEMENT_FILE)), R"({"ach_1":5})");
}

TEST_F(HostFixture, ShareKeepsTheTextAndACopyOfTheSharePicture) {
    // The picture must exist before the share command, which copies it next to the text under the
    // same number. Its content is compared byte for byte.
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G'};
    engine::FileUtils::getInstance()->writeDataToFile(png, file(PlatformService::SHARE_IMAGE));
    host->handleCommand("platform", "share", R"({"text":"Ich bin Level 5!\u000ahttps://m.example"})");
    host->handleCommand("platform", "share", R"({"text":"zweites Mal"})");
    EXPECT_EQ(readFile(file("shares/share_1.txt")), "Ich bin Level 5!\nhttps://m.example");
    EXPECT_EQ(readFile(file("shares/share_2.txt")), "zweites Mal");
    EXPECT_EQ(engine::FileUtils::getInstance()->getDataFromFile(file("shares/share_1.png")), png);
}

TEST_F(HostFixture, InstallTrackingKeepsTheFirstSightAndCountsReports) {
    host->handleCommand("platform", "initTuneTracking", R"({"userId":"777", "isExistingUser":"false"})");
    // The second report for the same user updates the record instead of adding another: the flag
    // changes to true and the count rises to 2.
    host->handleCommand("platform", "initTuneTracking", R"({"userId":"777", "isExistingUser":"true"})");
    rapidjson::Document record;
    record.Parse(readFile(file(PlatformService::INSTALL_FILE)).c_str());
    ASSERT_TRUE(record.IsObject());
    EXPECT_STREQ(record["userId"].GetString(), "777");
    EXPECT_TRUE(record["isExistingUser"].GetBool());
    EXPECT_EQ(record["reports"].GetInt(), 2);
}

TEST_F(HostFixture, PagesAreRecordedAndNeverOpenedHeadless) {
    DesktopHost::Options o = options();
    // Opening is switched on, but without a window the host just records. Both addresses land in
    // the file, one per line, and the notes tell them apart: the web page is "recorded", the file
    // address "not opened".
    o.config.openUrls = true;
    o.windowed = false;
    makeHost(o);
    host->handleCommand("platform", "openUrl", R"({"url":"https://www.varnok-games.example/privacy"})");
    host->handleCommand("platform", "openUrl", R"({"url":"file:///etc/passwd"})");
    EXPECT_EQ(readFile(file(PlatformService::URL_FILE)),
              "https://www.varnok-games.example/privacy\nfile:///etc/passwd\n");
    const auto notes = host->journal().entries(HostJournal::NOTE);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].data.rfind("recorded", 0), 0u) << notes[0].data;
    EXPECT_EQ(notes[1].data.rfind("not opened", 0), 0u) << notes[1].data;
}

TEST(PlatformServiceUrls, OnlyPlainHttpAndHttpsPagesOpen) {
    const std::pair<const char*, bool> cases[] = {
        {"https://www.varnok-games.example/privacy", true},
        {"HTTP://a.example", true},
        {"http://", false},
        {"https:///etc", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://a.example", false},
        {"https://a.example/ --flag", false},
        {"https://a.example/\nx", false},
        {"", false},
    };
    for (const auto& [url, openable] : cases) EXPECT_EQ(PlatformService::isOpenableUrl(url), openable) << url;
}

TEST_F(HostFixture, NoticesReachTheProgramsCallback) {
    std::vector<std::string> shown;
    // The callback writes to a local vector, so the host must not show a notice after the test
    // body has ended. It runs during handleCommand, without a clock advance.
    host->setNoticeCallback([&shown](const std::string& title, const std::string& message) {
        shown.push_back(title + "|" + message);
    });
    host->handleCommand("platform", "showMessage", R"({"message":"Kein Video verf\u00fcgbar"})");
    host->handleCommand("platform", "showPopupMessage", R"({"title":"Geladen", "message":"Spielstand da"})");
    EXPECT_EQ(shown, (std::vector<std::string>{"|Kein Video verfügbar", "Geladen|Spielstand da"}));
}

TEST_F(HostFixture, TheJournalFileHoldsOneJsonObjectPerLine) {
    initAds();
    host->handleCommand("mp", "login", "");
    host->handleCommand("mp", "login", "{");
    harness.advance(1.0);
    // The file is read while the host is still running, so an entry must be on disk as soon as it
    // is made.
    std::ifstream journal(file(HostJournal::FILE_NAME));
    std::string line;
    std::vector<std::string> kinds;
    while (std::getline(journal, line)) {
        rapidjson::Document entry;
        entry.Parse(line.c_str());
        ASSERT_TRUE(entry.IsObject()) << line;
        kinds.push_back(entry["kind"].GetString());
    }
    // The note comes before the first command. The second login is listed as refused and not as a
    // command too, and the two events belong to the first login.
    EXPECT_EQ(kinds, (std::vector<std::string>{"note", "command", "command", "refused", "event", "event"}));
}

TEST(HostConfigTest, FileThenPassThroughSettingsAndBadValuesKeepDefaults) {
    engine::testing::EngineHarness harness;
    engine::FileUtils::getInstance()->writeStringToFile(
        "# desk\nlatency = 1.5\nvideo_outcome=never\nvideo_duration=-3\nlogin=maybe\nsnapshot=load # try\n",
        harness.writablePath() + HostConfig::FILE_NAME);
    engine::testing::LogCapture log;
    const DesktopHost::Options o =
        DesktopHost::optionsFromConfig(harness.writablePath(), {"video_outcome=end", "offline=true", "nonsense"});
    EXPECT_DOUBLE_EQ(o.config.latencySeconds, 1.5);
    EXPECT_EQ(o.config.videoOutcome, HostConfig::VideoOutcome::End) << "the command line wins";
    EXPECT_DOUBLE_EQ(o.config.videoDurationSeconds, HostConfig().videoDurationSeconds);
    EXPECT_TRUE(o.config.loginSucceeds);
    EXPECT_EQ(o.config.snapshotMode, HostConfig::SnapshotMode::Load);
    EXPECT_TRUE(o.config.offline);
    EXPECT_EQ(log.warnings(), 3u);
}

}  // namespace
}  // namespace vqhost::testing
