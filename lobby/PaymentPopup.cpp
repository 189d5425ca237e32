#include "lobby/PaymentPopup.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/EventData.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/NaviHost.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/DialogFader.h"
#include "lobby/Lobby.h"
#include "platform/AdsModule.h"
#include "platform/PlatformModule.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

const engine::Rect kBackgroundInsets(50.f, 50.f, 2.f, 2.f);

constexpr float kHeadlineFontShare = 0.0625f;  // of the dialog width
constexpr float kHeadlineHeightShare = 0.9f;
constexpr int kHeadlineZ = 5;
constexpr const char* kHeadlineText = "Headline.";

constexpr int kAvatarZ = 20;
constexpr float kAvatarHeightShare = 0.35f;  // skeleton height per dialog height
constexpr float kAvatarYShare = 0.55f;

// The lowest elements stand on this baseline above the dialog's bottom edge
// (at most a share of a small dialog's height: on a small frame 50 pixels
// lifted the video tile into the squirrel's feet); L is one line of GAME_FONT
// at kLineFontUnits * UI_UNIT.
constexpr float kBaseline = 50.f;
constexpr float kBaselineMaxShare = 0.06f;  // of the dialog height
constexpr float kLineFontUnits = 1.2f;

// The video tile.
constexpr const char* kTilePicture = "game/BG_Answer_Right.png";
const engine::Rect kTileInsets(25.f, 25.f, 2.f, 2.f);
constexpr float kTileSideShare = 0.35f;  // of the dialog height
constexpr float kTileFontShare = 0.15f;  // of the tile height
constexpr float kTileTitleY = 0.85f;
constexpr float kTileSubtitleY = 0.175f;
constexpr int kTileTextZ = 5;
constexpr const char* kMoviePicture = "payment/Movie.png";
constexpr float kMovieShare = 0.5f;
constexpr float kMovieY = 0.525f;
constexpr const char* kEnergyIcon = "ui/Icon_Energy.png";
constexpr int kEnergyIconZ = 6;
constexpr float kEnergyIconWidthShare = 0.6f;  // of the movie picture's width
constexpr float kEnergyIconShift = 0.1f;       // of its own scaled width
constexpr float kTileOffsetShare = 0.51f;      // of the tile height, above the text baseline
// The tile's centre lies at kBaseline + kTileLines * line height + kTileOffsetShare * tile height.
// With a line of 40 and a tile of 350 that is 50 + 52 + 178.5 = 280.5, so the tile's lower edge
// (105.5) clears the 1.3 lines by 3.5.
constexpr float kTileLines = 1.3f;
constexpr int kTileZ = 1;
constexpr int kTilePriority = -6;
const Button::PressBehaviour kTilePress{Button::PRESS_SCALE, 0.1f, 1.1f, nullptr};

// The text at the cap.
constexpr float kFullTextFontUnits = 2.3f;
constexpr float kFullTextDimensionsShare = 0.9f;
constexpr float kFullTextLines = 1.7f;
constexpr float kFullTextHeightShare = 0.15f;
constexpr int kFullTextZ = 3;

float baseline(const Size& dialog) { return std::min(kBaseline, kBaselineMaxShare * dialog.height); }

// Measures a line with a throwaway label that is not added to any node. If no label can be made,
// the nominal font size takes its place, so the positions built on it still have a height to work
// with.
float lineHeight() {
    engine::Label* probe = Utils::createLabel("A", kLineFontUnits * UI_UNIT);
    return probe ? probe->getLineHeight() : kLineFontUnits * UI_UNIT;
}

}  // namespace

PaymentPopup* PaymentPopup::create() { return engine::createAutoreleased<PaymentPopup>(); }

PaymentPopup::~PaymentPopup() = default;

// The fader and the avatar from _initDialog are held by members and outlive a rebuild, while the
// content from _initContent is made anew for each page; _buildEnergyPage therefore repeats just
// the second step.
bool PaymentPopup::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _initDialog();
    _initContent();
    return true;
}

void PaymentPopup::_initDialog() {
    _fader = lobby_dialogs::createFader();
    if (_fader) addChild(_fader.get(), kFaderZ, kFaderName);
    _avatar = Avatar::createUserAvatar();
    if (_avatar) {
        _avatar->setVisible(false);
        addChild(_avatar.get(), kAvatarZ, kAvatarName);
    }
    _closeCallback = nullptr;
    _lockId = kLockId;
    _startScale = kDefaultStartScale;
}

