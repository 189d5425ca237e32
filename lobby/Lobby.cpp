/*
 * Runs the hub scene: it builds background, bars, squirrel, panels and dialogs, routes taps and
 * the back key, and carries a press on play through to the next scene. init creates the parts in
 * an order that matters, as later ones read the bars' heights. A play press goes through
 * startSwitchingToGame, the berry's flight and the squirrel's walk to switchToGame, which hands
 * the squirrel to the round. Three members tie the methods together: _avatar, which may be null or
 * replaced, _switchingToGame, which marks the play road as begun, and _redressing, which holds
 * back a fresh squirrel.
 */
#include "lobby/Lobby.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonData.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/DialogBase.h"
#include "foundation/ExpBar.h"
#include "foundation/Globals.h"
#include "foundation/Metrics.h"
#include "foundation/Navi.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/AchievementView.h"
#include "lobby/Achievements.h"
#include "lobby/CategoryProgress.h"
#include "lobby/LeaveGameDialog.h"
#include "lobby/QuestView.h"
#include "lobby/QuizShare.h"
#include "lobby/QuizNotifications.h"
#include "lobby/Shop.h"
#include "platform/MultiplayerModule.h"
#include "platform/SoundEngine.h"
#include "quiz/Game1OutOf4.h"
#include "quiz/GameBase.h"
#include "quiz/LevelupScene.h"
#include "quiz/QuizContent.h"

using engine::Size;
using engine::Vec2;

namespace {
// The pulse on the play or the shop button.
constexpr Utils::Pulse kButtonPulse{.swell = 0.6f, .peak = 1.1f, .settle = 0.6f};
constexpr float kWobbleOffTime = 0.25f;
constexpr float kNewBadgeWidthShare = 0.75f;
constexpr float kNewBadgePlace = 0.45f;
constexpr int kNewBadgeZ = 20;
constexpr const char* kNewBadgePicture = "shop/newbatch.png";

// The level-1 "Shop" dialog.
constexpr const char* kNoShopTitle = "Shop";
constexpr const char* kNoShopText = "Ab Level 2 verfügbar.\n\n Spiel weiter und kleide dein\n Hörnchen ein.";
constexpr float kNoShopTitleUnits = 3.4f;
constexpr float kNoShopTextUnits = 1.9f;
constexpr float kNoShopTitleBoxShare = 0.95f;
constexpr float kNoShopTitleLineHeight = 1.5f;
constexpr float kNoShopTitleY = 0.875f;
constexpr float kNoShopTextWidthShare = 0.9f;
constexpr float kNoShopTextY = 0.2f;
constexpr float kNoShopAvatarHeightShare = 0.45f;
// Share of the room between text and title the squirrel may take.
constexpr float kNoShopAvatarSpaceShare = 0.9f;

// The play road.
constexpr const char* kBerryPicture = "icons/Berry.png";
constexpr const char* kPositiveSound = "button_positive";
constexpr float kBerryEaseRate = 0.7f;
constexpr float kBerryGrowTime = 0.5f;
constexpr float kBerryGrowFactor = 1.3f;
constexpr float kBerryShrinkTime = 0.35f;
constexpr float kBezierC1XFactor = 1.3f;
constexpr float kBezierC1YFactor = 0.75f;
constexpr float kBezierC2Share = 0.5f;
constexpr float kBezierC2YFactor = 0.3f;
constexpr float kWalkWidthShare = 0.4f;
constexpr float kWalkPause = 0.1f;
constexpr float kFreeFinalDelay = 0.1f;
constexpr float kShopDelay = 0.1f;

// The squirrel's touch box, as shares of its size around its feet.
constexpr float kHitWidthShare = 0.85f;
constexpr float kHitBelowShare = 0.05f;
constexpr float kHitAboveShare = 0.95f;
constexpr float kTouchReactionPause = 0.1f;

// The category board: made a moment after the lobby so the first frame stays
// cheap; the squirrel shrinks into the middle while the board is in.
constexpr float kCategoryViewDelay = 0.1f;
constexpr const char* kCategoryViewName = "categoryView";
constexpr float kCategoryAvatarWidthShare = 0.4f;
constexpr float kCategoryAvatarMoveTime = 0.3f;

// The category popup's re-dress, and a wake-up that waits for the squirrel.
constexpr float kRedressMoveTime = 0.7f;
constexpr float kRedressWaitAfterPurchase = 2.4f;
constexpr float kRedressWait = 0.2f;
constexpr const char* kResetAvatarKey = "resetLobbyAvatar";
constexpr float kWakeUpRetry = 0.1f;
constexpr const char* kWakeUpLaterKey = "wakeUpAvatarLater";

// A local static is constructed on first use, so hooks can be set before a lobby exists, and they
// outlast each lobby scene.
Lobby::Hooks& hookStore() {
    static Lobby::Hooks hooks;
    return hooks;
}

// A null node counts as hidden, which lets callers pass members that were not created.
bool visible(const engine::Node* node) { return node && Utils::isNodeVisibleInSceneGraph(node); }
}  // namespace

Lobby::Hooks& Lobby::_hooks() { return hookStore(); }
void Lobby::setHooks(const Hooks& hooks) { hookStore() = hooks; }
const Lobby::Hooks& Lobby::getHooks() { return hookStore(); }

Lobby* Lobby::create() {
    return engine::createAutoreleased<Lobby>();
}

Lobby::~Lobby() = default;

float Lobby::getEndMargin() { return Metrics::endMargin(); }

// Sets up the duel hub without bars, squirrel or listeners. _navi stays null in this form, and
// onEnter uses that to tell the two apart. Here a failed hub fails the scene, while _initDuelHub
// carries on without one.
bool Lobby::initHubOnly() {
    if (!engine::Scene::init()) return false;
    _mpPopup = MPPopup::create();
    if (!_mpPopup) return false;
    // The duel hub is a closed dialog until something opens it.
    _mpPopup->setVisible(false);
    addChild(_mpPopup, kDuelHubZ, kDuelHubName);
    return true;
}

