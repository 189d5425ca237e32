/*
 * Builds the parts of both faces in one go, before it is known which one is needed, and lets the
 * scene that the notice enters decide what shows. The fonts, positions and boxes are derived from
 * the dialog size, so nothing but the avatar exists until that size is set. setEnemyData fills the
 * sender box afterwards and may run again for a newer sender; each run first drops the picture
 * request and picture of the one before. startMatch checks energy, then the invitation id, and
 * only then hands the id to the game services and raises the wait overlay of the scene.
 */
#include "multiplayer/MPNotification.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/net/HttpClient.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "multiplayer/DuelHubHost.h"
#include "multiplayer/DuelLayout.h"
#include "multiplayer/MPBlockscreen.h"
#include "multiplayer/MPPopup.h"
#include "multiplayer/MultiplayerGame.h"
#include "platform/MultiplayerModule.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
// The notice's background keeps this share of the screen width per picture height.
constexpr float kBackgroundCornerShare = 0.1f;
// Measured against the screen width, not the dialog, unlike the shares below it.
constexpr float kAvatarHeightShare = 0.275f;
constexpr float kHeadlineFontDivisor = 14.5f;
constexpr float kHeadlineYShare = 0.9f;
constexpr float kHeadlineRoomShare = 0.95f;  // of the room beside the close button
constexpr float kErrorHeadlineScale = 1.4f;
constexpr float kBodyFontDivisor = 11.f;
constexpr float kBodyBoxShare = 0.85f;
constexpr float kBodyYShare = 0.2f;
constexpr float kVsFontDivisor = 7.5f;
constexpr float kVsYShare = 0.65f;
constexpr float kPlayWidthShare = 0.9f;
constexpr float kPlayHeightShare = 0.2f;
constexpr float kPlayFontDivisor = 9.f;
constexpr float kPlayLabelYShare = 0.525f;
// Of the button's own height, not the dialog's: 0.6 × 0.2 dh puts the button at 0.12 dh.
constexpr float kPlayYShare = 0.6f;
constexpr int kPlayPriority = -3;
constexpr float kBoxWidthShare = 0.9f;
constexpr float kBoxHeightShare = 0.275f;
constexpr float kBoxYShare = 0.4f;
constexpr float kHolderShare = 0.6f;
constexpr float kFriendFontDivisor = 12.f;
constexpr float kFriendYShare = 0.66f;
constexpr float kNameFontDivisor = 15.f;
constexpr float kNameYShare = 0.33f;
constexpr float kNameMarginShare = 0.05f;  // of the box's width, kept free at its right end and bottom
constexpr float kFriendAloneYShare = 0.5f;
constexpr int kNameLines = 2;
constexpr float kErrorAvatarYShare = 0.4f;
// The invitation face: the own squirrel left of "VS", the mystery one right of it.
constexpr float kDuellistXShare = 1.05f;  // avatar widths from the middle
constexpr float kDuellistYShare = 0.575f;
constexpr int kPlayerIconZ = 5;
constexpr const char* kMysteryPicture = "mp/mystery.png";
constexpr int kAvatarAboveBackground = 3;
constexpr int kTextZ = 1;
constexpr int kPlayLabelZ = 10;
constexpr const char* kPlaceholder = "mp/icon_mulitplayer_solo.png";
constexpr const char* kPlayPicture = "game/BG_Answer.png";

}  // namespace

MPNotification* MPNotification::create() {
    return engine::createAutoreleased<MPNotification>();
}

// The lock id is set after the base step, so that this value stands whatever the base put there.
void MPNotification::_initDialog() {
    DialogBase::_initDialog();
    _lockId = kLockId;
}

void MPNotification::_initContent() {
    DialogBase::_initContent();
    // Smaller corners than the hub's.
    _setCornerShare(kBackgroundCornerShare);
    // Made here without its final size: _initAfterDialogSize scales it. It may stay null, which is
    // why the later methods check it before use.
    _avatar = Avatar::createUserAvatar();
    if (!_avatar) return;
    _avatar->setVisible(false);
    _avatar->setScale(1.f);
    addChild(_avatar, _background->getLocalZOrder() + kAvatarAboveBackground, kAvatarName);
}