// Runs at init and again in each rebuild. _headline is a plain pointer to a child, so once
// removeAllChildren has dropped the old label it must be set again here before anything uses it;
// it becomes null if no label could be made.
void PaymentPopup::_initContent() {
    DialogBase::_initContent();
    _capInsets = kBackgroundInsets;
    // Before the bars size the popup it is as wide as the display, as they make it.
    const float width = getContentSize().width > 0.f ? getContentSize().width : DISPLAY_WIDTH;
    const float height = getContentSize().height;
    _headline = Utils::createLabel(kHeadlineText, kHeadlineFontShare * width);
    if (_headline) {
        _headline->setPosition(0.5f * width, kHeadlineHeightShare * height);
        addChild(_headline, kHeadlineZ, kHeadlineName);
    }
}

// The type is checked before anything is touched, so an unknown one leaves the present content as
// it was. The page has to be complete before start opens the dialog.
void PaymentPopup::startWithType(int type) {
    if (type != TYPE_ENERGY) {
        VQ_WARN("PaymentPopup: there is no page %d; the popup stays closed", type);
        return;
    }
    _buildEnergyPage();
    start();
}

void PaymentPopup::_buildEnergyPage() {
    const Size size = getContentSize();
    removeAllChildren();
    _initContent();
    if (_fader) addChild(_fader.get(), kFaderZ, kFaderName);
    setDialogSize(size);
    lobby_dialogs::placeFaderOverDisplay(this, _fader.get());
    if (_headline) _headline->setString("");

    const float lines = lineHeight();
    if (_avatar) {
        addChild(_avatar.get(), kAvatarZ, kAvatarName);
        const float skeletonHeight = _avatar->getSkeletonHeight();
        if (skeletonHeight > 0.f) _avatar->setScale(kAvatarHeightShare * size.height / skeletonHeight);
        _avatar->setPositionY(kAvatarYShare * size.height);
        _avatar->setVisible(true);
    }
    // The avatar sleeps only while there is no energy at all; it is reused, so
    // a sleepy look from an earlier opening must not outlast a refill.
    if (_avatar) {
        if (User::getEnergy() == 0) {
            _avatar->setSleepyState(true);
        } else if (_avatar->getMood() != Avatar::MOOD_DEFAULT) {
            _avatar->setDefaultState();
        }
    }
    if (User::getEnergy() < User::getMaxEnergy()) {
        _addVideoTile(lines);
    } else {
        _addFullText(lines);
    }
}

void PaymentPopup::_addVideoTile(float lines) {
    const Size dialog = getContentSize();
    const float side = kTileSideShare * dialog.height;
    Node* tile = Utils::createNodeWithScale9(kTilePicture, Size(side, side), kTileInsets, Vec2::ANCHOR_MIDDLE);
    if (!tile) return;
    const float w = tile->getContentSize().width;
    const float h = tile->getContentSize().height;

    auto addText = [&](const char* text, float y) {
        engine::Label* label = Utils::createLabel(text, kTileFontShare * h);
        if (!label) return label;
        // White reads on the green tile; the brown of other texts does not.
        label->setColor(engine::Color3B::WHITE);
        label->setPosition(0.5f * w, y * h);
        tile->addChild(label, kTileTextZ);
        return label;
    };
    // The title sits on the tile's light shine.
    Utils::outlineLabel(addText(kTileTitle, kTileTitleY));
    addText(kTileSubtitle, kTileSubtitleY);

    if (Node* movie = Utils::createNodeWithSprite(kMoviePicture, Size(kMovieShare * w, kMovieShare * h),
                                                  Vec2::ANCHOR_MIDDLE)) {
        movie->setPosition(0.5f * w, kMovieY * h);
        tile->addChild(movie, kTileTextZ);
        const Size movieSize = movie->getContentSize();
        if (engine::Sprite* icon = engine::Sprite::create(kEnergyIcon)) {
            const float iconWidth = icon->getContentSize().width;
            if (iconWidth > 0.f) icon->setScale(kEnergyIconWidthShare * movieSize.width / iconWidth);
            const float scaledWidth = iconWidth * icon->getScaleX();
            icon->setPosition(0.5f * movieSize.width + kEnergyIconShift * scaledWidth, 0.5f * movieSize.height);
            movie->addChild(icon, kEnergyIconZ);
        }
    }

    // The tile's click reaches the popup only while the popup (its parent) lives.
    Button* button = Button::create([this] { watchVideo(); }, tile, kTilePress, kTilePriority);
    if (!button) return;
    // The one offer stands in the middle: a tile half a width off centre looked
    // like its neighbour had gone missing.
    button->setPosition(0.5f * dialog.width, baseline(dialog) + kTileLines * lines + kTileOffsetShare * h);
    addChild(button, kTileZ, kVideoButtonName);
}

