/*
 * Shows the end of a round as a small state machine: a first screen with the nuts won, a berry
 * game for good rounds, and a second screen that pays out. The round's result has to be reported
 * through setInformation and addExtraReward before startAnimation, which reads the nuts and earned
 * bonuses to time its actions. quitFirstScreen then leads to the second screen, directly or
 * through the berry game and quitSlotGame, and _giveUp pays once through ResultPayout. A bought
 * replay instead goes through rollbackToDefault back to the first state, keeping the best nut
 * count.
 */
#include "quiz/ResultScreen.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/ExpBar.h"
#include "foundation/FeedbackEffect.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Lobby.h"
#include "lobby/Quests.h"
#include "platform/SoundEngine.h"
#include "quiz/GameBase.h"
#include "quiz/LevelupScene.h"
#include "quiz/ResultPayout.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
// Layout, as shares of the screen (W, H) or of the named node.
constexpr float kButtonHeightShare = 0.101f;
constexpr float kButtonFontShare = 0.45f;
constexpr float kButtonTextRoom = 0.86f;  // of the button's width, for its text
constexpr float kButtonLabelY = 0.55f;
constexpr float kReplayCoinShare = 0.7f;
constexpr float kReplayY = 1.75f;
constexpr float kReplayCoinGap = 0.15f;
constexpr float kReplayFit = 0.9f;
constexpr float kContinueY = 0.65f;
constexpr float kPerfectContinueY = 0.65f;
constexpr float kNutRowMaxShare = 0.125f;
constexpr float kBonusRowAboveReplay = 1.25f;
constexpr float kBonusRowAboveReplayReplay = 1.45f;
constexpr float kNutRowAboveBonus = 1.15f;
constexpr float kMotivationFontUnits = 2.1f;
constexpr float kMotivationY = 0.7f;
constexpr float kBonusSlotShare = 1.2f;
constexpr float kCoinShare = 0.9f;
constexpr float kBonusSpacing = 1.1f;
constexpr float kIconShare = 0.9f;
constexpr float kTryAgainWidth = 0.75f;
constexpr float kTryAgainHeight = 0.2f;
constexpr float kTryAgainBelowNavi = 0.55f;
constexpr float kAnnounceWidth = 0.85f;
constexpr float kAnnounceHeight = 0.25f;
constexpr float kAnnounceNextHeight = 0.15f;
constexpr float kAnnounceY = 0.55f;
constexpr float kAnnounceRise = 0.45f;
constexpr float kCloudsWidth = 1.9f;
constexpr float kCloudsY = 0.65f;
constexpr float kStarsY = 0.5f;
constexpr float kAvatarRowShare = 0.325f;
constexpr float kAvatarShrink = 0.8f;
constexpr float kZeroAvatarY = 0.45f;
constexpr float kZeroAvatarBase = 20.f;
constexpr float kLevelOneRaise = 0.35f;
constexpr float kLowLevelRaise = 0.25f;
constexpr float kBerryAvatarRise = 0.75f;

// Z orders.
constexpr int kAvatarZ = 60;
constexpr int kSlotGameZ = 100;
constexpr int kReplayZ = 1;
constexpr int kContinueZ = 2;
constexpr int kRowZ = 2;
constexpr int kMotivationZ = 20;
constexpr int kLabelZ = 2;
constexpr int kOutlineZ = 10;
constexpr int kContainerZ = 20;
constexpr int kReplayCoinsZ = 50;
constexpr int kButtonPriority = -2;
constexpr int kPulseTag = 310;

// Timing, seconds.
constexpr float kAvatarMove = 0.45f;
constexpr float kAvatarEaseRate = 0.25f;
constexpr float kAvatarPause = 0.85f;
constexpr float kMotivationPause = 0.7f;
constexpr float kLabelDelay = 0.1f;
constexpr float kLabelUp = 0.198f;
constexpr float kLabelDown = 0.396f;
constexpr float kLabelGrow = 0.6f;
constexpr float kLabelScale = 1.7f;
constexpr float kRowPause = 1.43f;
constexpr float kRowGrow = 0.25f;
constexpr float kRowSettle = 0.125f;
constexpr float kRowOvershoot = 1.45f;
// A whole rowPop takes this long; nuts and slots are timed from it so that they appear on a row
// that already stands open.
constexpr float kRowPop = kRowPause + kRowGrow + kRowSettle;  // 1.805 s
constexpr float kNutStep = 0.28f;
constexpr float kNutSoundDelay = 0.14f;
constexpr float kOutlineDelay = 0.252f;
constexpr float kBonusAfterNuts = 0.5f;
constexpr float kSlotStep = 0.3f;
constexpr float kSlotSoundDelay = 0.1f;
constexpr float kSlotStretch = 0.132f;
constexpr float kSlotSettle = 0.06f;
constexpr float kBubbleDelay = 0.2f;
constexpr float kBubblePop = 0.6f;
constexpr float kButtonsDelay = 0.25f;
constexpr float kTryAgainPop = 0.4f;
constexpr float kButtonGrow = 0.4f;
constexpr float kButtonSettle = 0.3f;
constexpr float kButtonOvershoot = 1.15f;
constexpr float kBerryAvatarMove = 0.25f;
constexpr float kSecondSlotDelay = 1.525f;
constexpr float kSecondSlotFlip = 0.2f;
constexpr float kGiveUpDelay = 0.25f;
constexpr float kButtonsOutPause = 0.4f;
constexpr float kButtonsOut = 0.4f;
constexpr float kButtonsUp = 0.05f;
constexpr float kShownButtonScale = 0.7f;
constexpr float kKeepPlayingDelay = 2.f;
constexpr float kZeroKeepPlaying = 1.4f;
constexpr float kZeroButtonsPause = 0.2f;
constexpr float kReplayButtonsUp = 0.1f;
constexpr float kReplayCoinsSound = 1.f;
constexpr float kBounceUp = 0.05f;
constexpr float kBounceDown = 0.03f;
constexpr float kTutUnlockDelay = 0.5f;
constexpr float kLeaveFallback = 3.f;
// The replay button breathes, then rests; the continue button rests first.
constexpr Utils::Pulse kReplayPulse{.swell = 0.5f, .peak = 1.05f, .settle = 0.5f, .rest = 0.95f, .pause = 1.f};
constexpr Utils::Pulse kContinuePulse{.swell = 0.5f, .peak = 1.05f, .settle = 0.5f, .lead = 1.f};

constexpr int kRatingLevel = 3;
constexpr int kRatingNuts = 4;
// The count has to exceed this, so four counted rounds come first and the fifth can be the one
// that is due.
constexpr int kRatingChecks = 3;

constexpr const char* kNutPicture = "game/Icon_Nut.png";
constexpr const char* kCoinPicture = "ui/QuizCoin.png";
constexpr const char* kLeaveKey = "leaveScene";
constexpr const char* kKeepPlayingKey = "keepPlaying";
constexpr const char* kSecondKey = "secondScreen";
constexpr const char* kTutUnlockKey = "tutUnlock";

const char* const kOutlinePrefix = "game/nutslots/outline";
const char* const kContainerPrefix = "game/nutslots/container";

// The two looks of a bonus slot: picture once the bonus is earned, disabled until then. Both hang
// in the same slot and are switched by visibility.
struct BonusPictures {
    const char* picture;
    const char* disabled;
};
// In slot order: combo, cloth, berry.
constexpr BonusPictures kBonusPictures[ResultScreen::kBonusCount] = {
    {"game/comco_bonus.png", "game/comco_bonus_disabled.png"},
    {"game/cloth_bonus.png", "game/cloth_bonus_disabled.png"},
    {"game/berry_bonus.png", "game/berry_bonus_disabled.png"},
};

