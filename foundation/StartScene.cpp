/*
 * Builds the process-wide state a game start needs and then the first screen on top of it, all
 * inside init. Settings come before the store and the store before the screen, because the save
 * digest uses a setting and the background is chosen from a stored value. Clicks and the end of
 * the splash find the scene through their node's parent, and startGame picks the next scene from
 * stored flags and makes it through the hooks. The module start hangs on two file-level flags and
 * a scheduler timer, so it does not depend on the scene's lifetime.
 */
#include "foundation/StartScene.h"

#include <algorithm>
#include <array>
#include <string>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/TextureCache.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "platform/AdsModule.h"
#include "platform/MultiplayerModule.h"
#include "platform/PlatformModule.h"
#include "platform/SoundEngine.h"

namespace {

using engine::Node;
using engine::Size;
using engine::Vec2;

const Vec2 kMiddle(0.5f, 0.5f);

// Start screen layout, in shares of the screen width W or height H.
constexpr const char* kSplashPicture = "startscreen/splash.png";
// Higher than every other z order used here (the next is the avatar's 11), so the splash covers
// the whole screen.
constexpr int kSplashZ = 100;
constexpr const char* kBackgroundPrefix = "lobby/BG_";
constexpr int kDefaultBackground = 0;
constexpr int kBackgroundZ = 0;
/// The avatar stands this share of its scaled skeleton height above its usual place.
constexpr float kAvatarRaiseShare = 0.225f;
// One above the logo's 10, so the avatar stands in front of the logo where the two overlap.
constexpr int kAvatarZ = 11;
constexpr const char* kLogoPicture = "startscreen/logo.png";
constexpr float kLogoWidthShare = 0.7f;
/// The logo's centre sits this share of its height below the top edge.
constexpr float kLogoTopShare = 0.65f;
constexpr int kLogoZ = 10;

constexpr const char* kPlayPicture = "game/Btn_Green.png";
constexpr const char* kPlayText = "Spielen";
constexpr float kPlayWidthShare = 0.7f;
constexpr float kPlayFontShare = 0.65f;  // of the button picture's height
constexpr int kPlayLabelZ = 2;
constexpr float kPlayYShare = 0.175f;
// Below 1, so a press shrinks the play button, while the links' 1.15 enlarges them.
constexpr float kPlayPressedScale = 0.85f;
constexpr Utils::Pulse kPlayPulse{.swell = 0.6f, .peak = 1.1f, .settle = 0.6f};
constexpr int kPlayZ = 5;

constexpr float kLinkWidthShare = 0.33f;
constexpr float kLinkHeightShare = 0.1f;
constexpr float kLinkFontShare = 0.0625f;  // of W
constexpr float kLinkPressedScale = 1.15f;
/// The outer links keep this share of their label width from the screen edge.
constexpr float kLinkEdgeShare = 0.6f;
constexpr float kLinkYShare = 0.6f;    // of the link's height
constexpr float kTermsYShare = 0.55f;  // of the link's height
constexpr int kPrivacyZ = 4;
constexpr int kTermsZ = 5;
constexpr int kImprintZ = 6;

constexpr float kPressSeconds = 0.1f;
constexpr int kButtonPriority = -2;
constexpr int kPressScaleType = 0;

constexpr const char* kClickSound = "button_positive";

/// Target of the module start's timer: it belongs to the start of the game,
/// not to the start scene, so leaving the scene early does not cancel it.
constexpr char kModuleStartTarget = 0;
// Set as soon as the timer is queued, so a second start scene made before it fires does not queue
// another. Only resetModuleStart clears it.
bool g_moduleStartScheduled = false;
// Set just before the modules are initialised, so haveModulesStarted already answers true while
// initAllModules runs.
bool g_modulesStarted = false;

// Passes on a null from Utils::createLabel; both callers test the result and go on without a
// label.
engine::Label* makeWhiteLabel(const std::string& text, float fontSize) {
    engine::Label* label = Utils::createLabel(text, fontSize);
    if (label) {
        label->setColor(engine::Color3B::WHITE);
        label->setName(StartScene::kLabelName);
    }
    return label;
}

std::string backgroundPicture(int background) {
    return kBackgroundPrefix + Utils::intToString(background) + ".png";
}

void openLegalPage(const char* path) {
    vn::PlatformModule::openUrl(Settings::getLegalPageUrl(path));
}

// The function-local static is built on first use, so hooks can be installed at any moment, even
// during static initialisation. Until setHooks is called all four functions are empty, which init
// and startGame test before calling them.
StartScene::Hooks& hooks() {
    static StartScene::Hooks instance;
    return instance;
}

}  // namespace

