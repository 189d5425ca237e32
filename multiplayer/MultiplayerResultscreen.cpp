/*
 * The end of a duel: it shows the outcome, flies the rewards from their bags into the game bars,
 * then offers a rematch or the way out. init builds the pieces, onEnter finds the match through
 * the parent, and setPoints fixes the outcome that startAnimation and quitMultiplayer read
 * afterwards. The press on the settle button saves the payout once and lays out the rest as keyed
 * one-shot callbacks counted from that press, the rematch and overview buttons coming last but for
 * a pending invitation. From then on the flags for shown buttons, a pending invitation and shifted
 * avatars keep label, bubble, waiting circle and avatars in step. Leaving goes through giveRewards
 * to _leave, which replaces the scene.
 */
#include "multiplayer/MultiplayerResultscreen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/DialogBase.h"
#include "foundation/ExpBar.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/Speechbubble.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Lobby.h"
#include "multiplayer/DuelLayout.h"
#include "multiplayer/MultiplayerGame.h"
#include "platform/MultiplayerModule.h"
#include "platform/SoundEngine.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
// Layout: B is the title bar's height, shares of the screen (W, H) or of a button (bh).
constexpr float kBarShare = 0.1f;
constexpr float kOutcomeFontShare = 0.65f;
constexpr float kOutcomeYShare = -0.05f;
constexpr float kLostTitleScale = 0.6f;
constexpr float kRewardsDrop = 1.2f;
constexpr float kBagSpacing = 1.25f;
constexpr float kButtonWidthShare = 0.65f;
constexpr float kButtonHeightShare = 0.85f;
constexpr float kButtonFontDivisor = 10.f;
constexpr float kSettleYShare = 0.9f;
constexpr float kRematchYShare = 1.9f;
constexpr float kOverviewDrop = 1.1f;
constexpr float kBerryIconShare = 0.8f;
// Both in berry widths and tied together: the berry's centre lies 0.7 past the end of the text, so
// 0.2 stays clear before its left edge, and text gap plus whole berry take 0.2 + 1 = 1.2. Change
// one and the other must follow (span = gap + 0.5), or text and berry no longer sit centred.
constexpr float kBerryGap = 0.7f;
constexpr float kBerrySpan = 1.2f;
constexpr float kWaitCircleShare = 0.2f;
constexpr float kWaitFontShare = 0.5f;
constexpr float kTurnTime = 1.5f;
constexpr float kBubbleWidthShare = 0.8f;
constexpr float kBubbleHeightShare = 0.135f;
constexpr float kBubbleFontDivisor = 13.f;
constexpr float kBubbleRaise = 1.15f;
constexpr float kWidescreenBubbleText = 0.9f;
/// Shares of the button's width and of the bubble's height the texts may fill.
constexpr float kButtonTextShare = 0.85f;
constexpr float kBubbleTextShare = 0.8f;
constexpr float kBubbleFontStep = 0.9f;
constexpr float kSmallestBubbleFont = 8.f;
constexpr float kAvatarStandShare = 0.575f;
constexpr float kAvatarHeadShare = 0.775f;
constexpr float kAcceptLabelScale = 0.9f;

// Draw order among the screen's own children: the game bars, the bubble and the flying rewards lie
// above the waiting circle, which lies above the buttons; the title and rewards bars stay at 0.
constexpr int kNaviZ = 50;
constexpr int kBarSpriteZ = 5;
constexpr int kBarLabelZ = 15;
constexpr int kBagZ = 15;
constexpr int kBagPictureZ = 5;
constexpr int kButtonZ = 20;
constexpr int kButtonLabelZ = 15;
constexpr int kButtonIconZ = 16;
constexpr int kWaitZ = 40;
constexpr int kWaitLabelZ = 10;
constexpr int kBubbleZ = 50;
constexpr int kFlightZ = 50;
constexpr float kFlightGlobalZ = 3.f;
constexpr int kButtonPriority = -3;
// The value this screen passes to both lock and unlock of its buttons.
constexpr int kScreenLock = -1;

// Timing, seconds.
constexpr float kStartDelay = 0.3f;
constexpr float kNaviInDelay = 0.1f;
constexpr float kBarGrowScale = 1.45f;
constexpr float kBarGrow = 0.25f;
constexpr float kBarSettle = 0.125f;
constexpr float kRewardsLag = 0.125f;
constexpr float kSettleDelay = 0.2f;
constexpr float kButtonGrow = 0.3f;
constexpr float kSettleShrinkDelay = 0.2f;
constexpr float kXPAt = 0.5f;
// The first step counts from the press, the later ones from the step before. The XP starts kXPAt =
// 0.5 s after the press, so 2.1 and 1.1 leave it the same 1.6 s or 0.6 s that the other bags get.
// A change of kXPAt has to be carried into both.
constexpr float kBagStepOn = 2.1f;
constexpr float kBagStepOff = 1.1f;
constexpr float kLaterStepOn = 1.6f;
constexpr float kLaterStepOff = 0.6f;
constexpr float kBagShrink = 1.6f;
constexpr float kPulseDelay = 0.2f;
constexpr float kPulseGrow = 0.165f;
constexpr float kPulseScale = 1.2f;
constexpr float kPulseShrink = 0.33f;
constexpr float kXPStep = 0.2f;
constexpr float kFoldTime = 0.3f;
// Two folds of kFoldTime run one after the other, 0.3 + 0.3, so the buttons come as the second bar
// has closed.
constexpr float kButtonsAfterFold = 0.6f;
constexpr float kInvitationAfterFold = 0.9f;
constexpr float kAvatarDrop = 1.4f;
constexpr float kBubbleDrop = 0.75f;
constexpr float kAvatarMove = 0.3f;
constexpr float kShiftMove = 0.2f;
// Counts the first number, which is set at once, as well as those set by the scheduler.
constexpr int kWaitLabelRuns = 22;
constexpr float kLeaveShrinkDelay = 0.1f;
constexpr float kLeaveShrink = 0.3f;
constexpr float kEnemyShrink = 0.4f;
constexpr float kOwnReturnDelay = 0.2f;
constexpr float kOwnReturn = 0.4f;
constexpr float kLeaveAnimationSpeed = 2.f;
/// The way out waits at most this long past the avatar's pass for its completion.
constexpr float kLeaveFallbackMargin = 0.5f;

