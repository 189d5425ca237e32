#pragma once
// The duel's notice, a dialog (lock id 1) with two faces, chosen by the
// scene it enters:
//  - in a scene that holds a duel hub (the lobby) it announces a new duel
//    invitation: "Pfotenduell-Einladung", the own squirrel "VS" a mystery
//    squirrel, the sender's box ("Pfotenfreund", the name and a picture
//    fetched over HTTP; a failure keeps the placeholder) and "Mitspielen!",
//    which accepts the newest invitation (without energy: the energy popup);
//  - in a match it is the error notice: "Fehler" over the own squirrel,
//    grumpy, and "Dein Gegner ist nicht mehr verfügbar".
//
// Tree, in dialog space (dw × dh): "fader", "_background" with the dialog's
// nine-slice, "_closeButton", the own avatar (hidden until a face shows it),
// "headline", "body", "vs" (hidden), "mystery" (hidden) with its "?",
// "_playButton" (hidden) and the sender box "senderBox" with its
// "pictureHolder" ("placeholder", and "playerIcon" once a picture came) and
// the "friend" ("Pfotenfreund") and "name" labels. The owner sets the dialog
// size (setDialogSize) before the first start. HTTP answers are tied to the
// notice and dropped once it is gone. Main thread.

#include <cstdint>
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
    static constexpr const char* kInvitationHeadline = "Pfotenduell-Einladung";
    static constexpr const char* kPlayText = "Mitspielen!";
    static constexpr const char* kFriendText = "Pfotenfreund";
    static constexpr const char* kHeadlineName = "headline";
    static constexpr const char* kBodyName = "body";
    static constexpr const char* kVsName = "vs";
    static constexpr const char* kPlayButtonName = "_playButton";
    static constexpr const char* kSenderBoxName = "senderBox";
    static constexpr const char* kAvatarName = "avatar";
    static constexpr const char* kMysteryName = "mystery";
    static constexpr const char* kPlayerIconName = "playerIcon";

    static MPNotification* create();
    std::string getTypeName() const override { return "MPNotification"; }

    /// In a lobby: the invitation face; in a match: the error face.
    void onEnter() override;

    /// The sender of the invitation: name and picture (an URL of up to three
    /// characters, or a failed download, leaves the placeholder).
    void setEnemyData(const std::string& name, const std::string& iconUrl);
    /// "Mitspielen!": accepts the newest invitation of the game services and
    /// waits behind the scene's wait overlay; without energy the energy popup
    /// opens instead. The notice closes either way.
    void startMatch();

    engine::Label* getHeadline() const { return _headline; }
    engine::Label* getBody() const { return _body; }
    Avatar* getAvatar() const { return _avatar; }
    Button* getPlayButton() const { return _playButton; }
    engine::Node* getSenderBox() const { return _senderBox; }
    engine::Node* getPictureHolder() const { return _pictureHolder; }
    engine::Label* getFriendLabel() const { return _friendLabel; }
    engine::Label* getNameLabel() const { return _nameLabel; }
    engine::Node* getMysteryPicture() const { return _mystery; }

protected:
    VQ_CREATABLE;
    MPNotification() = default;

    void _initDialog() override;
    void _initContent() override;
    void _initAfterDialogSize() override;

private:
    void _showInvitationFace();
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
    engine::Node* _placeholder = nullptr;    // child of the picture holder
    engine::Node* _mystery = nullptr;        // child
    /// The sender's picture request, cancelled by a newer sender.
    uint64_t _pictureRequest = 0;
};
