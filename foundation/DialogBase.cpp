#include "foundation/DialogBase.h"

#include "engine/actions/Actions.h"
#include "engine/core/Scene.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Utils.h"
#include "platform/SoundEngine.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

constexpr uint8_t kFaderOpacity = 150;
// The background's corners keep this share of the screen width per picture height.
constexpr float kBackgroundCornerShare = 0.1f;
const engine::Rect kBackgroundInsets(50.f, 50.f, 2.f, 2.f);

// Close button: width as a share of the screen, and how far its centre sits
// inside the frame's top right corner, in shares of its own size.
constexpr float kCloseButtonWidthShare = 0.15f;
constexpr float kCloseButtonInset = 0.15f;
constexpr const char* kCloseButtonContentName = "node";
const Button::PressBehaviour kCloseButtonPress{Button::PRESS_SCALE, 0.05f, 0.85f, nullptr};

constexpr float kSoundVolume = 1.f;

}  // namespace

DialogBase* DialogBase::create() { return engine::createAutoreleased<DialogBase>(); }

bool DialogBase::init() {
    if (!Node::init()) return false;
    _initDialog();
    setPosition(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT / 2.f);
    setCascadeOpacityEnabled(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _initContent();
    return true;
}

void DialogBase::_initDialog() {
    engine::LayerColor* fader = engine::LayerColor::create(engine::Color4B(0, 0, 0, kFaderOpacity),
                                                           2.f * DISPLAY_WIDTH, 2.f * DISPLAY_HEIGHT);
    if (fader) {
        fader->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        fader->setPosition(-DISPLAY_WIDTH / 2.f, -DISPLAY_HEIGHT / 2.f);
        addChild(fader, kFaderZ, kFaderName);
    }
    _closeCallback = nullptr;
    _lockId = kDefaultLockId;
    _startScale = kDefaultStartScale;
}

void DialogBase::_initContent() {
    _capInsets = kBackgroundInsets;
    // A dialog that rebuilds its content starts from a clean frame.
    removeChildByName(kBackgroundName);
    removeChildByName(kCloseButtonName);
    _closeButton = nullptr;
    _backgroundSprite = nullptr;

    _background = Node::create();
    addChild(_background, 0, kBackgroundName);
    _backgroundSprite = engine::Scale9Sprite::create(kBackgroundPicture, _capInsets);
    if (!_backgroundSprite) return;
    _backgroundSprite->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _setCornerShare(kBackgroundCornerShare);
    _background->addChild(_backgroundSprite, 0, kBackgroundSpriteName);
}

void DialogBase::_setCornerShare(float widthShare) {
    const float pictureHeight = _backgroundSprite ? _backgroundSprite->getContentSize().height : 0.f;
    if (pictureHeight > 0.f) _backgroundSprite->setScale(widthShare * DISPLAY_WIDTH / pictureHeight);
}

void DialogBase::setDialogSize(const Size& size) {
    _dialogSize = size;
    setContentSize(size);
    if (_backgroundSprite) {
        const float scale = _backgroundSprite->getScaleX();
        if (scale > 0.f) _backgroundSprite->setContentSize(size / scale);
        _backgroundSprite->setPosition(size.width / 2.f, size.height / 2.f);
    }
    if (!_closeButton) {
        _makeCloseButton();
        if (_closeButton) _initAfterDialogSize();
    }
    if (_closeButton) {
        const Size& button = _closeButton->getContentSize();
        _closeButton->setPosition(size.width - kCloseButtonInset * button.width,
                                  size.height - kCloseButtonInset * button.height);
    }
}

void DialogBase::_makeCloseButton() {
    removeChildByName(kCloseButtonName);
    Node* look = Utils::createNodeWithSprite(kCloseButtonPicture, Size(kCloseButtonWidthShare * DISPLAY_WIDTH, 0.f),
                                            Vec2::ANCHOR_MIDDLE);
    if (!look) return;
    look->setName(kCloseButtonContentName);
    // The button is our child: it never outlives the dialog it closes.
    _closeButton = Button::create([this] { close(); }, look, kCloseButtonPress, -(_lockId + 1));
    if (!_closeButton) return;
    _closeButton->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    addChild(_closeButton, 1, kCloseButtonName);
}

void DialogBase::updateTweenAction(float value, const std::string& key) {
    if (key == kScaleTweenKey) setScale(value);
}

void DialogBase::start() {
    using namespace engine;
    stopAllActionsByTag(kCloseActionTag);
    stopAllActionsByTag(kOpenActionTag);
    vn::SoundEngine::play(kOpenSound, false, kSoundVolume);

    ActionTween* popIn = ActionTween::create(kOpenDuration, kScaleTweenKey, _startScale, 1.f);
    popIn->setTag(kOpenActionTag);
    runAction(popIn);
    setVisible(true);
    _setUiLock(true, false);
    Sequence* release = Sequence::create(DelayTime::create(popIn->getDuration()), CallFunc::create([this] {
                                             animationEnded();
                                         }));
    release->setTag(kOpenActionTag);
    runAction(release);
    if (_closeButton) _closeButton->unlock(_lockId);
}

void DialogBase::reset() {
    setVisible(true);
    start();
}

void DialogBase::close() {
    using namespace engine;
    stopAllActionsByTag(kOpenActionTag);
    stopAllActionsByTag(kCloseActionTag);
    vn::SoundEngine::play(kCloseSound, false, kSoundVolume);

    Sequence* popOut = Sequence::create(ActionTween::create(kCloseDuration, kScaleTweenKey, 1.f, _startScale),
                                        CallFunc::create([this] { _destroyDialog(); }));
    popOut->setTag(kCloseActionTag);
    runAction(popOut);
    _setUiLock(false, false);
    if (_closeButton) _closeButton->lock(_lockId);
}

void DialogBase::animationEnded() { _setUiLock(false, true); }

void DialogBase::_destroyDialog() {
    // Taken out first: the callback may set a new one or open the dialog again,
    // and what it leaves must survive.
    CloseCallback callback = std::move(_closeCallback);
    _closeCallback = nullptr;
    setVisible(false);
    if (callback) callback();
}

void DialogBase::_setUiLock(bool lock, bool insideOnly) {
    Node* root = this;
    if (!insideOnly) {
        if (engine::Scene* scene = getScene()) {
            root = scene;
        } else {
            // Not in a scene yet: the topmost ancestor stands for it.
            while (root->getParent()) root = root->getParent();
        }
    }
    _applyLock(root, lock);
}

void DialogBase::_applyLock(Node* node, bool lock) {
    // By index: a button's release must not be able to upset the walk.
    for (size_t i = 0; i < node->getChildren().size(); ++i) {
        Node* child = node->getChildren()[i];
        // A closed dialog is not part of what this dialog covers: locking its
        // buttons would leave them dead when it opens over this one.
        if (lock && child != this && !child->isVisible() && dynamic_cast<DialogBase*>(child)) continue;
        if (auto* button = dynamic_cast<Button*>(child)) {
            if (lock) {
                button->lock(_lockId);
            } else {
                button->unlock(_lockId);
            }
        }
        _applyLock(child, lock);
    }
}