constexpr const char* kXPBagPicture = "mp/game/Bag.png";
constexpr const char* kXPBagOffPicture = "mp/game/disabled/Bag.png";
constexpr const char* kCoinsBagPicture = "payment/coins1.png";
constexpr const char* kCoinsBagOffPicture = "mp/game/disabled/CoinsBag.png";
constexpr const char* kEnergyBagPicture = "ui/Icon_Energy.png";
constexpr const char* kEnergyBagOffPicture = "mp/game/disabled/Berry.png";
constexpr const char* kGreenButton = "game/Btn_Green.png";
constexpr const char* kPinkButton = "game/Btn_Pink.png";
constexpr const char* kBerryPicture = "icons/Berry.png";
constexpr const char* kWaitPicture = "mp/game/waiting_circle.png";
constexpr const char* kNutPicture = "game/Icon_Nut.png";
constexpr const char* kCoinPicture = "ui/QuizCoin.png";
constexpr const char* kButtonSound = "button_positive";

// Keys of the screen's one-shot and repeating callbacks.
constexpr const char* kStartKey = "startAnimationResultscreen";
constexpr const char* kNaviInKey = "slideNaviIn";
constexpr const char* kPayXPKey = "payXP";
constexpr const char* kPayCoinsKey = "payCoins";
constexpr const char* kPayEnergyKey = "payEnergy";
constexpr const char* kFoldTitleKey = "foldTitle";
constexpr const char* kFoldRewardsKey = "foldRewards";
constexpr const char* kButtonsKey = "showButtons";
constexpr const char* kUnlockNaviKey = "unlockNavi";
constexpr const char* kInvitationKey = "showInv";
constexpr const char* kWaitLabelKey = "waitLabel";
constexpr const char* kLeaveKey = "leaveResultscreen";
constexpr const char* kLeaveFallbackKey = "leaveFallback";

// An empty name means silence. The name is read without a null check, so it must point to a
// string.
void play(const char* sound) {
    if (*sound) vn::SoundEngine::play(sound, false, 1.f);
}

// Real seconds that one pass of the avatar's current animation takes: its duration divided by the
// playing speed, so 2 s at speed 2 give 1 s. The floor of 0.01 keeps a stopped avatar from causing
// a division by zero, and the absolute value lets a negative speed count like a positive one.
float passSeconds(const Avatar* avatar) {
    const float scale = std::max(0.01f, std::abs(avatar->getTimeScale()));
    return avatar->getCurrentAnimationDuration(0) / scale;
}
}  // namespace

MultiplayerResultscreen* MultiplayerResultscreen::create(int own, int enemy) {
    return engine::createAutoreleased<MultiplayerResultscreen>(own, enemy);
}