void play(const char* sound, float volume = 1.f) {
    vn::SoundEngine::play(sound, false, volume);
}

// Unfolds a row that was set to zero height: it waits 1.43 s, shoots to 1.45 times its height and
// settles at 1. The width scale stays 1 throughout. A new action is built per call, because both
// rows run one at the same time.
engine::FiniteTimeAction* rowPop() {
    using namespace engine;
    return Sequence::create(DelayTime::create(kRowPause), ScaleTo::create(kRowGrow, 1.f, kRowOvershoot),
                            ScaleTo::create(kRowSettle, 1.f, 1.f));
}
}  // namespace

ResultScreen* ResultScreen::create() {
    return engine::createAutoreleased<ResultScreen>();
}

ResultScreen::~ResultScreen() = default;

bool ResultScreen::init() {
    if (!Node::init()) return false;
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    setContentSize(Size(w, h));
    setVisible(false);

    _avatar = Avatar::createUserAvatar();
    if (_avatar) {
        _avatar->reloadAvatar();
        addChild(_avatar, kAvatarZ, kAvatarName);
    }
    if (SlotGame* slotGame = SlotGame::create()) {
        slotGame->setVisible(false);
        addChild(slotGame, kSlotGameZ, kSlotGameName);
    }

    // The order matters. The bars are placed from the replay button's position, the nut slots take
    // their size from the nut row, and _setState touches buttons, rows and label alike.
    _initButtons();
    _initBars();
    _initLabels();
    _setState();
    _initNutContainers();
    // The stage gets copies of the slot lists, so it is filled after _initNutContainers. The top
    // bar is passed as a function because this node has no parent yet during init, and _navi finds
    // the bar through the parent.
    _payout.setStage({.screen = this,
                      .nutRow = _nutRow,
                      .bonusRow = _bonusRow,
                      .nutContainers = _nutContainers,
                      .nutOutlines = _nutOutlines,
                      .coinsPerNut = _coinsPerNut,
                      .bonusSlots = _bonusSlots,
                      .navi = [this] { return _navi(); }});

    _tryAgainBubble = Utils::createSpeechBubble(kTryAgainText, Size(kTryAgainWidth * w, kTryAgainHeight * h), UI_UNIT);
    if (_tryAgainBubble) {
        _tryAgainBubble->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        _tryAgainBubble->setVisible(false);
        addChild(_tryAgainBubble, kAvatarZ + 2, kTryAgainBubbleName);
    }
    return true;
}

// Entering again keeps the listener that is already there, so a touch is not handled twice.
void ResultScreen::onEnter() {
    Node::onEnter();
    if (_touchListener) return;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return _onTouchBegan(touch, event); };
    listener->onTouchCancelled = [](engine::Touch*, engine::Event*) {};
    _touchListener = listener;
    addEventListener(listener);
}

void ResultScreen::onExit() {
    _stopPulses();
    _stopMotivation();
    Node::onExit();
}

bool ResultScreen::_onTouchBegan(engine::Touch*, engine::Event*) {
    // While hidden the screen lets touches through to the game below; while visible it claims and
    // swallows them.
    if (!Utils::isNodeVisibleInSceneGraph(this)) return false;
    // The berry game's own handler moves the announcement on when it is there;
    // without it the screen must, or the continue button never comes back.
    if (_tutorialBubble && _tutorialBubble->isVisible() && _continueButton && !_continueButton->isVisible()) {
        updateTut();
    }
    return true;
}

// --- building ----------------------------------------------------------------------------------

void ResultScreen::_setContinueText(const std::string& text) {
    if (!_continueLabel || !_continueButton) return;
    // Each text at the button's font size, made smaller when it would run past the button's ends.
    const float height = _continueButton->getContent()->getContentSize().height;
    // Back to full size first: a longer text before this one may have left the label smaller.
    _continueLabel->setFontSize(kButtonFontShare * height);
    _continueLabel->setString(text);
    Utils::fitLabelWidth(_continueLabel, kButtonTextRoom * _continueButton->getContent()->getContentSize().width);
}

void ResultScreen::_initButtons() {
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    const Button::PressBehaviour press{Button::PRESS_SCALE, 0.1f, 0.85f, nullptr};
    auto make = [&](const char* picture, const char* text, engine::Label** label) -> Button* {
        Node* content = Utils::createNodeWithSprite(picture, Size(0.f, kButtonHeightShare * h), Vec2::ANCHOR_MIDDLE);
        const Size size = content->getContentSize();
        *label = Utils::createLabel(text, kButtonFontShare * size.height);
        if (*label) {
            (*label)->setColor(engine::Color3B::WHITE);
            (*label)->setPosition(Vec2(0.5f * size.width, kButtonLabelY * size.height));
            content->addChild(*label, kLabelZ, "label");
        }
        return Button::create(nullptr, content, press, kButtonPriority);
    };
    if (!_replayButton) {
        _replayButton = make("game/Btn_Green.png", kReplayText, &_replayLabel);
        if (_replayButton) {
            Node* content = _replayButton->getContent();
            const Size size = content->getContentSize();
            _replayCoinIcon = Node::create();
            if (engine::Sprite* coin = engine::Sprite::create(kCoinPicture)) {
                const float raw = coin->getContentSize().height;
                // Scales the coin to 0.7 of the button's height whatever its picture size: on a
                // button 100 high, a picture 200 high gets 0.35 and shows at 70. A picture without
                // height keeps its scale, which avoids dividing by zero.
                if (raw > 0.f) coin->setScale(kReplayCoinShare * size.height / raw);
                coin->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
                _replayCoinIcon->addChild(coin, 0, "sprite");
                const float coinWidth = Utils::getScaledSizeOfNode(coin).width;
                // This place holds when there is no label; otherwise _layoutReplayLabel moves the
                // icon next to the text. It needs label, icon and button to be set already, hence
                // the call at this point.
                _replayCoinIcon->setPosition(Vec2(size.width - kReplayCoinShare * coinWidth, kButtonLabelY * size.height));
                _layoutReplayLabel(coinWidth);
            }
            content->addChild(_replayCoinIcon, 1, "icon");
            _replayButton->setOnClick([this] { _restartGame(); });
            addChild(_replayButton, kReplayZ, kReplayButtonName);
        }
        _continueButton = make("game/Btn_Pink.png", kContinueText, &_continueLabel);
        if (_continueButton) {
            _continueButton->setOnClick([this] { quitFirstScreen(); });
            addChild(_continueButton, kContinueZ, kContinueButtonName);
        }
    }
    if (_replayButton) _replayButton->setPosition(Vec2(w / 2.f, kReplayY * _replayButton->getContentSize().height));
    if (_continueButton) {
        _continueButton->setPosition(Vec2(w / 2.f, kContinueY * _continueButton->getContentSize().height));
    }
}