// The bars come before the dialogs because these take their height from them, and the squirrel
// comes before the entry checks. The block screen is added last, at the overlay depth.
bool Lobby::init() {
    if (!engine::Scene::init()) return false;
    setName(kSceneName);
    QuizNotifications::checkNotifications();
    _switchingToGame = false;

    _initBackground();
    _initNavi();
    _initAvatar();
    _avatarTouchable = true;
    _noShopDialog = nullptr;
    // Depends on _initNavi having run, as the dialog is fitted between the bars. Above level 1 the
    // pointer stays null, and code using it tests for that.
    if (User::getLevel() <= 1) _createNoShopDialog();

    _questDoneBadgeViable = true;
    _teaserBubble = nullptr;
    _avatarBubble = nullptr;
    _questBubble = nullptr;

    _initSocial();
    _initSocialButtons();
    _initShare();
    _initPanelButtons();

    _categoryView = nullptr;
    // Until this timer fires _categoryView is null, so each use has to test it; a tap on the
    // squirrel before then just pets it.
    scheduleOnce([this](float) { _createCategoryView(); }, kCategoryViewDelay, kCategoryProgressKey);

    _questTutorialActive = false;
    _shopRewardTutorialActive = false;
    const bool questBubble = _runEntryChecks();
    Achievements::set(Achievements::LEADER_LEVEL, User::getLevel());
    Achievements::set(Achievements::POINTS, User::getXP());
    _afterEntryChecks(questBubble);

    _blockscreen = MPBlockscreen::create();
    if (_blockscreen) addChild(_blockscreen, Metrics::kSceneOverlayZ, kBlockscreenName);
    return true;
}

void Lobby::_initBackground() {
    // Without a stored choice picture 0 is used.
    const int number = Storage::read(kBackgroundKey, 0);
    auto* background = engine::Sprite::create(kBackgroundPrefix + std::to_string(number) + ".png");
    // Width and height are scaled separately, so the picture fills the display exactly and is
    // stretched when its proportions differ. The size test avoids a division by zero for an empty
    // picture.
    const Size picture = background->getContentSize();
    if (picture.width > 0.f && picture.height > 0.f)
        background->setScale(DISPLAY_WIDTH / picture.width, DISPLAY_HEIGHT / picture.height);
    background->setPosition(Vec2(0.5f * DISPLAY_WIDTH, 0.5f * DISPLAY_HEIGHT));
    addChild(background, 0, kBackgroundName);
}

void Lobby::_initNavi() {
    _navi = Navi::create();
    _navi->setType(Navi::kTypeDefault);
    _navi->createTopNavi();
    _navi->createBotNavi();
    // These are the clicks of the plain lobby. While a panel is open the play button serves as its
    // back button, which startSwitchingToGame and onKeyReleased count on.
    if (Button* play = _navi->getGameButton()) play->setOnClick([this] { startSwitchingToGame(); });
    if (Button* shop = _navi->getShopButton()) shop->setOnClick([this] { switchToShop(); });
    addChild(_navi, kNaviZ, Navi::kNaviName);
}

void Lobby::_initAvatar() {
    _avatar = Avatar::createUserAvatar();
    if (!_avatar) return;
    _avatar->setPosition(_avatar->getDefaultPosition());
    _avatar->enableIdleSounds();
    // The mood follows the energy: none left makes the squirrel sleepy, a full store makes it
    // happy, and anything between keeps the state it was created with. The sleepy state is also
    // told whether the player has just been to the shop.
    const int energy = User::getEnergy();
    if (energy <= 0) {
        _avatar->setSleepyState(Storage::read(kLastSceneWasShopKey, false));
    } else if (energy == User::getMaxEnergy()) {
        _avatar->setPositiveState();
    }
    addChild(_avatar, kAvatarZ, kAvatarName);
}