// Lays out the screen from top to bottom, each piece placed from one made before it, so the order
// matters: the rewards bar hangs from the title bar, the buttons from the settle button's height,
// the circle and the bubble from the rematch button. A missing background for either bar, or a
// missing berry, is tolerated; a missing bag, button, circle, bubble or outcome label makes init
// fail.
bool MultiplayerResultscreen::init(int own, int enemy) {
    using namespace engine;
    if (!Node::init()) return false;
    _ownPoints = own;
    _enemyPoints = enemy;
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    const float bar = kBarShare * h;
    setContentSize(Size(w, h));

    _navi = duel::createLockedGameBars();
    if (!_navi) return false;
    addChild(_navi, kNaviZ, Navi::kNaviName);
    _playRestart = false;

    _titleBar = Node::create();
    if (Sprite* green = duel::createStretchedSprite("game/Bar_Green_Middle.png", Size(w, bar))) {
        _titleBar->addChild(green, kBarSpriteZ, Utils::kPictureName);
    }
    _outcomeLabel = Label::createWithTTF(kInitialOutcomeText, GAME_FONT, kOutcomeFontShare * bar);
    if (!_outcomeLabel) return false;
    _outcomeLabel->setColor(Color3B::WHITE);
    _outcomeLabel->setPosition(Vec2(0.f, kOutcomeYShare * bar));
    _titleBar->addChild(_outcomeLabel, kBarLabelZ, kOutcomeLabelName);
    _titleBar->setPosition(Vec2(w / 2.f, h / 2.f));
    // Flat and hidden: startAnimation shows the bar and unfolds it along y. The rewards bar below
    // starts the same way.
    _titleBar->setScaleY(0.f);
    _titleBar->setVisible(false);
    addChild(_titleBar, 0, kTitleBarName);

    _rewardsBar = Node::create();
    if (Sprite* brown = duel::createStretchedSprite("game/Bar2_Top.png", Size(w, bar))) {
        _rewardsBar->addChild(brown, 0, Utils::kPictureName);
    }
    _rewardsBar->setContentSize(Size(w, bar));
    _rewardsBar->setPosition(Vec2(w / 2.f, _titleBar->getPositionY() - kRewardsDrop * bar));
    _rewardsBar->setScaleY(0.f);
    _rewardsBar->setVisible(false);
    addChild(_rewardsBar, 0, kRewardsBarName);
    _xpBag = _makeBag(kXPBagPicture, kXPBagOffPicture, bar);
    _coinsBag = _makeBag(kCoinsBagPicture, kCoinsBagOffPicture, bar);
    _energyBag = _makeBag(kEnergyBagPicture, kEnergyBagOffPicture, bar);
    if (!_xpBag || !_coinsBag || !_energyBag) return false;
    // The bags lie around the bar's origin, with the coins bag left in the middle at 0. A coins
    // bag 100 wide puts the other two at -125 and 125.
    const float step = kBagSpacing * _coinsBag->getContentSize().width;
    _xpBag->setPosition(Vec2(-step, 0.f));
    _energyBag->setPosition(Vec2(step, 0.f));
    _rewardsBar->addChild(_xpBag, kBagZ, kXPBagName);
    _rewardsBar->addChild(_coinsBag, kBagZ, kCoinsBagName);
    _rewardsBar->addChild(_energyBag, kBagZ, kEnergyBagName);

    _settleButton = _makeButton(kGreenButton, kSettleText, &MultiplayerResultscreen::quitMultiplayer);
    _rematchButton = _makeButton(kGreenButton, kRematchText, &MultiplayerResultscreen::anotherOne);
    _overviewButton = _makeButton(kPinkButton, kOverviewText, &MultiplayerResultscreen::giveRewards);
    if (!_settleButton || !_rematchButton || !_overviewButton) return false;
    // The buttons are scaled to 0 by now, but the content size ignores the scale, so bh is the
    // full height. The centres come to 0.9 bh for settle, 1.9 bh for rematch and 1.9 - 1.1 = 0.8
    // bh for overview. Settle and overview nearly coincide, which works because settle has shrunk
    // away before overview appears.
    const float bh = _settleButton->getContentSize().height;
    _settleButton->setPosition(Vec2(w / 2.f, kSettleYShare * bh));
    _rematchButton->setPosition(Vec2(w / 2.f, kRematchYShare * bh));
    _overviewButton->setPosition(Vec2(w / 2.f, _rematchButton->getPositionY() - kOverviewDrop * bh));
    _rematchButton->setVisible(false);
    _overviewButton->setVisible(false);
    addChild(_settleButton, kButtonZ, kSettleButtonName);
    addChild(_rematchButton, kButtonZ, kRematchButtonName);
    addChild(_overviewButton, kButtonZ, kOverviewButtonName);
    if (Node* berry = Utils::createNodeWithSprite(kBerryPicture, Size(0.f, kBerryIconShare * bh), Vec2::ANCHOR_MIDDLE)) {
        _rematchButton->getContent()->addChild(berry, kButtonIconZ, "icon");
    }
    // Called again although the button already has this text: only now is the berry there, and
    // this call centres text and berry together.
    _setRematchLabel(kRematchText, 1.f);

    _waitCountdown = kWaitSeconds;
    const float circle = kWaitCircleShare * w;
    _waitNode = Utils::createNodeWithSprite(kWaitPicture, Size(circle, circle), Vec2::ANCHOR_MIDDLE);
    if (!_waitNode) return false;
    // Only the picture turns, one round in 1.5 s. The label is a child of the holder, not of the
    // picture, so the number stays upright.
    if (Node* picture = _waitNode->getChildByName(Utils::kPictureName)) {
        picture->runAction(RepeatForever::create(RotateBy::create(kTurnTime, 360.f)));
    }
    const Size waitSize = _waitNode->getContentSize();
    if (Label* label = Utils::createLabel("", kWaitFontShare * waitSize.width)) {
        label->setPosition(Vec2(waitSize.width / 2.f, waitSize.height / 2.f));
        _waitNode->addChild(label, kWaitLabelZ, kLabelName);
    }
    // Where the rematch button stands: the circle takes its place while the wait runs.
    _waitNode->setPosition(_rematchButton->getPosition());
    _waitNode->setVisible(false);
    addChild(_waitNode, kWaitZ, kWaitNodeName);

    const Size bubble(kBubbleWidthShare * w, kBubbleHeightShare * h);
    _bubble = Utils::createSpeechBubble("", bubble, bubble.width / kBubbleFontDivisor);
    if (!_bubble) return false;
    // The bubble is placed by its left edge, hence the half width taken off the middle of the
    // screen.
    _bubble->setPosition(Vec2(w / 2.f - bubble.width / 2.f, _rematchButton->getPositionY() + kBubbleRaise * bh));
    if (Utils::isWidescreen() && _bubble->getLabel()) _bubble->getLabel()->setScale(kWidescreenBubbleText);
    _bubble->setVisible(false);
    addChild(_bubble, kBubbleZ, kBubbleName);
    return true;
}

