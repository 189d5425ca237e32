// The real modules, the real bridge and the desktop host together, as the
// program wires them.

#include <future>
#include <thread>

#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scene.h"
#include "engine/platform/HostCall.h"
#include "foundation/EventData.h"
#include "foundation/Storage.h"
#include "host/DesktopHost.h"
#include "host/HostJournal.h"
#include "platform/AdsModule.h"
#include "platform/MultiplayerModule.h"
#include "platform/PlatformBridge.h"
#include "platform/PlatformModule.h"
#include "tests/support/engine/EngineHarness.h"

namespace vqhost::testing {
namespace {

// Runs the game's modules against a running desktop host. Commands leave through the module
// functions, and the host's events come back through the callback into PlatformBridge. Modules,
// bridge and host are reached through static functions and outlive a single test, so SetUp and
// TearDown both reset them.
class HostGameWireTest : public ::testing::Test {
protected:
    void SetUp() override {
        vn::PlatformBridge::clearCallbacks();
        vn::MultiplayerModule::reset();
        vn::AdsModule::reset();
        Storage::init("wireTest");
        // The scene and the storage are in place before the host starts, because modules and
        // events may use them.
        harness.runWithScene(engine::Scene::create());
        DesktopHost::Options options;
        options.writablePath = harness.writablePath();
        options.answerMode = DesktopHost::AnswerMode::EngineClock;
        options.printToConsole = false;
        options.config.latencySeconds = 0.25;
        options.config.videoDurationSeconds = 1.0;
        startDesktopHost(options, [](const std::string& m, const std::string& e, const std::string& d) {
            vn::PlatformBridge::receivePlatformEvent(m, e, d);
        });
    }
    void TearDown() override {
        // The host stops first, so no event can reach the bridge while its callbacks are being
        // cleared.
        stopDesktopHost();
        vn::AdsModule::reset();
        vn::MultiplayerModule::reset();
        vn::PlatformBridge::clearCallbacks();
    }

    // The ads module starts last. The host holds its events until the ads init, so the other two
    // modules are listening by the time the held events are released.
    void initAllModules() {
        vn::PlatformModule::init();
        vn::MultiplayerModule::init();
        vn::AdsModule::init(vn::AdsModule::gameInitializer());
    }