void ResultScreen::_layoutReplayLabel(float coinWidth) {
    // The price and its coin sit together after the text, centred as a group;
    // the trailing blanks of the text leave too little room for the coin in
    // our font, so the coin is placed after the visible text instead.
    if (!_replayLabel || !_replayCoinIcon || !_replayButton) return;
    const Size content = _replayButton->getContent()->getContentSize();
    std::string visible = kReplayText;
    // For a text of nothing but blanks the search returns npos, and npos + 1 wraps to 0, so the
    // whole string is erased.
    visible.erase(visible.find_last_not_of(' ') + 1);
    // The probe measures the text without its trailing blanks and is never added to the tree.
    engine::Label* probe = Utils::createLabel(visible, _replayLabel->getFontSize());
    const float full = _replayLabel->getContentSize().width;
    const float text = probe ? probe->getContentSize().width : full;
    const float gap = kReplayCoinGap * coinWidth;
    float scale = 1.f;
    // Text, gap and coin together may fill 0.9 of the button. With a button 400 wide and a coin of
    // 50 the gap is 7.5 and the room 302.5; a text of 320 is scaled by about 0.945, the group
    // becomes 360 wide and starts at 20.
    const float room = kReplayFit * content.width - gap - coinWidth;
    if (text > room && text > 0.f) scale = room / text;
    _replayLabel->setScale(scale);
    const float group = scale * text + gap + coinWidth;
    const float left = (content.width - group) / 2.f;
    // The label is centred on its full width, trailing blanks included, so that its visible part
    // starts exactly at left. The coin is placed from the visible width instead. In the example
    // above its centre lands at 20 + 302.5 + 7.5 + 25 = 355.
    _replayLabel->setPosition(Vec2(left + scale * full / 2.f, kButtonLabelY * content.height));
    _replayCoinIcon->setPosition(Vec2(left + scale * text + gap + coinWidth / 2.f, kButtonLabelY * content.height));
}

float ResultScreen::_buttonHeight() const {
    return _replayButton ? _replayButton->getContentSize().height : kButtonHeightShare * DISPLAY_HEIGHT;
}

// Both rows span the screen's width and stand above the replay button, measured in button heights:
// the bonus row's centre is at 1.75 + 1.25 = 3 of them, the nut row's a further 1.15 bonus row
// heights up.
void ResultScreen::_initBars() {
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    _nutRow = Utils::createNodeWithSprite("game/Bar2_Top.png", Size(w, 0.f), Vec2::ANCHOR_MIDDLE);
    _bonusRow = Utils::createNodeWithSprite("game/Bar_Green_Middle.png", Size(w, 0.f), Vec2::ANCHOR_MIDDLE);
    const float maxHeight = kNutRowMaxShare * h;
    Size nutSize = _nutRow->getContentSize();
    // A row that would get too tall is squeezed vertically and keeps its width. On a screen 1000
    // high the limit is 125: a row of 150 has its picture scaled by 125 / 150 and centred at 62.5.
    // The content size must shrink with it, since the nuts' size, the slots' height and the
    // avatar's place are taken from it.
    if (nutSize.height > maxHeight) {
        if (Node* picture = _nutRow->getChildByName(Utils::kPictureName)) {
            picture->setScaleY(picture->getScaleY() * maxHeight / nutSize.height);
            picture->setPosition(Vec2(nutSize.width / 2.f, maxHeight / 2.f));
        }
        nutSize.height = maxHeight;
        _nutRow->setContentSize(nutSize);
    }
    const float replayY = _replayButton ? _replayButton->getPosition().y : kReplayY * _buttonHeight();
    _bonusRow->setPosition(Vec2(w / 2.f, replayY + kBonusRowAboveReplay * _buttonHeight()));
    _nutRow->setPosition(
        Vec2(w / 2.f, _bonusRow->getPosition().y + kNutRowAboveBonus * _bonusRow->getContentSize().height));
    addChild(_nutRow, kRowZ, kNutRowName);
    addChild(_bonusRow, kRowZ, kBonusRowName);
}

void ResultScreen::_initLabels() {
    _motivationLabel = Utils::createLabel("", kMotivationFontUnits * UI_UNIT);
    if (_motivationLabel) {
        _motivationLabel->setColor(engine::Color3B::WHITE);
        // White over the bright forest: a ring keeps it readable.
        Utils::outlineLabel(_motivationLabel);
        _motivationLabel->setPosition(Vec2(0.5f * DISPLAY_WIDTH, kMotivationY * DISPLAY_HEIGHT));
        addChild(_motivationLabel, kMotivationZ, kMotivationLabelName);
    }
    using namespace engine;
    // Built once and held by the member, so it can be stopped and run again for a replay. It adds
    // a burst every 0.7 s, and the nut count is checked at each turn because a replay can change
    // it: clouds for no nuts, stars for five, nothing in between.
    _motivationAction = RepeatForever::create(Sequence::create(DelayTime::create(kMotivationPause), CallFunc::create([this] {
        if (!_avatar || (_nuts != 0 && _nuts != kNutCount)) return;
        FeedbackEffect* burst = FeedbackEffect::create();
        if (!burst) return;
        const float skeleton = _avatar->getSkeletonHeight() * _avatar->getScaleY();
        const float width = burst->getContentSize().width;
        const Vec2 at = _avatar->getPosition();
        if (_nuts == 0) {
            burst->setPosition(at + Vec2(0.f, kCloudsY * skeleton));
            if (width > 0.f) burst->setScale(kCloudsWidth * DISPLAY_WIDTH / width);
            burst->setRotation(static_cast<float>(Random::randomInt(0, 359)));
        } else {
            burst->setPosition(at + Vec2(0.f, kStarsY * skeleton));
            if (width > 0.f) burst->setScale(DISPLAY_WIDTH / width);
        }
        // One z step below the rows, so a burst does not cover the nuts.
        addChild(burst, kRowZ - 1);
        burst->setType(_nuts == 0 ? FeedbackEffect::FeedbackType::CLOUDS : FeedbackEffect::FeedbackType::STARS);
    })));
}

// Builds the nut slots, their coins and the bonus slots. It appends to the lists, so it may run
// once per screen; a second call would double them and break the index that links container,
// outline and coins.
void ResultScreen::_initNutContainers() {
    const int level = User::getLevel();
    // In slot order, like the pictures and the kinds: the combo slot is there from the first level
    // on, the others from their own level. The level is read here, when the screen is built, so
    // the slots stay as they were even if the payout raises it.
    _bonusAvailable = {true, level >= kClothLevel, level >= kBerryLevel};
    _bonusSlotsAvailable = static_cast<int>(std::count(_bonusAvailable.begin(), _bonusAvailable.end(), true));

    const Size rowSize = _nutRow->getContentSize();
    const Size nut = Utils::createNodeWithSprite(kNutPicture, Size(0.f, rowSize.height), Vec2::ANCHOR_MIDDLE)
                         ->getContentSize();
    // The third of the five slots sits on the row's centre. With a row 1000 wide and nuts of 120
    // the first is at 500 - 240 = 260 and the others follow at 380, 500, 620 and 740.
    const float x0 = rowSize.width / 2.f - 4.f * nut.width / 2.f;
    const float y = rowSize.height / 2.f;
    _coinsPerNut.assign(kNutCount, {});
    for (int i = 0; i < kNutCount; ++i) {
        const std::string index = Utils::intToString(i);
        Node* outline = Utils::createNodeWithSprite(kOutlinePrefix + index + ".png", nut, Vec2::ANCHOR_MIDDLE);
        Node* container = Utils::createNodeWithSprite(kContainerPrefix + index + ".png", nut, Vec2::ANCHOR_MIDDLE);
        const Vec2 at(x0 + static_cast<float>(i) * nut.width, y);
        outline->setPosition(at);
        container->setPosition(at);
        container->setVisible(false);
        _nutRow->addChild(outline, i + kOutlineZ);
        _nutRow->addChild(container, i + kContainerZ);
        _nutOutlines.push_back(outline);
        _nutContainers.push_back(container);
        // Gives the fourth nut one coin and the fifth two, matching ResultPayout::coinsFor; for
        // the first three the loop does not run. The coins wait hidden, one z step behind their
        // container, until the payout sends them off.
        for (int k = 0; k < i - 2; ++k) {
            Node* coin = Utils::createNodeWithSprite(kCoinPicture, container->getContentSize() * kCoinShare,
                                                     Vec2::ANCHOR_MIDDLE);
            coin->setPosition(at);
            coin->setVisible(false);
            _nutRow->addChild(coin, i + kContainerZ - 1);
            _coinsPerNut[static_cast<size_t>(i)].push_back(coin);
        }
    }

    const float slotHeight = kBonusSlotShare * _bonusRow->getContentSize().height;
    for (int i = 0; i < kBonusCount; ++i) {
        Node* slot = Utils::createNodeWithSprite(kBonusPictures[i].picture, Size(0.f, slotHeight), Vec2::ANCHOR_MIDDLE);
        Node* picture = slot->getChildByName(Utils::kPictureName);
        // A slot starts in its disabled look. startAnimation switches bonuses already earned,
        // startSecondAnimation those won in the berry game.
        if (picture) picture->setVisible(false);
        if (engine::Sprite* disabled = engine::Sprite::create(kBonusPictures[i].disabled)) {
            disabled->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            disabled->setScale(picture ? picture->getScaleX() : 1.f);
            disabled->setPosition(Vec2(slot->getContentSize().width / 2.f, slot->getContentSize().height / 2.f));
            slot->addChild(disabled, 0, "sprite_disabled");
        }
        slot->setVisible(_bonusAvailable[static_cast<size_t>(i)]);
        _bonusRow->addChild(slot);
        _bonusSlots.push_back(slot);
    }
    _bonusKinds = {SlotGame::COMBO_BONUS, SlotGame::CLOTH_BONUS, SlotGame::BERRY_BONUS};
    _bonusEarned = {false, false, false};
}