// One bag made of two pictures on top of each other, coloured and disabled, of which _setBag shows
// one. Both are centred on the bag's origin, so the bag's position is also its centre, which
// _bagCentre relies on. Returns null if either picture can't be made.
Node* MultiplayerResultscreen::_makeBag(const char* picture, const char* disabledPicture, float height) {
    Node* bag = Node::create();
    Node* on = Utils::createNodeWithSprite(picture, Size(0.f, height), Vec2::ANCHOR_MIDDLE);
    Node* off = Utils::createNodeWithSprite(disabledPicture, Size(0.f, height), Vec2::ANCHOR_MIDDLE);
    if (!bag || !on || !off) return nullptr;
    bag->setContentSize(on->getContentSize());
    bag->addChild(on, 0, kBagOnTag);
    bag->addChild(off, kBagPictureZ, kBagOffTag);
    off->setVisible(false);
    return bag;
}

// Builds a button whose press calls the given method of this screen. The text size follows the
// content's real width, read back after the picture was made, not the box asked for. If the label
// can't be made the button comes without text, which _setRematchLabel and getRematchLabel allow
// for.
Button* MultiplayerResultscreen::_makeButton(const char* picture, const std::string& text,
                                             void (MultiplayerResultscreen::*click)()) {
    const Size box(kButtonWidthShare * DISPLAY_WIDTH, kButtonHeightShare * kBarShare * DISPLAY_HEIGHT);
    Node* content = Utils::createNodeWithSprite(picture, box, Vec2::ANCHOR_MIDDLE);
    if (!content) return nullptr;
    const Size size = content->getContentSize();
    if (engine::Label* label = Utils::createLabel(text, size.width / kButtonFontDivisor)) {
        label->setColor(engine::Color3B::WHITE);
        label->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
        content->addChild(label, kButtonLabelZ, kLabelName);
    }
    Button* button = Button::create([this, click] { (this->*click)(); }, content,
                                    Button::PressBehaviour{Button::PRESS_SCALE, 0.1f, 1.15f, nullptr}, kButtonPriority);
    // Starts at nothing; startAnimation or _showButtons grows it to 1.
    if (button) button->setScale(0.f);
    return button;
}

// Needs the screen to be a child of the match. Under another parent _game is null: the avatars are
// left alone, and presses on rematch and overview do nothing.
void MultiplayerResultscreen::onEnter() {
    Node::onEnter();
    _game = dynamic_cast<MultiplayerGame*>(getParent());
    const Avatar* own = _game ? _game->getPlayerAvatar() : nullptr;
    const float ownHeight = own ? own->getAvatarSize().height : 0.f;
    const float top = _bubble->getPositionY() + kBubbleRaise * _bubble->getContentSize().height;
    // How far the avatars rise to make room for the bubble: the distance between the level just
    // above the bubble and a level worked out from the own avatar's height, cut to whole points.
    // The absolute value keeps the shift from pointing down. Without an avatar its height counts
    // as 0.
    _shift = Vec2(0.f, static_cast<float>(std::abs(static_cast<int>(
                           top - (kAvatarStandShare * DISPLAY_HEIGHT - kAvatarHeadShare * ownHeight)))));
}

// --- outcome ---------------------------------------------------------------------------------------

void MultiplayerResultscreen::setPoints(int own, int enemy) {
    _navi->updateGUI();
    _ownPoints = own;
    _enemyPoints = enemy;
    const DuelPayout::Pay pay = DuelPayout::payFor(own, enemy);
    _outcomeLabel->setString(DuelPayout::titleFor(pay.outcome));
    _outcomeLabel->setScale(pay.outcome == DuelPayout::Outcome::ConnectionLost ? kLostTitleScale : 1.f);
    _setBag(_xpBag, pay.xpOn);
    _setBag(_coinsBag, pay.coinsOn);
    _setBag(_energyBag, pay.energyOn);

    Avatar* mine = _game ? _game->getPlayerAvatar() : nullptr;
    Avatar* theirs = _game ? _game->getEnemyAvatar() : nullptr;
    switch (pay.outcome) {
        // Only the opponent is reset here; the own avatar keeps the state it is in.
        case DuelPayout::Outcome::ConnectionLost:
            if (theirs) theirs->setDefaultState();
            break;
        case DuelPayout::Outcome::Won:
            if (mine) mine->setPositiveState();
            if (theirs) theirs->setNegativeState(true);
            break;
        case DuelPayout::Outcome::Lost:
            if (mine) mine->setNegativeState(true);
            if (theirs) theirs->setPositiveState();
            break;
        case DuelPayout::Outcome::Draw:
            if (mine) mine->setDefaultState();
            if (theirs) theirs->setDefaultState();
            break;
    }
}

void MultiplayerResultscreen::_setBag(Node* bag, bool on) {
    if (Node* picture = bag->getChildByTag(kBagOnTag)) picture->setVisible(on);
    if (Node* picture = bag->getChildByTag(kBagOffTag)) picture->setVisible(!on);
}