// Replaces the whole set: a function left empty in newHooks is empty afterwards, even if an
// earlier call had set it.
void StartScene::setHooks(const Hooks& newHooks) { hooks() = newHooks; }
const StartScene::Hooks& StartScene::getHooks() { return hooks(); }

StartScene* StartScene::create() {
    return engine::createAutoreleased<StartScene>();
}

std::vector<std::string> StartScene::getPreloadPictures() {
    std::vector<std::string> pictures{kSplashPicture, backgroundPicture(kDefaultBackground), kLogoPicture,
                                      kPlayPicture};
    for (std::string& page : Avatar::getPictures(Avatar::STAGE_BABY)) pictures.push_back(std::move(page));
    return pictures;
}

bool StartScene::haveModulesStarted() {
    return g_modulesStarted;
}

void StartScene::resetModuleStart() {
    // Key and target must be the pair used in _scheduleModuleStart, or the pending timer is not
    // found. Without this step, a timer of the previous start could still fire and set
    // g_modulesStarted for the new one.
    engine::Director::getInstance()->getScheduler()->unschedule(kInitAllKey, &kModuleStartTarget);
    g_moduleStartScheduled = false;
    g_modulesStarted = false;
}

void StartScene::_scheduleModuleStart() {
    if (g_moduleStartScheduled) return;
    g_moduleStartScheduled = true;
    // No repeat and a delay of kInitAllDelay make this a one-shot. The lambda captures nothing, so
    // it can run after the start scene is gone.
    engine::Director::getInstance()->getScheduler()->schedule(
        [](float) {
            g_modulesStarted = true;
            initAllModules();
        },
        &kModuleStartTarget, nullptr, 0.f, 0, kInitAllDelay, false, kInitAllKey);
}

bool StartScene::init() {
    if (!engine::Scene::init()) return false;

    // initAllModules reads and writes the store, which is opened only further down. Queuing it
    // here works because the scheduler calls it from the main loop, after init has returned.
    _scheduleModuleStart();

    // The store is not open yet, so the player's mute choice is unknown at this point; it is
    // applied below, once the flags can be read.
    vn::SoundEngine::play(kMusic, true, kMusicVolume);

    _splash = engine::Sprite::create(kSplashPicture);
    if (_splash) {
        const Size picture = _splash->getContentSize();
        // A picture without a size would make the scale a division by zero.
        if (picture.width > 0.f && picture.height > 0.f) {
            // The larger ratio makes the picture cover the display without distortion. On a 1080 x
            // 1920 display a 1000 x 2000 picture gives 1.08 and 0.96; 1.08 fills the width and
            // lets the height run over to 2160.
            _splash->setScale(std::max(DISPLAY_WIDTH / picture.width, DISPLAY_HEIGHT / picture.height));
        }
        _splash->setAnchorPoint(kMiddle);
        _splash->setPosition(Vec2(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT / 2.f));
        addChild(_splash, kSplashZ, kSplashName);
    }

    GAME_FONT = kGameFontPath;
    fillLevelTable();

    // The save digest's constant is a setting, so the settings come before the store.
    Settings::load();
    Storage::init(kStoreName);
    // A new profile gets its defaults before the level, the background and the mute flags are read
    // below.
    if (User::isFirstRun()) User::writeFirstRunDefaults();
    // Decoded on workers while the content loads; the program preloaded what a new player sees.
    std::vector<std::string> storedPictures = Avatar::getPictures(Avatar::getStageForLevel(User::getLevel()));
    // Same key and default as in _addBackground, so the picture decoded early is the one asked for
    // there.
    storedPictures.push_back(backgroundPicture(Storage::read("background", kDefaultBackground)));
    engine::TextureCache::getInstance().preload(storedPictures);

    if (Storage::read("music_muted", false)) vn::SoundEngine::muteMusic();
    if (Storage::read("sound_muted", false)) vn::SoundEngine::muteSounds();

    // A start fills the content maps from nothing (several starts share a test process).
    if (hooks().loadContent) {
        hooks().loadContent();
    } else {
        // Only logged: the set-up goes on and the screen still appears.
        VQ_ERROR("Start screen: no question content in this build (the game's hooks are not installed).");
    }

    GAME_TEXT_COLOR = kGameTextColor;
    // The catalogue is fixed data: one record serves the whole process.
    if (!SHOP) SHOP = ShopConfig::create();
    GAME_TIME_PER_ENERGY = kTimePerEnergy;
    User::checkEnergyTime();

    _initContent();

    if (_splash) {
        // The buttons are looked up by name among the children, so the lock has to follow
        // _initContent. Without a splash picture nothing is locked and the screen takes taps at
        // once.
        _setButtonsLocked(true);
        // The splash runs its own countdown: wait, hide, unlock. It is hidden rather than removed,
        // so its parent still leads to the scene in the last step and getSplash keeps pointing to
        // a child.
        _splash->runAction(engine::Sequence::create(
            engine::DelayTime::create(kSplashSeconds), engine::Hide::create(),
            engine::CallFunc::create([](Node* splash) {
                if (auto* scene = dynamic_cast<StartScene*>(splash->getParent())) scene->_setButtonsLocked(false);
            })));
    }

    if (Storage::read("play_services", false)) vn::MultiplayerModule::loginToGameServices();
    return true;
}

