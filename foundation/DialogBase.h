#pragma once
// The frame of every modal dialog: a full-screen dimming fader, a nine-slice
// background of the dialog's size, a close button in the top right corner, a
// short pop-in and pop-out, and the locking of every other button of the
// scene while the dialog is open.
//
// A dialog is made once per scene, stays a hidden child when closed and is
// opened again with start() (or reset()). Derived dialogs fill the frame
// through the virtual hooks; a plain DialogBase serves for message boxes.
//
// Tree: "fader" (z -1, a black layer of twice the screen at opacity 150 that
// dims everything behind), "_background" (z 0) holding the nine-slice "sprite"
// of "ui/BG_Dialog.png", and "_closeButton" (z 1, made by setDialogSize).
// The dialog sits in the middle of the screen, anchored in the middle.
//
// States: closed (hidden) -> opening (0.06 s; only the close button takes
// touches) -> open (the dialog's own buttons free, every other button of the
// scene locked with the dialog's lock id) -> closing (0.1 s; the scene's
// buttons free again, the close button locked) -> closed. Locks are per id,
// so a dialog opened over another adds and frees only its own id.
//
// The close callback runs once, when the dialog has finished closing, and is
// cleared before it runs: a callback may set a new one or open the dialog again.

#include <functional>
#include <string>

#include "engine/actions/ActionTween.h"
#include "engine/base/Types.h"
#include "engine/core/Node.h"
#include "foundation/LockIds.h"

namespace engine {
class Scale9Sprite;
}

class Button;

class DialogBase : public engine::Node, public engine::ActionTweenDelegate {
public:
    using CloseCallback = std::function<void()>;

    static constexpr int kDefaultLockId = LockIds::kDialog;
    /// Scale the dialog pops in from and shrinks to when closing.
    static constexpr float kDefaultStartScale = 0.75f;
    /// Seconds of the pop-in and of the pop-out.
    static constexpr float kOpenDuration = 0.06f;
    static constexpr float kCloseDuration = 0.1f;
    /// Tween key that drives the dialog's scale.
    static constexpr const char* kScaleTweenKey = "contentsize";

    static constexpr const char* kFaderName = "fader";
    /// Local z of the fader that dims the screen behind a dialog (this one's and the dialogs that build their own).
    static constexpr int kFaderZ = -1;
    static constexpr const char* kBackgroundName = "_background";
    static constexpr const char* kBackgroundSpriteName = "sprite";
    static constexpr const char* kCloseButtonName = "_closeButton";
    static constexpr const char* kBackgroundPicture = "ui/BG_Dialog.png";
    static constexpr const char* kCloseButtonPicture = "ui/Btn_CloseDialog.png";
    static constexpr const char* kOpenSound = "popup_open";
    static constexpr const char* kCloseSound = "button_negative";

    /// Action tags of the pop-in and pop-out on the dialog.
    static constexpr int kOpenActionTag = 7001;
    static constexpr int kCloseActionTag = 7002;

    static DialogBase* create();
    bool init() override;

    std::string getTypeName() const override { return "DialogBase"; }

    /// "contentsize" sets the dialog's scale to value; other keys are ignored.
    void updateTweenAction(float value, const std::string& key) override;

    /// Sizes frame and background; makes the close button when there is none
    /// (and then calls _initAfterDialogSize) and puts it into the top right
    /// corner. Call before start.
    void setDialogSize(const engine::Size& size);
    const engine::Size& getDialogSize() const { return _dialogSize; }

    /// Opens the dialog: sound "popup_open", pop-in from the start scale, every
    /// button of the scene locked with the lock id, the dialog's own buttons
    /// freed after the pop-in, the close button at once. Opening during the
    /// pop-out cancels the pop-out (the close callback stays set).
    void start();
    /// Makes the dialog visible and opens it again.
    void reset();
    /// Closes the dialog: sound "button_negative", pop-out, every button of the
    /// scene freed for the lock id, the close button locked; at the end
    /// _destroyDialog hides it and runs the close callback.
    virtual void close();

    /// Replaces the close callback (null clears it).
    void setCloseCallback(const CloseCallback& callback) { _closeCallback = callback; }
    bool hasCloseCallback() const { return static_cast<bool>(_closeCallback); }

    /// Locks (true) or frees (false) with the lock id every Button below the
    /// dialog (insideOnly) or below the whole scene.
    void setLock(bool lock, bool insideOnly) { _setUiLock(lock, insideOnly); }
    /// Frees the dialog's own buttons once the pop-in is over.
    void animationEnded();

    int getLockId() const { return _lockId; }
    float getStartScale() const { return _startScale; }
    Button* getCloseButton() const { return _closeButton; }
    engine::Node* getBackground() const { return _background; }
    engine::Scale9Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    const engine::Rect& getCapInsets() const { return _capInsets; }

protected:
    VQ_CREATABLE;
    DialogBase() = default;

    /// Builds the fader, clears the close callback, sets lock id 7 and start
    /// scale 0.75. A derived dialog replaces it entirely (its own id and
    /// scale, its own fader or none) and clears the close callback itself.
    virtual void _initDialog();
    /// Clears and runs the close callback and hides the dialog (it stays a child).
    virtual void _destroyDialog();
    /// Builds the background; derived dialogs add their content. Forgets the
    /// close button, so the next setDialogSize makes a fresh one.
    virtual void _initContent();
    /// Empty here; called right after setDialogSize made the close button, for
    /// content that depends on the size.
    virtual void _initAfterDialogSize() {}
    /// The frame's corners: the nine-slice scaled so that its picture is widthShare of
    /// the screen's width tall (setDialogSize sizes the frame through this scale).
    void _setCornerShare(float widthShare);

    /// Locks or frees with the lock id every Button below the dialog
    /// (insideOnly) or its scene, the root itself excluded, in tree order.
    /// Locking passes over closed (hidden) dialogs, so that one opened later
    /// over this dialog has working buttons.
    void _setUiLock(bool lock, bool insideOnly);

    CloseCallback _closeCallback;
    float _startScale = kDefaultStartScale;
    int _lockId = kDefaultLockId;
    Button* _closeButton = nullptr;  // child, or null before setDialogSize
    engine::Size _dialogSize;
    engine::Rect _capInsets;
    engine::Node* _background = nullptr;                 // child
    engine::Scale9Sprite* _backgroundSprite = nullptr;  // child of _background

private:
    void _makeCloseButton();
    void _applyLock(engine::Node* node, bool lock);
};
