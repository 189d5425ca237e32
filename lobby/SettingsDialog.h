#pragma once
// The lobby's settings dialog: two switches, sound effects and music, stored
// as the mute flags "sound_muted" and "music_muted" and applied to the sound
// engine at once, and three links to the maker's legal pages ("Datenschutz",
// "Impressum", "AGBs") that the host opens in a browser.
//
// (Named SettingsDialog because Settings is the game's table of configured
// values, foundation/Settings.h.)
//
// The bars (Navi) make it once, size it to the space between the bars, keep it
// as a hidden child and open it with start(). The switches and links are built
// when it first enters the stage with a size, and kept.
//
// Tree: "fader" (z -1, black at alpha 120 over the whole display),
// "_background" (z 0), "title" (z 5), "_closeButton" (priority -6), the links
// "privacyLink" (z 4), "termsLink" (z 5), "imprintLink" (z 6) (priority -2),
// and "soundButton" and "musicButton" (z 10, priority -4), whose content holds
// "sprite" (on) and "sprite_disabled" (off, z 5). Main thread.

#include <string>

#include "engine/base/Ref.h"
#include "foundation/DialogBase.h"
#include "foundation/LockIds.h"

namespace engine {
class Label;
class LayerColor;
}  // namespace engine

class Button;

class SettingsDialog : public DialogBase {
public:
    static constexpr int kLockId = LockIds::kSettings;
    static constexpr const char* kSoundMutedKey = "sound_muted";
    static constexpr const char* kMusicMutedKey = "music_muted";
    static constexpr const char* kSoundButtonName = "soundButton";
    static constexpr const char* kMusicButtonName = "musicButton";
    static constexpr const char* kOnSpriteName = "sprite";
    static constexpr const char* kOffSpriteName = "sprite_disabled";
    static constexpr const char* kTitleName = "title";
    static constexpr const char* kPrivacyLinkName = "privacyLink";
    static constexpr const char* kImprintLinkName = "imprintLink";
    static constexpr const char* kTermsLinkName = "termsLink";
    static constexpr const char* kPrivacyPath = "/privacy";
    static constexpr const char* kImprintPath = "/imprint";
    static constexpr const char* kTermsPath = "/terms";
    static constexpr const char* kToggleSound = "settings_button";

    static SettingsDialog* create();
    bool init() override;

    std::string getTypeName() const override { return "SettingsDialog"; }

    /// Whether the dialog is visible.
    bool popupActive() const { return isVisible(); }
    /// The back key: closes the dialog when it is open and its close button is
    /// free; returns whether the dialog took the key (it is open).
    bool closeByBackKey();

    /// "contentsize": the dialog's scale, and the fader's inverse; other keys: nothing.
    void updateTweenAction(float value, const std::string& key) override;

    void onEnter() override;

    bool isBuilt() const { return _built; }
    engine::LayerColor* getFader() const { return _fader.get(); }
    Button* getSoundButton() const { return _soundButton; }
    Button* getMusicButton() const { return _musicButton; }

protected:
    VQ_CREATABLE;
    SettingsDialog() = default;

    void _initDialog() override;
    void _initContent() override;

    /// Builds the switches and links once the dialog has its size.
    void _initLinks();
    void _toggleSound();
    void _toggleMusic();

private:
    Button* _addLink(const char* text, const char* path, const char* name, int z, float* labelWidth);
    Button* _addSwitch(const char* onPicture, const char* offPicture, const char* key, const char* name,
                       float direction, void (SettingsDialog::*click)());
    void _toggle(Button* button, const char* key, void (*mute)(), void (*unmute)());
    static void _showSwitchState(Button* button, bool muted);

    engine::RefPtr<engine::LayerColor> _fader;
    engine::Label* _title = nullptr;  // child
    Button* _soundButton = nullptr;   // child
    Button* _musicButton = nullptr;   // child
    bool _built = false;
};