void Lobby::_createNoShopDialog() {
    _noShopDialog = DialogBase::create();
    if (!_noShopDialog) return;
    const float top = _navi->getTopHeight();
    // The dialog fills the room between the bars. On a display 1000 high with a top bar of 100 and
    // a bottom bar of 150 it is 750 high and its centre lies at 1000 - 100 - 375 = 525.
    const Size size(DISPLAY_WIDTH, DISPLAY_HEIGHT - _navi->getBotHeight() - top);
    _noShopDialog->setDialogSize(size);
    _noShopDialog->setPosition(Vec2(0.5f * DISPLAY_WIDTH, DISPLAY_HEIGHT - top - 0.5f * size.height));

    auto* title = engine::Label::createWithTTF(kNoShopTitle, GAME_FONT, kNoShopTitleUnits * UI_UNIT,
                                               size * kNoShopTitleBoxShare, engine::TextHAlignment::CENTER,
                                               engine::TextVAlignment::CENTER);
    title->setLineHeight(title->getLineHeight() * kNoShopTitleLineHeight);
    title->setColor(GAME_TEXT_COLOR);
    title->setPosition(Vec2(0.5f * size.width, kNoShopTitleY * size.height));
    _noShopDialog->addChild(title, 1, "title");

    // The text keeps its own line breaks; a screen too narrow for them
    // shrinks it rather than breaking "dein" onto a line of its own.
    auto* text = engine::Label::createWithTTF(kNoShopText, GAME_FONT, kNoShopTextUnits * UI_UNIT, Size::ZERO,
                                              engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    text->setColor(GAME_TEXT_COLOR);
    text->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // This is the size before scaling. The squirrel's place further down multiplies it by the
    // text's scale again, so that a shrunk text leaves no hole above itself.
    const Size textSize = text->getContentSize();
    const float room = kNoShopTextWidthShare * size.width;
    if (textSize.width > room) text->setScale(room / textSize.width);
    text->setPosition(Vec2(0.5f * size.width, kNoShopTextY * size.height));
    _noShopDialog->addChild(text, 1, "text");

    // The squirrel stands on the text and stays below the title.
    const float textTop = kNoShopTextY * size.height + 0.5f * textSize.height * text->getScaleY();
    // Takes the title's lower edge as one font size below its centre, which leaves some air under
    // the letters.
    const float titleBottom = kNoShopTitleY * size.height - kNoShopTitleUnits * UI_UNIT;
    // On a very low display text and title may overlap; the room is then 0 and the squirrel
    // shrinks to nothing instead of getting a negative scale.
    const float space = std::max(0.f, titleBottom - textTop);
    _noShopAvatar = Avatar::createUserAvatar();
    if (_noShopAvatar) {
        const float height = _noShopAvatar->getSkeletonHeight();
        // The smaller limit wins. With a dialog 1000 high and 400 free between the texts, the
        // limits are 450 and 360, so the squirrel is 360 high; the 40 left over are split, which
        // puts its feet 20 above the text.
        const float shown = std::min(kNoShopAvatarHeightShare * size.height, kNoShopAvatarSpaceShare * space);
        if (height > 0.f) _noShopAvatar->setScale(shown / height);
        _noShopAvatar->setPosition(Vec2(0.5f * size.width, textTop + 0.5f * (space - shown)));
        _noShopDialog->addChild(_noShopAvatar, 1, "_avatar");
    }
    // Stays hidden until switchToShop resets it.
    _noShopDialog->setVisible(false);
    addChild(_noShopDialog, kNoShopDialogZ, kNoShopDialogName);
}

void Lobby::_initSocial() {
    // The panels the corner buttons open; the buttons come with their own screen.
    _achievementView = AchievementView::create();
    // One step below the bars, so that an open panel slides behind them and the play button stays
    // visible as the way back.
    if (_achievementView) addChild(_achievementView, kNaviZ - 1, "achievementView");
    _questView = QuestView::create();
    if (_questView) addChild(_questView, kNaviZ - 1, "questView");
}

// Fits the hub between the bars; without bars it takes the whole display. The notification is
// given the same size and centre, so it is set up here once both are known.
void Lobby::_initDuelHub() {
    // Over the share and duel buttons (added before it at the same z).
    _mpPopup = MPPopup::create();
    if (_mpPopup) {
        // A child first: the hub's layout already asks the lobby for its duel button.
        _mpPopup->setVisible(false);
        addChild(_mpPopup, kDuelHubZ, kDuelHubName);
        const float bottom = _navi ? _navi->getBotHeight() : 0.f;
        const Size size(DISPLAY_WIDTH, DISPLAY_HEIGHT - bottom - (_navi ? _navi->getTopHeight() : 0.f));
        _mpPopup->setDialogSize(size);
        _mpPopup->setPosition(0.5f * DISPLAY_WIDTH, bottom + 0.5f * size.height);
        _initNotification(size, _mpPopup->getPosition());
    }
}

// The notification is a sibling of the hub and not its child, so it can appear while the hub is
// hidden.
void Lobby::_initNotification(const Size& size, const Vec2& position) {
    _mpNotification = MPNotification::create();
    if (!_mpNotification) return;
    _mpNotification->setDialogSize(size);
    _mpNotification->setPosition(position);
    _mpNotification->setVisible(false);
    addChild(_mpNotification, kNotificationZ, kNotificationName);
    // Both are needed: an open invitation, and one not yet marked as read. Otherwise each new
    // lobby would announce the same invitation again.
    if (vn::MultiplayerModule::getInvitations() <= 0 || !vn::MultiplayerModule::getNewInvitation()) return;
    // An invitation that came while no lobby ran.
    _mpNotification->setEnemyData(vn::MultiplayerModule::getInvitationName(), vn::MultiplayerModule::getInvitationIcon());
    // The invitation is marked as read when the timer fires and not when it is set. If the player
    // leaves the lobby during the delay, it is still new for the next one.
    scheduleOnce([this](float) {
        vn::MultiplayerModule::setNewInvitationRead();
        // The state is tested again after the delay, because triggerMPNotification may have opened
        // the notification in the meantime.
        if (User::getLevel() >= MPPopup::kDuelLevel && _mpNotification && !_mpNotification->isVisible()) _mpNotification->start();
    }, kNotificationShowDelay, kNotificationShowKey);
}

// --- entering and leaving -----------------------------------------------------------

void Lobby::onEnter() {
    engine::Scene::onEnter();
    if (!_navi) return;  // a hub-only lobby of a test scene takes no input of its own

    // A scene can be entered more than once; the null tests on both listeners and on the leave
    // dialog keep a second entry from adding them twice.
    if (!_keyListener) {
        _keyListener = engine::EventListenerKeyboard::create();
        _keyListener->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { onKeyReleased(key, event); };
        addEventListener(_keyListener.get());
    }
    if (!_touchListener) {
        _touchListener = engine::EventListenerTouchOneByOne::create();
        // Swallowing takes effect for touches that onTouchBegan answers with true; with false the
        // tap goes on to the listeners behind.
        _touchListener->setSwallowTouches(true);
        _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
            return onTouchBegan(touch, event);
        };
        addEventListener(_touchListener.get(), kTouchPriority);
    }

    if (_animateXpOnEnter) {
        if (ExpBar* bar = _navi->getExpBar()) {
            const int level = User::getLevel();
            // The bar counts inside the current level, so the experience of the levels below is
            // subtracted. If level 3 ran from 100 to 250 and the player had 180, the bar would
            // start at 0 of 150 and fill to 80.
            const int below = User::getXPForLevel(level - 1);
            bar->setXp(0.f, static_cast<float>(User::getXPForLevel(level) - below), level);
            bar->updateXP(User::getXP() - below, 1.1f, 0.5f);
        }
    }

    if (!_leaveDialog) {
        _leaveDialog = LeaveGameDialog::create();
        if (_leaveDialog) {
            // The dialog's origin is its centre: half its height above the bottom bar puts its
            // lower edge right on the bar.
            _leaveDialog->setPosition(Vec2(0.5f * DISPLAY_WIDTH,
                                           0.5f * _leaveDialog->getContentSize().height + _navi->getBotHeight()));
            _leaveDialog->setVisible(false);
            addChild(_leaveDialog, kLeaveDialogZ, kLeaveDialogName);
        }
    }
}

