// The settings dialog as the lobby's bars open it: the two switches against the
// sound engine and the save file (also across a restart), the legal links, the
// back key and the frame.

#include <gtest/gtest.h>

#include <string>

#include "engine/nodes/LayerColor.h"
#include "foundation/Settings.h"
#include "foundation/Storage.h"
#include "lobby/SettingsDialog.h"
#include "tests/lobby/popups_fixture.h"

namespace popups_test {
namespace {

using engine::Vec2;

// Opens the settings dialog the way a player does, through the button in the lobby's bars, and
// checks what its switches and links do. A tap on a switch has to show up in three places: the
// sound engine's mute state, the picture on the button and the flag in the save file. The helpers
// read each of these separately, so a test can tell which one fell behind. The bars are kept in a
// member because the tests need their heights and buttons after opening.
class SettingsDialogTest : public PopupsTest {
protected:
    /// The lobby's bars, the settings button tapped and the dialog open.
    SettingsDialog* openFromBars() {
        setEnergy(10);
        navi = showBars();
        harness.tap(touchCentreOf(navi->getSettingsButton()));
        harness.advance(0.3);
        // The cast gives null if the bars made no dialog or one of another type. Fatal assertions
        // are not possible in a function that returns a value, so this only records the failure
        // and each caller asserts on the result.
        auto* dialog = dynamic_cast<SettingsDialog*>(navi->getSettingsDialog());
        EXPECT_NE(dialog, nullptr) << "the bars did not make the settings dialog";
        if (dialog) {
            EXPECT_TRUE(dialog->popupActive());
        }
        return dialog;
    }

    // The two pictures are not direct children of the button: they sit in its content node, which
    // sits in its container.
    static engine::Node* switchContent(Button* button) {
        return button->getChildByName(Button::kContainerName)->getChildByName(Button::kContentName);
    }
    /// Which picture the switch shows: "on", "off", or what is wrong.
    static std::string shown(Button* button) {
        engine::Node* content = switchContent(button);
        const bool on = content->getChildByName(SettingsDialog::kOnSpriteName)->isVisible();
        const bool off = content->getChildByName(SettingsDialog::kOffSpriteName)->isVisible();
        // Exactly one picture may be visible. Equal flags are a fault of their own, named "both"
        // or "none", so a failed comparison prints what was seen.
        if (on == off) return on ? "both" : "none";
        return on ? "on" : "off";
    }
    // Reopens the store first so that the value comes from the file and not from memory. A key
    // that was never written reads as false, the same as not muted.
    static bool savedFlag(const char* key) {
        reopenStore();
        return Storage::read(key, false);
    }
    // Music must come back under the fixed music id. The volume of 0.25 is the value that unmuting
    // has to restore.
    void startMusic() {
        ASSERT_EQ(vn::SoundEngine::play("game_loop", true, 0.25f), vn::SoundEngine::MUSIC_ID);
    }

    // Set by openFromBars(); a second call in the same test replaces it with the new bars.
    Navi* navi = nullptr;
};

TEST_F(SettingsDialogTest, TheFrameBetweenTheBars) {
    SettingsDialog* dialog = openFromBars();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isBuilt());
    EXPECT_EQ(dialog->getLockId(), 5);
    EXPECT_EQ(dialog->getCloseButton()->getTouchPriority(), -6);
    EXPECT_EQ(textOf(dialog->getChildByName(SettingsDialog::kTitleName)), "Einstellungen");
    const engine::Size size = dialog->getDialogSize();
    // The dialog fills what the two bars leave free. On a screen 1000 high with bars of 100 and 80
    // it is 820 high, which puts the title at 738 and the switches at 533.
    EXPECT_NEAR(size.height, DISPLAY_HEIGHT - navi->getTopHeight() - navi->getBotHeight(), 0.5f);
    EXPECT_NEAR(dialog->getChildByName(SettingsDialog::kTitleName)->getPositionY(), 0.9f * size.height, 0.5f);

    // Sound left of the middle, music right of it, both at 0.65 of the height.
    Button* sound = dialog->getSoundButton();
    Button* music = dialog->getMusicButton();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(music, nullptr);
    EXPECT_LT(sound->getPositionX(), 0.5f * size.width);
    EXPECT_GT(music->getPositionX(), 0.5f * size.width);
    EXPECT_NEAR(sound->getPositionY(), 0.65f * size.height, 0.5f);
    EXPECT_EQ(sound->getTouchPriority(), -4);
    EXPECT_EQ(shown(sound), "on");
    EXPECT_EQ(shown(music), "on");

