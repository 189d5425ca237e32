/*
 * Covers the screen with a dark layer, a spinner and a wait text while the player waits for an
 * opponent. The overlay is built once, hidden; open() shows it for one of its wait types and arms
 * a single timer, and close() hides it again and gives the hub back. The visible flag doubles as
 * the open state, so both methods test it before telling the host scene that it is covered or
 * uncovered. When the timer fires, an ordinary wait just closes, while a random search goes on to
 * a duel against the computer.
 */
#include "multiplayer/MPBlockscreen.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "foundation/Button.h"
#include "foundation/DialogBase.h"
#include "foundation/Globals.h"
#include "foundation/Utils.h"
#include "multiplayer/DuelHubHost.h"
#include "multiplayer/MPPopup.h"
#include "multiplayer/MultiplayerGame.h"
#include "platform/MultiplayerModule.h"

using engine::Size;
using engine::Vec2;

namespace {

constexpr uint8_t kLayerOpacity = 185;
constexpr int kLayerZ = 0;

constexpr const char* kSpinnerJson = "ui/loading/skeleton.json";
constexpr const char* kSpinnerAtlas = "ui/loading/skeleton.atlas";
constexpr const char* kSpinnerAnimation = "animation";
constexpr float kSpinnerWidthShare = 0.25f;
constexpr int kSpinnerZ = 15;

constexpr float kLabelFontDivisor = 15.f;
constexpr int kFirstDots = 2;
constexpr int kLabelZ = 16;

constexpr const char* kClosePicture = "ui/Btn_CloseDialog.png";
constexpr float kCloseWidthShare = 0.1f;
// The close button's centre sits this share of its size inside the top right corner.
constexpr float kCloseInset = 0.7f;
constexpr int kCloseZ = 20;
constexpr float kCloseGlobalZ = 3.f;
const Button::PressBehaviour kClosePress{Button::PRESS_SCALE, 0.1f, 1.15f, nullptr};

std::string waitText(int dots) { return MPBlockscreen::kWaitText + std::string(static_cast<size_t>(dots), '.'); }

}  // namespace

MPBlockscreen* MPBlockscreen::create() { return engine::createAutoreleased<MPBlockscreen>(); }

bool MPBlockscreen::init() {
    using namespace engine;
    if (!Node::init()) return false;
    setCascadeOpacityEnabled(true);
    _type = WAIT_FOR_MATCH;
    setVisible(false);

    _layer = LayerColor::create(Color4B(0, 0, 0, kLayerOpacity), DISPLAY_WIDTH, DISPLAY_HEIGHT);
    if (_layer) addChild(_layer, kLayerZ);

    const Vec2 centre(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT / 2.f);
    // Stays 0 when the spinner cannot be loaded, which puts the text just below the screen centre.
    float spinnerHeight = 0.f;
    _spinner = SkeletonAnimation::createWithFiles(kSpinnerJson, kSpinnerAtlas);
    if (_spinner) {
        const Size size = _spinner->getSkeletonSize();
        // Scales by width alone: a skeleton 400 wide on a display 800 wide gets 0.25 * 800 / 400 =
        // 0.5, and its height follows.
        _spinner->setScale(kSpinnerWidthShare * DISPLAY_WIDTH / size.width);
        spinnerHeight = size.height * _spinner->getScale();
        _spinner->setPosition(centre);
        _spinner->setAnimation(0, kSpinnerAnimation, true);
        addChild(_spinner, kSpinnerZ, kSpinnerName);
    }

    // Placed by the text with two dots, so that the dots grow to the right of
    // a steady word; just under the spinner, whose ring it must not cover.
    _dotCount = kFirstDots;
    _label = Utils::createLabel(waitText(_dotCount), DISPLAY_WIDTH / kLabelFontDivisor);
    if (_label) {
        // Dark text would vanish on the black layer.
        _label->setColor(Color3B::WHITE);
        _label->setAlignment(TextHAlignment::LEFT);
        _label->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
        const Size text = _label->getContentSize();
        _label->setPosition(centre.x - text.width / 2.f, centre.y - spinnerHeight / 2.f - text.height / 2.f);
        addChild(_label, kLabelZ, kLabelName);
    }
    // Neither open() nor close() touches this timer, so a reopened overlay does not start again at
    // kFirstDots.
    schedule([this](float) { _updateDots(); }, kDotSeconds, engine::Scheduler::REPEAT_FOREVER, kFirstDotSeconds, kDotsKey);

    Node* look = Utils::createNodeWithSprite(kClosePicture, Size(kCloseWidthShare * DISPLAY_WIDTH, 0.f),
                                             Vec2::ANCHOR_MIDDLE);
    _closeButton = look ? Button::create([this] { close(); }, look, kClosePress, kCloseTouchPriority) : nullptr;
    if (_closeButton) {
        const Size size = _closeButton->getContentSize();
        // With a button 100 wide on a display 1000 wide the centre lies at 930 and the right edge
        // at 980.
        _closeButton->setPosition(DISPLAY_WIDTH - kCloseInset * size.width, DISPLAY_HEIGHT - kCloseInset * size.height);
        _closeButton->setVisible(false);
        // Hidden and locked until a random search opens the overlay; close() takes this lock
        // again.
        _closeButton->lock(kCloseLockId);
        addChild(_closeButton, kCloseZ, kCloseButtonName);
    }
    return true;
}