void Lobby::onExit() {
    engine::Scene::onExit();
}

// --- the avatar ----------------------------------------------------------------------

void Lobby::wakeUpAvatar() {
    // Once the walk to a round has begun, the avatar belongs to that road.
    if (_switchingToGame || !_avatar) return;
    // A fresh squirrel would drop the re-dress's way back (and the unlock at
    // its end), or stand full size over the board's plates: wait for them.
    if (_redressing || (_categoryView && (_categoryView->isActive() || _categoryView->isMoving()))) {
        scheduleOnce([this](float) { wakeUpAvatar(); }, kWakeUpRetry, kWakeUpLaterKey);
        return;
    }
    // The new squirrel is made before the old one is removed, so a failed creation leaves the
    // lobby with the one it has.
    Avatar* fresh = Avatar::createUserAvatar();
    if (!fresh) return;
    fresh->setPosition(_avatar->getPosition());
    fresh->enableIdleSounds();
    // Removing the old node also ends its running actions. _avatar has to be replaced at once,
    // since the rest of the class uses it as a live child.
    _avatar->removeFromParent();
    _avatar = fresh;
    if (User::getEnergy() >= 1) _avatar->setDefaultState();
    addChild(_avatar, kAvatarZ, kAvatarName);
}

void Lobby::reloadAvatar() {
    if (!_avatar) return;
    // Copies the four worn items from the store into the squirrel before the reload, so what was
    // just put on has to be stored first.
    _avatar->body = Storage::read(Avatar::kBodyKey, Avatar::kNoItem);
    _avatar->other = Storage::read(Avatar::kOtherKey, Avatar::kNoItem);
    _avatar->hat = Storage::read(Avatar::kHatKey, Avatar::kNoItem);
    _avatar->face = Storage::read(Avatar::kFaceKey, Avatar::kNoItem);
    _avatar->reloadAvatar();
}

// Sends the squirrel down out of sight, changes its clothes there and brings it back, with the
// buttons locked throughout. After a purchase that is 0.7 s down, 2.4 s of waiting and 0.7 s up;
// otherwise the wait is 0.2 s.
void Lobby::redressAvatar(bool afterPurchase) {
    if (!_avatar) return;
    setLocks(true);
    _redressing = true;
    auto* redress = engine::CallFunc::create([this] {
        reloadAvatar();
        const float mood = _avatar ? _avatar->setPositiveState() : 0.f;
        // Started at the moment of the change, so the 0.7 s cover the way back up and the mood's
        // length is added on top. Locks and _redressing are released together, after the happy
        // animation is over.
        scheduleOnce(
            [this](float) {
                if (_avatar) _avatar->setDefaultState();
                _redressing = false;
                setLocks(false);
            },
            kRedressMoveTime + mood, kResetAvatarKey);
    });
    _avatar->runAction(engine::Sequence::create(
        engine::MoveBy::create(kRedressMoveTime, Vec2(0.f, -DISPLAY_HEIGHT)),
        engine::DelayTime::create(afterPurchase ? kRedressWaitAfterPurchase : kRedressWait), redress,
        engine::MoveBy::create(kRedressMoveTime, Vec2(0.f, DISPLAY_HEIGHT))));
}

void Lobby::triggerMPNotification(const std::string& name, const std::string& iconUrl) {
    if (!_mpNotification) return;
    // The opponent's data is stored even if nothing is shown now, so the notification holds the
    // latest invitation.
    _mpNotification->setEnemyData(name, iconUrl);
    // An open notification or duel hub is left alone, and players below the duel level are not
    // disturbed.
    if (User::getLevel() < MPPopup::kDuelLevel || _mpNotification->isVisible() || visible(_mpPopup)) return;
    if (_navi) {
        if (ExpBar* bar = _navi->getExpBar(); bar && bar->isActive()) bar->closePreview();
        if (_navi->isSettingsActive()) _navi->getSettingsDialog()->close();
    }
    _mpNotification->start();
}

void Lobby::startFreshLobby() {
    // If no new lobby can be made, the running scene simply stays.
    if (Lobby* lobby = Lobby::create()) engine::Director::getInstance()->replaceScene(lobby);
}

// A board that is still sliding counts as busy too, though it may not be active yet or any more.
bool Lobby::isPanelBusy() const {
    return (_achievementView && _achievementView->isActive()) || (_questView && _questView->isActive()) ||
           (_categoryView && (_categoryView->isActive() || _categoryView->isMoving()));
}

bool Lobby::blocksBarTouches() const {
    const MPPopup* hub = getMPPopup();
    return (hub && hub->isVisible()) || isPanelBusy();
}

// --- category board --------------------------------------------------------------------

void Lobby::_createCategoryView() {
    CategoryProgress* view = CategoryProgress::create();
    if (!view) {
        VQ_WARN("Lobby: the category board could not be made; the squirrel tap only pets it.");
        return;
    }
    addChild(view, kAvatarZ + 1, kCategoryViewName);
    _categoryView = view;
}