// Brings the screen in. The game bars are hidden, begin to slide at 0.3 s and become visible at
// 0.4 s. The title bar overshoots to 1.45 of its height and settles by 0.25 + 0.125 = 0.375 s; the
// rewards bar does the same 0.125 s later, so it rests at 0.5 s, just when the settle button
// reaches full size (0.2 + 0.3).
void MultiplayerResultscreen::startAnimation() {
    using namespace engine;
    play(DuelPayout::soundFor(_ownPoints, _enemyPoints));
    _navi->setVisible(false);
    scheduleOnce(
        [this](float) {
            _navi->slideInTop(false);
            scheduleOnce([this](float) { _navi->setVisible(true); }, kNaviInDelay, kNaviInKey);
        },
        kStartDelay, kStartKey);
    auto pop = [](Node* bar, float delay) {
        bar->runAction(Sequence::create(DelayTime::create(delay), Show::create(),
                                        ScaleTo::create(kBarGrow, 1.f, kBarGrowScale),
                                        ScaleTo::create(kBarSettle, 1.f, 1.f)));
    };
    pop(_titleBar, 0.f);
    pop(_rewardsBar, kRewardsLag);
    _settleButton->runAction(
        Sequence::create(DelayTime::create(kSettleDelay), Show::create(), ScaleTo::create(kButtonGrow, 1.f)));
}

// --- payout ---------------------------------------------------------------------------------------

Vec2 MultiplayerResultscreen::_bagCentre(const Node* bag) const {
    return bag->getParent()->convertToWorldSpace(bag->getPosition());
}

// The settle button: pays out, once, and plans everything that follows. All times count from the
// press. With all three bags on, XP flies at 0.5 s, coins at 2.1, energy at 2.1 + 1.6 = 3.7, the
// title folds at 5.3, the rewards bar at 5.6, the buttons come at 5.9 and the text of an
// invitation at 6.2. With all bags off the steps shorten to 1.1, 1.7, 2.3, 2.6, 2.9 and 3.2 s.
void MultiplayerResultscreen::quitMultiplayer() {
    using namespace engine;
    if (_paid) return;
    _paid = true;
    _settleButton->lock(kScreenLock);
    _settleButton->runAction(Sequence::create(DelayTime::create(kSettleShrinkDelay), ScaleTo::create(kButtonGrow, 0.f)));

    const DuelPayout::Pay pay = DuelPayout::payFor(_ownPoints, _enemyPoints);
    // Read before the payout is saved: the counters start from the old totals and climb as the
    // rewards land. Read afterwards, they would count the rewards twice.
    _coinsShown = User::getCoins();
    _energyShown = User::getEnergy();
    const int berries = DuelPayout::save(pay);

    // The callbacks run long after this method has returned, so each holds its own copy of pay.
    scheduleOnce([this, pay](float) { _payXP(pay); }, kXPAt, kPayXPKey);
    const float c = pay.xpOn || _playRestart ? kBagStepOn : kBagStepOff;
    scheduleOnce([this, pay](float) { _payCoins(pay); }, c, kPayCoinsKey);
    const float f = pay.coinsOn || _playRestart ? kLaterStepOn : kLaterStepOff;
    scheduleOnce([this, pay, berries](float) { pay.energyOn ? _payEnergy(berries) : _shrinkBag(_energyBag); }, c + f,
                 kPayEnergyKey);
    const float r = pay.energyOn || _playRestart ? kLaterStepOn : kLaterStepOff;
    const float t = c + f + r;

    scheduleOnce([this](float) { _titleBar->runAction(ScaleTo::create(kFoldTime, 1.f, 0.f)); }, t, kFoldTitleKey);
    scheduleOnce([this](float) { _rewardsBar->runAction(ScaleTo::create(kFoldTime, 1.f, 0.f)); }, t + kFoldTime,
                 kFoldRewardsKey);
    _rematchButton->unlock(kScreenLock);
    _overviewButton->unlock(kScreenLock);

    // The invitation and the avatars' way down are as they stand at the press.
    const bool invited = _showInvitation;
    // The way down is 0.14 of the screen's height. With an invitation the avatars stop 0.75 of a
    // bubble height higher, which leaves room for the bubble.
    const float drop = -kAvatarDrop * kBarShare * DISPLAY_HEIGHT +
                       (invited ? kBubbleDrop * _bubble->getContentSize().height : 0.f);
    for (Avatar* avatar : {_game ? _game->getPlayerAvatar() : nullptr, _game ? _game->getEnemyAvatar() : nullptr}) {
        if (avatar) avatar->setDefaultState();
    }
    const float buttonsAt = t + kButtonsAfterFold;
    scheduleOnce(
        [this, drop](float) {
            _showButtons();
            _moveAvatars(Vec2(0.f, drop), kAvatarMove);
        },
        buttonsAt, kButtonsKey);
    // The bars were made locked and open for touches together with the buttons, so nobody can walk
    // off through them while the payout still runs.
    scheduleOnce([this](float) { _navi->unlockNavi(); }, buttonsAt, kUnlockNaviKey);
    if (invited) {
        scheduleOnce(
            [this](float) {
                _setBubbleText(kInvitedText);
                _setRematchLabel(kAcceptText, kAcceptLabelScale);
                _bubble->setVisible(true);
            },
            t + kInvitationAfterFold, kInvitationKey);
    }
}