// --- state ---------------------------------------------------------------------------------------

GameBase* ResultScreen::_game() const {
    // Null until the screen is a direct child of a game, so callers have to check it.
    return dynamic_cast<GameBase*>(getParent());
}

Navi* ResultScreen::_navi() const {
    GameBase* game = _game();
    return game ? game->getNavi() : nullptr;
}

// Applies the current _state to the nodes, so _state has to be set first. Call it once per change:
// the avatar is moved by a relative step, up for the berry game and down again for the second
// screen, and a repeated call would shift it further.
void ResultScreen::_setState() {
    using namespace engine;
    const bool bigRound = _nuts == kNutCount && User::getLevel() >= kBerryLevel;
    const float rise = kBerryAvatarRise * _buttonHeight();
    switch (_state) {
        case STATE_BERRY_GAME:
            if (bigRound && _avatar) _avatar->runAction(MoveBy::create(kBerryAvatarMove, Vec2(0.f, rise)));
            if (_replayButton) _replayButton->setVisible(false);
            if (_continueButton) _continueButton->setVisible(false);
            if (_nutRow) _nutRow->setVisible(false);
            if (_bonusRow) _bonusRow->setVisible(false);
            if (_motivationLabel) _motivationLabel->setVisible(false);
            break;
        case STATE_FIRST:
            // Five nuts leave the buttons' visibility alone here, because setInformation has
            // hidden the replay button for good.
            if (_nuts <= kNutCount - 1) {
                if (_replayButton) _replayButton->setVisible(true);
                if (_continueButton) _continueButton->setVisible(true);
            }
            if (_nutRow) _nutRow->setVisible(true);
            break;
        case STATE_SECOND:
            if (_nutRow) _nutRow->setVisible(true);
            if (bigRound && _avatar) _avatar->runAction(MoveBy::create(kBerryAvatarMove, Vec2(0.f, -rise)));
            if (_motivationLabel) _motivationLabel->setVisible(false);
            if (_bonusRow) _bonusRow->setVisible(true);
            break;
        default:
            break;
    }
    if (Node* slotGame = getChildByName(kSlotGameName)) slotGame->setVisible(_state == STATE_BERRY_GAME);
}

// Takes in the round's result and prepares texts, avatar and positions for startAnimation. It may
// run again after a replay, but once per round: with five nuts it moves the rows by a relative
// step.
void ResultScreen::setInformation(int points, int rightAnswers) {
    _points = points;
    rightAnswers = std::clamp(rightAnswers, 0, kNutCount);
    _correct = rightAnswers;
    const int level = User::getLevel();
    // Counts rounds without a right answer, and not those where an earlier try already won a nut.
    // The bubble appears at every second one: counts 2, 4, 6 and so on.
    if (rightAnswers == 0 && _nuts == 0 && level >= kZeroPointsLevel) {
        const int count = Storage::read("comm_zero_points", 0) + 1;
        Storage::write("comm_zero_points", count);
        if (count % 2 == 0 && _tryAgainBubble) {
            _tryAgainShown = true;
            Navi* navi = _navi();
            const float top = navi ? navi->getTopHeight() : 0.f;
            // The bubble is anchored at its middle, so 0.55 of its height below the bar leaves a
            // gap of 0.05 of its height between the two.
            _tryAgainBubble->setPosition(Vec2(0.5f * DISPLAY_WIDTH, DISPLAY_HEIGHT - top -
                                                                      kTryAgainBelowNavi *
                                                                          _tryAgainBubble->getContentSize().height));
        }
    }
    // The best result counts: three nuts followed by a replay with two right answers stay three.
    _nuts = std::max(_nuts, rightAnswers);
    if (_motivationLabel) _motivationLabel->setString("");

    if (_nuts == 0) {
        if (_avatar) _avatar->setNegativeState(true);
        if (_motivationLabel) _motivationLabel->setString(kZeroText);
    } else if (_nuts == kNutCount) {
        if (_replayCoinIcon) _replayCoinIcon->setVisible(false);
        _setContinueText(kPerfectText);
        if (_continueButton) {
            _continueButton->setPosition(
                Vec2(_continueButton->getPosition().x, kPerfectContinueY * _continueButton->getContentSize().height));
        }
        if (_replayButton) {
            _replayButton->setVisible(false);
            _replayButton->lock(kLockId);
        }
        if (_avatar) _avatar->setPositiveState();
        // Without the replay button its place is free, so both rows move down by one button
        // height: the bonus row's centre goes from 3 to 2.
        const Vec2 down(0.f, -_buttonHeight());
        if (_nutRow) _nutRow->setPosition(_nutRow->getPosition() + down);
        if (_bonusRow) _bonusRow->setPosition(_bonusRow->getPosition() + down);
    } else if (_avatar) {
        _avatar->setDefaultState();
    }

    if (level >= kBerryLevel && _nuts >= 4) {
        // The quest counts a berry game when it starts (quitFirstScreen), not
        // here: a replayed round reports again and must not count twice.
        _setContinueText(kBerryGameText);
        if (!Storage::read("tut_extragame", false) && !_tutorialBubble) _initTutorial();
    }
    if (_nuts == kNutCount) _bonusEarned[kComboSlot] = true;
}

// Records a reward and marks its bonus slot as earned. A bonus won in the berry game arrives after
// the first screen was shown; startSecondAnimation then finds the slot still in its disabled look
// and flips it. The combo bonus is not set here but by setInformation, from five nuts.
void ResultScreen::addExtraReward(SlotGame::ExtraRewards kind) {
    _extraRewards.push_back(kind);
    if (kind == SlotGame::BERRY_BONUS) _bonusEarned[kBerrySlot] = true;
    if (kind == SlotGame::CLOTH_BONUS) _bonusEarned[kClothSlot] = true;
}