    engine::testing::EngineHarness harness;
};

// The names are declared once on each side, and a call finds the host just when the two texts
// agree, so a rename on one side has to be made on the other.
TEST_F(HostGameWireTest, TheBridgeAndTheHostUseTheSameMethodNames) {
    EXPECT_STREQ(DesktopHost::HOST_CLASS_NAME, vn::PlatformBridge::HOST_CLASS_NAME);
    EXPECT_STREQ(DesktopHost::HOST_COMMAND_METHOD, vn::PlatformBridge::HOST_COMMAND_METHOD);
    EXPECT_TRUE(engine::HostCall::isRegistered(DesktopHost::HOST_CLASS_NAME, "setEffectVolume"));
}

TEST_F(HostGameWireTest, ALoginAtSetUpIsAnsweredOnceTheModulesListen) {
    // At this point no module has been started and no ads init was sent, so the answer stays in
    // the host. After 0.2 s the modules start, and the 1 s that follows covers the latency of 0.25
    // s. The test does not request the icon itself, yet its address must have arrived.
    vn::MultiplayerModule::loginToGameServices();  // the start scene logs in before the modules start
    harness.advance(0.2);
    initAllModules();
    harness.advance(1.0);
    EXPECT_TRUE(vn::MultiplayerModule::isConnected());
    EXPECT_TRUE(Storage::read(vn::MultiplayerModule::PLAY_SERVICES_KEY, false));
    EXPECT_EQ(vn::MultiplayerModule::getPlayerIconUrl().rfind("file:///", 0), 0u);
}

TEST_F(HostGameWireTest, ARewardedVideoReachesTheGameAsAdsEvents) {
    initAllModules();
    std::vector<std::string> received;
    harness.director()->getEventDispatcher()->addCustomEventListener(
        vn::AdsModule::ADS_EVENT, [&received](engine::EventCustom* event) {
            // The listener gets untyped user data and casts it to EventData. The name is copied
            // out here, during the dispatch.
            received.push_back(static_cast<EventData*>(event->getUserData())->getEvent());
        });
    // Without a stored value the read gives false, so the video is requested with sound.
    vn::AdsModule::playVideo(!Storage::read("sound_muted", false));
    // Latency of 0.25 s plus a video of 1 s make 1.25 s, so both reports fit into 2 s.
    harness.advance(2.0);
    EXPECT_EQ(received, (std::vector<std::string>{"onStartedVideo", "onCompletedVideo"}));
}

TEST_F(HostGameWireTest, EveryCommandTheModulesSendIsAccepted) {
    initAllModules();
    vn::PlatformModule::isConnected();
    vn::PlatformModule::initTuneTracking("123456", false);
    vn::PlatformModule::openUrl("https://www.varnok-games.example/privacy");
    // The quotes, line break and backslash in these texts must be escaped when the module builds
    // its JSON. A bare quote would end the string early, and the host would refuse the command as
    // not being JSON.
    vn::PlatformModule::showMessage("Schau dir ein Video an und erhalte eine \"Beere\"!\n");
    vn::PlatformModule::share("Ich habe Level 3 erreicht!\nhttps://m.varnok-games.example/de/apps");
    vn::PlatformModule::pushNotification("Deine Beeren sind wieder voll!", 1800, 1);
    vn::PlatformModule::cancelNotification(1);
    vn::PlatformModule::showPopupMessage("Spielstand", "geladen \\o/");
    vn::MultiplayerModule::loginToGameServices();
    vn::MultiplayerModule::requestGameServicesLoginState();
    vn::MultiplayerModule::requestPlayerIcon();
    vn::MultiplayerModule::showLeaderboard();
    vn::MultiplayerModule::showAchievements();
    vn::MultiplayerModule::randomEnemy();
    vn::MultiplayerModule::resetRandomEnemyFlag();
    vn::MultiplayerModule::disconnectMp();
    vn::MultiplayerModule::connectMp(true);
    vn::MultiplayerModule::startMatch("inv\"1");
    vn::MultiplayerModule::sendMessage("answer", "MTI=");
    vn::MultiplayerModule::openSnapshots(4, Storage::getForSavegame());
    vn::MultiplayerModule::uploadAchievement("ach_first", 1);
    vn::MultiplayerModule::uploadScore(250, "lb_xp");
    vn::AdsModule::playVideo(true);
    const DesktopHost* host = getDesktopHost();
    EXPECT_TRUE(host->journal().entries(HostJournal::REFUSED).empty());
    // The test makes 23 calls that send a command, and starting the modules adds one. A call added
    // above changes this number.
    EXPECT_EQ(host->journal().entries(HostJournal::COMMAND).size(), 24u);
}

TEST(HostWorkerThread, AnswersComeFromTheHostsOwnThread) {
    engine::testing::EngineHarness harness;
    // Declared outside the block that holds the host, so it still exists while the host and its
    // thread shut down.
    std::promise<std::thread::id> answered;
    DesktopHost::Options options;
    options.writablePath = harness.writablePath();
    options.answerMode = DesktopHost::AnswerMode::WorkerThread;
    options.printToConsole = false;
    options.config.latencySeconds = 0.0;
    {
        DesktopHost host(options, [&answered](const std::string&, const std::string& event, const std::string&) {
            // A promise can be set once, so other events are filtered out; a second set_value
            // would throw.
            if (event == "connectionState") answered.set_value(std::this_thread::get_id());
        });
        host.handleCommand("ads", "init", R"({"adUnitId":"a","bannerList":[],"videoAdId":"v"})");
        host.handleCommand("platform", "isConnected", "");
        // Taking the future after the command loses nothing, because the promise keeps a value
        // that was set earlier.
        std::future<std::thread::id> result = answered.get_future();
        // This waits in real time. The limit turns a missing answer into a failure instead of a
        // hang.
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_NE(result.get(), std::this_thread::get_id());
    }
}

TEST(HostAnswerMode, OnTheVirtualClockAnswersKeepStepWithTheFrames) {
    engine::testing::EngineHarness harness;  // virtual clock
    DesktopHost::Options options;
    options.writablePath = harness.writablePath();
    // The answer mode is left at its default here; with the harness's virtual clock in place the
    // host must settle on EngineClock.
    options.printToConsole = false;
    std::vector<std::string> events;
    DesktopHost host(options, [&events](const std::string&, const std::string& event, const std::string&) {
        events.push_back(event);
    });
    EXPECT_EQ(host.answerMode(), DesktopHost::AnswerMode::EngineClock);
    host.handleCommand("ads", "init", R"({"adUnitId":"a","bannerList":[],"videoAdId":"v"})");
    host.handleCommand("platform", "isConnected", "");
    // The default latency is read from the options, so the check holds for other values too:
    // nothing 0.05 s before it is due, the event 0.05 s after.
    harness.advance(options.config.latencySeconds - 0.05);
    EXPECT_TRUE(events.empty());
    harness.advance(0.1);
    EXPECT_EQ(events, std::vector<std::string>{"connectionState"});
}

}  // namespace
}  // namespace vqhost::testing
