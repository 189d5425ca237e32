#pragma once
// "Möchtest du VarnokQuiz wirklich verlassen?": the lobby's quit question at
// the end of its back-key chain. A plain node, not a DialogBase: no pop-in,
// no button locking, no close button. The lobby makes it hidden on entering
// and shows it by making it visible; "Weiterspielen" hides it again,
// "Verlassen" ends the program.
//
// The dialog's origin is its centre; every child is placed around (0, 0).
// Tree: "touchBlocker" (a Button without click at priority -9 that takes
// every tap below the dialog while it is visible), "background" (z 0,
// nine-slice "ui/BG_Dialog.png", 0.95 × W by the height between the bars),
// "question" (z 20), "buttonExit" and "buttonCancel" (z 10, priority -10),
// "_avatar" (z 15, the sad squirrel) and "fader" (z -1, black at 120).

#include <string>

#include "engine/core/Node.h"

class Avatar;
class Button;

namespace engine {
class LayerColor;
class Scale9Sprite;
}  // namespace engine

class LeaveGameDialog : public engine::Node {
public:
    static constexpr const char* kQuestion = "Möchtest du VarnokQuiz wirklich verlassen?";
    static constexpr const char* kExitText = "Verlassen";
    static constexpr const char* kCancelText = "Weiterspielen";
    static constexpr const char* kBackgroundPicture = "ui/BG_Dialog.png";
    static constexpr const char* kExitPicture = "game/Btn_Pink.png";
    static constexpr const char* kCancelPicture = "game/Btn_Green.png";
    static constexpr const char* kExitSound = "button_negative";
    static constexpr const char* kCancelSound = "button_positive";
    static constexpr const char* kBlockerName = "touchBlocker";
    static constexpr const char* kExitName = "buttonExit";
    static constexpr const char* kCancelName = "buttonCancel";
    static constexpr int kBlockerPriority = -9;
    static constexpr int kButtonPriority = -10;

    static LeaveGameDialog* create();
    bool init() override;

    std::string getTypeName() const override { return "LeaveGameDialog"; }

    /// Sound "button_negative", then the program ends.
    void quitGame();
    /// Sound "button_positive", the dialog hides itself.
    void cancelDialog();

    Button* getExitButton() const { return _exitButton; }
    Button* getCancelButton() const { return _cancelButton; }
    Button* getTouchBlocker() const { return _touchBlocker; }
    Avatar* getAvatar() const { return _avatar; }
    /// The frame's size (the dialog's content size).
    const engine::Size& getBackgroundSize() const { return getContentSize(); }

protected:
    VQ_CREATABLE;
    LeaveGameDialog() = default;

private:
    void _init();
    Button* _makeButton(const std::string& picture, const std::string& text, float width, float labelSize);

    engine::Scale9Sprite* _background = nullptr;  // child
    engine::LayerColor* _fader = nullptr;         // child
    Button* _touchBlocker = nullptr;              // child
    Avatar* _avatar = nullptr;                    // child
    Button* _exitButton = nullptr;                // child
    Button* _cancelButton = nullptr;              // child
};