bool ResultScreen::toggleDisplay() {
    setVisible(!isVisible());
    return isVisible();
}

// Returns null for a kind without a picture, which the caller has to check. The icon's height
// follows the bonus row.
engine::Node* ResultScreen::createIconForExtraReward(SlotGame::ExtraRewards kind) {
    const char* picture = nullptr;
    switch (kind) {
        case SlotGame::COMBO_BONUS: picture = "icons/combo_bonus.png"; break;
        case SlotGame::BERRY_BONUS: picture = "icons/berry_bonus.png"; break;
        case SlotGame::COINS: picture = "payment/coins0.png"; break;
        case SlotGame::JOKER_5050: picture = "game/Joker_5050.png"; break;
        case SlotGame::JOKER_TIME: picture = "game/Joker_Time.png"; break;
        case SlotGame::CLOTH_BONUS: picture = "icons/cloth_bonus.png"; break;
        default: return nullptr;
    }
    const float height = _bonusRow ? _bonusRow->getContentSize().height : kButtonHeightShare * DISPLAY_HEIGHT;
    return Utils::createNodeWithSprite(picture, Size(0.f, kIconShare * height), Vec2::ANCHOR_MIDDLE);
}

// --- first screen --------------------------------------------------------------------------------

void ResultScreen::_startPulse(Button* button) {
    // A pulse that already runs is left alone, so two of them never scale the same button.
    if (!button || Utils::isPulsing(button, kPulseTag)) return;
    Utils::startPulse(button, button == _replayButton ? kReplayPulse : kContinuePulse, kPulseTag);
}

void ResultScreen::_stopPulses() {
    // Stopped where they are: the buttons' own scaling takes over from there.
    for (Button* button : {_replayButton, _continueButton})
        if (button) button->stopAllActionsByTag(kPulseTag);
}

void ResultScreen::_startMotivation() {
    if (!_motivationAction) return;
    // Stopped before it is started: the same action object must not run twice at once. The first
    // burst follows 0.7 s later.
    stopAction(_motivationAction.get());
    runAction(_motivationAction.get());
}

void ResultScreen::_stopMotivation() {
    if (_motivationAction) stopAction(_motivationAction.get());
}

// Plays the first screen. Every action gets its start time now, counted from this call, so the nut
// count and the earned bonuses must be final. The buttons stay locked until their own entrance
// ends, or a tap could leave the screen halfway through the show.
void ResultScreen::startAnimation() {
    using namespace engine;
    _started = true;
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    const int level = User::getLevel();
    if (_replayButton) _replayButton->lock(kLockId);
    if (_continueButton) _continueButton->lock(kLockId);

    GameBase* game = _game();
    const float rowHeight = _nutRow->getContentSize().height;
    if (_avatar) {
        const float scale = _avatar->getDefaultScale();
        const float skeleton = _avatar->getSkeletonHeight();
        Vec2 target(w / 2.f, _nutRow->getPosition().y + kAvatarRowShare * skeleton * scale);
        if (_nuts > 0) {
            target.y -= rowHeight / 2.f;
        } else {
            // Without nuts the avatar stands near 45 % of the screen's height, lowered by about
            // half its skeleton. The cast drops the fraction: a skeleton of 301 gives 20 - 150.5 =
            // -130.5, taken as -130; with a default scale of 0.5 the target is 0.8 × 0.5 × 130 =
            // 52 below that height.
            target.y = kZeroAvatarY * h + kAvatarShrink * scale * static_cast<float>(static_cast<int>(
                                                                        kZeroAvatarBase - skeleton / 2.f));
        }
        if (level == 1) target.y += kLevelOneRaise * rowHeight;
        if (level == 2 || level == 3) target.y += kLowLevelRaise * rowHeight;

        // Starts exactly where the game's avatar stands and at its scale, so one figure seems to
        // walk over. The point goes through world space because the two have different parents,
        // and it must be set before the move is started.
        if (Node* gameAvatar = game ? game->getChildByName(GameBase::kAvatarName) : nullptr) {
            _avatar->setPosition(convertToNodeSpace(gameAvatar->getParent()->convertToWorldSpace(
                gameAvatar->getPosition())));
            _avatar->setScale(gameAvatar->getScaleX(), gameAvatar->getScaleY());
        }
        std::vector<FiniteTimeAction*> steps = {
            Spawn::create(EaseIn::create(MoveTo::create(kAvatarMove, target), kAvatarEaseRate),
                          EaseIn::create(ScaleTo::create(kAvatarMove, kAvatarShrink * scale), kAvatarEaseRate)),
            DelayTime::create(kAvatarPause),
        };
        // At 0.45 + 0.85 = 1.3 s, for the worst and the best round alone, the sound plays and the
        // bursts begin.
        if (_nuts == 0 || _nuts == kNutCount) {
            const bool perfect = _nuts == kNutCount;
            steps.push_back(CallFunc::create([this, perfect] {
                _startMotivation();
                play(perfect ? "resultscreen_positive" : "game_negative");
            }));
        }
        _avatar->runAction(Sequence::create(steps));
    }

    if (Navi* navi = _navi()) {
        navi->setVisible(true);
        navi->slideInTop(false);
    }

    if (_motivationLabel) {
        _motivationLabel->setScale(1.f);
        _motivationLabel->setVisible(true);
        const float unit = 3.f * UI_UNIT;
        // The label hops up and back by the same distance, so it ends at its old place and can be
        // animated again after a replay. Its scale stays at 1.7 and is therefore reset to 1 above.
        _motivationLabel->runAction(Sequence::create(
            DelayTime::create(kLabelDelay),
            Spawn::create(Sequence::create(MoveBy::create(kLabelUp, Vec2(0.f, unit)),
                                           MoveBy::create(kLabelDown, Vec2(0.f, -unit))),
                          ScaleTo::create(kLabelGrow, kLabelScale))));
    }

    // Both rows start folded. Without nuts neither is opened again, so the first screen then shows
    // the avatar, the text and the buttons without them.
    _bonusRow->setScaleY(0.f);
    _bonusRow->setVisible(false);
    _nutRow->setScaleY(0.f);

    float b = kRowPop;
    if (_nuts > 0) {
        _nutRow->runAction(rowPop());
        for (int i = 0; i < _nuts; ++i) {
            // Nut i grows once the row is open: the third starts at 1.805 + 0.56 = 2.365 s, sounds
            // at 2.505 and has its outline shrink from 2.617, shortly before it is full size at
            // 2.645.
            const float at = kRowPop + kNutStep * static_cast<float>(i);
            Node* container = _nutContainers[static_cast<size_t>(i)];
            container->setVisible(true);
            container->setScale(0.f);
            container->runAction(Sequence::create(DelayTime::create(at), ScaleTo::create(kNutStep, 1.f)));
            const std::string sound = "resultscreen_nut" + Utils::intToString(i);
            container->runAction(Sequence::create(DelayTime::create(at + kNutSoundDelay),
                                                  CallFunc::create([sound] { play(sound.c_str()); })));
            _nutOutlines[static_cast<size_t>(i)]->runAction(
                Sequence::create(DelayTime::create(at + kOutlineDelay), ScaleTo::create(kNutStep, 0.f)));
        }
        // rowPop brings its own 1.805 s, so the bonus row stands open 0.5 s after the last nut is
        // full size. With three nuts b is 1.34: the last nut is done at 2.645 s, the row at 3.145.
        b = kNutStep * static_cast<float>(_nuts) + kBonusAfterNuts;

        _bonusRow->setVisible(true);
        _bonusRow->runAction(Sequence::create(DelayTime::create(b), rowPop()));
        const float u = kBonusSpacing * Utils::createNodeWithSprite(kNutPicture, Size(0.f, rowHeight), Vec2::ANCHOR_MIDDLE)
                                            ->getContentSize()
                                            .width;
        int k = 0;
        for (int i = 0; i < kBonusCount; ++i) {
            if (!_bonusAvailable[static_cast<size_t>(i)]) continue;
            Node* slot = _bonusSlots[static_cast<size_t>(i)];
            // Centres the slots that are shown; k counts those alone, so a hidden one leaves no
            // hole. With the middle at 500 and a spacing of 110, three slots stand at 390, 500 and
            // 610, and a single one at 500.
            slot->setPosition(Vec2(w / 2.f - static_cast<float>(_bonusSlotsAvailable - 1) * u / 2.f +
                                       static_cast<float>(k) * u,
                                   _bonusRow->getContentSize().height / 2.f));
            slot->setScale(0.f);
            const float at = b + kRowPop + kSlotStep * static_cast<float>(k);
            if (_bonusEarned[static_cast<size_t>(i)]) {
                if (Node* picture = slot->getChildByName(Utils::kPictureName)) picture->setVisible(true);
                if (Node* disabled = slot->getChildByName("sprite_disabled")) disabled->setVisible(false);
                slot->runAction(Sequence::create(DelayTime::create(at + kSlotSoundDelay),
                                                 CallFunc::create([] { play("patch_spawn"); })));
            }
            slot->runAction(Sequence::create(DelayTime::create(at), ScaleTo::create(kSlotStretch, 1.f, kBonusSlotShare),
                                             ScaleTo::create(kSlotSettle, 1.f)));
            ++k;
        }
    }
    const float e = _nuts > 0 ? b : 0.f;

    if (_berryTutorial && _tutorialBubble) {
        _tutorialBubble->setScale(0.f);
        _tutorialBubble->runAction(Sequence::create(DelayTime::create(b + e + kBubbleDelay), Show::create(),
                                                    EaseElasticOut::create(ScaleTo::create(kBubblePop, 1.f))));
    }

    // The time when the buttons come in. Without nuts it is 0.25 + 1.805 = 2.055 s; with nuts b
    // counts twice, so three nuts give 2 × 1.34 + 0.25 = 2.93 s.
    const float p = e + kButtonsDelay + b;
    if (_tryAgainShown && _tryAgainBubble) {
        _tryAgainBubble->setScale(0.f);
        _tryAgainBubble->runAction(
            Sequence::create(DelayTime::create(p), Show::create(), ScaleTo::create(kTryAgainPop, 1.f)));
    }

    // Read before the scale is set to 0 below; afterwards both buttons would grow to nothing.
    const float c = _replayButton ? _replayButton->getScaleX() : 1.f;
    const float height = _buttonHeight();
    // Builds the entrance of one button: it swells to 1.15 times its size, settles, and is then
    // unlocked and set pulsing. The two moves add up to a tenth of a button height downwards,
    // which _initButtons takes back after a replay.
    auto showButton = [&](Button* button) {
        return Sequence::create(
            DelayTime::create(p),
            Spawn::create(ScaleTo::create(kButtonGrow, kButtonOvershoot * c), MoveBy::create(kButtonGrow, Vec2(0.f, 0.1f * height))),
            Spawn::create(ScaleTo::create(kButtonSettle, c), MoveBy::create(kButtonSettle, Vec2(0.f, -0.2f * height))),
            CallFunc::create([this, button] {
                button->unlock(kLockId);
                _startPulse(button);
            }));
    };
    if (_replayButton) {
        _replayButton->setScale(0.f);
        // In the very first game the replay button keeps scale 0 and its lock, so the player can
        // just continue. _giveUp later reads that scale to tell whether the button was on show.
        if (Storage::read("first_game_done", false)) {
            // Five nuts leave nothing to replay: the button stays hidden and locked.
            if (_nuts < kNutCount) _replayButton->runAction(showButton(_replayButton));
        } else {
            Storage::writeToCacheOnly("first_game_done", true);
        }
    }
    if (_continueButton) {
        _continueButton->setScale(0.f);
        _continueButton->runAction(showButton(_continueButton));
    }
}

