// The start screen: where "Spielen" leads, the splash, the legal links, the
// music and the one-off module start.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/Node.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Texture2D.h"
#include "foundation/Button.h"
#include "foundation/EventData.h"
#include "foundation/Settings.h"
#include "foundation/StartScene.h"
#include "foundation/Storage.h"
#include "platform/SoundEngine.h"
#include "tests/support/GameHarness.h"

namespace {

/// After the splash: the start screen takes taps.
constexpr double kAfterSplash = 1.1;

// Gives the names in the order they were recorded, which lets a test ask which effect came first.
std::vector<std::string> playedEffects(const GameHarness& game) {
    std::vector<std::string> names;
    for (const auto& entry : game.audio()->entriesOf(engine::AudioRecordEntry::Kind::PlayEffect)) {
        names.push_back(entry.name);
    }
    return names;
}

// One case: the two stored values that decide the way, and the scene type expected after the
// press.
struct Route {
    int tutorial;
    bool levelUp;
    const char* scene;
};

// The fixture holds no game of its own; each case builds a fresh harness in the test body, so
// stored values don't carry over through a shared one.
class StartScreenRouting : public ::testing::TestWithParam<Route> {};

TEST_P(StartScreenRouting, PlayLeadsToTheSceneTheProfileAsksFor) {
    const Route route = GetParam();
    GameHarness game;
    // Written after the launch: the start screen is already running, so these values only count
    // because the route is looked up later than that.
    Storage::write("tutorial", route.tutorial);
    Storage::write("levelUp", route.levelUp);
    // Set to true so that the check below sees it being cleared. That check also reads with a
    // default of true, so a key that is merely missing fails too.
    Storage::write("naviBack", true);
    game.advance(kAfterSplash);
    // Forgets the sounds of the launch, so the first entry afterwards belongs to the press.
    game.audio()->clearRecord();

    ASSERT_TRUE(game.tap(StartScene::kPlayButtonName));
    game.frames(1);
    EXPECT_EQ(game.runningSceneType(), route.scene);
    EXPECT_FALSE(Storage::read("naviBack", true)) << "the next lobby does not slide its bottom bar in";
    // The press sounds first; the scene that follows may start sounds of its own.
    const auto effects = playedEffects(game);
    ASSERT_FALSE(effects.empty());
    EXPECT_NE(effects[0].find("button_positive"), std::string::npos) << effects[0];
}

// levelUp decides only while tutorial is 0. With tutorial at 1 or 7 the way leads to the lobby,
// whether a level-up is waiting or not.
INSTANTIATE_TEST_SUITE_P(TutorialAndLevelUp, StartScreenRouting,
                         ::testing::Values(Route{0, false, "TutorialStart"}, Route{0, true, "LevelupScene"},
                                           Route{1, false, "Lobby"}, Route{1, true, "Lobby"},
                                           Route{7, true, "Lobby"}));

TEST_F(GameTest, TheButtonsTakeNoTapsWhileTheSplashShows) {
    game.advance(0.5);
    auto* splash = game.findNode(StartScene::kSplashName);
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    // The result of the tap is not checked, as the tap is meant to have no effect; the unchanged
    // scene and the missing openUrl command are the evidence.
    game.tap(StartScene::kPlayButtonName);
    game.tap(StartScene::kPrivacyName);
    game.frames(2);
    EXPECT_EQ(game.runningSceneType(), "StartScene");
    EXPECT_TRUE(game.host().commands("platform", "openUrl").empty());

    // Together with the 0.5 s above this reaches the 1.1 s of kAfterSplash.
    game.advance(0.6);
    // The pointer from before may be used again because the splash is hidden and not removed from
    // the scene.
    EXPECT_FALSE(splash->isVisible());
    ASSERT_NE(game.findNode(StartScene::kSplashName), nullptr) << "the splash stays as a hidden child";
    game.tap(StartScene::kPlayButtonName);
    game.frames(1);
    EXPECT_EQ(game.runningSceneType(), "TutorialStart");
}

TEST_F(GameTest, TheLegalLinksOpenTheirPagesOnTheSettingsHost) {
    game.advance(kAfterSplash);
    const std::string host = Settings::getLegalPagesHost();
    const std::pair<const char*, const char*> links[] = {
        {StartScene::kPrivacyName, "/privacy"}, {StartScene::kImprintName, "/imprint"}, {StartScene::kTermsName, "/terms"}};
    for (const auto& [name, path] : links) {
        // Cleared for each link, so a count of one means this tap opened exactly one page.
        game.host().clear();
        ASSERT_TRUE(game.tap(name));
        const auto opened = game.host().commands("platform", "openUrl");
        ASSERT_EQ(opened.size(), 1u) << name;
        // The whole command is compared as text, so the https scheme and the exact path are part
        // of what is checked.
        EXPECT_EQ(opened[0].data, "{\"url\":\"https://" + host + path + "\"}");
    }
    EXPECT_EQ(game.runningSceneType(), "StartScene");
}

// A stored background number and the end of the picture path it should lead to.
struct StoredBackground {
    int stored;
    const char* shown;
};

class StartScreenBackground : public ::testing::TestWithParam<StoredBackground> {};

TEST_P(StartScreenBackground, ShowsTheStoredBackgroundOrTheDefaultOne) {
    GameHarness game;
    Storage::write("background", GetParam().stored);
    // The value is stored while a start screen is already up; the restart builds a new one that
    // reads it.
    ASSERT_TRUE(game.restart());
    // The cast also gives null when the node isn't found, so the assertion below covers a wrong
    // path and a wrong type.
    auto* sprite = dynamic_cast<engine::Sprite*>(game.findNode(std::string(StartScene::kBackgroundName) + "/sprite"));
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(sprite->getTexture(), nullptr);
    const std::string& path = sprite->getTexture()->getPath();
    EXPECT_TRUE(path.ends_with(GetParam().shown)) << path;
    // An unknown number such as 7 shows the default picture but stays stored as 7; it is not
    // corrected to 0.
    EXPECT_EQ(Storage::read("background", 0), GetParam().stored) << "the start screen only reads the choice";
}

// 39 and 41 are the background items; anything else (a damaged or foreign
// value) shows the default picture instead of a placeholder.
INSTANTIATE_TEST_SUITE_P(Backgrounds, StartScreenBackground,
                         ::testing::Values(StoredBackground{0, "lobby/BG_0.png"}, StoredBackground{39, "lobby/BG_39.png"},
                                           StoredBackground{41, "lobby/BG_41.png"}, StoredBackground{7, "lobby/BG_0.png"},
                                           StoredBackground{-3, "lobby/BG_0.png"}));

TEST_F(GameTest, ThePlayButtonPulsesAndShowsItsText) {
    auto* button = dynamic_cast<Button*>(game.findNode(StartScene::kPlayButtonName));
    ASSERT_NE(button, nullptr);
    auto* label = dynamic_cast<engine::Label*>(
        game.findNode(std::string(StartScene::kPlayButtonName) + "/_container/_content/label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "Spielen");
    // One pulse takes 1.2 s: 0.6 s up to 1.1 and 0.6 s back to 1.0. It already runs under the
    // splash. The tolerance of 0.02 allows for the clock moving in whole frames.
    game.advance(0.6);
    EXPECT_NEAR(button->getScale(), 1.1f, 0.02f);
    game.advance(0.6);
    EXPECT_NEAR(button->getScale(), 1.0f, 0.02f);
}

TEST(StartupMusic, TheMusicStartsLoopingAtAQuarterVolume) {
    GameHarness game;
    // The sound engine's own entry and the audio backend are both checked, as loop and volume have
    // to get from the first to the second.
    const auto* music = vn::SoundEngine::findRunningSound(vn::SoundEngine::MUSIC_ID);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->volume, 0.25f);
    EXPECT_NE(game.audio()->getMusicName().find("game_loop"), std::string::npos) << game.audio()->getMusicName();
    EXPECT_TRUE(game.audio()->isMusicLooping());
    EXPECT_FLOAT_EQ(game.audio()->getMusicVolume(), 0.25f);
}

TEST(StartupMusic, MutedMusicStillStartsButSilent) {
    GameHarness game;
    Storage::write("music_muted", true);
    ASSERT_TRUE(game.restart());
    EXPECT_TRUE(vn::SoundEngine::isMusicMuted());
    EXPECT_FALSE(vn::SoundEngine::isSoundsMuted());
    const auto* music = vn::SoundEngine::findRunningSound(vn::SoundEngine::MUSIC_ID);
    ASSERT_NE(music, nullptr) << "the music runs, muted";
    // Muting leaves the entry's volume at 0.25 and only takes the backend's volume to 0, so the
    // wanted volume is not lost while muted.
    EXPECT_FLOAT_EQ(music->volume, 0.25f);
    EXPECT_NE(game.audio()->getMusicName().find("game_loop"), std::string::npos);
    EXPECT_FLOAT_EQ(game.audio()->getMusicVolume(), 0.f);
}

TEST(StartupMusic, MutedSoundsSilenceTheClick) {
    GameHarness game;
    // The two mute settings are separate: after the restart the stored value sets the flag for
    // sounds and leaves the one for music alone.
    Storage::write("sound_muted", true);
    ASSERT_TRUE(game.restart());
    EXPECT_TRUE(vn::SoundEngine::isSoundsMuted());
    EXPECT_FALSE(vn::SoundEngine::isMusicMuted());
}

TEST_F(GameTest, ModulesStartOnceAfterTheDelayEvenWhenThePlayerLeavesFirst) {
    game.advance(0.1);
    auto* button = dynamic_cast<Button*>(game.findNode(StartScene::kPlayButtonName));
    ASSERT_NE(button, nullptr);
    // Calls the press directly and not through a touch, so the splash can't hold it back.
    button->trigger();  // a press that gets past the splash, at 0.1 s
    game.frames(1);
    ASSERT_EQ(game.runningSceneType(), "TutorialStart");
    // Barely more than 0.1 s has passed, so the module start is still waiting although its scene
    // has already been replaced.
    EXPECT_FALSE(StartScene::haveModulesStarted());

    // Takes the clock past 0.3 s. The start now has to happen without the start screen, so its
    // timer can't depend on that scene still running.
    game.advance(0.2);
    EXPECT_TRUE(StartScene::haveModulesStarted());
    // Gives a repeated start plenty of time to show: a second run would raise the command counts
    // below to two.
    game.advance(5.0);
    EXPECT_EQ(game.host().commands("platform", "initTuneTracking").size(), 1u);
    EXPECT_EQ(game.host().commands("ads", "init").size(), 1u);
    EXPECT_TRUE(Storage::read("tune_existing_user", false));
}

TEST_F(GameTest, TheModuleStartSendsTheAdsSetUpWithBothBanners) {
    game.advance(0.25);
    const auto init = game.host().commands("ads", "init");
    ASSERT_EQ(init.size(), 1u);
    // Compared as exact text, so the order of the keys and of the two banners matters. The
    // videoAdId field carries the value of getVideoAppId.
    EXPECT_EQ(init[0].data, "{\"adUnitId\":\"" + Settings::getAdUnitId() +
                                "\",\"bannerList\":[{\"id\":\"ersterBanner\",\"format\":1},"
                                "{\"id\":\"popup_banner\",\"format\":2}],\"videoAdId\":\"" +
                                Settings::getVideoAppId() + "\"}");
}

TEST_F(GameTest, HostEventsReachTheModulesOnlyOnceTheyHaveStarted) {
    std::vector<std::string> adsEvents;
    // Listens on the same "ads" channel as the game, where the ads module announces its results,
    // and notes the name of each event.
    game.director()->getEventDispatcher()->addCustomEventListener("ads", [&adsEvents](engine::EventCustom* event) {
        adsEvents.push_back(static_cast<const EventData*>(event->getUserData())->getEvent());
    });
    const std::string completed = "{\"state\":\"completed\"}";
    // The same host event is sent before and after the module start, so the start is the only
    // difference between the two results.
    game.sendHostEvent("ads", "onReceivedVideoState", completed);
    EXPECT_TRUE(adsEvents.empty()) << "nobody listens before the module start";

    game.advance(0.2);
    game.sendHostEvent("ads", "onReceivedVideoState", completed);
    // The module translates the event: onReceivedVideoState with the state "completed" goes out as
    // onCompletedVideo.
    EXPECT_EQ(adsEvents, std::vector<std::string>{"onCompletedVideo"});
}

TEST(StartupLogin, GameServicesLoginOnlyForPlayersWhoLoggedInBefore) {
    GameHarness game;
    // A fresh profile stores play_services as 0, so the first launch sends no login.
    EXPECT_TRUE(game.host().commands("mp", "login").empty());
    Storage::write("play_services", true);
    // The login is sent during the launch itself; no time has to pass before it is recorded,
    // unlike the delayed module start.
    ASSERT_TRUE(game.restart());
    const auto login = game.host().commands("mp", "login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].data, "");
}

}  // namespace
