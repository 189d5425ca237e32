// The settings switches across a restart of the real game: switched in the
// lobby's bars, they are in the save file, and the next start applies them to
// the sound engine before the start screen's music plays.

#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/io/Plist.h"
#include "foundation/Button.h"
#include "foundation/Navi.h"
#include "foundation/User.h"
#include "lobby/LobbyDialogHooks.h"
#include "lobby/SettingsDialog.h"
#include "platform/SoundEngine.h"
#include "tests/support/GameHarness.h"

namespace {

class SettingsRestartTest : public GameTest {
protected:
    void TearDown() override { Navi::setHooks(Navi::Hooks{}); }

    /// A screen with the lobby's bars as the running scene, the settings dialog open.
    SettingsDialog* openSettingsInALobby() {
        installLobbyDialogHooks();
        engine::Scene* screen = engine::Scene::create();
        Navi* navi = Navi::create();
        navi->createTopNavi();
        navi->createBotNavi();
        screen->addChild(navi, 75, Navi::kNaviName);
        game.director()->replaceScene(screen);
        game.advance(0.3);
        EXPECT_TRUE(game.tap(std::string(Navi::kNaviName) + "/_settingsButton"));
        game.advance(0.3);
        return dynamic_cast<SettingsDialog*>(navi->getSettingsDialog());
    }

    int savedFlag(const char* key) const {
        const engine::ValueMap map = engine::Plist::readFile(game.savePath());
        const auto it = map.find(key);
        return it == map.end() ? -1 : static_cast<int>(it->second.asInt64());
    }

    bool tapSwitch(const char* name) {
        return game.tap(std::string(Navi::kNaviName) + "/_settingsDialog/" + name);
    }
};

TEST_F(SettingsRestartTest, BothSwitchesOffStayOffAfterARestart) {
    game.advance(1.5);
    SettingsDialog* dialog = openSettingsInALobby();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(tapSwitch(SettingsDialog::kSoundButtonName));
    game.advance(0.2);
    ASSERT_TRUE(tapSwitch(SettingsDialog::kMusicButtonName));
    EXPECT_EQ(savedFlag(SettingsDialog::kSoundMutedKey), 1);
    EXPECT_EQ(savedFlag(SettingsDialog::kMusicMutedKey), 1);

    ASSERT_TRUE(game.restart());
    game.advance(1.5);
    EXPECT_TRUE(vn::SoundEngine::isSoundsMuted());
    EXPECT_TRUE(vn::SoundEngine::isMusicMuted());
    const vn::SoundEngine::Sound* music = vn::SoundEngine::findRunningSound(vn::SoundEngine::MUSIC_ID);
    ASSERT_NE(music, nullptr) << "the start screen plays its music";
    EXPECT_FLOAT_EQ(engine::AudioEngine::getBackgroundMusicVolume(), 0.f) << "and it is silent";
    EXPECT_GT(music->volume, 0.f) << "its volume is kept for unmuting";

    // Switched on again in the new run, and on for the run after.
    SettingsDialog* again = openSettingsInALobby();
    ASSERT_NE(again, nullptr);
    ASSERT_TRUE(tapSwitch(SettingsDialog::kMusicButtonName));
    EXPECT_FALSE(vn::SoundEngine::isMusicMuted());
    ASSERT_TRUE(game.restart());
    game.advance(1.5);
    EXPECT_FALSE(vn::SoundEngine::isMusicMuted());
    EXPECT_TRUE(vn::SoundEngine::isSoundsMuted());
}

}  // namespace
