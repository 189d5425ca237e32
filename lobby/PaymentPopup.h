#pragma once
// The energy popup: a modal dialog the bars (Navi) make once, keep as their
// child and open on its energy page from the energy counter and its "+".
//
// The energy page shows the player's avatar and, while the energy is below the
// cap, a tile offering one berry for a rewarded video; at the cap a text says
// that no more energy fits. A completed video adds one energy point (never
// above the cap), wakes the lobby's avatar, refreshes the bars and closes the
// popup.
//
// Video ownership: the ads module reports every video on the custom event
// "ads", also videos other screens asked for (the tips dialog). The popup only
// rewards a video it asked for itself while it was open; any other report
// leaves the energy alone. While its own request is open the close button is
// locked with kVideoLockId; every outcome of that video (ended, unavailable,
// completed, and the module's give-up, which arrives as unavailable) frees it.
// A state the game cannot read frees it too (the module gives nothing up
// after it), while a later outcome of the same video still counts.
//
// Tree: "fader" (z -1, black at alpha 120, the display's size, kept by the
// popup across rebuilds), "_background" (z 0), the headline (z 5),
// "_closeButton" (z 1, priority -3), the avatar "avatar" (z 20, kept across
// rebuilds), and on the energy page either the tile "videoButton" (z 1,
// priority -6) or the label "fullText" (z 3).
//
// Lifetime: the "ads" listener exists while the popup is on stage; each
// opening rebuilds the content. Main thread.

#include <string>

#include "engine/base/Ref.h"
#include "foundation/DialogBase.h"
#include "foundation/LockIds.h"

namespace engine {
class EventCustom;
class EventListenerCustom;
class Label;
class LayerColor;
}  // namespace engine

class Avatar;
class Button;

class PaymentPopup : public DialogBase {
public:
    enum PaymentPopupType : int {
        /// One berry for a rewarded video.
        TYPE_ENERGY = 1,
    };

    static constexpr int kLockId = LockIds::kEnergyPopup;
    /// Lock the close button holds while the popup's own video is out.
    static constexpr int kVideoLockId = LockIds::kScreen;
    static constexpr const char* kVideoButtonName = "videoButton";
    static constexpr const char* kFullTextName = "fullText";
    static constexpr const char* kAvatarName = "avatar";
    static constexpr const char* kHeadlineName = "headline";
    static constexpr const char* kUnavailableMessage = "Im Moment sind leider keine Videos verfügbar.";
    static constexpr const char* kFullText = "Mehr Beeren-Energie ist nicht möglich!\nLeg los und löse die Rätsel!";
    static constexpr const char* kTileTitle = "1 Beere";
    static constexpr const char* kTileSubtitle = "GRATIS";

    static PaymentPopup* create();
    bool init() override;

    std::string getTypeName() const override { return "PaymentPopup"; }

    /// Rebuilds the content for the page and opens the dialog. Size the popup
    /// (setDialogSize) before the first call; an unknown type logs and keeps
    /// the popup closed.
    void startWithType(int type);

    /// Whether the popup is visible.
    bool popupActive() const;
    /// The video tile's click: asks the ads module for a rewarded video (with
    /// sound unless "sound_muted" is set) and locks the close button until the
    /// video reports back. Nothing when the popup is closed or another screen's
    /// video request is still open.
    void watchVideo();
    /// The popup asked for a video that has not reported an outcome yet.
    bool isWaitingForVideo() const { return _videoRequested; }

    /// The back key: closes the popup when it is open and its close button is
    /// free; returns whether the popup took the key (it is open).
    bool closeByBackKey();
    /// Closes the popup, except while its own video is out (the close button
    /// locked for it): the player waits for the video's outcome, whoever asks.
    void close() override;

    /// "contentsize": the popup's scale, and the fader's inverse so that it
    /// keeps covering the display; other keys: nothing.
    void updateTweenAction(float value, const std::string& key) override;

    void onEnter() override;
    void onExit() override;
    ~PaymentPopup() override;

    engine::LayerColor* getFader() const { return _fader.get(); }
    Avatar* getAvatar() const { return _avatar.get(); }
    engine::Label* getHeadline() const { return _headline; }

protected:
    VQ_CREATABLE;
    PaymentPopup() = default;

    void _initDialog() override;
    void _initContent() override;

    void _onVideoStateChanged(engine::EventCustom* event);

private:
    void _buildEnergyPage();
    void _addVideoTile(float lineHeight);
    void _addFullText(float lineHeight);
    void _rewardVideo();
    void _unlockCloseForVideo();

    engine::RefPtr<engine::LayerColor> _fader;
    engine::RefPtr<Avatar> _avatar;
    engine::Label* _headline = nullptr;  // child
    engine::RefPtr<engine::EventListenerCustom> _adsListener;
    bool _videoRequested = false;
};