// Leaves the first screen once; the state check drops further taps. Four or five nuts at the berry
// level go to the berry game first, and _berryGameReached keeps it to one per screen.
void ResultScreen::quitFirstScreen() {
    if (_state != STATE_FIRST) return;
    play("button_positive");
    _stopMotivation();
    if (_tryAgainBubble) _tryAgainBubble->setVisible(false);
    _state = STATE_SECOND;
    if (_nuts >= 4 && User::getLevel() >= kBerryLevel && !_berryGameReached) {
        _berryGameReached = true;
        Quests::updateCounter(Quests::BONUS_GAMES);
        _state = STATE_BERRY_GAME;
        // From the berry game on, a press on this button pays out instead of leaving the first
        // screen again. rollbackToDefault restores the first meaning.
        if (_continueButton) _continueButton->setOnClick([this] { _giveUp(); });
        if (_tutorialBubble) _tutorialBubble->setVisible(false);
        _setState();
        _startBerryGame();
        return;
    }
    startSecondAnimation();
    _setState();
}

void ResultScreen::_startBerryGame() {
    auto* slotGame = getChildByName<SlotGame>(kSlotGameName);
    // Without a slot game the round moves straight on to the second screen, so it is still paid.
    if (!slotGame) {
        quitSlotGame();
        return;
    }
    slotGame->setFreeTrys(1);
    slotGame->startAnimation(0.f);
    slotGame->setVisible(true);
    animateBooster(true, 0.f);
}

// Comes back from the berry game. The state has to change before _setState reads it; that hides
// the slot game, shows the rows and lowers the avatar again. startSecondAnimation then starts the
// payout.
void ResultScreen::quitSlotGame() {
    _state = STATE_SECOND;
    _setState();
    startSecondAnimation();
}

// Slides the two boosters, each with its badge, in or out from opposite sides. The moves are
// relative and the way out is the exact reverse of the way in, so the calls have to alternate. The
// badge takes the booster's distance and not one from its own size, which keeps the pair together.
void ResultScreen::animateBooster(bool in, float delay) {
    using namespace engine;
    GameBase* game = _game();
    if (!game) return;
    auto slide = [delay](Node* node, const Vec2& by) {
        if (!node) return;
        node->setVisible(true);
        node->runAction(Sequence::create(DelayTime::create(delay), MoveBy::create(0.35f, by)));
    };
    if (Node* time = game->getChildByName(GameBase::kBoosterTimeName)) {
        const Size size = time->getContentSize();
        const Vec2 by = in ? Vec2(2.f * size.width, 2.f * size.height) : Vec2(-2.f * size.width, -2.f * size.height);
        slide(time, by);
        slide(game->getChildByName(GameBase::kBadgeTimeName), by);
    }
    if (Node* fifty = game->getChildByName(GameBase::kBooster5050Name)) {
        const Size size = fifty->getContentSize();
        const Vec2 by = in ? Vec2(-2.f * size.width, 2.f * size.height) : Vec2(2.f * size.width, -2.f * size.height);
        slide(fifty, by);
        slide(game->getChildByName(GameBase::kBadge5050Name), by);
    }
}