// Sends pay.xp nuts from the bag to the middle of the XP bar, or to the top left corner if there
// is no bar. Each nut adds one point to what the bar shows at that moment, so the display needs no
// counter of its own. The value itself was saved at the press.
void MultiplayerResultscreen::_payXP(const DuelPayout::Pay& pay) {
    using namespace engine;
    if (!pay.xpOn) {
        _shrinkBag(_xpBag);
        return;
    }
    ExpBar* bar = _navi->getExpBar();
    const Vec2 to = bar && bar->getParent()
                        ? bar->getParent()->convertToWorldSpace(bar->getPosition() +
                                                                Vec2(bar->getContentSize().width / 2.f,
                                                                     bar->getContentSize().height / 2.f))
                        : Vec2(0.f, DISPLAY_HEIGHT);
    CallFunc* perItem = CallFunc::create([bar] {
        if (bar) bar->updateXP(static_cast<int>(bar->getXp()) + 1, kXPStep, 0.f);
        play("levelup_energy");
    });
    Node* bag = _xpBag;
    CallFunc* done = CallFunc::create([this, bag] { _popBag(bag); });
    Utils::getBezierMoney(this, _bagCentre(_xpBag), to, pay.xp, perItem, done, kNutPicture,
                          Size(0.f, kBarShare * DISPLAY_HEIGHT), kFlightZ, kFlightGlobalZ);
}

void MultiplayerResultscreen::_payCoins(const DuelPayout::Pay& pay) {
    using namespace engine;
    if (!pay.coinsOn) {
        _shrinkBag(_coinsBag);
        return;
    }
    Node* icon = _navi->getCoinsNode();
    const Vec2 to = icon ? icon->convertToWorldSpace(Vec2(icon->getContentSize().width / 2.f,
                                                          icon->getContentSize().height / 2.f))
                         : Vec2(DISPLAY_WIDTH, DISPLAY_HEIGHT);
    // The coins shrink or grow to the counter icon's size on their way; without an icon they keep
    // the height of a bar.
    const Size end = icon ? Utils::getScaledSizeOfNode(icon) : Size(0.f, kBarShare * DISPLAY_HEIGHT);
    CallFunc* perItem = CallFunc::create([this] {
        ++_coinsShown;
        _navi->updateGUI(_energyShown, _coinsShown);
        play("levelup_coins");
    });
    Node* bag = _coinsBag;
    CallFunc* done = CallFunc::create([this, bag] { _popBag(bag); });
    Utils::getBezierMoney(this, _bagCentre(_coinsBag), to, pay.coins, perItem, done, kCoinPicture,
                          Size(0.f, kBarShare * DISPLAY_HEIGHT), kFlightZ, kFlightGlobalZ, end);
}

// Unlike XP and coins this is a single flight however many berries were won: they are added to the
// counter in one go when the picture lands. The coins are passed along unchanged because updateGUI
// sets both counters.
void MultiplayerResultscreen::_payEnergy(int berries) {
    using namespace engine;
    Node* icon = nullptr;
    if (Button* counter = _navi->getEnergyButton()) icon = counter->getContent()->getChildByName("energyIcon");
    const Vec2 to = icon ? icon->convertToWorldSpace(Vec2(icon->getContentSize().width / 2.f,
                                                          icon->getContentSize().height / 2.f))
                         : Vec2(0.f, DISPLAY_HEIGHT);
    CallFunc* perItem = CallFunc::create([this, berries] {
        _energyShown += berries;
        _navi->updateGUI(_energyShown, _coinsShown);
        play("levelup_energy");
    });
    Node* bag = _energyBag;
    CallFunc* done = CallFunc::create([this, bag] { _popBag(bag); });
    Utils::getBezierMoney(this, _bagCentre(_energyBag), to, 1, perItem, done, kEnergyBagPicture,
                          Size(0.f, kBarShare * DISPLAY_HEIGHT), kFlightZ, kFlightGlobalZ);
}

// The farewell of a bag that paid out: a short swell, then gone, 0.2 + 0.165 + 0.33 = 0.695 s in
// all. A bag that is off skips the swell and goes through _shrinkBag.
void MultiplayerResultscreen::_popBag(Node* bag) {
    using namespace engine;
    bag->runAction(Sequence::create(DelayTime::create(kPulseDelay), ScaleTo::create(kPulseGrow, kPulseScale),
                                    ScaleTo::create(kPulseShrink, 0.f), Hide::create()));
}

void MultiplayerResultscreen::_shrinkBag(Node* bag) {
    bag->runAction(engine::EaseExponentialOut::create(engine::ScaleTo::create(kBagShrink, 0.f)));
}

void MultiplayerResultscreen::_showButtons() {
    using namespace engine;
    // From here on setRestart may move the avatars and show the bubble, and _resetInvState may
    // bring the rematch button back. Before this point either would disturb the payout.
    _buttonsShown = true;
    for (Button* button : {_rematchButton, _overviewButton}) {
        button->setVisible(true);
        button->runAction(ScaleTo::create(kButtonGrow, 1.f));
    }
}

void MultiplayerResultscreen::_moveAvatars(const Vec2& by, float duration) {
    if (!_game) return;
    for (Avatar* avatar : {_game->getPlayerAvatar(), _game->getEnemyAvatar()}) {
        if (avatar) avatar->runAction(engine::MoveBy::create(duration, by));
    }
}

