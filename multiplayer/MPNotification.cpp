#include "multiplayer/MPNotification.h"

#include "engine/core/EventListenerTouch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Utils.h"
#include "multiplayer/MultiplayerGame.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
constexpr float kAvatarHeightShare = 0.275f;
constexpr float kHeadlineFontDivisor = 14.5f;
constexpr float kHeadlineYShare = 0.9f;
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
constexpr float kErrorAvatarYShare = 0.4f;
constexpr int kAvatarAboveBackground = 3;
constexpr int kTextZ = 1;
constexpr int kPlayLabelZ = 10;
constexpr const char* kPlaceholder = "mp/icon_mulitplayer_solo.png";
constexpr const char* kPlayPicture = "game/BG_Answer.png";
}  // namespace

MPNotification* MPNotification::create() {
    return engine::createAutoreleased<MPNotification>();
}

void MPNotification::_initDialog() {
    DialogBase::_initDialog();
    _lockId = kLockId;
}

void MPNotification::_initContent() {
    DialogBase::_initContent();
    _avatar = Avatar::createUserAvatar();
    if (!_avatar) return;
    _avatar->setVisible(false);
    _avatar->setScale(1.f);
    addChild(_avatar, _background->getLocalZOrder() + kAvatarAboveBackground, kAvatarName);
}

void MPNotification::_initAfterDialogSize() {
    using namespace engine;
    const float dw = _dialogSize.width;
    const float dh = _dialogSize.height;
    if (_avatar && _avatar->getSkeletonHeight() > 0.f) {
        _avatar->setScale(kAvatarHeightShare * DISPLAY_WIDTH / _avatar->getSkeletonHeight());
    }
    const int textZ = _background->getLocalZOrder() + kTextZ;
    _headline = Utils::createLabel("", dw / kHeadlineFontDivisor);
    _body = Label::createWithTTF("", GAME_FONT, dw / kBodyFontDivisor, Size(kBodyBoxShare * dw, kBodyBoxShare * dh),
                                 TextHAlignment::CENTER, TextVAlignment::CENTER);
    _vs = Utils::createLabel("VS", dw / kVsFontDivisor);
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
    const Rect insets(_capInsets.origin.x / 2.f, _capInsets.origin.y / 2.f, _capInsets.size.width / 2.f,
                      _capInsets.size.height / 2.f);
    if (Node* content = Utils::createNodeWithScale9(kPlayPicture, play, insets, Vec2::ANCHOR_MIDDLE)) {
        if (Label* label = Utils::createLabel(kPlayText, play.width / kPlayFontDivisor)) {
            label->setPosition(Vec2(play.width / 2.f, kPlayLabelYShare * play.height));
            content->addChild(label, kPlayLabelZ, "label");
        }
        // The invitation face's button; the duel hub gives it its press.
        _playButton = Button::create(nullptr, content, Button::PressBehaviour{Button::PRESS_SCALE, 0.1f, 1.15f, nullptr},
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
    const float holder = kHolderShare * box.height;
    _pictureHolder = Node::create();
    _pictureHolder->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _pictureHolder->setContentSize(Size(holder, holder));
    _pictureHolder->setPosition(Vec2(kHolderShare * box.height, 0.5f * box.height));
    if (Node* placeholder = Utils::createNodeWithSprite(kPlaceholder, Size(holder, 0.f), Vec2::ANCHOR_MIDDLE)) {
        placeholder->setPosition(Vec2(holder / 2.f, holder / 2.f));
        _pictureHolder->addChild(placeholder, 0, "placeholder");
    }
    _senderBox->addChild(_pictureHolder, 1, "pictureHolder");
    _friendLabel = Utils::createLabel(kFriendText, box.width / kFriendFontDivisor);
    _nameLabel = Utils::createLabel("Name", box.width / kNameFontDivisor);
    if (_friendLabel && _nameLabel) {
        const float x = _pictureHolder->getPositionX() + holder;
        _friendLabel->setColor(Color3B::BLACK);
        _friendLabel->setAlignment(TextHAlignment::LEFT);
        _friendLabel->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
        _friendLabel->setPosition(Vec2(x, kFriendYShare * box.height));
        _nameLabel->setColor(Color3B::BLACK);
        _nameLabel->setPosition(Vec2(x + _friendLabel->getContentSize().width / 2.f, kNameYShare * box.height));
        _senderBox->addChild(_friendLabel, 1, "friend");
        _senderBox->addChild(_nameLabel, 1, "name");
    }
    _senderBox->setPosition(Vec2(dw / 2.f, kBoxYShare * dh));
    addChild(_senderBox, textZ, kSenderBoxName);
}

void MPNotification::onEnter() {
    DialogBase::onEnter();
    if (dynamic_cast<MultiplayerGame*>(getScene())) _showErrorFace();
}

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