// No builder uses a node made by another one; the z orders, not the order of these calls, decide
// what covers what.
void StartScene::_initContent() {
    _addBackground();
    _addAvatar();
    _addLogo();
    _addPlayButton();
    _addLegalLinks();
}

void StartScene::_addBackground() {
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    std::string file = backgroundPicture(Storage::read("background", kDefaultBackground));
    // The stored number may name a picture the pack does not hold. The default then stands in for
    // this display only; the stored choice is left as it is.
    if (!engine::FileUtils::getInstance()->isFileExist(file)) {
        VQ_WARN("Start screen: background '%s' is not in the pack; showing the default one.", file.c_str());
        file = backgroundPicture(kDefaultBackground);
    }
    _background = Utils::createNodeWithSprite(file, Size(w, 0.f), kMiddle);
    if (Node* sprite = _background->getChildByName(Utils::kPictureName)) {
        const float pictureHeight = sprite->getContentSize().height;
        // Only the vertical scale is replaced, so the picture fills the height whatever its
        // proportions: a 2000 high picture on a 1600 high display gets 0.8.
        if (pictureHeight > 0.f) sprite->setScaleY(h / pictureHeight);
    }
    _background->setPosition(Vec2(w / 2.f, h / 2.f));
    addChild(_background, kBackgroundZ, kBackgroundName);
}

void StartScene::_addAvatar() {
    _avatar = Avatar::createUserAvatar();
    // Without an avatar the screen is still complete enough to use, and getAvatar returns null.
    if (!_avatar) return;
    Vec2 position = _avatar->getDefaultPosition();
    // With a skeleton height of 1000 and a scale of 0.5 the avatar moves up by 0.225 * 1000 * 0.5
    // = 112.5.
    position.y += kAvatarRaiseShare * _avatar->getSkeletonHeight() * _avatar->getDefaultScale();
    _avatar->setPosition(position);
    addChild(_avatar, kAvatarZ, kAvatarName);
}

void StartScene::_addLogo() {
    _logo = Utils::createNodeWithSprite(kLogoPicture, Size(kLogoWidthShare * DISPLAY_WIDTH, 0.f), kMiddle);
    // The y axis points up, so the distance is taken off the display height. A logo 400 high has
    // its centre 260 below the top edge and so leaves 60 free above it.
    _logo->setPosition(
        Vec2(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT - kLogoTopShare * _logo->getContentSize().height));
    addChild(_logo, kLogoZ, kLogoName);
}

void StartScene::_addPlayButton() {
    Node* content = Utils::createNodeWithSprite(kPlayPicture, Size(kPlayWidthShare * DISPLAY_WIDTH, 0.f), kMiddle);
    // The size is read back from the finished node because only the width was given. The font
    // follows the real height: 200 high gives a font size of 130.
    const Size size = content->getContentSize();
    if (engine::Label* label = makeWhiteLabel(kPlayText, kPlayFontShare * size.height)) {
        label->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
        content->addChild(label, kPlayLabelZ);
    }

    const Button::PressBehaviour press{kPressScaleType, kPressSeconds, kPlayPressedScale, nullptr};
    // The scene owns its button; the click finds the scene through the button.
    Button* button = Button::create(nullptr, content, press, kButtonPriority);
    if (!button) return;
    // Set after creation because the lambda needs the button's own pointer. It is a plain pointer
    // without ownership, so the button does not keep itself alive.
    button->setOnClick([button] {
        if (auto* scene = dynamic_cast<StartScene*>(button->getParent())) scene->startGame();
    });
    button->setPosition(Vec2(DISPLAY_WIDTH / 2.f, kPlayYShare * DISPLAY_HEIGHT));
    Utils::startPulse(button, kPlayPulse);
    addChild(button, kPlayZ, kPlayButtonName);
}