void Lobby::toggleCategoryView(bool open) {
    if (!_categoryView) return;
    // Bubbles go first, as the squirrel they belong to is about to move.
    removeBubbles();
    if (open) {
        setButtonWobble(true);
        _categoryView->slideIn();
        // Locks just the achievement and quest buttons, whose panels would otherwise open over the
        // board.
        _lockPanelButtons(true);
    } else {
        _categoryView->slideOut();
        _lockPanelButtons(false);
    }
    if (_avatar) {
        Vec2 target = _avatar->getDefaultPosition();
        float scale = _avatar->getDefaultScale();
        if (open) {
            // The squirrel is made 0.4 screen widths wide and stands so that it
            // is centred in the screen. Measured at scale 1, then put back, so
            // the shrink starts from where it stands.
            const float scaleX = _avatar->getScaleX();
            // Both axes are saved separately, so a mirrored or unevenly scaled squirrel gets its
            // own values back after the measuring.
            const float scaleY = _avatar->getScaleY();
            _avatar->setScale(1.f);
            const Size natural = _avatar->getAvatarSize();
            _avatar->setScale(scaleX, scaleY);
            // On a display 1000 wide a squirrel of 800 by 600 gets scale 0.5. Its position is at
            // its feet, so they go half of the shown height, 150, below the middle of the screen.
            scale = natural.width > 0.f ? kCategoryAvatarWidthShare * DISPLAY_WIDTH / natural.width : 1.f;
            target = Vec2(0.5f * DISPLAY_WIDTH, 0.5f * DISPLAY_HEIGHT - 0.5f * scale * natural.height);
        }
        // A quick second tap may arrive while the last move still runs; two moves at once would
        // pull the squirrel to different places. The opacity is reset because a stopped fade could
        // leave it half transparent.
        _avatar->stopAllActions();
        _avatar->setOpacity(255);
        _avatar->runAction(engine::Spawn::create(engine::MoveTo::create(kCategoryAvatarMoveTime, target),
                                                 engine::ScaleTo::create(kCategoryAvatarMoveTime, scale)));
        if (User::getEnergy() <= 0) _avatar->setSleepyState(true);
    }
    toggleSocial(open);
}

// Decides whether a tap on the squirrel may open or close the board. Anything that already uses
// the screen or leads the player, such as a slide, a tutorial, the share view or a panel, takes
// precedence.
bool Lobby::_categoryToggleAllowed() const {
    if (!_categoryView || _categoryView->isMoving()) return false;
    if (User::getLevel() <= 1 || _switchingToGame || _questTutorialActive || _shopRewardTutorialActive) return false;
    if (_share && _share->isActive()) return false;
    if ((_achievementView && _achievementView->isActive()) || (_questView && _questView->isActive())) return false;
    // A panel whose opening is merely scheduled is not active yet, but would appear over the board
    // a moment later.
    if (isScheduled(kShowAchievementsKey) || isScheduled(kShowQuestsKey)) return false;
    if (_navi && _navi->getExpBar() && _navi->getExpBar()->isActive()) return false;
    // The last condition is the category item itself: without it the squirrel can still be petted,
    // but no board appears.
    return Storage::read(kCategoryItemKey, false);
}

// --- buttons and locks -----------------------------------------------------------------

Button* Lobby::_playButton() const { return _navi ? _navi->getGameButton() : nullptr; }
Button* Lobby::_shopButton() const { return _navi ? _navi->getShopButton() : nullptr; }

bool Lobby::_checkShopButtonWobble() const {
    return User::hasNewItems() || Storage::read(User::kShopBuyableFlagKey, false);
}

void Lobby::_updateButtonStates() {
    // The result is not used here; the wobble check below reads the stored flag for affordable
    // items.
    User::canBuyItems();
    Button* shop = _shopButton();
    Button* play = _playButton();
    engine::Node* target = nullptr;
    if (_checkShopButtonWobble() && shop) {
        target = shop;
        // Looked up by name so that repeated updates do not stack badges. Items that are merely
        // affordable make the shop button pulse, but the badge is for new ones.
        if (!shop->getChildByName(kNewBadgeName) && User::hasNewItems()) {
            auto* badge = engine::Sprite::create(kNewBadgePicture);
            const float pictureWidth = badge->getContentSize().width;
            // The badge is scaled to three quarters of the button's width: 150 on a button 200
            // wide, whatever the picture's own size.
            if (pictureWidth > 0.f) badge->setScale(kNewBadgeWidthShare * shop->getContentSize().width / pictureWidth);
            badge->setPosition(Vec2(kNewBadgePlace * shop->getContentSize().width,
                                    kNewBadgePlace * shop->getContentSize().height));
            shop->addChild(badge, kNewBadgeZ, kNewBadgeName);
        }
    } else {
        target = play;
    }
    startButtonPulse(target);
}

void Lobby::startButtonPulse(engine::Node* target) { Utils::startPulse(target, kButtonPulse); }

void Lobby::setButtonWobble(bool on) {
    Button* play = _playButton();
    Button* shop = _shopButton();
    if (!play || !shop) return;
    engine::Node* target = _checkShopButtonWobble() ? static_cast<engine::Node*>(shop) : play;
    // Only the pulse: the bottom bar may be sliding in under the same buttons.
    if (on) {
        // Restarting a running pulse would make the button jump, so it is left alone. The scale is
        // set to 1 first because a stopped pulse may have ended partway through its swelling.
        if (!Utils::isPulsing(target)) {
            target->setScale(1.f);
            startButtonPulse(target);
        }
    } else if (Utils::isPulsing(target)) {
        Utils::stopPulse(target, Utils::kPulseTag, kWobbleOffTime);
    }
}

void Lobby::_lockCornerButtons(bool lock) {
    for (Button* button : {_mpButton, _shareButton, _achievementButton, _questButton}) {
        // Corner buttons may be missing, so null entries are skipped.
        if (!button) continue;
        if (lock)
            button->lock(kLockId);
        else
            button->unlock(kLockId);
    }
}

void Lobby::_lockPanelButtons(bool lock) {
    // Uses the same lock id as _lockCornerButtons, so for these two buttons both helpers act on
    // the same lock.
    for (Button* button : {_achievementButton, _questButton}) {
        if (!button) continue;
        if (lock)
            button->lock(kLockId);
        else
            button->unlock(kLockId);
    }
}

