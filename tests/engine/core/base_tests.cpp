/*
 * These tests cover the parts the rest of the engine rests on: reference counting, the value type,
 * logging, the clock, random numbers, host calls and application callbacks. The plain tests create
 * what they need themselves, while the last two use the fixture's harness to stand in for the
 * host. Much of the state is reached through static calls, such as the pool, the log level, the
 * clock and the handler table, so a test that changes it has to put it back or leave it harmless
 * for the next one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/HostCall.h"
#include "tests/support/engine/EngineHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace engine {
namespace {

using testing::EngineTest;

// Counts its living instances in an int owned by the test. The destructor writes through the
// pointer, so the int must outlive the object.
struct Counted : Ref {
    int* alive;
    explicit Counted(int* a) : alive(a) { ++*alive; }
    ~Counted() override { --*alive; }
};

TEST(RefTest, PoolReleasesOnceAndRetainedObjectsSurvive) {
    int alive = 0;
    auto* kept = new Counted(&alive);
    auto* dropped = new Counted(&alive);
    // Autorelease gives the pool the reference that new created. With the extra retain, kept goes
    // from 2 to 1 when the pool clears, while dropped goes from 1 to 0 and is destroyed.
    kept->autorelease();
    dropped->autorelease();
    kept->retain();
    EXPECT_EQ(alive, 2);
    AutoreleasePool::instance().clear();
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    {
        RefPtr<Counted> a(kept);
        RefPtr<Counted> b = a;
        EXPECT_EQ(kept->getReferenceCount(), 3u);
        // The count goes from 3 to 2 here and reaches 0 when both RefPtrs leave scope, so the
        // object dies at the closing brace.
        kept->release();  // the owner from before lets go; the RefPtrs keep it
    }
    EXPECT_EQ(alive, 0);
}

TEST(RefTest, ObjectsAutoreleasedWhileDrainingWaitForTheNextDrain) {
    int alive = 0;
    struct Spawner : Ref {
        int* alive;
        explicit Spawner(int* a) : alive(a) {}
        // Runs inside clear(), so the new object enters the pool while it is being drained. It has
        // to survive that drain and die in the second one.
        ~Spawner() override { (new Counted(alive))->autorelease(); }
    };
    (new Spawner(&alive))->autorelease();
    AutoreleasePool::instance().clear();
    EXPECT_EQ(alive, 1);
    AutoreleasePool::instance().clear();
    EXPECT_EQ(alive, 0);
}

TEST(ValueTest, ScalarsConvertTheWaySaveFilesNeed) {
    EXPECT_EQ(Value("42").asInt(), 42);
    EXPECT_EQ(Value("-7").asInt64(), -7);
    EXPECT_EQ(Value(int64_t{5000000000}).asString(), "5000000000");
    EXPECT_DOUBLE_EQ(Value("2.5").asDouble(), 2.5);
    EXPECT_EQ(Value(0.1).asString(), "0.1");
    EXPECT_TRUE(Value("true").asBool());
    EXPECT_FALSE(Value("false").asBool());
    EXPECT_FALSE(Value("0").asBool());
    EXPECT_EQ(Value(true).asInt(), 1);
    // The fraction is cut off, not rounded.
    EXPECT_EQ(Value(2.9).asInt(), 2);
    EXPECT_EQ(Value().asString(), "");
    EXPECT_TRUE(Value(3).asValueMap().empty());

    ValueMap nested{{"list", ValueVector{1, "two"}}};
    Value copy(nested);
    Value original = copy;
    // The list is changed in place inside copy, which then holds three items. A shared list would
    // show three in original as well.
    copy.asValueMap()["list"].asValueVector().push_back(3.0);
    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 2u) << "copies are deep";
}

TEST(LogTest, LevelFilterPrefixesAndSink) {
    testing::LogCapture log(LogLevel::Debug);
    const LogLevel before = getLogLevel();
    setLogLevel(LogLevel::Warning);
    VQ_LOG("dropped %d", 1);
    VQ_WARN("kept %s", "warning");
    VQ_ERROR("kept %s\n", "error");
    setLogLevel(before);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "kept warning");
    EXPECT_EQ(log.lines()[1].text, "kept error") << "trailing newlines are trimmed";

    // A message this long must arrive whole, so formatting may not cut it at some smaller buffer
    // size.
    const std::string longText(3000, 'x');
    VQ_WARN("%s", longText.c_str());
    EXPECT_EQ(log.lines().back().text.size(), 3000u);
}

TEST(ClockTest, VirtualTimeMovesOnlyWhenAdvanced) {
    Clock::useVirtualTime(1000.5);
    EXPECT_DOUBLE_EQ(Clock::frameTime(), 0.0);
    EXPECT_EQ(Clock::wallTimeSeconds(), 1000);
    Clock::advance(2.0);
    // A negative step is ignored: frame time stays at 2.0 instead of falling to -3.0, and wall
    // time stays at 1000.5 + 2.0.
    Clock::advance(-5.0);
    EXPECT_DOUBLE_EQ(Clock::frameTime(), 2.0);
    EXPECT_DOUBLE_EQ(Clock::wallTime(), 1002.5);
    // Setting the wall time moves only that clock; frame time keeps its 2.0.
    Clock::setWallTime(50.0);
    EXPECT_EQ(Clock::wallTimeSeconds(), 50);
    EXPECT_DOUBLE_EQ(Clock::frameTime(), 2.0);
    // Without this the clock would stay virtual for whatever runs next in the process.
    Clock::useRealTime();
    EXPECT_GT(Clock::wallTimeSeconds(), 1700000000);
}

TEST(RandomTest, OneSeedReplaysTheEngineAndLrand48) {
    Random::seed(1234);
    // The three draws are repeated below in the same order, because each draw may advance a
    // generator that the next one uses.
    const int a = Random::randomInt(1, 6);
    const long l = lrand48();
    const float f = Random::random01();
    Random::seed(1234);
    EXPECT_EQ(Random::randomInt(1, 6), a);
    EXPECT_EQ(lrand48(), l);
    EXPECT_EQ(Random::random01(), f);
    for (int i = 0; i < 1000; ++i) {
        // The bounds are given in reverse on purpose; results must still lie between -2 and 3,
        // both included.
        const int v = Random::randomInt(3, -2);
        EXPECT_GE(v, -2);
        EXPECT_LE(v, 3);
        const float u = Random::random01();
        EXPECT_GE(u, 0.f);
        EXPECT_LT(u, 1.f);
    }
}

TEST_F(EngineTest, HostCallsReachRegisteredHandlersOnly) {
    std::vector<std::string> got;
    EXPECT_FALSE(HostCall::call("org/Host", "command", "a", "b", "c")) << "unregistered: lost";
    // The handler unregisters itself while it runs, so its closure must stay alive until it
    // returns. The call still counts as delivered.
    HostCall::registerHandler("org/Host", "command",
                              [&](const std::string& a, const std::string& b, const std::string& c) {
                                  got = {a, b, c};
                                  HostCall::unregisterHandler("org/Host", "command");
                              });
    HostCall::registerHandler("org/Host", "volume", [&](int id, float v) { got = {std::to_string(id), std::to_string(v)}; });
    EXPECT_TRUE(HostCall::call("org/Host", "command", "mp", "login", "{}"));
    EXPECT_EQ(got, (std::vector<std::string>{"mp", "login", "{}"}));
    EXPECT_FALSE(HostCall::isRegistered("org/Host", "command"));
    // A handler matches by argument types as well as by name: three strings do not fit the (int,
    // float) registered for "volume".
    EXPECT_FALSE(HostCall::call("org/Host", "volume", "x", "y", "z")) << "wrong signature";
    EXPECT_TRUE(HostCall::call("org/Host", "volume", 3, 0.5f));
    EXPECT_EQ(got[0], "3");
}

TEST_F(EngineTest, HarnessBackgroundCallsTheInstalledApplication) {
    struct App : Application {
        std::vector<std::string> calls;
        bool applicationDidFinishLaunching() override { return true; }
        void applicationDidEnterBackground() override { calls.push_back("background"); }
        void applicationWillEnterForeground() override { calls.push_back("foreground"); }
    };
    {
        // Constructing an Application installs it as the instance and destroying it clears the
        // instance, hence the inner scope.
        App app;
        EXPECT_EQ(Application::getInstance(), &app);
        harness.background();
        harness.foreground();
        EXPECT_EQ(app.calls, (std::vector<std::string>{"background", "foreground"}));
    }
    EXPECT_EQ(Application::getInstance(), nullptr);
    bool hooked = false;
    // With no application installed, going to the background still has to reach the hook.
    harness.setBackgroundHook([&] { hooked = true; });
    harness.background();
    EXPECT_TRUE(hooked);
}

}  // namespace
}  // namespace engine
