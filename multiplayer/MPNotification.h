#pragma once
// The duel's notice, a dialog (lock id 1) over the lobby or the match. In a
// match it is the error notice: "Fehler" over the own squirrel, grumpy, and
// "Dein Gegner ist nicht mehr verfügbar". The invitation face the lobby
// shows ("Pfotenduell-Einladung" with the sender's name and picture and
// "Mitspielen!") comes with the duel hub; its parts are built here already.
//
// Tree, in dialog space (dw × dh): "fader", "_background" with the dialog's
// nine-slice, "_closeButton", the own avatar (hidden until a face shows it),
// "headline", "body", "vs" (hidden), "_playButton" (hidden) and the sender box
// "senderBox" with its picture holder and the "Pfotenfreund" and name labels.
// The owner sets the dialog size (setDialogSize) before the first start.

#include <string>

#include "foundation/DialogBase.h"

namespace engine {
class Label;
}

class Avatar;
class Button;

class MPNotification : public DialogBase {
public:
    static constexpr int kLockId = 1;
    static constexpr const char* kErrorHeadline = "Fehler";
    static constexpr const char* kErrorText = "Dein Gegner ist nicht mehr verfügbar";
    static constexpr const char* kPlayText = "Mitspielen!";
    static constexpr const char* kFriendText = "Pfotenfreund";
    static constexpr const char* kHeadlineName = "headline";
    static constexpr const char* kBodyName = "body";
    static constexpr const char* kVsName = "vs";
    static constexpr const char* kPlayButtonName = "_playButton";
    static constexpr const char* kSenderBoxName = "senderBox";
    static constexpr const char* kAvatarName = "avatar";

    static MPNotification* create();
    std::string getTypeName() const override { return "MPNotification"; }

    /// In a match: the error face.
    void onEnter() override;

    engine::Label* getHeadline() const { return _headline; }
    engine::Label* getBody() const { return _body; }
    Avatar* getAvatar() const { return _avatar; }
    Button* getPlayButton() const { return _playButton; }
    engine::Node* getSenderBox() const { return _senderBox; }

protected:
    VQ_CREATABLE;
    MPNotification() = default;

    void _initDialog() override;
    void _initContent() override;
    void _initAfterDialogSize() override;

private:
    void _showErrorFace();

    Button* _playButton = nullptr;        // child
    engine::Label* _headline = nullptr;   // child
    engine::Label* _body = nullptr;       // child
    Avatar* _avatar = nullptr;            // child
    engine::Label* _vs = nullptr;         // child
    engine::Node* _senderBox = nullptr;   // child
    engine::Label* _friendLabel = nullptr;  // child of the sender box
    engine::Label* _nameLabel = nullptr;    // child of the sender box
    engine::Node* _pictureHolder = nullptr;  // child of the sender box
};