// Locks the corner buttons and the bars together and releases them in the reverse order. Each lock
// needs its matching release, as redressAvatar does in its timer.
void Lobby::setLocks(bool lock) {
    if (lock) {
        _lockCornerButtons(true);
        if (_navi) _navi->lockNavi();
    } else {
        if (_navi) _navi->unlockNavi();
        _lockCornerButtons(false);
    }
}

bool Lobby::_dialogOpen() const {
    if (_navi && (_navi->isEnergyPopupActive() || _navi->isSettingsActive())) return true;
    if (visible(_mpPopup) || visible(_leaveDialog) || visible(_noShopDialog)) return true;
    if (_categoryView && _categoryView->isPopupOpen()) return true;
    // Catches dialogs that other code adds to the lobby. The leave dialog is not a DialogBase,
    // which is why it is named above.
    for (const engine::Node* child : getChildren()) {
        if (dynamic_cast<const DialogBase*>(child) && child->isVisible()) return true;
    }
    return false;
}

// --- bubbles -------------------------------------------------------------------------------

void Lobby::removeBubbles() {
    // The tutorial bubble comes first, then the comment, the teaser and the quest bubble; one call
    // hides the first of them that exists. The bubbles are hidden and not removed, so the pointers
    // remain valid.
    if (engine::Node* tutorial = getChildByName(kTutorialBubbleName)) {
        tutorial->setVisible(false);
    } else if (_avatarBubble) {
        _avatarBubble->setVisible(false);
    } else if (_teaserBubble) {
        _teaserBubble->setVisible(false);
    } else if (_questBubble) {
        _questBubble->setVisible(false);
    }
}

// --- the play road ------------------------------------------------------------------------

Lobby::Mode Lobby::chooseMode(int level) {
    // At level 1 the first condition settles it and no random number is drawn. Above that both
    // modes have an even chance.
    const Mode mode =
        level <= 1 || engine::Random::randomInt(0, 1) != 0 ? Mode::TopAnswer : Mode::Quiz;
    // A mode whose question file left nothing to ask yields to the other one,
    // so the player's energy does not pay for an empty round.
    const bool topAnswer = QuizContent::hasTopAnswerQuestions();
    // If neither mode has questions left, both exchanges below are skipped and the mode first
    // drawn stays.
    const bool quiz = QuizContent::hasQuizQuestions();
    if (mode == Mode::Quiz && !quiz && topAnswer) {
        VQ_WARN("Lobby: no quiz question can be asked; playing top-answer instead.");
        return Mode::TopAnswer;
    }
    if (mode == Mode::TopAnswer && !topAnswer && quiz) {
        VQ_WARN("Lobby: no top-answer question can be asked; playing quiz instead.");
        return Mode::Quiz;
    }
    return mode;
}

// Takes one of two roads. Normally a press costs one energy, a berry flies to the play button and
// the squirrel walks into a round. With the quest list open the press is free: it closes the list
// and leads to the level-up scene instead.
void Lobby::startSwitchingToGame() {
    // Read before the panel is closed below, as the quest view may no longer be active afterwards.
    const bool free = _questView && _questView->isActive();
    Button* play = _playButton();
    // While the quest list is open the play button is its back button; the
    // guard keeps a play button that still points here from calling us again.
    if (free && play && !_closingPanel) {
        _closingPanel = true;
        play->trigger();
        _closingPanel = false;
    }
    // Drops further presses while the way to the next scene is already running; otherwise a double
    // tap would pay twice.
    if (_switchingToGame) return;

    // With no energy the press only offers the energy popup; the lobby stays
    // fully usable (its avatar can still be woken by a refill).
    if (User::getEnergy() < 1 && !free) {
        if (_navi) _navi->addEnergy();
        return;
    }
    // Set after the energy test, so a refused press leaves the lobby as it was. From here on
    // wakeUpAvatar and the squirrel's taps hold back.
    _switchingToGame = true;

    if (_navi && _navi->getExpBar() && _navi->getExpBar()->isActive()) _navi->getExpBar()->closePreview();
    if (_categoryView && _categoryView->isActive()) _categoryView->slideOut();
    setLocks(true);

    engine::Node* berry = nullptr;
    if (!free) {
        vn::SoundEngine::play(kPositiveSound, false, 1.f);
        // The energy is paid before the animation. With a maximum of 5, going from 5 to 4 starts
        // the refill clock; going from 4 to 3 leaves it alone, as it is running already and a
        // restart would cost the player time.
        const int energy = User::getEnergy() - 1;
        User::setEnergy(energy);
        // The energy was full: the refill clock starts now.
        if (energy == User::getMaxEnergy() - 1) User::setLastEnergyTime();
        if (_navi) _navi->updateGUI();
        berry = _createBerry();
    }
    removeBubbles();
    _finishAvatarLoop();

    // These two functions run long after this method has returned, so they capture free and each
    // other by value and test the members again.
    const auto finalStep = [this, free] {
        if (_avatar) _avatar->setDefaultState();
        // The scene is replaced from an action of the lobby one frame later,
        // after the avatar's mood change has been applied.
        runAction(engine::Sequence::create(engine::DelayTime::create(0.f), engine::CallFunc::create([this, free] {
            if (free) {
                if (LevelupScene* next = LevelupScene::create()) engine::Director::getInstance()->replaceScene(next);
            } else {
                switchToGame();
            }
        })));
    };
    // The walk and the sliding of the bars start together; the scene change waits for the walk
    // alone.
    const auto stepTen = [this, free, finalStep] {
        if (free) {
            runAction(engine::Sequence::create(engine::DelayTime::create(kFreeFinalDelay),
                                               engine::CallFunc::create(finalStep)));
        } else {
            _walkToGame(finalStep);
        }
        if (_navi) {
            _navi->slideInBottom(true);
            _navi->slideInTop(true);
        }
        toggleSocial(true);
    };

    // Without a berry the paid road still waits for the flight time, so a missing bar or picture
    // does not keep the round from starting.
    if (free || !berry) {
        runAction(engine::Sequence::create(engine::DelayTime::create(free ? kFreeRoadDelay : kBerryFlightTime),
                                           engine::CallFunc::create(stepTen)));
    } else {
        _flyBerry(berry, stepTen);
    }
    removeBubbles();
}

