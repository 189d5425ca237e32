/*
 * Builds the settings dialog in two stages: init() makes what needs no size, the fader and the
 * title, and the first onEnter() with a size adds the links and the two mute switches, whose
 * places and fonts are shares of that size. A click on a switch goes through _toggle(), which
 * reads the stored flag, passes the opposite to the sound engine, stores it and shows the matching
 * picture. The mute state lives in Storage; the dialog keeps no flag of its own. Tween steps
 * arrive in updateTweenAction().
 */
#include "lobby/SettingsDialog.h"

#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "foundation/Storage.h"
#include "foundation/Utils.h"
#include "lobby/DialogFader.h"
#include "platform/PlatformModule.h"
#include "platform/SoundEngine.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

const engine::Rect kBackgroundInsets(50.f, 50.f, 2.f, 2.f);

constexpr const char* kTitleText = "Einstellungen";
constexpr float kTitleFontUnits = 2.f;
constexpr float kTitleHeightShare = 0.9f;
constexpr int kTitleZ = 5;

// Links along the bottom.
constexpr float kLinkFontDivisor = 18.f;  // font size = dialog width / this
constexpr float kLinkWidthShare = 0.33f;
constexpr float kLinkHeightShare = 0.1f;
constexpr float kLinkY = 0.1f;
constexpr float kLinkEdgeShare = 0.75f;  // of the label's width, from the dialog's side
constexpr int kLinkPriority = -2;
const Button::PressBehaviour kLinkPress{Button::PRESS_SCALE, 0.1f, 1.15f, nullptr};

// The two switches side by side.
constexpr float kSwitchWidthShare = 0.35f;
constexpr float kSwitchHeightShare = 0.25f;
constexpr float kSwitchY = 0.65f;
constexpr float kSwitchOffsetShare = 0.7f;  // of the switch's width, from the middle
constexpr int kSwitchZ = 10;
constexpr int kOffSpriteZ = 5;
constexpr int kSwitchPriority = -4;
const Button::PressBehaviour kSwitchPress{Button::PRESS_SCALE, 0.1f, 0.85f, nullptr};

}  // namespace

SettingsDialog* SettingsDialog::create() { return engine::createAutoreleased<SettingsDialog>(); }

bool SettingsDialog::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setPosition(0.5f * DISPLAY_WIDTH, 0.5f * DISPLAY_HEIGHT);
    setCascadeOpacityEnabled(true);
    _built = false;
    _initDialog();
    _initContent();
    return true;
}

void SettingsDialog::_initDialog() {
    _fader = lobby_dialogs::createFader();
    if (_fader) addChild(_fader.get(), kFaderZ, kFaderName);
    _closeCallback = nullptr;
    _lockId = kLockId;
    _startScale = kDefaultStartScale;
}

void SettingsDialog::_initContent() {
    DialogBase::_initContent();
    _capInsets = kBackgroundInsets;
    _title = Utils::createLabel(kTitleText, kTitleFontUnits * UI_UNIT);
    if (_title) addChild(_title, kTitleZ, kTitleName);
}

void SettingsDialog::onEnter() {
    DialogBase::onEnter();
    // _built turns true only at the end of _initLinks(), so a dialog that comes back on stage
    // keeps its children instead of getting a second set.
    if (!_built) _initLinks();
    lobby_dialogs::placeFaderOverDisplay(this, _fader.get());
}

void SettingsDialog::_initLinks() {
    const Size size = getContentSize();
    // Returning here leaves _built false, so the next onEnter() tries again. With a size of 0 by 0
    // the fonts would be 0 and the positions would all fall on the origin.
    if (size.width <= 0.f || size.height <= 0.f) {
        VQ_WARN("SettingsDialog: entered the stage without a size; the switches wait for the next entry");
        return;
    }
    if (_title) _title->setPosition(0.5f * size.width, kTitleHeightShare * size.height);

    // The outer links keep their distance to the sides in shares of their own text width.
    float labelWidth = 0.f;
    // Each _addLink() call overwrites labelWidth, so it has to be used before the next link is
    // made. In a dialog 900 wide, a text 200 wide puts the left link at x 150; the same width on
    // the right gives 750.
    if (Button* privacy = _addLink("Datenschutz", kPrivacyPath, kPrivacyLinkName, 4, &labelWidth))
        privacy->setPositionX(kLinkEdgeShare * labelWidth);
    if (Button* imprint = _addLink("Impressum", kImprintPath, kImprintLinkName, 6, &labelWidth))
        imprint->setPositionX(size.width - kLinkEdgeShare * labelWidth);
    if (Button* terms = _addLink("AGBs", kTermsPath, kTermsLinkName, 5, &labelWidth))
        terms->setPositionX(0.5f * size.width);

    _soundButton = _addSwitch("icons/sound.png", "icons/sound_off.png", kSoundMutedKey, kSoundButtonName, -1.f,
                              &SettingsDialog::_toggleSound);
    _musicButton = _addSwitch("icons/music.png", "icons/music_off.png", kMusicMutedKey, kMusicButtonName, 1.f,
                              &SettingsDialog::_toggleMusic);
    _built = true;
}