// The moves are relative, so the same direction twice would push the avatars further each time;
// _shifted lets only a change through. Callers can therefore ask for a state without knowing the
// present one.
void MultiplayerResultscreen::_shiftAvatars(bool up) {
    if (_shifted == up) return;
    _shifted = up;
    _moveAvatars(up ? _shift : Vec2(-_shift.x, -_shift.y), kShiftMove);
}

// --- rematch ----------------------------------------------------------------------------------------

std::string MultiplayerResultscreen::getRematchLabel() const {
    auto* label = _rematchButton->getContent()->getChildByName<engine::Label>(kLabelName);
    return label ? label->getString() : std::string();
}

// Sets the text and centres it with the berry, scale being the largest allowed. On a button 400
// wide with a berry of 50 the text has 0.85 × 400 - 1.2 × 50 = 280. A text 350 wide is scaled to
// 0.8, starts at 200 - (280 + 60) / 2 = 30, and the berry's centre falls on 30 + 280 + 35 = 345,
// its right edge 30 from the button's end.
void MultiplayerResultscreen::_setRematchLabel(const std::string& text, float scale) {
    Node* content = _rematchButton->getContent();
    auto* label = content->getChildByName<engine::Label>(kLabelName);
    if (!label) return;
    label->setString(text);
    // Text and berry keep inside the button: a long text gets smaller.
    const Size size = content->getContentSize();
    Node* berry = content->getChildByName("icon");
    const float room = kButtonTextShare * size.width - (berry ? kBerrySpan * berry->getContentSize().width : 0.f);
    const float width = label->getContentSize().width;
    // An empty text has width 0 and takes the wanted scale, which avoids the division.
    label->setScale(width > 0.f ? std::min(scale, room / width) : scale);
    if (!berry) return;
    // The text, then the berry, centred together on the button.
    const float shown = Utils::getScaledSizeOfNode(label).width;
    const float berryWidth = berry->getContentSize().width;
    const float left = size.width / 2.f - 0.5f * (shown + kBerrySpan * berryWidth);
    label->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    label->setPosition(Vec2(left, size.height / 2.f));
    berry->setPosition(Vec2(left + shown + kBerryGap * berryWidth, size.height / 2.f));
}

void MultiplayerResultscreen::_setBubbleText(const std::string& text) {
    engine::Label* label = _bubble->getLabel();
    if (!label) return;
    label->setString(text);
    // The lines keep inside the bubble: a text that needs more lines than fit gets a smaller font.
    const float room = kBubbleTextShare * _bubble->getContentSize().height / label->getScale();
    // The first call remembers the label's original size and later calls start from it again.
    // Otherwise a long text would leave every shorter one after it small.
    float size = _bubbleFontSize > 0.f ? _bubbleFontSize : label->getFontSize();
    _bubbleFontSize = size;
    label->setFontSize(size);
    // Goes down in steps of a tenth, 30, 27, 24.3 and so on, until the lines fit. The limit is
    // tested before the step, so the last size can end slightly under 8, but stays above 7.2.
    while (static_cast<float>(label->getLineCount()) * label->getLineHeight() > room && size > kSmallestBubbleFont) {
        size *= kBubbleFontStep;
        label->setFontSize(size);
    }
}

// The rematch button. Without energy it only opens the energy popup; otherwise the match decides
// what the press means and this screen shows the result. No energy is taken here.
void MultiplayerResultscreen::anotherOne() {
    if (_leaving || !_game) return;
    if (User::getEnergy() < 1) {
        _navi->addEnergy();
        DialogBase* popup = _navi->getEnergyPopup();
        if (popup && _bubble->isVisible()) {
            _bubble->setVisible(false);
            Navi* navi = _navi;
            Speechbubble* bubble = _bubble;
            // The bubble is out of the way while the popup is open and returns when it closes.
            // This callback also has to call the bars' own close handler, as the popup is given a
            // new callback here.
            popup->setCloseCallback([navi, bubble] {
                navi->paymentPopupCloseCallback();
                bubble->setVisible(true);
            });
        }
        return;
    }
    switch (_game->pressRematch()) {
        case MultiplayerGame::RematchPress::Ignored:
            return;
        case MultiplayerGame::RematchPress::SearchNewMatch:
            play(kButtonSound);
            vn::MultiplayerModule::connectMp(_invitations > 0);
            return;
        // The opponent had already asked, so this press agrees: the wait starts, and bubble and
        // avatars stay as they are.
        case MultiplayerGame::RematchPress::AgreementSent:
            play(kButtonSound);
            _setInvState();
            return;
        case MultiplayerGame::RematchPress::RequestSent:
            play(kButtonSound);
            _setInvState();
            _setBubbleText(kRequestSentText);
            _bubble->setVisible(true);
            _shiftAvatars(true);
            return;
    }
}

// Swaps the rematch button for the waiting circle and counts down in it. The count is display only
// and stops at 0 by itself; the end of the wait is reported through onWaitExpired.
void MultiplayerResultscreen::_setInvState() {
    _rematchButton->setVisible(false);
    _waitNode->setVisible(true);
    auto tick = [this](float) {
        if (auto* label = _waitNode->getChildByName<engine::Label>(kLabelName)) {
            label->setString(Utils::intToString(std::max(_waitCountdown, 0)));
        }
        --_waitCountdown;
    };
    tick(0.f);
    // The first number was set by the direct call above. The repeat count of 20 gives 21 further
    // runs, one a second from the first second on, which makes the 22 of kWaitLabelRuns.
    schedule(tick, 1.f, kWaitLabelRuns - 2, 1.f, kWaitLabelKey);
}