engine::Node* Lobby::_createBerry() {
    if (!_navi) return nullptr;
    // Walks down the energy button's tree by name to find its icon. If one step is missing, icon
    // stays null for the rest and the berry gets a stand-by size and a place near the upper left
    // corner.
    engine::Node* icon = _navi->getChildByName("_energyContainer");
    for (const char* name : {Button::kContainerName, Button::kContentName, "energyIcon"})
        icon = icon ? icon->getChildByName(name) : nullptr;
    const Size box = icon ? icon->getContentSize() : Size(0.05f * DISPLAY_WIDTH, 0.05f * DISPLAY_WIDTH);
    engine::Node* berry = Utils::createNodeWithSprite(kBerryPicture, box, Vec2::ANCHOR_MIDDLE);
    // The world position is used directly as the berry's position in the lobby, which fits as long
    // as the scene stands unscaled at the origin.
    const Vec2 start = icon ? icon->convertToWorldSpace(Vec2(0.5f * box.width, 0.5f * box.height))
                            : Vec2(0.1f * DISPLAY_WIDTH, 0.9f * DISPLAY_HEIGHT);
    berry->setPosition(start);
    addChild(berry, kNaviZ + 1, kBerryName);
    return berry;
}

void Lobby::_flyBerry(engine::Node* berry, const std::function<void()>& arrived) {
    Button* play = _playButton();
    // Reads the button's place now, before the bars begin to slide; without a button the berry
    // heads for the middle of the lower edge.
    const Vec2 end = play ? play->convertToWorldSpace(Vec2::ZERO) : Vec2(0.5f * DISPLAY_WIDTH, 0.f);
    const Vec2 from = berry->getPosition();
    engine::BezierConfig path;
    path.endPosition = end;
    // From (100, 900) to (500, 100) the first control point is (780, 675) and the second (640,
    // 270), so the berry swings out to the right before it drops onto the button.
    path.controlPoint1 = Vec2((from.x + end.x) * kBezierC1XFactor, from.y * kBezierC1YFactor);
    path.controlPoint2 = Vec2(end.x + (path.controlPoint1.x - end.x) * kBezierC2Share, from.y * kBezierC2YFactor);
    // Grows to 1.3 times its size and back again, one second in all, while the berry flies.
    auto* grow = engine::ScaleBy::create(kBerryGrowTime, kBerryGrowFactor);
    // The spawn ends with its longer part, then the berry shrinks to nothing, and after that the
    // next step of the road is called.
    berry->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::EaseOut::create(engine::BezierTo::create(kBerryFlightTime, path), kBerryEaseRate),
                              engine::Sequence::create(grow, grow->reverse())),
        engine::ScaleTo::create(kBerryShrinkTime, 0.f), engine::CallFunc::create(arrived)));
}

void Lobby::_walkToGame(const std::function<void()>& done) {
    if (!_avatar) {
        // Without a squirrel the same time passes, so that done is still called and the round
        // begins.
        runAction(engine::Sequence::create(engine::DelayTime::create(kWalkTime + kWalkPause),
                                           engine::CallFunc::create(done)));
        return;
    }
    const engine::SkeletonData* data = _avatar->getSkeletonData();
    const float width = data ? data->getSize().width : 0.f;
    // Scales the squirrel to 0.4 of the display's width: a skeleton 500 wide on a display of 1000
    // gets 0.8. Without a usable width it keeps its present scale.
    const float scale = width > 0.f ? kWalkWidthShare * DISPLAY_WIDTH / width : _avatar->getScale();
    _avatar->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::MoveTo::create(kWalkTime, Vec2(0.5f * DISPLAY_WIDTH, 0.5f * DISPLAY_HEIGHT)),
                              engine::ScaleTo::create(kWalkTime, scale)),
        engine::DelayTime::create(kWalkPause), engine::CallFunc::create(done)));
}

// Brings the current animation to its end quickly instead of cutting it off. For a loop of 2 s at
// track time 5 s, 1 s has passed and 1 s remains; the time scale makes that rest last
// kLoopFinishTime.
void Lobby::_finishAvatarLoop() {
    if (!_avatar) return;
    const float duration = _avatar->getCurrentAnimationDuration(0);
    if (duration > 0.f) {
        const float rest = duration - std::fmod(_avatar->getTrackTime(0), duration);
        _avatar->setTimeScale(rest / kLoopFinishTime);
    }
    // Clears the callback so that the end of this loop does not start another idle animation or
    // sound on the way to the round.
    _avatar->setCompleteListener(nullptr);
}

void Lobby::switchToGame() {
    // The next lobby reads this flag when it decides how a sleepy squirrel behaves.
    Storage::write(kLastSceneWasShopKey, false);
    // The round takes the avatar over and releases this reference.
    if (_avatar) _avatar->retain();
    GameBase* round = nullptr;
    switch (chooseMode(User::getLevel())) {
        case Mode::Quiz:
            round = Game1OutOf4::create(_avatar);
            break;
        case Mode::TopAnswer:
            round = GameBase::create(_avatar);
            break;
    }
    // The squirrel no longer belongs to the lobby. Timers and actions that still fire afterwards
    // find null and leave it alone.
    _avatar = nullptr;
    if (!round) {
        VQ_ERROR("Lobby: the round could not be made; staying in the lobby.");
        return;
    }
    engine::Director::getInstance()->replaceScene(round);
}