// Creates everything that depends on the dialog size. The sender box is the one larger part left
// visible here; the avatar, "VS", the mystery picture and the play button wait hidden for the
// invitation face or, in the avatar's case, for either face.
void MPNotification::_initAfterDialogSize() {
    using namespace engine;
    const float dw = _dialogSize.width;
    const float dh = _dialogSize.height;
    // The height is a divisor, so a skeleton without one keeps scale 1. On a screen 1080 wide a
    // skeleton 400 high gets 0.275 × 1080 / 400 = 0.7425.
    if (_avatar && _avatar->getSkeletonHeight() > 0.f) {
        _avatar->setScale(kAvatarHeightShare * DISPLAY_WIDTH / _avatar->getSkeletonHeight());
    }
    const int textZ = _background->getLocalZOrder() + kTextZ;
    _headline = Utils::createLabel("", dw / kHeadlineFontDivisor);
    _body = Label::createWithTTF("", GAME_FONT, dw / kBodyFontDivisor, Size(kBodyBoxShare * dw, kBodyBoxShare * dh),
                                 TextHAlignment::CENTER, TextVAlignment::CENTER);
    _vs = Utils::createLabel("VS", dw / kVsFontDivisor);
    // Without these three labels nothing below is built. setEnemyData then finds no picture holder
    // and returns at its first check.
    if (!_headline || !_body || !_vs) return;
    _headline->setPosition(Vec2(dw / 2.f, kHeadlineYShare * dh));
    _body->setColor(GAME_TEXT_COLOR);
    _body->setPosition(Vec2(dw / 2.f, kBodyYShare * dh));
    _vs->setPosition(Vec2(dw / 2.f, kVsYShare * dh));
    _vs->setVisible(false);
    addChild(_headline, textZ, kHeadlineName);
    addChild(_body, textZ, kBodyName);
    addChild(_vs, textZ, kVsName);

    const Size play(kPlayWidthShare * dw, kPlayHeightShare * dh);
    // Half of the dialog's cap insets, position and size alike, for a button much lower than the
    // dialog.
    const Rect insets(_capInsets.origin.x / 2.f, _capInsets.origin.y / 2.f, _capInsets.size.width / 2.f,
                      _capInsets.size.height / 2.f);
    if (Node* content = Utils::createNodeWithScale9(kPlayPicture, play, insets, Vec2::ANCHOR_MIDDLE)) {
        if (Label* label = Utils::createLabel(kPlayText, play.width / kPlayFontDivisor)) {
            label->setPosition(Vec2(play.width / 2.f, kPlayLabelYShare * play.height));
            content->addChild(label, kPlayLabelZ, "label");
        }
        _playButton = Button::create([this] { startMatch(); }, content, Button::PressBehaviour{Button::PRESS_SCALE, 0.1f, 1.15f, nullptr},
                                     kPlayPriority);
    }
    if (_playButton) {
        _playButton->setVisible(false);
        _playButton->setPosition(Vec2(dw / 2.f, kPlayYShare * play.height));
        addChild(_playButton, textZ, kPlayButtonName);
    }

    const Size box(kBoxWidthShare * dw, kBoxHeightShare * dh);
    _senderBox = Node::create();
    _senderBox->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _senderBox->setContentSize(box);
    if (LayerColor* white = LayerColor::create(Color4B::WHITE, box.width, box.height)) _senderBox->addChild(white, 0);
    // The picture holder is a square of 0.6 box heights with its centre 0.6 box heights from the
    // left. In a box 200 high it is 120 wide, is centred at x = 120 and ends at 180, where the
    // room for the labels begins.
    const float holder = kHolderShare * box.height;
    _pictureHolder = Node::create();
    _pictureHolder->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _pictureHolder->setContentSize(Size(holder, holder));
    _pictureHolder->setPosition(Vec2(kHolderShare * box.height, 0.5f * box.height));
    _placeholder = Utils::createNodeWithSprite(kPlaceholder, Size(holder, 0.f), Vec2::ANCHOR_MIDDLE);
    if (_placeholder) {
        _placeholder->setPosition(Vec2(holder / 2.f, holder / 2.f));
        _pictureHolder->addChild(_placeholder, 0, "placeholder");
    }
    _senderBox->addChild(_pictureHolder, 1, "pictureHolder");
    _friendLabel = Utils::createLabel(kFriendText, box.width / kFriendFontDivisor);
    _nameLabel = Utils::createLabel("Name", box.width / kNameFontDivisor);
    if (_friendLabel && _nameLabel) {
        // Both labels centred on one line down the white room right of the
        // picture, "Pfotenfreund" short of the box's end however wide the font draws it.
        const float left = _pictureHolder->getPositionX() + holder / 2.f;
        const float right = (1.f - kNameMarginShare) * box.width;
        _friendLabel->setColor(Color3B::BLACK);
        _friendLabel->setAlignment(TextHAlignment::LEFT);
        _friendLabel->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
        duel::fitLabelInto(_friendLabel, Size(right - left, box.height));
        const float centre = (left + right) / 2.f;
        // The label hangs on its left middle, so half its drawn width comes off the centre line.
        // It has to be fitted before this, because the scaled width is read here.
        _friendLabel->setPosition(Vec2(centre - Utils::getScaledSizeOfNode(_friendLabel).width / 2.f,
                                       kFriendYShare * box.height));
        _nameLabel->setColor(Color3B::BLACK);
        _nameLabel->setPosition(Vec2(centre, kNameYShare * box.height));
        _senderBox->addChild(_friendLabel, 1, "friend");
        _senderBox->addChild(_nameLabel, 1, "name");
    }
    _senderBox->setPosition(Vec2(dw / 2.f, kBoxYShare * dh));
    addChild(_senderBox, textZ, kSenderBoxName);

    // The unknown opponent of the invitation face: as tall as the own squirrel.
    const float avatarHeight = _avatar ? _avatar->getAvatarSize().height : 0.f;
    // Takes the avatar's height, which is final only after the scaling above; with no avatar the
    // box height stands in, so the picture never gets a height of 0 from a missing avatar.
    _mystery = Utils::createNodeWithSprite(kMysteryPicture, Size(0.f, avatarHeight > 0.f ? avatarHeight : box.height),
                                           Vec2::ANCHOR_MIDDLE);
    if (_mystery) {
        duel::addMysteryMark(_mystery);
        _mystery->setVisible(false);
        addChild(_mystery, textZ, kMysteryName);
    }
}