// --- second screen and payout ---------------------------------------------------------------------

void ResultScreen::startSecondAnimation() {
    using namespace engine;
    if (_replayButton) _replayButton->lock(kLockId);
    if (_continueButton) _continueButton->lock(kLockId);
    // After a berry game the rows come back: the nut row is set above the bonus row again, and the
    // bonus row unfolds from zero height.
    if (_berryGameReached) {
        _nutRow->setPosition(
            Vec2(DISPLAY_WIDTH / 2.f, _bonusRow->getPosition().y + kNutRowAboveBonus * _bonusRow->getContentSize().height));
        _bonusRow->setVisible(true);
        _bonusRow->setScaleY(0.f);
        for (int i = 0; i < kBonusCount; ++i) {
            Node* slot = _bonusSlots[static_cast<size_t>(i)];
            Node* picture = slot->getChildByName(Utils::kPictureName);
            Node* disabled = slot->getChildByName("sprite_disabled");
            // Flips just the slots won in the berry game. One that is not earned, not shown at
            // this level, or already in its earned look is left as it is.
            if (!_bonusEarned[static_cast<size_t>(i)] || !_bonusAvailable[static_cast<size_t>(i)] || !disabled ||
                !disabled->isVisible()) {
                continue;
            }
            // The flip swaps the pictures at scale 0, at 1.725 s, and ends at 1.925 s. The payout
            // also scales these slots, but with four nuts its first bonus flight starts at 0.25 +
            // 3.2 + 0.6 + 0.5 = 4.55 s, so the two do not meet.
            slot->runAction(Sequence::create(DelayTime::create(kSecondSlotDelay), ScaleTo::create(kSecondSlotFlip, 0.f),
                                             CallFunc::create([picture, disabled] {
                                                 if (picture) picture->setVisible(true);
                                                 disabled->setVisible(false);
                                             }),
                                             ScaleTo::create(kSecondSlotFlip, 1.f)));
        }
        _bonusRow->runAction(
            Sequence::create(ScaleTo::create(kRowGrow, 1.f, kRowOvershoot), ScaleTo::create(kRowSettle, 1.f, 1.f)));
    }
    scheduleOnce([this](float) { _giveUp(); }, kGiveUpDelay, kSecondKey);
}

// Pays the round and schedules the exit. Both the timer of startSecondAnimation and the continue
// button after a berry game lead here, so _paidOut makes sure that the second call changes
// nothing.
void ResultScreen::_giveUp() {
    using namespace engine;
    if (_paidOut) return;
    _paidOut = true;
    // Everything the payout changes (the berry announcement seen, the pay,
    // the rating count) is one save.
    Storage::Batch payout;
    play("button_negative");
    if (_replayButton) _replayButton->lock(kLockId);
    if (_continueButton) _continueButton->lock(kLockId);
    if (_berryTutorial) Storage::write("tut_extragame", true);

    // A round without nuts has nothing to pay or to fly: it returns before the save and the rating
    // count. The buttons shrink within 0.65 s and the exit follows at 1.4 s.
    if (_nuts <= 0) {
        _stopPulses();
        for (Button* button : {_replayButton, _continueButton}) {
            if (!button) continue;
            button->runAction(Sequence::create(ScaleTo::create(kButtonsUp, 1.f), DelayTime::create(kZeroButtonsPause),
                                               ScaleTo::create(kButtonsOut, 0.f)));
        }
        scheduleOnce([this](float) { _showKeepPlaying(); }, kZeroKeepPlaying, kKeepPlayingKey);
        return;
    }

    const ResultPayout::Round round = _round();
    // play may come before save because its pieces start after a delay: by the time the first coin
    // lands, save has set the balance it counts from. Both have to stay in this one call.
    const float flights = _payout.play(round);

    auto scaleOut = [] {
        return Sequence::create(DelayTime::create(kButtonsOutPause), ScaleTo::create(kButtonsOut, 0.f));
    };
    _stopPulses();
    // A scale above 0.7 means the replay button was really shown; in the first game and after five
    // nuts it is still 0. The other branch asks for the experience before the payout, so this has
    // to stay ahead of save.
    if (_replayButton && _replayButton->getScaleX() > kShownButtonScale) {
        for (Button* button : {_replayButton, _continueButton}) {
            if (button) button->runAction(Sequence::create(ScaleTo::create(kButtonsUp, 1.f), scaleOut()));
        }
    } else if (User::getXP() == 0 && _continueButton) {
        _continueButton->runAction(Sequence::create(ScaleTo::create(kButtonsUp, 1.f), scaleOut()));
    }

    // Experience and level are read before save, which changes both. The sum is then held against
    // the old level's threshold: with 30 before, 10 paid and a threshold of 40 the continue button
    // shrinks away, with 9 paid it does not.
    const int before = User::getXP();
    const int level = User::getLevel();
    const int paid = _payout.save(round);
    if (before + paid >= User::getXPForLevel(level) && _continueButton) {
        _continueButton->runAction(scaleOut());
    }
    _checkRatingScreen();
    // With five nuts and three shown bonuses play returns 4.2 + 1.6 = 5.8, so the exit starts at
    // 7.8 s, after the bonus row has folded completely at about 7.08 s.
    scheduleOnce([this](float) { _showKeepPlaying(); }, flights + kKeepPlayingDelay, kKeepPlayingKey);
}

ResultPayout::Round ResultScreen::_round() const {
    return {.nuts = _nuts,
            .combo = _bonusEarned[kComboSlot],
            .cloth = _bonusEarned[kClothSlot],
            .berry = _bonusEarned[kBerrySlot],
            .clothShown = _bonusAvailable[kClothSlot],
            .berryShown = _bonusAvailable[kBerrySlot]};
}

// Counts the rounds that paid nuts, whether or not they qualify. With the count at 4 or more, a
// round of at least four nuts from level 3 on marks the rating as shown, and the count stays where
// it is; until then each call adds one.
bool ResultScreen::_checkRatingScreen() {
    const bool due = !Storage::read("rating_done", false) && User::getLevel() >= kRatingLevel && _nuts >= kRatingNuts;
    const int count = Storage::read("rating_count", 0);
    if (due && count > kRatingChecks) {
        Storage::write("rating_shown", true);
        return true;
    }
    Storage::write("rating_count", count + 1);
    return false;
}

// --- replay -------------------------------------------------------------------------------------

