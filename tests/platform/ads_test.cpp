/*
 * Checks the life of a video request: playVideo() marks the module busy and sends one command, a
 * state report from the host or the give-up timer ends that, and a custom event tells the
 * listeners. The fixture listens for that event and notes its name and whether the module was
 * still busy at that moment. Host reports take the real way through the bridge, so each needs a
 * frame, which deliver() runs.
 */
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/Event.h"
#include "foundation/EventData.h"
#include "tests/platform/PlatformFixture.h"

namespace vn::testing {
namespace {

class AdsTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // Needed here because the base set-up only resets the module; without init there is no
        // "ads" callback and the state reports would be dropped.
        AdsModule::init(AdsModule::gameInitializer());
        runScene(SceneKind::Plain);
        harness.director()->getEventDispatcher()->addCustomEventListener(
            AdsModule::ADS_EVENT, [this](engine::EventCustom* event) {
                auto* data = static_cast<EventData*>(event->getUserData());
                received.push_back(data->getEvent());
                // Taken inside the listener, since busy has already been cleared by the time
                // deliver() returns.
                busyDuringDispatch.push_back(AdsModule::isBusy());
            });
        // Drops the init command, leaving only what the test itself sends.
        host.clear();
    }

    void videoState(const std::string& state) {
        deliver("ads", "onReceivedVideoState", "{\"state\":\"" + state + "\"}");
    }

    std::vector<std::string> received;
    std::vector<bool> busyDuringDispatch;
};

TEST_F(AdsTest, TwoRequestsBeforeAnAnswerSendOne) {
    AdsModule::playVideo(true);
    AdsModule::playVideo(true);
    // The second call finds the module busy and sends nothing.
    EXPECT_EQ(host.count("ads", "playVideo"), 1u);
    EXPECT_TRUE(AdsModule::isBusy());
}

TEST_F(AdsTest, EveryStateReportIsDispatchedAndAllowsTheNextRequest) {
    AdsModule::playVideo(false);
    videoState("started");
    EXPECT_FALSE(AdsModule::isBusy()) << "already after the start report";
    videoState("completed");
    EXPECT_EQ(received, (std::vector<std::string>{"onStartedVideo", "onCompletedVideo"}));
    EXPECT_EQ(busyDuringDispatch.front(), true) << "listeners run before busy is cleared";
    // "started" alone has already freed the module, so this request goes out as the second
    // command.
    AdsModule::playVideo(false);
    EXPECT_EQ(host.count("ads", "playVideo"), 2u);
}

TEST_F(AdsTest, StatesMapToTheirEventNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"started", "onStartedVideo"},
        {"ended", "onEndedVideo"},
        {"unavailable", "onVideoUnavailable"},
        {"completed", "onCompletedVideo"},
        {"skipped", ""},
    };
    // Each round asks again because the previous answer cleared busy. "skipped" has no event name,
    // yet it is still dispatched, with an empty string, and ends the request.
    for (const auto& [state, name] : cases) {
        AdsModule::playVideo(true);
        received.clear();
        videoState(state);
        EXPECT_EQ(received, std::vector<std::string>{name}) << state;
        EXPECT_FALSE(AdsModule::isBusy()) << state;
    }
}

TEST_F(AdsTest, AMalformedStateReportIsDroppedAndTheRequestStaysOpen) {
    AdsModule::playVideo(true);
    engine::testing::LogCapture log;
    // Three ways to be unusable: a number instead of a string, a missing "state" key and text that
    // is no JSON. Each costs one warning, and none of them may end the request.
    deliver("ads", "onReceivedVideoState", R"({"state":3})");
    deliver("ads", "onReceivedVideoState", R"({"status":"completed"})");
    deliver("ads", "onReceivedVideoState", R"(not json)");
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(AdsModule::isBusy());
    EXPECT_EQ(log.warnings(), 3u);
}

TEST_F(AdsTest, ARequestTheHostNeverAnswersIsGivenUpAfterSixtySeconds) {
    AdsModule::playVideo(true);
    // Stops at 59 of 60 seconds; the 1.5 seconds further down bring the total to 60.5, just past
    // the limit.
    harness.advance(AdsModule::VIDEO_GIVE_UP_SECONDS - 1.0);
    EXPECT_TRUE(AdsModule::isBusy());
    EXPECT_TRUE(received.empty());
    engine::testing::LogCapture log;
    harness.advance(1.5);
    EXPECT_FALSE(AdsModule::isBusy());
    EXPECT_EQ(received, std::vector<std::string>{"onVideoUnavailable"});
    EXPECT_EQ(log.warnings(), 1u);
    AdsModule::playVideo(true);
    EXPECT_EQ(host.count("ads", "playVideo"), 2u);
}

TEST_F(AdsTest, TheGiveUpOutlivesTheSceneThatAskedAndAnAnswerCancelsIt) {
    AdsModule::playVideo(true);
    // The request was made under another scene, so the timer must not be tied to the scene that
    // was running then.
    runScene(SceneKind::Lobby);
    harness.advance(AdsModule::VIDEO_GIVE_UP_SECONDS + 1.0);
    EXPECT_EQ(received, std::vector<std::string>{"onVideoUnavailable"});

    received.clear();
    AdsModule::playVideo(true);
    videoState("started");
    AdsModule::playVideo(true);
    videoState("completed");
    // Long enough for either request's timer to run out; a timer left over from an answered one
    // would add "onVideoUnavailable" to the list.
    harness.advance(AdsModule::VIDEO_GIVE_UP_SECONDS + 1.0);
    EXPECT_EQ(received, (std::vector<std::string>{"onStartedVideo", "onCompletedVideo"}))
        << "an answered request is not given up later";
}

TEST_F(AdsTest, ARequestLostWithARestartedEngineDoesNotBlockTheNext) {
    AdsModule::playVideo(true);
    // Removes the give-up timer along with everything else. Busy lasts only while that timer is
    // pending, so a request whose timer is gone cannot block the module for good.
    harness.director()->getScheduler()->unscheduleAll();
    EXPECT_FALSE(AdsModule::isBusy());
    AdsModule::playVideo(true);
    EXPECT_EQ(host.count("ads", "playVideo"), 2u);
}

}  // namespace
}  // namespace vn::testing
