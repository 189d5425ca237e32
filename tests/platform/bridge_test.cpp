/*
 * Tests the bridge between host and modules: events are queued under a module key and handed to
 * that key's callback on the main thread in the next frame, while commands go the other way to a
 * host method. Most tests register a callback that copies what arrives, with the thread it ran on,
 * into a local vector, then send events and compare. Nothing arrives without a frame, so tests
 * that bypass deliver() must run one themselves.
 */
#include <thread>

#include "engine/platform/HostCall.h"
#include "tests/platform/PlatformFixture.h"

namespace vn::testing {
namespace {

struct Received {
    std::string event;
    std::string data;
    std::thread::id thread;
};

class BridgeTest : public PlatformFixture {
protected:
    void record(const std::string& module, std::vector<Received>& into) {
        // The callback keeps a reference to the vector, so the vector has to live until the last
        // frame that can still deliver an event.
        PlatformBridge::registerPlatformEventCallback(module, [&into](const std::string& event, const std::string& data) {
            into.push_back({event, data, std::this_thread::get_id()});
        });
    }
};

TEST_F(BridgeTest, OnlyTheLastRegistrationUnderAKeyReceivesEvents) {
    std::vector<Received> first;
    std::vector<Received> second;
    record("mp", first);
    record("mp", second);
    deliver("mp", "onReceivedLoginState", "{\"state\":\"success\"}");
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].event, "onReceivedLoginState");
}

TEST_F(BridgeTest, AnEventForAnUnregisteredKeyIsDropped) {
    std::vector<Received> ads;
    record("ads", ads);
    deliver("nobody", "onReceivedVideoState", "{\"state\":\"completed\"}");
    EXPECT_TRUE(ads.empty());
    // Sending to an unknown key must not create an entry for it either.
    EXPECT_FALSE(PlatformBridge::hasCallback("nobody"));
}

TEST_F(BridgeTest, AnEventFromAnotherThreadRunsOnTheMainThreadDuringTheNextFrame) {
    std::vector<Received> received;
    record("platform", received);
    std::thread hostThread([] { PlatformBridge::receivePlatformEvent("platform", "first", "1"); });
    // Joining before the second event is sent fixes the order of arrival, so the check for "first"
    // doesn't depend on thread timing.
    hostThread.join();
    PlatformBridge::receivePlatformEvent("platform", "second", "2");
    EXPECT_TRUE(received.empty()) << "nothing runs before the next frame";
    harness.frames(1);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].event, "first") << "arrival order";
    EXPECT_EQ(received[1].event, "second");
    // The event was sent from hostThread but its callback ran on the test's own thread.
    EXPECT_EQ(received[0].thread, std::this_thread::get_id());
}

TEST_F(BridgeTest, EmptyDataTravelsAsAnEmptyString) {
    std::vector<Received> received;
    record("mp", received);
    deliver("mp", "anything", "");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].data, "");
    host.clear();
    MultiplayerModule::loginToGameServices();
    ASSERT_EQ(host.commands().size(), 1u);
    EXPECT_EQ(host.last(), (RecordingHost::Command{"mp", "login", ""}));
}

TEST_F(BridgeTest, ACallbackThatRegistersAgainUnderItsKeyFinishesSafely) {
    int calls = 0;
    PlatformBridge::registerPlatformEventCallback("mp", [&calls](const std::string&, const std::string&) {
        ++calls;
        PlatformBridge::registerPlatformEventCallback("mp", [](const std::string&, const std::string&) {});
        // At this point the running callback has been replaced under its own key. Counting again
        // uses its captured reference, so the bridge must keep the old function alive until it
        // returns.
        ++calls;
    });
    deliver("mp", "x", "");
    EXPECT_EQ(calls, 2);
}

TEST_F(BridgeTest, ARowWithMissingFieldsReadsThemAsEmpty) {
    std::vector<Received> received;
    record("ads", received);
    // An empty row reads its module as "" too, so a callback under the empty key is needed to see
    // it arrive.
    record("", received);
    PlatformBridge::receivePlatformEventRow({"ads", "onlyTwo"});
    PlatformBridge::receivePlatformEventRow({});
    // Fields after the third are ignored.
    PlatformBridge::receivePlatformEventRow({"ads", "extra", "{}", "surplus"});
    harness.frames(1);
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].event, "onlyTwo");
    EXPECT_EQ(received[0].data, "");
    EXPECT_EQ(received[1].event, "");
    EXPECT_EQ(received[2].data, "{}");
}

// Uses no fixture, because RecordingHost would supply the very host method that has to be absent
// here.
TEST(BridgeWithoutHost, ACommandWithoutAHostMethodIsLostSilently) {
    engine::testing::EngineHarness harness;
    // Makes sure no handler is left over from elsewhere before the command is sent.
    engine::HostCall::unregisterHandler(PlatformBridge::HOST_CLASS_NAME, PlatformBridge::HOST_COMMAND_METHOD);
    engine::testing::LogCapture log;
    PlatformBridge::executeOnPlatform("platform", "openUrl", "{\"url\":\"https://a.example\"}");
    EXPECT_EQ(log.warnings() + log.errors(), 0u);
}

}  // namespace
}  // namespace vn::testing