void PaymentPopup::_addFullText(float lines) {
    const Size dialog = getContentSize();
    engine::Label* label = Utils::createLabel(kFullText, kFullTextFontUnits * UI_UNIT);
    if (!label) return;
    label->setDimensions(kFullTextDimensionsShare * dialog.width, kFullTextDimensionsShare * dialog.height);
    label->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    label->setPosition(0.5f * dialog.width, baseline(dialog) + kFullTextLines * lines + kFullTextHeightShare * dialog.height);
    addChild(label, kFullTextZ, kFullTextName);
}

bool PaymentPopup::popupActive() const { return isVisible(); }

void PaymentPopup::watchVideo() {
    if (!isVisible()) return;
    if (vn::AdsModule::isBusy()) {
        // Another screen's request is still out; its answer is not ours to reward.
        VQ_LOG("PaymentPopup: a video request is already open; the tile waits for it to end");
        return;
    }
    const bool withSound = !Storage::read("sound_muted", false);
    vn::AdsModule::playVideo(withSound);
    // Asked a second time to learn whether playVideo really opened a request. If it did not, there
    // is nothing to wait for, and locking the close button would hold the player in the popup.
    if (!vn::AdsModule::isBusy()) return;
    _videoRequested = true;
    if (_closeButton) _closeButton->lock(kVideoLockId);
}

void PaymentPopup::_unlockCloseForVideo() {
    if (_closeButton) _closeButton->unlock(kVideoLockId);
}

void PaymentPopup::_onVideoStateChanged(engine::EventCustom* event) {
    const auto* data = event ? static_cast<const EventData*>(event->getUserData()) : nullptr;
    if (!data || !_videoRequested) return;
    const std::string& name = data->getEvent();
    // A start is not an outcome, so it returns before the unlock and the close button stays locked
    // while the video runs.
    if (name == "onStartedVideo") return;
    _unlockCloseForVideo();
    if (name.empty()) {
        // A state we cannot read closes the ads module's request, so no give-up
        // follows: the player must be able to leave, and a later outcome still counts.
        return;
    }
    // Other names have freed the close button by now but leave _videoRequested set, so a later
    // outcome is still accepted.
    if (name != "onEndedVideo" && name != "onCompletedVideo" && name != "onVideoUnavailable") return;
    // Cleared before the reward is paid: a second outcome for the same video then fails the check
    // at the top and cannot add another point.
    _videoRequested = false;
    if (name == "onVideoUnavailable") {
        vn::PlatformModule::showMessage(kUnavailableMessage);
    } else if (name == "onCompletedVideo") {
        _rewardVideo();
    }
}

void PaymentPopup::_rewardVideo() {
    User::setEnergy(std::min(User::getEnergy() + 1, User::getMaxEnergy()));
    if (_avatar) _avatar->setDefaultState();
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (auto* lobby = dynamic_cast<Lobby*>(running)) lobby->wakeUpAvatar();
    Navi* navi = dynamic_cast<Navi*>(getParent());
    if (!navi) navi = Navi::getNavi();
    if (navi) navi->updateGUI();
    // Already closed (hidden): the reward stands, there is nothing to close.
    if (isVisible()) close();
    if (const auto* host = dynamic_cast<const NaviHost*>(running)) host->setAvatarsBehindPopups(false);
}

// Both conditions are needed. After an unreadable state the lock is gone while _videoRequested is
// still set, and closing has to work then. _rewardVideo gets through because the handler has
// already ended the lock and the request.
void PaymentPopup::close() {
    if (_videoRequested && _closeButton && _closeButton->isLockedBy(kVideoLockId)) {
        VQ_LOG("PaymentPopup: stays open until the video reports back");
        return;
    }
    DialogBase::close();
}

bool PaymentPopup::closeByBackKey() {
    if (!isVisible()) return false;
    // A locked close button keeps the popup open, yet the key still counts as taken.
    if (_closeButton && !_closeButton->isLocked()) close();
    return true;
}

void PaymentPopup::updateTweenAction(float value, const std::string& key) {
    if (key != kScaleTweenKey) return;
    setScale(value);
    // The two scales multiply to 1: at a popup scale of 0.5 the fader gets 2. Zero has no inverse,
    // so the fader keeps its last scale there.
    if (_fader && value != 0.f) _fader->setScale(1.f / value);
}

void PaymentPopup::onEnter() {
    DialogBase::onEnter();
    lobby_dialogs::placeFaderOverDisplay(this, _fader.get());
    // Our own listener, leaving with us: the tips dialog listens to "ads" as well.
    if (!_adsListener) {
        _adsListener = addCustomEventListener(vn::AdsModule::ADS_EVENT,
                                              [this](engine::EventCustom* event) { _onVideoStateChanged(event); });
    }
}

void PaymentPopup::onExit() {
    DialogBase::onExit();
    _videoRequested = false;
}