void StartScene::_addLegalLinks() {
    const float w = DISPLAY_WIDTH;
    const Size linkSize(kLinkWidthShare * w, kLinkHeightShare * DISPLAY_HEIGHT);
    const Button::PressBehaviour press{kPressScaleType, kPressSeconds, kLinkPressedScale, nullptr};

    // One row per link. The first loop fills button and labelWidth, the second places the buttons,
    // since the middle link's position depends on the widths of the two outer ones.
    struct Link {
        const char* text;
        const char* name;
        const char* path;
        int z;
        Button* button = nullptr;
        float labelWidth = 0.f;
    };
    std::array<Link, 3> links{{{"Datenschutz", kPrivacyName, kPrivacyPath, kPrivacyZ},
                               {"Impressum", kImprintName, kImprintPath, kImprintZ},
                               {"AGBs", kTermsName, kTermsPath, kTermsZ}}};
    for (Link& link : links) {
        Node* content = Node::create();
        content->setContentSize(linkSize);
        // If no label can be made, labelWidth stays 0 and the positions below are worked out as
        // for a word without width.
        if (engine::Label* label = makeWhiteLabel(link.text, kLinkFontShare * w)) {
            // Bare text over the meadow: a ring keeps it readable.
            Utils::outlineLabel(label);
            label->setPosition(Vec2::ZERO);
            content->addChild(label);
            link.labelWidth = label->getContentSize().width;
            // The whole word takes the tap, however long it is on this screen.
            if (link.labelWidth > linkSize.width) content->setContentSize(Size(link.labelWidth, linkSize.height));
        }
        // Copied out of the row so that the lambda holds the pointer to the constant text and no
        // reference to links, which ends with this function.
        const char* path = link.path;
        link.button = Button::create([path] { openLegalPage(path); }, content, press, kButtonPriority);
    }

    // The indexes follow the order of the table above, and positions uses the same order;
    // reordering one means reordering all three.
    const Link& privacy = links[0];
    const Link& imprint = links[1];
    const float privacyX = kLinkEdgeShare * privacy.labelWidth;
    const float imprintX = w - kLinkEdgeShare * imprint.labelWidth;
    const float privacyRight = privacyX + privacy.labelWidth / 2.f;
    const float imprintLeft = imprintX - imprint.labelWidth / 2.f;
    // The terms link is centred in the gap between the two outer words, not on the screen. With W
    // = 1000 and label widths of 200 and 160, the outer links sit at 120 and 904, the gap runs
    // from 220 to 824 and its middle is 522.
    const Vec2 positions[] = {Vec2(privacyX, kLinkYShare * linkSize.height),
                              Vec2(imprintX, kLinkYShare * linkSize.height),
                              Vec2((privacyRight + imprintLeft) / 2.f, kTermsYShare * linkSize.height)};
    for (size_t i = 0; i < links.size(); ++i) {
        if (!links[i].button) continue;
        links[i].button->setPosition(positions[i]);
        addChild(links[i].button, links[i].z, links[i].name);
    }
}

void StartScene::_setButtonsLocked(bool locked) {
    // These must be the names the buttons were added under; a button that is missing is skipped,
    // so a partly built screen can still be locked and unlocked.
    for (const char* name : {kPlayButtonName, kPrivacyName, kImprintName, kTermsName}) {
        auto* button = dynamic_cast<Button*>(getChildByName(name));
        if (!button) continue;
        if (locked) {
            button->lock(kSplashLock);
        } else {
            button->unlock(kSplashLock);
        }
    }
}

void StartScene::startGame() {
    vn::SoundEngine::play(kClickSound, false, 1.f);
    // Written on each tap, even if no scene follows. Storage skips the disk when nothing has
    // changed, so repeated taps do not rewrite the file.
    Storage::write("naviBack", false);

    // A pointer to the chosen hook, so the std::function is not copied. With tutorial 0 and
    // levelUp true it ends on makeLevelUp; with tutorial 1 the lobby wins whatever levelUp says.
    const std::function<engine::Scene*()>* make = &hooks().makeTutorial;
    if (Storage::read("tutorial", 0) != 0) {
        make = &hooks().makeLobby;
    } else if (Storage::read("levelUp", false)) {
        make = &hooks().makeLevelUp;
    }
    // An empty hook and a hook that returns null are handled alike: the screen stays and the
    // button can be tapped again.
    engine::Scene* next = *make ? (*make)() : nullptr;
    if (!next) {
        VQ_ERROR("Start screen: the next scene could not be made; staying here.");
        return;
    }
    engine::Director::getInstance()->replaceScene(next);
}

void initAllModules() {
    vn::PlatformModule::init();
    vn::MultiplayerModule::init();

    vn::AdsModule::init(vn::AdsModule::gameInitializer());

    // The flag is read here and set to true only afterwards, so the first start reports false and
    // later ones true. Swapping the two steps would report every install as an existing user.
    vn::PlatformModule::initTuneTracking(Utils::intToString(User::getInstallId()),
                                         Storage::read("tune_existing_user", false));
    Storage::write("tune_existing_user", true);
}