void MultiplayerResultscreen::_resetInvState() {
    unschedule(kWaitLabelKey);
    _setRematchLabel(kNewDuelText, 1.f);
    _bubble->setVisible(false);
    // A reset can also come before the payout is over or on the way out, and then the button has
    // to stay hidden.
    _rematchButton->setVisible(_buttonsShown && !_leaving);
    _waitNode->setVisible(false);
}

void MultiplayerResultscreen::onWaitExpired() {
    // Closed ahead of the reset: the popup's close callback may show the bubble again, and
    // _resetInvState then hides it.
    if (_navi->isEnergyPopupActive()) _navi->getEnergyPopup()->close();
    if (_game) _game->triggerMPNotification();
    _resetInvState();
    _shiftAvatars(false);
    _showInvitation = false;
}

// The opponent asks for a rematch or no longer does. Until the buttons are shown only the flag and
// the label change; quitMultiplayer reads the flag at its press and plans the bubble from it.
// Afterwards a request raises avatars and bubble at once, and its withdrawal undoes both and ends
// a running wait.
void MultiplayerResultscreen::setRestart(bool asked) {
    _showInvitation = asked;
    if (!_buttonsShown) {
        _setRematchLabel(asked ? kAcceptText : kNewDuelText, asked ? kAcceptLabelScale : 1.f);
        return;
    }
    if (asked) {
        _shiftAvatars(true);
        _setBubbleText(kInvitedText);
        _setRematchLabel(kAcceptText, kAcceptLabelScale);
        _bubble->setVisible(true);
        return;
    }
    _resetInvState();
    _shiftAvatars(false);
    if (_game) _game->triggerMPNotification();
}

void MultiplayerResultscreen::updateInvitations(int invitations) {
    _invitations = invitations;
    // Any open invitation, from this opponent or another, comes first, so the button offers to
    // accept even if the opponent has left.
    if (invitations > 0 || _showInvitation) {
        _setRematchLabel(kAcceptText, kAcceptLabelScale);
    } else if (_game && _game->getRestartEnemyLeft()) {
        _setRematchLabel(kNewDuelText, 1.f);
    } else {
        _setRematchLabel(kRematchText, 1.f);
    }
}

// --- leaving ----------------------------------------------------------------------------------------

void MultiplayerResultscreen::giveRewards() {
    using namespace engine;
    if (_leaving || !_game) return;
    _leaving = true;
    play(kButtonSound);
    _game->pressLeave();
    for (Button* button : {_rematchButton, _overviewButton}) {
        button->lock(kScreenLock);
        button->runAction(Sequence::create(DelayTime::create(kLeaveShrinkDelay), ScaleTo::create(kLeaveShrink, 0.f)));
    }
    unschedule(kWaitLabelKey);
    _waitNode->setVisible(false);
    _bubble->setVisible(false);

    scheduleOnce(
        [this](float) {
            if (Avatar* theirs = _game->getEnemyAvatar()) theirs->runAction(ScaleTo::create(kEnemyShrink, 0.f));
            Avatar* mine = _game->getPlayerAvatar();
            if (!mine) {
                _leave();
                return;
            }
            // Stops a shift or drop that may still be running, since a relative move alongside the
            // MoveTo below would throw the avatar off its place.
            mine->stopAllActions();
            mine->setDefaultState();
            mine->setTimeScale(kLeaveAnimationSpeed);
            mine->runAction(Sequence::create(
                DelayTime::create(kOwnReturnDelay),
                Spawn::create(MoveTo::create(kOwnReturn, mine->getDefaultPosition()),
                              ScaleTo::create(kOwnReturn, mine->getDefaultScale()))));
            // The scene changes when the avatar's animation has completed a pass. The timer below
            // covers the case that no completion is reported: it is worked out after state and
            // speed are set, so a 2 s animation at speed 2 gives 1 + 0.5 = 1.5 s.
            mine->setCompleteListener([this](int, const std::string&, int) { _leave(); });
            scheduleOnce([this](float) { _leave(); }, passSeconds(mine) + kLeaveFallbackMargin, kLeaveFallbackKey);
        },
        kLeaveDelay, kLeaveKey);
}

// Can be reached from the avatar's completion and from the fallback timer; _left lets the first
// one through, and the other is then cancelled.
void MultiplayerResultscreen::_leave() {
    if (_left || !_game) return;
    _left = true;
    unschedule(kLeaveFallbackKey);
    if (Avatar* mine = _game->getPlayerAvatar()) mine->setCompleteListener(nullptr);
    engine::Scene* next = nullptr;
    if (_playRestart) {
        next = MultiplayerGame::create(_game->getIconUrlPlayer(), _game->getIconUrlOpponent(), false);
    } else {
        // A match against an NPC skips the disconnect; otherwise the connection is ended before
        // the lobby is built.
        if (!_game->isNPCMatch()) vn::MultiplayerModule::disconnectMp();
        next = Lobby::create();
    }
    if (!next) {
        VQ_ERROR("Duel: the scene after the duel could not be made.");
        return;
    }
    engine::Director::getInstance()->replaceScene(next);
}