// Chooses the face on entering, since the scene is not known while the parts are built. The match
// is tested first, so it wins if a scene were both; in any other scene the parts stay as they were
// built.
void MPNotification::onEnter() {
    DialogBase::onEnter();
    if (dynamic_cast<MultiplayerGame*>(getScene())) _showErrorFace();
    else if (dynamic_cast<DuelHubHost*>(getScene())) _showInvitationFace();
}

// Places the two squirrels at equal distances from the middle. In a dialog 800 wide with an avatar
// 200 wide the offset is 1.05 × 200 = 210, which gives x = 190 and x = 610.
void MPNotification::_showInvitationFace() {
    if (!_headline) return;
    const float dw = _dialogSize.width;
    const float dh = _dialogSize.height;
    const float offset = kDuellistXShare * (_avatar ? _avatar->getAvatarSize().width : 0.f);
    _vs->setVisible(true);
    if (_avatar) {
        _avatar->setPosition(Vec2(dw / 2.f - offset, kDuellistYShare * dh));
        _avatar->setVisible(true);
    }
    if (_mystery) {
        // The mystery picture is anchored in its middle, so it is raised by half its height: its
        // lower edge then lies on the y at which the avatar is placed.
        _mystery->setPosition(Vec2(dw / 2.f + offset, kDuellistYShare * dh + _mystery->getContentSize().height / 2.f));
        _mystery->setVisible(true);
    }
    _headline->setString(kInvitationHeadline);
    // Between the dialog's edge and its close button.
    _headline->setScale(1.f);
    // The helper gives the half width free around the middle; doubled, it is the room of a centred
    // headline. Scale 1 is restored first so that a scale from an earlier showing does not count.
    duel::fitLabelInto(_headline, Size(2.f * kHeadlineRoomShare * duel::headlineHalfWidth(this, dw), dh));
    _body->setString("");
    if (_playButton) _playButton->setVisible(true);
}

