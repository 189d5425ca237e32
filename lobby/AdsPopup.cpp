/*
 * Shows one picture banner over black and keeps the exit closed until a countdown has run out.
 * init builds the exit corner, the store strip and the banner, then starts a one-second callback;
 * _countdown finally frees the exit button, whose click replaces the scene with a new lobby.
 * Banner and strip share _openLink and are not locked during the countdown. The static
 * _varnokFallbackBannerIndex outlives the scene, which lets the next one pick a different banner.
 */
#include "lobby/AdsPopup.h"

#include <cstdlib>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "foundation/Utils.h"
#include "lobby/Lobby.h"
#include "platform/PlatformModule.h"
#include "platform/SoundEngine.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

constexpr float kStripShare = 0.125f;  // exit button and store strip height, of the display height

constexpr const char* kExitPicture = "ads/sp_ad_gui_exit_0.png";
constexpr const char* kSpinnerPicture = "ads/icon_ads_close_anim.png";
constexpr const char* kStorePicture = "ads/sp_ad_gui_store_0.png";
constexpr const char* kBannerPrefix = "ads/ads_banner_";
constexpr const char* kBannerSuffix = ".jpg";
constexpr const char* kAppsPath = "/apps";

constexpr int kExitZ = 2;
constexpr int kSpinnerZ = 4;
constexpr int kCountdownZ = 5;
constexpr int kStoreZ = 10;
constexpr int kBannerZ = 1;

constexpr int kExitPriority = 1;
constexpr int kStorePriority = -2;
constexpr int kBannerPriority = 2;
const Button::PressBehaviour kExitPress{Button::PRESS_SCALE, 0.1f, 0.975f, nullptr};
const Button::PressBehaviour kNoFeedback{Button::PRESS_NONE, 0.f, 1.f, nullptr};

constexpr float kCountdownFontDivisor = 2.5f;  // font size = strip height / this
constexpr float kSpinnerScaleShare = 0.65f;    // of the exit picture's scale
constexpr float kSpinnerTurnSeconds = 5.f;
// Centred, this spans 0.125 to 0.875 of the display height, which leaves out just the two strips
// of kStripShare at the top and bottom.
constexpr float kBannerTouchHeightShare = 0.75f;
constexpr float kCountdownInterval = 1.f;

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char toLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

AdsPopup* AdsPopup::create() { return engine::createAutoreleased<AdsPopup>(); }

bool AdsPopup::init() {
    if (!Scene::init()) return false;
    const float W = DISPLAY_WIDTH;
    const float H = DISPLAY_HEIGHT;
    if (auto* black = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255), W, H)) addChild(black, 0, "background");

    _buildExitButton();
    _buildStoreStrip();
    _buildBanner();

    _countdownDone = false;
    // Comes after _buildExitButton because the callback works on the label and button made there.
    // The key lets _countdown stop itself.
    schedule([this](float dt) { _countdown(dt); }, kCountdownInterval, kCountdownKey);
    _link = makeAppsPageUrl(deviceLanguageCode());
    return true;
}

void AdsPopup::_buildExitButton() {
    const float W = DISPLAY_WIDTH;
    const float H = DISPLAY_HEIGHT;
    const float b = kStripShare * H;

    // The look is a square of b by b whatever the picture measures, even when it is missing.
    Node* look = Node::create();
    look->setCascadeOpacityEnabled(true);
    look->setContentSize(Size(b, b));
    look->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _exitPicture = engine::Sprite::create(kExitPicture);
    if (_exitPicture) {
        const float pictureHeight = _exitPicture->getContentSize().height;
        // Fits the height: with b = 160 a picture 200 high gets scale 0.8. The check avoids a
        // division by zero and leaves the scale as it is.
        if (pictureHeight > 0.f) _exitPicture->setScale(b / pictureHeight);
        _exitPicture->setPosition(b / 2.f, b / 2.f);
        look->addChild(_exitPicture, 0, "picture");
    }
    _exitButton = Button::create([this] { _exitClicked(); }, look, kExitPress, kExitPriority);
    if (!_exitButton) return;
    const Size size = _exitButton->getContentSize();
    const Vec2 corner(W - size.width / 2.f, H - size.height / 2.f);
    _exitButton->setPosition(corner);
    // Locked as well as hidden; _countdown has to undo both, with the same lock id.
    _exitButton->lock(kExitLockId);
    _exitButton->setVisible(false);
    addChild(_exitButton, kExitZ, "exitButton");

    _countdownLabel = Utils::createLabel(std::to_string(kCountdownSeconds), b / kCountdownFontDivisor);
    if (_countdownLabel) {
        // White, so the seconds read on the black corner.
        _countdownLabel->setColor(engine::Color3B::WHITE);
        // The tag is the countdown's state; _countdown reads it and writes the text from it.
        _countdownLabel->setTag(kCountdownSeconds);
        _countdownLabel->setPosition(corner);
        addChild(_countdownLabel, kCountdownZ, "countdownLabel");
    }

    _spinner = engine::Sprite::create(kSpinnerPicture);
    if (_spinner) {
        // With the exit picture at scale 0.8 the spinner gets 0.52; without that picture it gets
        // 0.65.
        _spinner->setScale(kSpinnerScaleShare * (_exitPicture ? _exitPicture->getScaleX() : 1.f));
        _spinner->setPosition(corner);
        _spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(kSpinnerTurnSeconds, 360.f)));
        addChild(_spinner, kSpinnerZ, "spinner");
    }
}