void MPBlockscreen::_updateDots() {
    // Wraps to no dots after kMostDots, so the text passes through kMostDots + 1 lengths.
    _dotCount = _dotCount >= kMostDots ? 0 : _dotCount + 1;
    if (_label) _label->setString(waitText(_dotCount));
}

void MPBlockscreen::open(Type type) {
    auto* host = dynamic_cast<DuelHubHost*>(getScene());
    // Must run before setVisible(true) below: a second open() on a showing overlay then does not
    // report the cover again, and one close() ends it.
    if (host && !isVisible()) host->setCoveredByOverlay(true);
    _type = type;
    float wait = kMatchWaitSeconds;
    if (_type == RANDOM_SEARCH) {
        wait = kRandomWaitSeconds;
        if (_closeButton) {
            _closeButton->setVisible(true);
            _closeButton->setGlobalZOrder(kCloseGlobalZ);
            // The hub, opened over the scene, holds its own id on every button of it.
            _closeButton->unlock(kCloseLockId);
            _closeButton->unlock(DialogBase::kDefaultLockId);
        }
    }
    setVisible(true);
    // Reopening starts the full wait of the new type instead of keeping the rest of the old one.
    unschedule(kCloseKey);
    scheduleOnce([this](float) { _timeOut(); }, wait, kCloseKey);
}

void MPBlockscreen::_timeOut() {
    if (_type != RANDOM_SEARCH) {
        close();
        return;
    }
    // Nobody was found: the search ends with the game services and the computer steps in.
    vn::MultiplayerModule::resetRandomEnemyFlag();
    // The third argument asks for the computer as opponent.
    MultiplayerGame* duel = MultiplayerGame::create("", "", true);
    if (!duel) {
        VQ_ERROR("Wait overlay: the computer duel cannot be made; the search just ends.");
        // _type is still RANDOM_SEARCH here, so close() also hides the button and resets the
        // search flag once more, which the success path does only above.
        close();
        return;
    }
    engine::Director::getInstance()->replaceScene(duel);
}

void MPBlockscreen::close() {
    unschedule(kCloseKey);
    // A repeated close stops here, so it cannot unlock the hub or drop its requests a second time.
    if (!isVisible()) return;
    setVisible(false);
    auto* host = dynamic_cast<DuelHubHost*>(getScene());
    if (host) {
        if (MPPopup* hub = host->getMPPopup()) {
            hub->setLock(false, true);
            hub->dropPendingRequests();
        }
        host->setCoveredByOverlay(false);
    }
    // _type still holds what the last open() set; other waits leave the search flag alone.
    if (_type == RANDOM_SEARCH) {
        if (_closeButton) _closeButton->setVisible(false);
        vn::MultiplayerModule::resetRandomEnemyFlag();
    }
    if (_closeButton) _closeButton->lock(kCloseLockId);
}