Button* SettingsDialog::_addLink(const char* text, const char* path, const char* name, int z, float* labelWidth) {
    const Size size = getContentSize();
    Node* look = Node::create();
    look->setContentSize(Size(kLinkWidthShare * size.width, kLinkHeightShare * size.height));
    engine::Label* label = Utils::createLabel(text, size.width / kLinkFontDivisor);
    *labelWidth = 0.f;
    if (label) {
        look->addChild(label, 0, "label");
        *labelWidth = label->getContentSize().width;
    }
    const std::string url = Settings::getLegalPageUrl(path);
    // The click keeps its own copy of the URL, so it needs neither the path pointer nor the dialog
    // when it runs.
    Button* button = Button::create([url] { vn::PlatformModule::openUrl(url); }, look, kLinkPress, kLinkPriority);
    if (!button) return nullptr;
    button->setPositionY(kLinkY * size.height);
    addChild(button, z, name);
    return button;
}

Button* SettingsDialog::_addSwitch(const char* onPicture, const char* offPicture, const char* key, const char* name,
                                   float direction, void (SettingsDialog::*click)()) {
    const Size size = getContentSize();
    Node* look = Utils::createNodeWithSprite(onPicture, Size(kSwitchWidthShare * size.width, kSwitchHeightShare * size.height),
                                             Vec2::ANCHOR_MIDDLE);
    if (!look) return nullptr;
    Node* on = look->getChildByName(Utils::kPictureName);
    // The off picture takes its place, anchor and scale from the on picture, so that changing
    // which one is visible swaps them on the spot.
    if (engine::Sprite* off = engine::Sprite::create(offPicture)) {
        if (on) {
            off->setScale(on->getScaleX());
            off->setPosition(on->getPosition());
            off->setAnchorPoint(on->getAnchorPoint());
        }
        look->addChild(off, kOffSpriteZ, kOffSpriteName);
    }
    // The button is our child: its click never outlives the dialog.
    Button* button = Button::create([this, click] { (this->*click)(); }, look, kSwitchPress, kSwitchPriority);
    if (!button) return nullptr;
    // In a dialog 1000 wide, a button 350 wide gets an offset of 245: direction -1 puts it at x
    // 255, direction 1 at 745.
    button->setPosition(0.5f * size.width + direction * kSwitchOffsetShare * button->getContentSize().width,
                        kSwitchY * size.height);
    addChild(button, kSwitchZ, name);
    // Needs the finished button, because the sprites are looked up by walking down from it. A key
    // that was never written reads as false, not muted.
    _showSwitchState(button, Storage::read(key, false));
    return button;
}

void SettingsDialog::_showSwitchState(Button* button, bool muted) {
    if (!button) return;
    Node* container = button->getChildByName(Button::kContainerName);
    Node* content = container ? container->getChildByName(Button::kContentName) : nullptr;
    if (!content) return;
    if (Node* on = content->getChildByName(kOnSpriteName)) on->setVisible(!muted);
    if (Node* off = content->getChildByName(kOffSpriteName)) off->setVisible(muted);
}

void SettingsDialog::_toggle(Button* button, const char* key, void (*mute)(), void (*unmute)()) {
    // The new state is the opposite of the stored one. On a first click with nothing stored, the
    // read gives false, so muted becomes true, mute() runs and true is written.
    const bool muted = !Storage::read(key, false);
    if (muted) {
        mute();
    } else {
        unmute();
    }
    Storage::write(key, muted);
    _showSwitchState(button, muted);
    // Comes after mute() or unmute(), so the sound engine already has the new state when it is
    // asked for this sound.
    vn::SoundEngine::play(kToggleSound, false, 1.f);
}

void SettingsDialog::_toggleSound() {
    _toggle(_soundButton, kSoundMutedKey, &vn::SoundEngine::muteSounds, &vn::SoundEngine::unmuteSounds);
}

void SettingsDialog::_toggleMusic() {
    _toggle(_musicButton, kMusicMutedKey, &vn::SoundEngine::muteMusic, &vn::SoundEngine::unmuteMusic);
}

bool SettingsDialog::closeByBackKey() {
    if (!isVisible()) return false;
    // With the close button locked or absent the dialog stays open, yet the key still counts as
    // taken.
    if (_closeButton && !_closeButton->isLocked()) close();
    return true;
}

void SettingsDialog::updateTweenAction(float value, const std::string& key) {
    if (key != kScaleTweenKey) return;
    setScale(value);
    // The fader is a child and inherits the dialog's scale, so it gets the inverse: at 0.5 it is
    // set to 2 and the product stays 1. A value of 0 has no inverse, and the fader then keeps its
    // last scale.
    if (_fader && value != 0.f) _fader->setScale(1.f / value);
}