void Lobby::switchToShop() {
    Storage::write(kLastSceneWasShopKey, true);
    // Below level 2 the press opens the explaining dialog and no scene change is scheduled.
    if (User::getLevel() <= 1 && _noShopDialog) {
        _noShopDialog->reset();
        return;
    }
    // The scene is replaced from a timer and not from inside the button's click, so the button is
    // not torn down while it is still handling the tap.
    scheduleOnce(
        [](float) {
            vn::SoundEngine::play(kPositiveSound, false, 1.f);
            if (Shop* shop = Shop::create()) engine::Director::getInstance()->replaceScene(shop);
        },
        kShopDelay, kSwitchToShopKey);
}

// --- input ---------------------------------------------------------------------------------

bool Lobby::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!touch) return false;
    // An active tutorial sees the tap first. It can use it up, which also keeps it from the nodes
    // behind, end with it, or let it pass on to the squirrel.
    switch (_handleTutorialTap(touch)) {
        case TapResult::Consumed: return true;
        case TapResult::Ended: return false;
        case TapResult::Passed: break;
    }
    if (_avatarBubble) {
        // The comment closes itself on this tap; the lobby lets go of it.
        _avatarBubble = nullptr;
        return false;
    }
    // An open dialog covers the squirrel, so a tap there must not pet it or move the board.
    if (_dialogOpen()) return false;
    _avatarTapped(touch->getLocation());
    // Returns false even after a hit, so that the tap still reaches the other listeners.
    return false;
}

// Needs a valid _avatar, which _avatarTapped tests first. For a squirrel of 400 by 600 with its
// feet at (500, 100) the box runs from 330 to 670 across and from 70 to 670 upwards; points on the
// border are outside.
bool Lobby::_avatarHit(const Vec2& point) const {
    const Size size = _avatar->getAvatarSize();
    const Vec2 feet = _avatar->getPosition();
    const float halfWidth = 0.5f * kHitWidthShare * size.width;
    return point.x > feet.x - halfWidth && point.x < feet.x + halfWidth &&
           point.y > feet.y - kHitBelowShare * size.height && point.y < feet.y + kHitAboveShare * size.height;
}

void Lobby::_avatarTapped(const Vec2& point) {
    if (!_avatar || !_avatarHit(point)) return;
    // The board moves in addition to the squirrel's reaction below. _avatarTouchable holds back
    // the reaction alone, so the board can be closed while the squirrel is still busy.
    if (_categoryToggleAllowed()) toggleCategoryView(!_categoryView->isActive());
    if (_switchingToGame || !_avatarTouchable) return;

    _avatar->touchAvatar();
    const int energy = User::getEnergy();
    _avatarTouchable = false;
    // At full or empty energy the squirrel keeps its happy or sleepy mood, so the wait covers just
    // the touch sound. In between it becomes happy for a moment and returns to its default state.
    if (energy == User::getMaxEnergy() || energy <= 0) {
        const float pause = vn::SoundEngine::getDuration(Avatar::kTouchSound) + kTouchReactionPause;
        scheduleOnce([this](float) { _avatarTouchable = true; }, pause, kAvatarTouchableKey);
    } else {
        const float mood = _avatar->setPositiveState();
        scheduleOnce(
            [this](float) {
                _avatarTouchable = true;
                if (_avatar) _avatar->setDefaultState();
            },
            mood + kTouchReactionPause, kAvatarTouchableKey);
    }
}

// Goes through what can lie on top, and each branch that acts returns, so one press closes one
// thing. The leave question comes last, when nothing else has used the key.
void Lobby::onKeyReleased(engine::KeyCode key, engine::Event*) {
    if (key != engine::KeyCode::KEY_BACK) return;
    // The wait for a duel cannot be walked away from; a random search has its own close button.
    if (visible(_blockscreen)) return;
    if (handleShareBackKey()) return;
    if (visible(_mpNotification)) {
        _mpNotification->close();
        return;
    }
    if (visible(_mpPopup)) {
        // While the close button is locked the press is used up without effect, so it does not
        // reach what lies beneath the hub.
        if (!(_mpPopup->getCloseButton() && _mpPopup->getCloseButton()->isLocked())) _mpPopup->close();
        return;
    }
    if (_navi) {
        if (_navi->isEnergyPopupActive()) {
            _navi->getEnergyPopup()->close();
            return;
        }
        if (ExpBar* bar = _navi->getExpBar(); bar && bar->isActive()) {
            // A preview that is still moving also uses up the key, but is not closed halfway.
            if (!bar->previewActionRunning()) bar->closePreview();
            return;
        }
        if (_navi->isSettingsActive()) {
            _navi->getSettingsDialog()->close();
            return;
        }
    }
    if (_achievementView && _achievementView->isActive()) {
        // Closing goes through the play button, which is the panel's back button while it is open,
        // so key and tap take the same way.
        if (Button* play = _playButton()) play->trigger();
        return;
    }
    if (_questView && _questView->isActive()) {
        // The quest popup lies over the list: the first press closes the popup, the next one the
        // list.
        if (_questView->isPopupActive()) {
            _questView->closePopup();
        } else if (Button* play = _playButton()) {
            play->trigger();
        }
        return;
    }
    if (_categoryView) {
        if (_categoryView->isPopupOpen()) {
            _categoryView->closePopup();
            return;
        }
        if (_categoryView->isActive() && !_categoryView->isMoving()) {
            // Closes the board through the lobby and not directly, so that the squirrel moves back
            // and the panel buttons are unlocked too.
            toggleCategoryView(false);
            return;
        }
    }
    if (_noShopDialog && _noShopDialog->isVisible()) {
        _noShopDialog->close();
        return;
    }
    // The dialog was made hidden in onEnter, so showing it is all that is needed here.
    if (_leaveDialog) _leaveDialog->setVisible(true);
}