void AdsPopup::_buildStoreStrip() {
    const float W = DISPLAY_WIDTH;
    const float b = kStripShare * DISPLAY_HEIGHT;
    Node* strip = Utils::createNodeWithSprite(kStorePicture, Size(W, b), Vec2::ANCHOR_MIDDLE);
    if (!strip) return;
    _storeButton = Button::create([this] { _openLink(); }, strip, kNoFeedback, kStorePriority);
    if (!_storeButton) return;
    _storeButton->setPosition(0.5f * W, 0.5f * b);
    addChild(_storeButton, kStoreZ, "storeButton");
}

void AdsPopup::_buildBanner() {
    const float W = DISPLAY_WIDTH;
    const float H = DISPLAY_HEIGHT;
    std::vector<int> candidates;
    for (int i = 0; i < kBannerCount; ++i) {
        // Before the first banner the index is -1, so all six are candidates; later five remain,
        // and the same one cannot come twice in a row.
        if (i != _varnokFallbackBannerIndex) candidates.push_back(i);
    }
    _bannerIndex = candidates[size_t(engine::Random::randomInt(0, int(candidates.size()) - 1))];
    // Stored before the picture is loaded, so a banner whose picture is missing counts as shown
    // too.
    _varnokFallbackBannerIndex = _bannerIndex;

    _banner = engine::Sprite::create(kBannerPrefix + std::to_string(_bannerIndex) + kBannerSuffix);
    if (_banner) {
        const float pictureWidth = _banner->getContentSize().width;
        if (pictureWidth > 0.f) _banner->setScale(W / pictureWidth);
        _banner->setPosition(0.5f * W, 0.5f * H);
        addChild(_banner, kBannerZ, "banner");
    }
    // An empty node serves as the button's look, so the touch area does not depend on the banner
    // picture or its height.
    Node* area = Node::create();
    area->setContentSize(Size(W, kBannerTouchHeightShare * H));
    area->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _bannerButton = Button::create([this] { _openLink(); }, area, kNoFeedback, kBannerPriority);
    if (!_bannerButton) return;
    _bannerButton->setPosition(0.5f * W, 0.5f * H);
    addChild(_bannerButton, kBannerZ, "bannerButton");
}

// The tag starts at 5; four ticks bring it to 1 and the fifth finds 1 and ends the countdown, so 0
// is never displayed.
void AdsPopup::_countdown(float) {
    if (!_countdownLabel) return;
    const int left = _countdownLabel->getTag();
    if (left <= 1) {
        _countdownDone = true;
        if (_exitButton) {
            _exitButton->unlock(kExitLockId);
            _exitButton->setVisible(true);
        }
        _countdownLabel->setVisible(false);
        if (_spinner) _spinner->setVisible(false);
        unschedule(kCountdownKey);
        return;
    }
    _countdownLabel->setTag(left - 1);
    _countdownLabel->setString(std::to_string(left - 1));
}

void AdsPopup::_openLink() { vn::PlatformModule::openUrl(_link); }

void AdsPopup::_exitClicked() {
    if (!_countdownDone) return;
    // One way out: a second tap in the 0.05 s must not queue a second lobby.
    if (isScheduled(kExitKey)) return;
    vn::SoundEngine::play(kExitSound, false, 1.f);
    // The lobby is made when the delay ends, not at the click. kExitKey is what the check above
    // looks for.
    scheduleOnce([](float) { engine::Director::getInstance()->replaceScene(Lobby::create()); }, kExitDelay, kExitKey);
}

// "en_US.UTF-8" and "EN" give "en"; "", "d" and "1e" give kFallbackLanguage.
std::string AdsPopup::makeAppsPageUrl(const std::string& languageCode) {
    // The code goes into a URL: only two plain letters are taken from it.
    std::string language = kFallbackLanguage;
    if (languageCode.size() >= 2 && isAsciiLetter(languageCode[0]) && isAsciiLetter(languageCode[1]))
        language = {toLowerAscii(languageCode[0]), toLowerAscii(languageCode[1])};
    return "https://" + Settings::getMobileWebHost() + "/" + language + kAppsPath;
}

// The first variable with a value decides alone: LC_ALL=C returns "" even when LANG names a
// language, and makeAppsPageUrl then falls back. An empty variable counts as unset. The code is
// returned whole, such as "de_DE.UTF-8"; shortening is left to makeAppsPageUrl.
std::string AdsPopup::deviceLanguageCode() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        const std::string code = value;
        // The C locale names no language.
        if (code == "C" || code.rfind("C.", 0) == 0 || code == "POSIX") return "";
        return code;
    }
    return "";
}