// Can be called again for a newer sender: it clears the old picture, sets the name and then asks
// for the new picture. It needs the sender box, so a call before the dialog size is set does
// nothing.
void MPNotification::setEnemyData(const std::string& name, const std::string& iconUrl) {
    if (!_pictureHolder || !_nameLabel || !_friendLabel) return;
    // Cancelled before anything else, or a late answer for the previous sender could put the wrong
    // picture beside the new name.
    engine::HttpClient::cancel(_pictureRequest);
    _pictureRequest = engine::HttpClient::INVALID_REQUEST;
    _pictureHolder->removeChildByName(kPlayerIconName);
    if (_placeholder) _placeholder->setVisible(true);

    // A nameless sender: "Pfotenfreund" alone, in the middle of the box.
    const Size box = _senderBox->getContentSize();
    _friendLabel->setPositionY((name.empty() ? kFriendAloneYShare : kFriendYShare) * box.height);
    _nameLabel->setString(name);
    // Under "Pfotenfreund", inside the box: a long name wraps first and,
    // still too tall, shrinks.
    const float left = _pictureHolder->getPositionX() + _pictureHolder->getContentSize().width / 2.f;
    const float right = (1.f - kNameMarginShare) * box.width;
    const float friendBottom = kFriendYShare * box.height - Utils::getScaledSizeOfNode(_friendLabel).height / 2.f;
    const float nameY = _nameLabel->getPositionY();
    // The name is centred on nameY, so its height may be twice the smaller distance to a border.
    // In a box 200 high nameY is 66 and the bottom margin leaves 56; a "Pfotenfreund" 40 high ends
    // at 112 and leaves 46, so the room is 92 high.
    const Size room(right - left, 2.f * std::min(nameY - kNameMarginShare * box.height, friendBottom - nameY));
    _nameLabel->setAlignment(engine::TextHAlignment::CENTER);
    duel::wrapLabelInto(_nameLabel, room, kNameLines);

    if (iconUrl.size() < MPPopup::kShortestIconUrl) return;
    _pictureRequest = engine::HttpClient::getPicture(iconUrl, this, [this](engine::Texture2D* picture) {
        // The request is finished, so its id is forgotten first; a later setEnemyData then has
        // nothing stale to cancel.
        _pictureRequest = engine::HttpClient::INVALID_REQUEST;
        if (!picture) {
            VQ_LOG("Invitation notice: no picture came for the sender; the placeholder stays.");
            return;
        }
        engine::Sprite* sprite = engine::Sprite::createWithTexture(picture);
        if (!sprite) return;
        const Size holder = _pictureHolder->getContentSize();
        const float width = sprite->getContentSize().width;
        // Scaled by width alone: a picture 96 wide in a holder of 120 gets 1.25, and its height
        // follows. The check keeps a picture without width from dividing by zero.
        if (width > 0.f) sprite->setScale(holder.width / width);
        sprite->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        sprite->setPosition(Vec2(holder.width / 2.f, holder.height / 2.f));
        if (_placeholder) _placeholder->setVisible(false);
        _pictureHolder->addChild(sprite, kPlayerIconZ, kPlayerIconName);
    });
}

// Energy is checked before the id, so a player without any gets the energy popup even for an
// unusable invitation. If the notice has no parent at that point, it returns without closing.
void MPNotification::startMatch() {
    if (User::getEnergy() < 1) {
        Node* parent = getParent();
        if (!parent) return;
        if (auto* navi = parent->getChildByName<Navi>(Navi::kNaviName)) navi->addEnergy();
        close();
        return;
    }
    // The same rule as the hub's accept button: a shorter id names no invitation the services could open.
    const std::string id = vn::MultiplayerModule::getInvitationId();
    if (!MPPopup::isUsableInvitationId(id)) {
        VQ_WARN("Invitation notice: the invitation has no usable id; nothing is accepted.");
        close();
        return;
    }
    vn::MultiplayerModule::startMatch(id);
    // Raised before close(), while getScene() still leads to the host. A scene that is no duel hub
    // host simply gets no overlay.
    if (auto* host = dynamic_cast<DuelHubHost*>(getScene())) host->setBlockscreenVisible(true, MPBlockscreen::WAIT_FOR_MATCH);
    close();
}

// Only the sender box has to be hidden here; the "VS", the mystery picture and the play button are
// still hidden from the build. The avatar is shown at a lower place than on the invitation face
// and switched to its negative state.
void MPNotification::_showErrorFace() {
    if (!_headline) return;
    _headline->setString(kErrorHeadline);
    _headline->setScale(kErrorHeadlineScale);
    _body->setString(kErrorText);
    if (_senderBox) _senderBox->setVisible(false);
    if (_avatar) {
        _avatar->setPosition(Vec2(_dialogSize.width / 2.f, kErrorAvatarYShare * _dialogSize.height));
        _avatar->setVisible(true);
        _avatar->setNegativeState(true);
    }
}