    // The dialog sits between the bars, but its fader has to start at the screen's own lower left
    // corner, so that the bottom bar is covered too. World space is needed because the fader's own
    // position is relative to its parent.
    const Vec2 lowerLeft = dialog->getFader()->convertToWorldSpace(Vec2::ZERO);
    EXPECT_NEAR(lowerLeft.x, 0.f, 0.5f);
    EXPECT_NEAR(lowerLeft.y, 0.f, 0.5f);
}

TEST_F(SettingsDialogTest, TheSoundSwitchMutesAtOnceAndIsStored) {
    SettingsDialog* dialog = openFromBars();
    ASSERT_NE(dialog, nullptr);
    // The effect must already be running before the tap, because the test watches its volume
    // change from 0.8 to 0 and back.
    const int effect = vn::SoundEngine::play("button_positive", true, 0.8f);
    ASSERT_NE(effect, vn::SoundEngine::INVALID_ID);

    harness.tap(touchCentreOf(dialog->getSoundButton()));
    EXPECT_TRUE(vn::SoundEngine::isSoundsMuted());
    // The effect is still found after muting: it is turned down, not stopped, which is what lets
    // unmuting bring it back.
    EXPECT_FLOAT_EQ(audio().findEffect(effect)->volume, 0.f) << "a running effect goes silent";
    EXPECT_EQ(shown(dialog->getSoundButton()), "off");
    EXPECT_TRUE(savedFlag(SettingsDialog::kSoundMutedKey));
    // The two switches are independent; muting the sounds must leave the music alone.
    EXPECT_FALSE(vn::SoundEngine::isMusicMuted());

    // Twice gives the flag, the picture and the volume back.
    harness.advance(0.2);
    harness.tap(touchCentreOf(dialog->getSoundButton()));
    EXPECT_FALSE(vn::SoundEngine::isSoundsMuted());
    EXPECT_FLOAT_EQ(audio().findEffect(effect)->volume, 0.8f);
    EXPECT_EQ(shown(dialog->getSoundButton()), "on");
    EXPECT_FALSE(savedFlag(SettingsDialog::kSoundMutedKey));
}

TEST_F(SettingsDialogTest, TheMusicSwitchSilencesTheRunningMusicAndGivesItsVolumeBack) {
    SettingsDialog* dialog = openFromBars();
    ASSERT_NE(dialog, nullptr);
    startMusic();
    harness.tap(touchCentreOf(dialog->getMusicButton()));
    EXPECT_TRUE(vn::SoundEngine::isMusicMuted());
    EXPECT_FLOAT_EQ(engine::AudioEngine::getBackgroundMusicVolume(), 0.f);
    EXPECT_EQ(shown(dialog->getMusicButton()), "off");
    EXPECT_TRUE(savedFlag(SettingsDialog::kMusicMutedKey));
    EXPECT_FALSE(vn::SoundEngine::isSoundsMuted());

    harness.advance(0.2);
    harness.tap(touchCentreOf(dialog->getMusicButton()));
    EXPECT_FALSE(vn::SoundEngine::isMusicMuted());
    // The volume returns to the 0.25 given at the start, not to full volume.
    EXPECT_FLOAT_EQ(engine::AudioEngine::getBackgroundMusicVolume(), 0.25f);
    EXPECT_FALSE(savedFlag(SettingsDialog::kMusicMutedKey));
}

TEST_F(SettingsDialogTest, TheSwitchSoundIsSilentOnceEffectsAreMuted) {
    SettingsDialog* dialog = openFromBars();
    ASSERT_NE(dialog, nullptr);
    // Opening the dialog took a tap of its own, so the record is emptied here and the count below
    // covers the switch alone.
    audio().clearRecord();
    harness.tap(touchCentreOf(dialog->getSoundButton()));
    const auto plays = audio().entriesOf(engine::AudioRecordEntry::Kind::PlayEffect);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NE(plays[0].name.find("settings_button"), std::string::npos);
    // The effect is still played, but at volume 0. The mute therefore has to be in force before
    // the switch plays its sound.
    EXPECT_FLOAT_EQ(plays[0].volume, 0.f);
}

TEST_F(SettingsDialogTest, TheSwitchesSurviveARestart) {
    SettingsDialog* dialog = openFromBars();
    ASSERT_NE(dialog, nullptr);
    harness.tap(touchCentreOf(dialog->getSoundButton()));
    harness.advance(0.2);
    harness.tap(touchCentreOf(dialog->getMusicButton()));

    // The next start: the store is read from the file and the start-up applies
    // the stored flags to a fresh sound engine.
    vn::SoundEngine::deinit();
    // Engine state is thrown away before the store is reopened. Otherwise the mute flags checked
    // below could be left over from the taps and prove nothing about the file.
    engine::AudioEngine::reset();
    reopenStore();
    vn::SoundEngine::init();
    engine::AudioEngine::registerHostAudioHelper(vn::SoundEngineImpl::HOST_CLASS_NAME);
    // The flags are applied after init(), since they act on the new engine. A missing key reads as
    // false and leaves that channel on.
    if (Storage::read(SettingsDialog::kMusicMutedKey, false)) vn::SoundEngine::muteMusic();
    if (Storage::read(SettingsDialog::kSoundMutedKey, false)) vn::SoundEngine::muteSounds();
    EXPECT_TRUE(vn::SoundEngine::isSoundsMuted());
    EXPECT_TRUE(vn::SoundEngine::isMusicMuted());

    // New bars make a new dialog, built from the stored flags.
    SettingsDialog* fresh = openFromBars();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(shown(fresh->getSoundButton()), "off");
    EXPECT_EQ(shown(fresh->getMusicButton()), "off");
    // Searches for the file name inside the picture's path, so whatever stands before it does not
    // matter.
    EXPECT_EQ(pictureOf(switchContent(fresh->getSoundButton())->getChildByName(SettingsDialog::kOffSpriteName))
                      .find("icons/sound_off.png") != std::string::npos,
              true);

    // Switching back from there unmutes.
    harness.tap(touchCentreOf(fresh->getSoundButton()));
    EXPECT_FALSE(vn::SoundEngine::isSoundsMuted());
    EXPECT_FALSE(savedFlag(SettingsDialog::kSoundMutedKey));
}

TEST_F(SettingsDialogTest, TheLegalLinksOpenTheirPages) {
    SettingsDialog* dialog = openFromBars();
    ASSERT_NE(dialog, nullptr);
    const struct {
        const char* name;
        const char* path;
    } links[] = {{SettingsDialog::kPrivacyLinkName, "/privacy"},
                 {SettingsDialog::kImprintLinkName, "/imprint"},
                 {SettingsDialog::kTermsLinkName, "/terms"}};
    for (const auto& link : links) {
        SCOPED_TRACE(link.name);
        // Emptied on each pass, so the list below holds only what this link sent.
        host.clear();
        auto* button = dialog->getChildByName<Button>(link.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getTouchPriority(), -2);
        harness.tap(touchCentreOf(button));
        // Comparing with a list of one entry also fails if the page is opened twice or not at all.
        EXPECT_EQ(sent("platform", "openUrl"),
                  (std::vector<std::string>{R"({"url":")" + Settings::getLegalPageUrl(link.path) + R"("})"}));
        harness.advance(0.2);
    }
    // Privacy left, terms in the middle, imprint right, all on one line.
    auto x = [&](const char* name) { return dialog->getChildByName(name)->getPositionX(); };
    // The order on screen differs from the order in the table above, so the positions are compared
    // by name.
    EXPECT_LT(x(SettingsDialog::kPrivacyLinkName), x(SettingsDialog::kTermsLinkName));
    EXPECT_LT(x(SettingsDialog::kTermsLinkName), x(SettingsDialog::kImprintLinkName));
}

TEST_F(SettingsDialogTest, TheBackKeyClosesTheOpenDialog) {
    SettingsDialog* dialog = openFromBars();
    ASSERT_NE(dialog, nullptr);
    // The result tells whether there was an open dialog to close: true the first time, false once
    // it is shut.
    EXPECT_TRUE(dialog->closeByBackKey());
    harness.advance(0.2);
    EXPECT_FALSE(dialog->popupActive());
    EXPECT_FALSE(dialog->closeByBackKey());
    // The bars' buttons are free again, and a second tap reopens the same dialog.
    EXPECT_FALSE(navi->getSettingsButton()->isLockedBy(SettingsDialog::kLockId));
    harness.tap(touchCentreOf(navi->getSettingsButton()));
    harness.advance(0.3);
    EXPECT_TRUE(dialog->popupActive());
    // Closing keeps the dialog object with the bars, so the pointer from the first opening is
    // still the one in use.
    EXPECT_EQ(navi->getSettingsDialog(), dialog);
}

}  // namespace
}  // namespace popups_test