void ResultScreen::_restartGame() {
    using namespace engine;
    // The price is taken at once, before the coins fly, and both buttons are locked until
    // rollbackToDefault, so one tap cannot pay twice. A player with too few coins stays on the
    // first screen with nothing changed.
    const int coins = User::getCoins();
    if (coins < kReplayPrice) {
        VQ_LOG("Replay needs %d coins, the player has %d.", kReplayPrice, coins);
        return;
    }
    play("button_positive");
    User::setCoins(coins - kReplayPrice);
    Navi* navi = _navi();
    if (navi) navi->updateGUI();
    if (_tryAgainBubble) _tryAgainBubble->setVisible(false);
    if (_replayButton) _replayButton->lock(kLockId);
    if (_continueButton) _continueButton->lock(kLockId);
    _stopMotivation();
    _stopPulses();
    if (_replayButton) _replayButton->runAction(ScaleTo::create(kReplayButtonsUp, 1.f));
    if (_continueButton) _continueButton->runAction(ScaleTo::create(kReplayButtonsUp, 1.f));

    Node* icon = navi ? navi->getCoinsNode() : nullptr;
    const Size coinSize = icon ? Utils::getScaledSizeOfNode(icon) : Size(UI_UNIT, UI_UNIT);
    Button* replay = _replayButton;
    CallFunc* perItem = CallFunc::create([replay] {
        if (!replay) return;
        // Replaces a bounce still running: coins can arrive faster than the 0.08 s it takes, and
        // stacked bounces would fight over the scale.
        Utils::replaceAction(replay, kBounceTag,
                             Sequence::create(ScaleTo::create(kBounceUp, kButtonOvershoot), ScaleTo::create(kBounceDown, 1.f)));
    });
    CallFunc* done = CallFunc::create([this] {
        // Undoes what startAnimation did to the nuts: containers hidden, outlines back at full
        // size. The nut count itself is kept, so that setInformation can compare it with the new
        // round.
        for (Node* container : _nutContainers) container->setVisible(false);
        for (Node* outline : _nutOutlines) {
            outline->setVisible(true);
            outline->setScale(1.f);
        }
        if (GameBase* game = _game()) game->resumeGame();
        rollbackToDefault();
    });
    const Vec2 to = replay ? replay->getParent()->convertToWorldSpace(replay->getPosition()) : Vec2();
    Utils::getBezierMoney(this, ResultPayout::coinCounterCentre(navi), to, kReplayPrice, perItem, done, kCoinPicture,
                          coinSize, getLocalZOrder() + kReplayCoinsZ, 0.f);
    runAction(Sequence::create(DelayTime::create(kReplayCoinsSound), CallFunc::create([] { play("coins_multi"); })));
}

// Puts the first screen back into its starting state for a replayed round: buttons, texts, avatar
// and row positions. Nuts and earned bonuses are left alone. The continue button needs its click
// handler set again, since the berry game may have replaced it.
void ResultScreen::rollbackToDefault() {
    if (Navi* navi = _navi()) navi->setVisible(false);
    if (_replayButton) _replayButton->unlock(kLockId);
    if (_continueButton) {
        _continueButton->unlock(kLockId);
        _continueButton->setOnClick([this] { quitFirstScreen(); });
    }
    _setContinueText(kContinueText);
    if (_motivationLabel) {
        _motivationLabel->setScale(1.f);
        _motivationLabel->setVisible(false);
    }
    // The bubble belongs to the round it was earned for; the replay earns its own.
    _tryAgainShown = false;
    if (_tryAgainBubble) _tryAgainBubble->setVisible(false);
    if (_avatar) {
        if (_avatar->findAnimation(kCheerAnimation)) {
            _avatar->setAnimation(0, kCheerAnimation, true);
        } else {
            _avatar->setDefaultState();
        }
    }
    _state = STATE_FIRST;
    const float w = DISPLAY_WIDTH;
    const float replayY = _replayButton ? kReplayY * _buttonHeight() : 0.f;
    // Slightly higher than in _initBars: 1.75 + 1.45 = 3.2 button heights instead of 3.
    _bonusRow->setPosition(Vec2(w / 2.f, replayY + kBonusRowAboveReplayReplay * _buttonHeight()));
    _nutRow->setPosition(
        Vec2(w / 2.f, _bonusRow->getPosition().y + kNutRowAboveBonus * _bonusRow->getContentSize().height));
    _setState();
    // The buttons exist by now, so this just moves them back to their places.
    _initButtons();
}

// --- the first berry game's announcement -------------------------------------------------------------

void ResultScreen::_initTutorial() {
    // Set even if no bubble can be made; _giveUp uses it to record that the announcement has had
    // its turn.
    _berryTutorial = true;
    _tutorialBubble = Speechbubble::create();
    // Returns before the buttons are hidden: without a bubble nothing would bring the continue
    // button back.
    if (!_tutorialBubble) return;
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    _tutorialBubble->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    _tutorialBubble->setBubbleSize(Size(kAnnounceWidth * w, kAnnounceHeight * h));
    if (engine::Label* label = _tutorialBubble->getLabel()) label->setString(kBerryAnnounceText);
    _tutorialBubble->setPosition(Vec2(0.5f * w, kAnnounceY * kAnnounceHeight * h));
    _tutorialBubble->setVisible(false);
    if (_replayButton) _replayButton->setVisible(false);
    if (_continueButton) {
        // Hidden and locked until updateTut shows it, so the player reads the announcement before
        // going on to the berry game.
        _continueButton->setVisible(false);
        _continueButton->lock(kLockId);
    }
    addChild(_tutorialBubble, (_continueButton ? _continueButton->getLocalZOrder() : kContinueZ) + 1,
             kTutorialBubbleName);
    if (auto* slotGame = getChildByName<SlotGame>(kSlotGameName)) slotGame->setTutorial(true);
}

// Moves from the first announcement to the second. The hidden continue button is the sign that the
// first is still up; it is shown at the end, so a later touch finds nothing to do.
void ResultScreen::updateTut() {
    if (!_tutorialBubble || !_continueButton || _continueButton->isVisible()) return;
    // The button may have been unlocked while hidden, at the end of its entrance in
    // startAnimation.
    _continueButton->lock(kLockId);
    _tutorialBubble->setVisible(false);
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    _tutorialBubble->setBubbleSize(Size(kAnnounceWidth * w, kAnnounceNextHeight * h));
    if (engine::Label* label = _tutorialBubble->getLabel()) label->setString(kBerryAnnounceNextText);
    // Uses the bubble's height after the resize above, so the order of the two matters.
    _tutorialBubble->setPosition(_tutorialBubble->getPosition() +
                                 Vec2(0.f, kAnnounceRise * _tutorialBubble->getContentSize().height));
    // Hidden only while it changes: the second announcement is meant to be read.
    _tutorialBubble->setVisible(true);
    Button* button = _continueButton;
    // For half a second the button can be seen but not pressed, so a quick second tap on the
    // bubble does not skip the text.
    scheduleOnce([button](float) { button->unlock(kLockId); }, kTutUnlockDelay, kTutUnlockKey);
    _continueButton->setVisible(true);
}

// --- leaving -------------------------------------------------------------------------------------

void ResultScreen::_showKeepPlaying() {
    _startExit();
}

void ResultScreen::_leaveScene() {
    using namespace engine;
    if (_leaving) return;
    _beginLeaving();
    // Written by ResultPayout::save when the payout raised the level; it decides which scene
    // follows.
    const bool levelUp = Storage::read("levelUp", false);
    if (_avatar) {
        // The next scene comes at the end of the avatar's current cycle; an
        // avatar without animations would never report one, hence the fallback.
        _avatar->setCompleteListener([this, levelUp](int, const std::string&, int) { _replaceScene(levelUp); });
        _sendAvatarBack(_avatar->getDefaultPosition());
    }
    // Runs beside the avatar's listener; whichever comes first changes the scene and _replaceScene
    // ignores the other.
    scheduleOnce([this, levelUp](float) { _replaceScene(levelUp); }, kLeaveFallback, kLeaveKey);
}

// Goes to the level-up scene or the lobby, once. The listener is removed first, so that the
// avatar's next cycle does not call in here while the scene is changing.
void ResultScreen::_replaceScene(bool levelUp) {
    if (_sceneReplaced) return;
    _sceneReplaced = true;
    if (_avatar) _avatar->setCompleteListener(nullptr);
    engine::Scene* next = nullptr;
    if (levelUp) {
        next = LevelupScene::create();
    } else {
        next = Lobby::create();
    }
    if (next) engine::Director::getInstance()->replaceScene(next);
}
