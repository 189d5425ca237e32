// The launch layer: what a launch sets up, and how background and foreground
// reach the game.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "foundation/AppDelegate.h"
#include "foundation/EventData.h"
#include "foundation/Globals.h"
#include "foundation/StartScene.h"
#include "platform/SoundEngine.h"
#include "tests/support/GameHarness.h"
#include "tests/support/engine/LogCapture.h"

namespace {

TEST(StartupLaunch, SetsTheScreenGlobalsAndRunsTheStartScene) {
    // Set up before the harness, because the harness launches the game in its constructor and the
    // message checked below is logged during that launch.
    engine::testing::LogCapture log(engine::LogLevel::Info);
    GameHarness game;
    EXPECT_EQ(DISPLAY_WIDTH, 720.f);
    EXPECT_EQ(DISPLAY_HEIGHT, 1280.f);
    // 2.25 * 0.0025 * 720 is 4.05, so the sum is 28.05 and rounds to 28.
    EXPECT_EQ(UI_UNIT, 28);  // lroundf(24 + 2.25 * 0.0025 * 720)
    EXPECT_DOUBLE_EQ(game.director()->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(game.runningSceneType(), "StartScene");
    // No GL context on the test view, so the extension is reported missing.
    EXPECT_TRUE(log.contains("!!!! GL_QCOM: 0")) << log.joined();
    EXPECT_FALSE(vn::SoundEngine::getRegisteredSounds().empty()) << "the sound registry is read at launch";
}

TEST(StartupLaunch, ScreenGlobalsFollowTheViewsFrame) {
    GameHarness::Options options;
    options.frameSize = engine::Size(1080.f, 1920.f);
    options.dpi = 480.f;
    GameHarness game(options);
    EXPECT_EQ(DISPLAY_WIDTH, 1080.f);
    EXPECT_EQ(DISPLAY_HEIGHT, 1920.f);
    // The expected unit comes from the game's own function, fed with the same width and dpi as the
    // view, so this checks that the launch passes both on.
    EXPECT_EQ(UI_UNIT, computeUiUnit(1080.f, 480));
}

/// Records each "application" event with whether the frame loop ran at that moment.
struct ApplicationEvents {
    struct Seen {
        std::string name;
        bool animating;
    };
    std::vector<Seen> seen;

    // The listener keeps a pointer to this object, so the recorder has to stay at its address
    // while events arrive.
    ApplicationEvents() {
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            AppDelegate::kApplicationEvent, [this](engine::EventCustom* event) {
                const auto* data = static_cast<const EventData*>(event->getUserData());
                // A fatal assertion returns from the enclosing void function, here just the
                // lambda: the event isn't recorded and the size checks in the test fail next.
                ASSERT_NE(data, nullptr);
                EXPECT_TRUE(data->getJson().IsObject());
                EXPECT_EQ(data->getJson().MemberCount(), 0u);
                // The loop state is taken while the event is being delivered. Read after
                // background() or foreground() returned, it would be the same whichever came
                // first, the event or the switch.
                seen.push_back({data->getEvent(), engine::Director::getInstance()->isAnimating()});
            });
    }
};

TEST_F(GameTest, BackgroundStopsTheFrameLoopBeforeTellingTheGameAndForegroundStartsItBefore) {
    ApplicationEvents events;
    game.background();
    ASSERT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(events.seen[0].name, "onEnterBackground");
    EXPECT_FALSE(events.seen[0].animating);

    game.foreground();
    ASSERT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(events.seen[1].name, "onEnterForeground");
    EXPECT_TRUE(events.seen[1].animating);
}

TEST_F(GameTest, NothingMovesInTheBackgroundAndTheMusicPauses) {
    game.advance(0.1);
    game.background();
    EXPECT_TRUE(vn::SoundEngine::isAllPaused());
    // Five times the module delay, so a clock that kept running in the background would show up in
    // the next check.
    game.advance(1.0);
    // The frame loop is stopped: the 0.2 s module start is still waiting.
    EXPECT_FALSE(StartScene::haveModulesStarted());
    game.foreground();
    EXPECT_FALSE(vn::SoundEngine::isAllPaused());
    // With the 0.1 s from before the pause this makes 0.3 s of running time, past the 0.2 s delay.
    game.advance(0.2);
    EXPECT_TRUE(StartScene::haveModulesStarted());
}

TEST_F(GameTest, ShutdownEndsTheSoundEngine) {
    // Makes sure something is playing first; otherwise the empty list after the shutdown would
    // prove nothing.
    ASSERT_FALSE(vn::SoundEngine::getRunningSounds().empty()) << "the start screen's music runs";
    ASSERT_NE(game.audio(), nullptr);
    EXPECT_FALSE(game.audio()->hasEnded());
    game.shutdown();
    EXPECT_TRUE(vn::SoundEngine::getRunningSounds().empty());
    // The audio record can still be read through the harness once the game is down.
    EXPECT_TRUE(game.audio()->hasEnded());
}

}  // namespace
