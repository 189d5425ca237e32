/*
 * Shows the answers of a quiz round as a row of slots on a bar and handles the tips that open a
 * wrong answer. updateProgress adds a slot per answer: a right one flies in as a nut, a wrong one
 * may carry a lock and open the tips dialog when tapped. Results, buttons, lock icons and revealed
 * flags sit in four vectors indexed by slot, which grow together there and are emptied together in
 * reset. Purchase, video, free offer and reveal share one tip count in Storage. Much of the work
 * runs later from actions and scheduled calls, after onEnter has found the game.
 */
#include "quiz/Nutbar.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/Random.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/EventData.h"
#include "foundation/FeedbackEffect.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "platform/AdsModule.h"
#include "platform/PlatformModule.h"
#include "platform/SoundEngine.h"
#include "quiz/GameBase.h"
#include "quiz/TimerNode.h"
#include "quiz/TipsDialog.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
constexpr float kBarWidthShare = 0.95f;
constexpr float kBottomHeightShare = 0.1f;
// Slot width, height and gap are in pixels of the unscaled bar picture; _initExtended multiplies
// them by the bar's scale. From one slot to the next is 132 + 89 = 221 picture pixels.
constexpr float kSlotWidth = 132.f;
constexpr float kSlotHeight = 146.f;
constexpr float kSlotGap = 89.f;
constexpr float kComboHeightShare = 0.6f;
constexpr float kComboXShare = 0.025f;
constexpr float kComboYShare = 0.05f;
constexpr uint8_t kComboOpacity = 175;
// Heights of the nut and of the wrong mark as shares of the solved picture's height, so the nut
// stands 10% over it and the wrong mark stays inside.
constexpr float kRightHeight = 1.1f;
constexpr float kWrongHeight = 0.85f;
constexpr float kLockShare = 0.7f;
constexpr int kButtonPriority = -2;
// Part of a slot's width that the solved strip covers when it stops at that slot.
constexpr float kSolvedLead = 0.75f;
constexpr float kSolvedTween = 0.75f;

// The nut's flight, seconds.
constexpr float kNutStartScale = 0.5f;
constexpr float kNutRise = 1.5f;
constexpr float kNutHop = 0.3f;
constexpr float kNutWait = 0.61f;
constexpr float kNutToSlot = 0.4f;
constexpr float kNutGrow = 1.5f;
constexpr float kNutPop = 0.2f;
constexpr float kNutPopScale = 1.35f;
constexpr float kNutPopPause = 0.1f;
// Time until the nut sits in its slot, matching the longer branch of its flight: the scaling takes
// 0.3 + 0.4 + 0.61 + 0.4 = 1.71 s, the move 1.61 s. Change it together with the steps above, or
// the solved strip grows before or after the landing.
constexpr float kNutFlight = 1.71f;
constexpr float kBonusIconSize = 1.05f;
constexpr float kBonusIconFlight = 0.9f;
constexpr float kTimeBonusSize = 1.5f;
// Counted from the answer. The nut's pop ends at 1.71 + 0.2 + 0.1 + 0.2 = 2.21 s, so the time
// bonus takes off 0.05 s before that.
constexpr float kTimeBonusDelay = 2.16f;
constexpr float kTimeBonusScale = 0.85f;
constexpr float kTimeBonusPause = 0.1f;
constexpr float kTimeBonusMove = 0.6f;
constexpr float kTimeBonusShrinkDelay = 0.4f;
constexpr float kTimeBonusShrink = 0.5f;
constexpr float kTimeBonusApply = 0.7f;
constexpr float kClockGrow = 0.35f;
constexpr float kClockBack = 0.2f;
constexpr float kClockScale = 1.4f;
constexpr float kStarsWidthShare = 0.5f;

// Pulse of a tappable slot.
constexpr float kPulseScale = 1.35f;
constexpr float kPulseHalf = 0.6f;

// The combo icon's fall.
constexpr float kComboDelay = 0.7f;
constexpr float kComboFall = 0.8f;
constexpr float kComboFadeDelay = 0.5f;
constexpr float kComboFade = 0.4f;
// Marks the combo icon's fall, so that a second wrong answer can see it is already under way.
constexpr int kComboLostTag = 4401;

// The tips tutorial's flying lock.
constexpr float kTutPause = 1.5f;
constexpr float kTutHop = 0.4f;
constexpr float kTutHopX = 0.2f;
constexpr float kTutHopY = 0.25f;
constexpr float kTutGrow = 0.3f;
constexpr float kTutGrowPause = 0.2f;
constexpr float kTutMove = 0.8f;
constexpr float kTutScale = 0.6f;
constexpr float kTutEaseRate = 0.8f;

// Tips dialog.
constexpr float kDialogXDivisor = 2.75f;
constexpr float kDialogYShare = -0.3f;
constexpr int kDialogZ = 20;
constexpr float kCloseRearm = 0.1f;
constexpr float kRevealScale = 0.5f;
constexpr float kLightSize = 1.4f;
// Global z values used while lights fly to a slot: the lights at 100 pass over the lifted lock at
// 91, which stays over its picture at 90.
constexpr float kLightZ = 100.f;
constexpr float kSlotLiftZ = 90.f;
constexpr float kLockLiftZ = 91.f;
constexpr float kCounterDelay = 0.5f;
constexpr float kFreeRestoreDelay = 0.3f;
constexpr float kAvatarTutorialZ = 6.f;

// Success.
constexpr float kSuccessFold = 0.4f;
// One wave is eight pops, 8 * kWaveSlot = 1.92 s, so the next wave follows without a gap. Keep the
// two values in step.
constexpr float kWaveStep = 1.92f;
constexpr int kWaves = 4;
constexpr float kWavePop = 0.08f;
constexpr float kWavePause = 0.03f;
constexpr float kWaveScale = 1.55f;
constexpr float kWaveSlot = 0.24f;
constexpr int kStarRows = 8;
constexpr int kStarColumns = 4;
constexpr float kStarRowStep = 0.35f;
constexpr float kStarWidth = 0.15f;
constexpr float kStarJitter = 0.15f;
constexpr float kStarRowOffset = 0.075f;
constexpr float kStarFallDelayMax = 0.7f;
constexpr float kStarPause = 0.4f;
constexpr float kStarFall = 1.f;
constexpr float kStarFade = 0.2f;
constexpr float kStarFallX = -0.09f;
constexpr float kStarFallY = -0.5f;
constexpr float kStarBehind = 0.9f;

constexpr const char* kLightPicture = "icons/Lightball2.png";
// Keys of the delayed calls on this node; each delay has its own, so they don't collide.
constexpr const char* kCloseRearmKey = "dialogCloseRearm";
constexpr const char* kCounterKey = "dialogCounter";
constexpr const char* kFreeRestoreKey = "dialogFreeRestore";

void play(const char* sound, float volume = 1.f) {
    vn::SoundEngine::play(sound, false, volume);
}

// The picture inside a slot's button, or null when the button, its content or the named child is
// absent; callers test the result.
Node* slotPicture(Button* button) {
    Node* content = button ? button->getContent() : nullptr;
    return content ? content->getChildByName(Utils::kPictureName) : nullptr;
}
}  // namespace

Nutbar* Nutbar::create() {
    return engine::createAutoreleased<Nutbar>();
}

Nutbar::~Nutbar() = default;

bool Nutbar::init() {
    if (!Node::init()) return false;
    // Off at the start: while it is off, a wrong answer gets no lock and no tap, and openDialog
    // returns at once.
    _featureEnabled = false;
    _init();
    return true;
}

// Builds the layers from back to front: bottom, bar, clipped solved picture, combo icon. The order
// matters, because slot sizes come from the bar's scale and the combo's place from the slot sizes;
// reset comes last since it places the combo icon.
void Nutbar::_init() {
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    _bar = engine::Sprite::create(kBarPicture);
    const float barWidth = _bar ? _bar->getContentSize().width : 0.f;
    // One factor brings the bar to 95% of the display width. Bottom and solved picture use it too,
    // so the three stay aligned; a bar that is absent or has no width gives 1.
    const float s = barWidth > 0.f ? kBarWidthShare * w / barWidth : 1.f;

    Size box(kBarWidthShare * w, kBottomHeightShare * h);
    _bottom = engine::Sprite::create(kBottomPicture);
    if (_bottom) {
        const Size raw = _bottom->getContentSize();
        _bottom->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        _bottom->setFlippedY(true);
        // Width follows the bar's factor, height is set on its own to a tenth of the display, so
        // the picture may be stretched.
        _bottom->setScale(s, raw.height > 0.f ? kBottomHeightShare * h / raw.height : 1.f);
        box = Utils::getScaledSizeOfNode(_bottom);
        addChild(_bottom, 0);
    }
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(box);

    Vec2 barAt;
    if (_bar) {
        _bar->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        _bar->setScale(s);
        const Size scaled = Utils::getScaledSizeOfNode(_bar);
        // Centres the bar in the box. A bar higher than the box gets a negative y and sticks out
        // evenly above and below.
        barAt = Vec2((box.width - scaled.width) / 2.f, (box.height - scaled.height) / 2.f);
        _bar->setPosition(barAt);
        addChild(_bar, 1);
    }

    // The solved picture lies over the whole bar but shows only where the stencil is drawn. An
    // empty stencil hides it; widening the stencil's rectangle uncovers it from the left.
    _solved = engine::Sprite::create(kSolvedPicture);
    _stencil = engine::DrawNode::create();
    _clipping = engine::ClippingNode::create(_stencil);
    if (_solved && _clipping) {
        _solved->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        _solved->setScale(s);
        _solvedSize = Utils::getScaledSizeOfNode(_solved);
        _clipping->setContentSize(_bar ? Utils::getScaledSizeOfNode(_bar) : _solvedSize);
        _clipping->setPosition(barAt);
        _clipping->addChild(_solved);
        addChild(_clipping, 2);
    }

    _initExtended();
    _initDialog();
    _comboIcon = engine::Sprite::create(kComboPicture);
    if (_comboIcon) {
        _comboIcon->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        addChild(_comboIcon, 3);
    }
    reset();
}

// Turns the slot measures from picture pixels into this node's units. It needs the bar's final
// scale, so it must run after the bar has been set up.
void Nutbar::_initExtended() {
    const float sx = _bar ? _bar->getScaleX() : 1.f;
    const float sy = _bar ? _bar->getScaleY() : 1.f;
    _slotSize = Size(kSlotWidth * sx, kSlotHeight * sy);
    _slotGap = kSlotGap * sx;
}

// Centre of a slot in this node's space, counted from 0 at the left. In unscaled picture pixels,
// slot 0 lies at 66, slot 1 at 66 + 221 = 287 and slot 4 at 66 + 884 = 950 from the bar's left
// edge. The height is the middle of the solved picture.
Vec2 Nutbar::slotCentre(int slot) const {
    const Vec2 barAt = _bar ? _bar->getPosition() : Vec2();
    return Vec2(barAt.x + _slotSize.width / 2.f + static_cast<float>(slot) * (_slotSize.width + _slotGap),
                barAt.y + _solvedSize.height / 2.f);
}

// Puts the combo icon back on the last slot and undoes what a fall changed: place, opacity and
// visibility.
void Nutbar::_placeCombo() {
    if (!_comboIcon) return;
    // Must come first: a fall still running would go on moving the icon and hide it at the end.
    _comboIcon->stopAllActions();
    const float raw = _comboIcon->getContentSize().height;
    if (raw > 0.f) _comboIcon->setScale(kComboHeightShare * _solvedSize.height / raw);
    const Size scaled = Utils::getScaledSizeOfNode(_comboIcon);
    const Vec2 fifth = slotCentre(kSlots - 1);
    _comboIcon->setPosition(Vec2(fifth.x + kComboXShare * scaled.width, fifth.y + kComboYShare * scaled.height));
    _comboIcon->setColor(engine::Color3B::WHITE);
    _comboIcon->setOpacity(kComboOpacity);
    _comboIcon->setVisible(true);
}

void Nutbar::_initDialog() {
    _dialog = TipsDialog::create([this] { _buyTipps(); }, [this] { watchVideo(); });
    if (!_dialog) return;
    const float w = DISPLAY_WIDTH;
    const float dw = _dialog->getDialogSize().width;
    // First place only; openDialog sets the position anew each time. With a width of 1000 and a
    // dialog of 800, x is 500 + (500 - 400) / 2.75, about 536.
    _dialog->setPosition(Vec2(0.5f * w + (0.5f * w - dw / 2.f) / kDialogXDivisor, kDialogYShare * DISPLAY_HEIGHT));
    _dialog->setCloseCallback([this] { closeDialog(); });
    addChild(_dialog, kDialogZ, kDialogName);
}

void Nutbar::onEnter() {
    Node::onEnter();
    // Looked up on each entry, before the early return below. It is null in a scene that isn't a
    // GameBase, which is why later uses test it. The listener, by contrast, is added once even if
    // the node enters again.
    _game = dynamic_cast<GameBase*>(getScene());
    if (_adsListener) return;
    // Our own listener, leaving with us: others (the energy popup, a scene
    // that already entered) keep theirs.
    _adsListener = addCustomEventListener(vn::AdsModule::ADS_EVENT,
                                          [this](engine::EventCustom* event) { _onVideoStateChanged(event); });
}

// The game seen through its tips interface, or null when there is no game or it doesn't offer
// tips. It is asked for anew at each use instead of being stored.
Nutbar::TipsGame* Nutbar::_tipsGame() const {
    return dynamic_cast<TipsGame*>(_game);
}

// Called by the ActionTween of _growSolved with the strip's present width. The stencil is cleared
// and drawn again each time; other keys are ignored.
void Nutbar::updateTweenAction(float value, const std::string& key) {
    if (key != kWidthKey || !_stencil) return;
    _stencil->clear();
    _stencil->drawSolidRect(Vec2(0.f, 0.f), Vec2(value, _solvedSize.height), engine::Color4F(0.f, 0.f, 0.f, 1.f));
}

// Widens the solved strip from where slot n - 1 left it to three quarters into slot n. In picture
// pixels, n = 0 goes from 0 to 99 and n = 1 from 99 to 221 + 99 = 320. The start is computed, not
// read from the stencil, so calls must come in slot order to join up.
void Nutbar::_growSolved(int n) {
    const float step = _slotSize.width + _slotGap;
    const float from = n == 0 ? 0.f : static_cast<float>(n - 1) * step + kSolvedLead * _slotSize.width;
    const float to = static_cast<float>(n) * step + kSolvedLead * _slotSize.width;
    runAction(engine::ActionTween::create(kSolvedTween, kWidthKey, from, to));
    _count = n + 1;
}

// An endless pulse of 1.8 s: 0.6 s growing to 1.35, 0.6 s back, 0.6 s rest. Growth is relative, so
// two pulses on one button would multiply; stop the old one by its tag before starting another.
engine::Action* Nutbar::_pulse() const {
    using namespace engine;
    ScaleBy* grow = ScaleBy::create(kPulseHalf, kPulseScale);
    ActionInterval* eased = EaseCubicIn::create(grow);
    Action* pulse = RepeatForever::create(Sequence::create(eased, eased->reverse(), DelayTime::create(kPulseHalf)));
    pulse->setTag(kPulseTag);
    return pulse;
}

// --- answers ---------------------------------------------------------------------------------------

void Nutbar::updateProgress(bool right) {
    const int n = static_cast<int>(_results.size());
    if (n >= kSlots) return;
    // While the tips tutorial is still to come, a wrong answer in the last slot can't be tapped.
    // _wrongAnswer doesn't start the tutorial from that slot either.
    const bool tutorialSlot = !Storage::read(kTipsTutorialKey, false) && _featureEnabled && n == kSlots - 1;
    const bool tappable = !right && _featureEnabled && !tutorialSlot;

    Button::PressBehaviour press{Button::PRESS_SCALE, 0.1f, 0.85f, nullptr};
    if (!tappable) press = Button::PressBehaviour{Button::PRESS_NONE, 0.f, 0.f, nullptr};

    engine::Sprite* picture = engine::Sprite::create(right ? kNutPicture : kWrongPicture);
    // Both early returns, here and after the button's creation, lie before the first push_back. A
    // failed creation thus leaves the four vectors equally long.
    if (!picture) return;
    const float raw = picture->getContentSize().height;
    if (raw > 0.f) picture->setScale((right ? kRightHeight : kWrongHeight) * _solvedSize.height / raw);
    const Size pictureSize = Utils::getScaledSizeOfNode(picture);

    Node* container = Node::create();
    container->setContentSize(pictureSize);
    container->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    picture->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    picture->setPosition(Vec2(pictureSize.width / 2.f, pictureSize.height / 2.f));
    container->addChild(picture, 0, Utils::kPictureName);

    // A lock icon only where it is shown; one that is never added would not
    // outlive the frame.
    Node* lockIcon = nullptr;
    if (tappable) {
        engine::Sprite* lock = engine::Sprite::create(kLockedPicture);
        if (lock) {
            const float lockRaw = lock->getContentSize().height;
            if (lockRaw > 0.f) lock->setScale(kLockShare * pictureSize.height / lockRaw);
            lock->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
            // Centred on the container's corner, so the lock overlaps the edge of the picture.
            lock->setPosition(Vec2(0.f, 0.f));
            container->addChild(lock, 1, kStatusIconName);
            lockIcon = lock;
        }
    }

    Button::ClickCallback click = nullptr;
    // The slot's index is captured by value; it stays right as further slots are added.
    if (tappable) click = [this, n] { openDialog(n); };
    Button* button = Button::create(click, container, press, kButtonPriority);
    if (!button) return;

    button->setTag(n);
    addChild(button, 5);
    // Pushed even when null, to keep the index equal to the slot. Whoever reads _lockIcons has to
    // expect null for right answers and for wrong ones that can't be tapped.
    _lockIcons.push_back(lockIcon);
    _slotButtons.push_back(button);
    _results.push_back(right);
    _revealed.push_back(false);

    if (right) {
        _rightAnswer(button, n);
    } else {
        _wrongAnswer(button, n, tappable, lockIcon);
    }
    if (right) {
        // A right answer's strip waits until the nut has landed; a wrong one has no flight and
        // grows at once.
        runAction(engine::Sequence::create(engine::DelayTime::create(kNutFlight),
                                           engine::CallFunc::create([this, n] { _growSolved(n); })));
    } else {
        _growSolved(n);
    }
}

// Flies the nut from the game's box to its slot, with a hop on the spot and a burst of stars
// first, then pops it and calls _endCheck. Move and scale run side by side; the nut arrives at
// 1.61 s and reaches its normal size at 1.71 s.
void Nutbar::_rightAnswer(Button* button, int slot) {
    using namespace engine;
    const Size size = button->getContentSize();
    Vec2 start = slotCentre(slot);
    // The box lies in the game's space, so the point goes through world space into this node's.
    // Without a game the nut starts at its own slot.
    if (_game) start = convertToNodeSpace(_game->convertToWorldSpace(_game->getBoxDestination()));
    button->setPosition(start);
    button->setScale(kNutStartScale);
    const Vec2 target = slotCentre(slot);

    FiniteTimeAction* move = Sequence::create(
        MoveBy::create(kNutHop, Vec2(0.f, kNutRise * size.height)), MoveBy::create(kNutHop, Vec2(0.f, -kNutRise * size.height)),
        CallFunc::create([button] {
            play("buy_positive", 0.6f);
            FeedbackEffect* stars = FeedbackEffect::create();
            if (!stars) return;
            const float width = stars->getContentSize().width;
            if (width > 0.f) stars->setScale(kStarsWidthShare * DISPLAY_WIDTH / width);
            // Child of the button at a negative z: the stars travel with the nut and are drawn
            // behind it.
            button->addChild(stars, -1);
            stars->setType(FeedbackEffect::FeedbackType::STARS);
        }),
        DelayTime::create(kNutWait), MoveTo::create(kNutToSlot, target));
    FiniteTimeAction* scale = Sequence::create(ScaleTo::create(kNutHop, kNutGrow), DelayTime::create(kNutToSlot),
                                               DelayTime::create(kNutWait), ScaleTo::create(kNutToSlot, 1.f));
    ScaleBy* pop = ScaleBy::create(kNutPop, kNutPopScale);
    button->runAction(Sequence::create(Spawn::create(move, scale), pop, CallFunc::create([] { play("game_nut"); }),
                                       DelayTime::create(kNutPopPause), pop->reverse(),
                                       CallFunc::create([this, slot] { _endCheck(slot); })));

    if (_game && _game->getItemPointsBonus()) {
        Node* bonus = Utils::createNodeWithSprite("icons/cloth_bonus.png", size * kBonusIconSize, Vec2::ANCHOR_MIDDLE);
        bonus->setPosition(start);
        bonus->setVisible(true);
        // Below the buttons at z 5, so the icon ends up behind the nut. The slot number in the
        // name is what reset uses to find and remove it.
        addChild(bonus, 4, kBonusIconPrefix + Utils::intToString(slot));
        bonus->runAction(EaseBackIn::create(MoveTo::create(kBonusIconFlight, target)));
    }
    // The last slot gives no time bonus; _endCheck tests the same bound for its sound.
    if (_game && _game->getItemTimeBonus() && slot < kSlots - 1) {
        const bool tutorial = !Storage::read(kTimeBonusTutorialKey, false);
        if (tutorial) _game->setItemTimeBonusTutorial(true);
        _timeBonusFlight(button, tutorial, slot);
    }
}

// Sends a time-bonus picture from the slot to the countdown's clock. It is a child of this node's
// parent, so its positions are converted through world space. Outside the tutorial it shrinks on
// arrival, pays the bonus and removes itself; in the tutorial it stops on the clock and pays
// nothing here.
void Nutbar::_timeBonusFlight(Button* button, bool tutorial, int slot) {
    using namespace engine;
    Node* parent = getParent();
    if (!parent || !_game) return;
    const Size size = button->getContentSize();
    Node* chicken = Utils::createNodeWithSprite("icons/Time_bonus.png", size * kTimeBonusSize, Vec2::ANCHOR_MIDDLE);
    chicken->setVisible(false);
    parent->addChild(chicken, getLocalZOrder() + 1, kTimeBonusName);
    GameBase* game = _game;
    // Held: a reset may take the slot away before the flight starts.
    engine::RefPtr<Button> held(button);
    chicken->runAction(Sequence::create(
        DelayTime::create(kTimeBonusDelay), CallFunc::create([this, chicken, held, tutorial, game, parent, slot] {
            // Read only now, after the delay: the nut has flown since the call, and its place and
            // scale are needed as they are at take-off.
            Button* button = held.get();
            Node* board = game->getChildByName(GameBase::kBoardName);
            Node* clock = board ? board->getChildByName(GameBase::kClockName) : nullptr;
            Node* label = board ? board->getChildByName(GameBase::kTimeLabelName) : nullptr;
            const Size buttonSize = button->getContentSize();
            const Vec2 world = button->convertToWorldSpace(Vec2());
            chicken->setPosition(parent->convertToNodeSpace(world) - Vec2(buttonSize.width / 2.f, buttonSize.height / 2.f));
            chicken->setScale(kTimeBonusScale * button->getScaleX());
            chicken->setVisible(true);
            // These global z values set the drawing order for the flight: slot 4, time label 3,
            // clock 2, flying picture 1. The picture passes over nodes left at 0 but behind the
            // clock and its number.
            button->setGlobalZOrder(4.f);
            if (Node* picture = chicken->getChildByName(Utils::kPictureName)) picture->setGlobalZOrder(1.f);
            if (label) label->setGlobalZOrder(3.f);
            if (clock) clock->setGlobalZOrder(2.f);
            // Onto the countdown's clock (an offset subtracting the clock's place,
            // and raised for the hint, left it over the next question's text).
            Vec2 target = chicken->getPosition();
            if (clock) target = parent->convertToNodeSpace(clock->convertToWorldSpace(clock->getAnchorPointInPoints()));
            if (tutorial) {
                chicken->runAction(
                    Sequence::create(DelayTime::create(kTimeBonusPause), MoveTo::create(kTimeBonusMove, target)));
                return;
            }
            // Times from take-off: the picture arrives at 0.1 + 0.6 = 0.7 s, the bonus is applied
            // at 0.1 + 0.7 = 0.8 s, and shrinking ends at 0.1 + 0.4 + 0.5 = 1.0 s. After that,
            // clock and label return to global z 0 and the picture goes.
            chicken->runAction(Sequence::create(
                DelayTime::create(kTimeBonusPause),
                Spawn::create(MoveTo::create(kTimeBonusMove, target),
                              Sequence::create(DelayTime::create(kTimeBonusShrinkDelay),
                                               ScaleTo::create(kTimeBonusShrink, 0.2f)),
                              Sequence::create(DelayTime::create(kTimeBonusApply),
                                               CallFunc::create([this, slot] { _applyTimeBonus(slot); }))),
                CallFunc::create([clock, label] {
                    if (clock) clock->setGlobalZOrder(0.f);
                    if (label) label->setGlobalZOrder(0.f);
                }),
                RemoveSelf::create()));
        })));
}

// Pulses clock and label and then has the game add the time. It runs about 3 s after the answer,
// so game, bonus and board are looked up again; without a board no time is added.
void Nutbar::_applyTimeBonus(int slot) {
    using namespace engine;
    if (!_game || !_game->getItemTimeBonus()) return;
    Node* board = _game->getChildByName(GameBase::kBoardName);
    if (!board) return;
    if (Node* clock = board->getChildByName(GameBase::kClockName)) {
        // The clock may have a scale of its own, so the pulse is relative to it and returns to it.
        // The label's pulse ends at exactly 1.
        const float s = clock->getScaleX();
        clock->runAction(Sequence::create(ScaleTo::create(kClockGrow, kClockScale * s),
                                          EaseSineIn::create(ScaleTo::create(kClockBack, s))));
    }
    if (Node* label = board->getChildByName(GameBase::kTimeLabelName)) {
        label->runAction(Sequence::create(ScaleTo::create(kClockGrow, kClockScale),
                                          EaseSineIn::create(ScaleTo::create(kClockBack, 1.f))));
    }
    _game->applyItemTimeBonus(slot);
}

// Runs when a nut has finished its pop, so the success animation waits for the last nut to settle.
void Nutbar::_endCheck(int slot) {
    if (_game && _game->getItemTimeBonus() && slot < kSlots - 1) play("resultscreen_nut4");
    // This is also true for a bar that is partly filled, for example two right answers out of two.
    // The number of results therefore has to be tested as well before the celebration starts.
    _success = std::all_of(_results.begin(), _results.end(), [](bool r) { return r; });
    if (static_cast<int>(_results.size()) == kSlots && _success) doSuccessAnimation();
}

void Nutbar::_wrongAnswer(Button* button, int slot, bool tappable, Node* lockIcon) {
    using namespace engine;
    if (tappable) button->runAction(_pulse());
    button->setPosition(slotCentre(slot));
    play("game_negative");

    // The combo drops at the first wrong answer. Once hidden, or while the tagged fall still runs,
    // further wrong answers leave it alone; _placeCombo brings it back on reset.
    if (_comboIcon && _comboIcon->isVisible() && !_comboIcon->getActionByTag(kComboLostTag)) {
        const Vec2 at = _comboIcon->getPosition();
        const Size s = Utils::getScaledSizeOfNode(_comboIcon);
        BezierConfig path;
        // Swings two icon widths to the right, then two to the left, and ends 3.25 icon heights
        // lower. The fade lasts until 0.5 + 0.4 = 0.9 s, a little past the 0.8 s fall, and the
        // icon is hidden after that.
        path.controlPoint1 = Vec2(at.x + 2.f * s.width, at.y - 1.15f * s.height);
        path.controlPoint2 = Vec2(at.x - 2.f * s.width, at.y - 2.25f * s.height);
        path.endPosition = Vec2(at.x, at.y - 3.25f * s.height);
        Action* fall = Sequence::create(
            DelayTime::create(kComboDelay),
            Spawn::create(BezierTo::create(kComboFall, path),
                          Sequence::create(DelayTime::create(kComboFadeDelay), FadeOut::create(kComboFade))),
            Hide::create());
        fall->setTag(kComboLostTag);
        _comboIcon->runAction(fall);
    }

    if (!Storage::read(kTipsTutorialKey, false) && _featureEnabled && slot < kSlots - 1 && _tipsGame()) {
        _startTipsTutorial(button, lockIcon);
    }
}

// Shows where the lock comes from: a copy leaves the avatar, grows, flies to the slot and is
// replaced by the real lock after about 3.2 s. The caller has checked that the game offers tips,
// so the interface isn't tested here.
void Nutbar::_startTipsTutorial(Button* button, Node* lockIcon) {
    using namespace engine;
    TipsGame* tips = _tipsGame();
    Node* avatar = _game ? _game->getChildByName(GameBase::kAvatarName) : nullptr;
    // The slot stays still and its lock hidden while the copy is on its way. The copy's last
    // callback shows the lock and resumes the button.
    button->stopActionByTag(kPulseTag);
    button->pause();
    if (lockIcon) lockIcon->setVisible(false);
    const Size lockSize = lockIcon ? Utils::getScaledSizeOfNode(lockIcon) : _slotSize * 0.5f;
    Node* copy = Utils::createNodeWithSprite(kLockedPicture, lockSize, Vec2::ANCHOR_MIDDLE);
    if (avatar && _game) {
        copy->setPosition(avatar->getPosition());
        _game->addChild(copy, avatar->getLocalZOrder());
    }
    // From here on further wrong answers get no lock and openDialog turns taps away, until the
    // feature is switched on again.
    _featureEnabled = false;
    tips->startHintTutorial();
    // Without an avatar the copy was not added to the game, so there is nothing to fly; the
    // tutorial itself has started all the same.
    if (!copy->getParent()) return;
    const Vec2 lockWorld = lockIcon ? lockIcon->getParent()->convertToWorldSpace(lockIcon->getPosition())
                                    : button->convertToWorldSpace(Vec2());
    const Vec2 target = _game->convertToNodeSpace(lockWorld);
    const int z = getLocalZOrder() + 1;
    copy->runAction(Sequence::create(
        DelayTime::create(kTutPause), MoveBy::create(kTutHop, Vec2(kTutHopX * DISPLAY_WIDTH, kTutHopY * DISPLAY_HEIGHT)),
        ScaleBy::create(kTutGrow, kPulseScale), DelayTime::create(kTutGrowPause),
        CallFunc::create([copy, z] { copy->setLocalZOrder(z); }),
        EaseOut::create(Spawn::create(MoveTo::create(kTutMove, target), ScaleTo::create(kTutScale, 1.f)), kTutEaseRate),
        CallFunc::create([this, tips] {
            // The tutorial moves on only when the lock has landed. The slot is taken as the last
            // one in the vectors, which may be empty after a reset.
            tips->triggerHintTutorial();
            if (!_lockIcons.empty() && _lockIcons.back()) _lockIcons.back()->setVisible(true);
            if (!_slotButtons.empty()) _slotButtons.back()->resume();
        }),
        RemoveSelf::create()));
}

// Makes the newest slot pulse. Any pulse it still has is stopped first so that the two don't add
// up. This is the bar's own method, separate from the one of the same name on the tips interface.
void Nutbar::triggerHintTutorial() {
    if (_slotButtons.empty()) return;
    Button* last = _slotButtons.back();
    last->stopActionByTag(kPulseTag);
    last->runAction(_pulse());
}

// Returns how long the success animation takes, or 0 when not all slots hold a right answer. It
// doesn't start the animation; _endCheck does that once the nut has landed.
float Nutbar::checkSuccessAnimation() {
    const int right = static_cast<int>(std::count(_results.begin(), _results.end(), true));
    _success = right == kSlots;
    return _success ? kSuccessSeconds : 0.f;
}

// Empties the bar for a new round. The lock icons sit inside the buttons, so they go with them,
// and both vectors of plain pointers must be cleared along with the removal.
void Nutbar::reset() {
    _success = false;
    _count = 0;
    if (_stencil) _stencil->clear();
    _results.clear();
    _revealed.clear();
    for (int i = 0; i < kSlots; ++i) removeChildByName(kBonusIconPrefix + Utils::intToString(i));
    for (Button* button : _slotButtons) button->removeFromParent();
    _slotButtons.clear();
    _lockIcons.clear();
    _placeCombo();
}

// --- success ---------------------------------------------------------------------------------------

void Nutbar::doSuccessAnimation() {
    using namespace engine;
    play("resultscreen_positive");
    Node* parent = getParent();
    if (parent) {
        if (Node* board = parent->getChildByName(GameBase::kBoardName)) {
            board->runAction(ScaleTo::create(kSuccessFold, 0.f, board->getScaleY()));
        }
    }
    Avatar* avatar = parent ? dynamic_cast<Avatar*>(parent->getChildByName(GameBase::kAvatarName)) : nullptr;
    if (avatar) {
        avatar->runAction(Spawn::create(ScaleTo::create(kSuccessFold, avatar->getDefaultScale()),
                                        MoveTo::create(kSuccessFold, avatar->getDefaultPosition())));
        avatar->setPositiveState();
    }

    auto popSlot = [this](size_t index, float delay) {
        if (index >= _slotButtons.size()) return;
        ScaleBy* up = ScaleBy::create(kWavePop, kWaveScale);
        _slotButtons[index]->runAction(
            Sequence::create(DelayTime::create(delay), up, DelayTime::create(kWavePause), up->reverse()));
    };
    for (int wave = 0; wave < kWaves; ++wave) {
        const float b = kWaveStep * static_cast<float>(wave);
        for (int k = 0; k < kSlots; ++k) {
            // The way back, from the last slot to the first. In the first wave slots 4, 3, 2, 1, 0
            // start at 0.24, 0.48, 0.72, 0.96 and 1.2 s. A pop takes 0.08 + 0.03 + 0.08 = 0.19 s,
            // so it ends before the next one starts.
            popSlot(static_cast<size_t>(kSlots - 1 - k), b + kWaveSlot * static_cast<float>(k) + kWaveSlot);
        }
        for (int i = 1; i <= 3; ++i) {
            // The way forth over the inner slots: 1, 2 and 3 start at 1.44, 1.68 and 1.92 s. The
            // next wave takes up slot 4 again at 1.92 + 0.24 = 2.16 s, so no end slot pops twice
            // in a row.
            popSlot(static_cast<size_t>(i), b + 4.f * kWaveSlot + kWaveSlot * static_cast<float>(i) + kWaveSlot);
        }
    }

    if (!parent) return;
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;
    const float u = std::round(0.25f * w);
    const int avatarZ = avatar ? avatar->getLocalZOrder() : getLocalZOrder();
    for (int row = 0; row < kStarRows; ++row) {
        const float rowStart = kStarRowStep * static_cast<float>(row);
        // Odd rows are shifted sideways so the columns don't line up. With a width of 1000, column
        // 1 of row 1 starts around 250 + 125 + 75 = 450, give or take up to 150 of jitter.
        const float offset = row % 2 ? static_cast<float>(static_cast<int>(kStarRowOffset * w)) : 0.f;
        for (int column = 0; column < kStarColumns; ++column) {
            Node* star = Utils::createNodeWithSprite(FeedbackEffect::kStarPicture, Size(kStarWidth * w, 0.f),
                                                     Vec2::ANCHOR_MIDDLE);
            // The picture is a child of the created node; without this the fade at the end
            // wouldn't reach it.
            star->setCascadeOpacityEnabled(true);
            star->setScale(0.5f + 0.5f * Random::random01());
            star->setRotation(static_cast<float>(Random::randomInt(0, 359)));
            const float jitter = (2.f * Random::random01() - 1.f) * kStarJitter * w;
            star->setPosition(Vec2(u * static_cast<float>(column) + u / 2.f + offset + jitter, h));
            parent->addChild(star, getLocalZOrder() - 1);
            const float start = rowStart + kStarFallDelayMax * Random::random01();
            const float rate = 0.5f + 0.3f * Random::random01();
            // Stars start just behind the bar. At 0.9 s after their row's start they change to a z
            // one below, equal to or one above the avatar's, so some pass behind it and some in
            // front.
            const int behind = avatarZ + Random::randomInt(-1, 1);
            star->runAction(Sequence::create(DelayTime::create(rowStart + kStarBehind),
                                             CallFunc::create([star, behind] { star->setLocalZOrder(behind); })));
            // Each star waits up to 0.7 s at random plus 0.4 s, then falls half the display height
            // in 1 s and removes itself. The last row starts at 7 * 0.35 = 2.45 s, so the stars
            // are gone by 4.55 s.
            star->runAction(Sequence::create(
                DelayTime::create(start + kStarPause),
                EaseIn::create(Spawn::create(MoveBy::create(kStarFall, Vec2(kStarFallX * w, kStarFallY * h)),
                                             Sequence::create(DelayTime::create(kStarFall - kStarFade),
                                                              FadeOut::create(kStarFade))),
                               rate),
                RemoveSelf::create()));
        }
    }
}

// --- tips dialog -----------------------------------------------------------------------------------

bool Nutbar::dialogVisible() const {
    return _dialog && _dialog->isVisible();
}

// Opens the dialog for a wrong slot in one of three ways: a slot already revealed costs nothing
// more, a locked one spends a tip if there is one, and with no tips the offers appear. It also
// runs again for a visible dialog when a video has paid tips.
void Nutbar::openDialog(int slot) {
    if (_openingDialog || !_game || !_game->hintFeaturePossible() || !_featureEnabled || !_dialog) return;
    TipsGame* tips = _tipsGame();
    if (!tips || slot < 0 || slot >= static_cast<int>(_slotButtons.size())) return;
    // Blocks a second call while this one works. It is cleared on the last line, so a return added
    // in between would keep the dialog shut for good.
    _openingDialog = true;
    // Taken only when the dialog really opens. On a second call the timer has already been paused
    // by the first one, and that would be noted as the state to restore.
    if (!_dialog->isVisible()) {
        // Put back on closing: a dialog opened while the board was busy (a
        // tile animating, a time-out) must not start the countdown again.
        _openedBusy = _game->actionsRunning();
        TimerNode* timer = _game->getTimer();
        _timerWasPaused = timer && timer->isPaused();
    }
    // Centred on the screen whatever the bar's own place.
    const Vec2 barOrigin = convertToWorldSpace(Vec2());
    _dialog->setPosition(Vec2(0.5f * DISPLAY_WIDTH - barOrigin.x, kDialogYShare * DISPLAY_HEIGHT));
    _dialogSlot = slot;
    int count = Storage::read(kTipsKey, 0);
    TipsDialog::setGlobalZTree(_dialog->getCloseButton(), 10.f);
    const size_t index = static_cast<size_t>(slot);
    // Revealed slots come before the tip count is looked at, so reading an answer again spends
    // nothing. During the tutorial this is where the free offer appears.
    if (_revealed[index]) {
        if (tips->hintTutorialActive()) {
            _dialog->showFreeOffer([this] { _freeTips(); });
        } else {
            // A revealed slot always shows what it cost a tip to see.
            _dialog->setCounter(count);
            _dialog->showReveal(_dialog->part(TipsDialog::kCounterName)->isVisible());
        }
    } else if (count > 0) {
        if (tips->hintTutorialActive()) {
            if (Node* avatar = _game->getChildByName(GameBase::kAvatarName)) avatar->setGlobalZOrder(kAvatarTutorialZ);
            tips->triggerHintTutorial();
        }
        Button* button = _slotButtons[index];
        // Stopping the pulse can leave the button at any size in between, hence the move back to
        // scale 1.
        button->stopAllActions();
        button->runAction(engine::ScaleTo::create(kRevealScale, 1.f));
        // Stored before the answer is shown, together with the revealed flag. With 3 tips the
        // first opening leaves 2, and opening the same slot again still leaves 2.
        --count;
        Storage::write(kTipsKey, count);
        _revealed[index] = true;
        if (Node* lock = _lockIcons[index]) {
            lock->setVisible(true);
            // The open lock takes over scale and place, which must be read before the closed one
            // is removed. The vector then gets the new pointer, since the old one is no longer to
            // be used. If the picture can't be created, the closed lock stays.
            if (engine::Sprite* open = engine::Sprite::create(kUnlockedPicture)) {
                open->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
                open->setScale(lock->getScaleX(), lock->getScaleY());
                open->setPosition(lock->getPosition());
                Node* content = button->getContent();
                lock->removeFromParent();
                content->addChild(open, 3, kStatusIconName);
                _lockIcons[index] = open;
            }
        }
        _dialog->setCounter(count);
        _dialog->showReveal(!tips->hintTutorialActive());
    } else {
        _dialog->showOffers();
    }
    _dialog->setQuestion(tips->getQuestion(slot));
    _dialog->setAnswer(tips->getAnswer(slot));
    _dialog->start();
    _game->pauseTimer();
    _openingDialog = false;
}

// Hands the countdown back after the dialog, unless the game has finished or the tutorial is
// active. A board that was idle at opening gets its timer activated; a busy one has its timer
// resumed at most, and not if it was paused before.
void Nutbar::closeDialog() {
    TipsGame* tips = _tipsGame();
    if (_game && tips && !tips->gameFinished() && !tips->hintTutorialActive()) {
        if (!_openedBusy) {
            _game->activateTimer();
        } else if (TimerNode* timer = _game->getTimer(); timer && !_timerWasPaused) {
            // Busy before: the round's own flow starts the next countdown; only
            // the node's suspension is ours to lift.
            timer->resume();
        }
    }
    // The callback is set again shortly after each closing. The tutorial state is also read at
    // that later moment, so it includes changes made while the dialog closed.
    scheduleOnce(
        [this](float) {
            if (_dialog) _dialog->setCloseCallback([this] { closeDialog(); });
            TipsGame* game = _tipsGame();
            // Tips that came from a purchase or a video reveal the answer in
            // place of the free offer; the walk-through's last step then
            // follows this closing.
            if (game && game->hintTutorialRunning()) game->triggerHintTutorial();
        },
        kCloseRearm, kCloseRearmKey);
}

void Nutbar::watchVideo() {
    if (!_dialog) return;
    // Someone else's request is still open: ours would not be sent, and a
    // locked dialog would wait for a result that never comes.
    if (vn::AdsModule::isBusy()) return;
    vn::AdsModule::playVideo(!Storage::read("sound_muted", false));
    // Still not busy means that the request wasn't taken up. The dialog stays unlocked then, and
    // no result is expected.
    if (!vn::AdsModule::isBusy()) return;
    _videoRequested = true;
    _dialog->setLock(true, true);
}

// Follows the video this bar asked for; _videoRequested filters out events of requests made
// elsewhere. The first closing event clears the flag, so tips can't be paid twice for one request.
// Only "onCompletedVideo" pays.
void Nutbar::_onVideoStateChanged(engine::EventCustom* event) {
    const auto* data = event ? static_cast<const EventData*>(event->getUserData()) : nullptr;
    if (!data || !_videoRequested || !_dialog) return;
    const std::string& name = data->getEvent();
    if (name == "onStartedVideo") {
        _dialog->setLock(true, true);
        return;
    }
    if (name != "onEndedVideo" && name != "onCompletedVideo" && name != "onVideoUnavailable") return;
    _videoRequested = false;
    _dialog->setLock(false, true);
    if (name == "onVideoUnavailable") {
        vn::PlatformModule::showMessage(kNoVideoMessage);
    } else if (name == "onCompletedVideo") {
        Storage::write(kTipsKey, Storage::read(kTipsKey, 0) + TipsDialog::kVideoTips);
        // Opening again now finds a tip, spends it and shows the answer. If the dialog has been
        // closed meanwhile, the tips are simply kept.
        if (_dialog->isVisible()) openDialog(_dialogSlot);
    }
}

// Sends lights from a world position to the slot of the open dialog and hands over done as the
// closing action. _dialogSlot must be a valid index, which both callers check first, because the
// vectors are read here without a test.
void Nutbar::_flyLights(const Vec2& from, int count, const std::function<void()>& done) {
    const size_t index = static_cast<size_t>(_dialogSlot);
    Button* button = _slotButtons[index];
    const Size size = button->getContentSize();
    const Vec2 to = button->convertToWorldSpace(Vec2());
    (void)size;
    const Size lightSize = _slotButtons.front()->getContentSize() * kLightSize;
    Utils::getBezierMoney(this, from, to, count, nullptr, engine::CallFunc::create(done), kLightPicture, lightSize, 0,
                          kLightZ);
}

// Buys tips for coins. Tips and price are booked before the lights fly, so the purchase doesn't
// depend on the animation; the callback only restores drawing order, closes the dialog and updates
// its counter.
void Nutbar::_buyTipps() {
    if (!_dialog || !_game || _dialogSlot >= static_cast<int>(_slotButtons.size())) return;
    const int coins = User::getCoins();
    if (coins < TipsDialog::kPurchasePrice) {
        VQ_LOG("Tips cost %d coins, the player has %d.", TipsDialog::kPurchasePrice, coins);
        return;
    }
    play("coins_multi");
    // Locked while the lights are in flight, so the dialog isn't used again in the middle of a
    // purchase.
    _dialog->setLock(true, true);
    const size_t index = static_cast<size_t>(_dialogSlot);
    Node* picture = slotPicture(_slotButtons[index]);
    Node* lock = _lockIcons[index];
    if (picture) picture->setGlobalZOrder(kSlotLiftZ);
    if (lock) lock->setGlobalZOrder(kLockLiftZ);
    // The tips and their price are one save.
    Storage::Batch purchase;
    const int tips = Storage::read(kTipsKey, 0) + TipsDialog::kPurchaseTips;
    Storage::write(kTipsKey, tips);
    Node* buy = _dialog->getBuyButton();
    const Vec2 from = buy ? buy->convertToWorldSpace(Vec2()) : Vec2(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT / 2.f);
    User::setCoins(coins - TipsDialog::kPurchasePrice);
    if (Navi* navi = _game->getNavi()) navi->updateGUI();
    // Copied for the callback, as _dialogSlot may change until then. The callback also tests the
    // index, because a reset in between empties the vectors.
    const int slot = _dialogSlot;
    _flyLights(from, TipsDialog::kPurchaseTips, [this, slot, tips] {
        const size_t i = static_cast<size_t>(slot);
        if (i < _slotButtons.size()) {
            if (Node* p = slotPicture(_slotButtons[i])) p->setGlobalZOrder(0.f);
            if (_lockIcons[i]) _lockIcons[i]->setGlobalZOrder(0.f);
        }
        if (!_dialog) return;
        _dialog->close();
        _dialog->setCounter(tips);
        scheduleOnce(
            [this](float) {
                if (_dialog) _dialog->part(TipsDialog::kCounterName)->setVisible(true);
            },
            kCounterDelay, kCounterKey);
    });
}

// Gives the tutorial's free tips, offered by openDialog for a revealed slot. Similar to a
// purchase, but without a price.
void Nutbar::_freeTips() {
    if (!_dialog || _dialogSlot >= static_cast<int>(_slotButtons.size())) return;
    play("button_positive");
    // Sets the count to the free number instead of adding to it, unlike purchase and video.
    Storage::write(kTipsKey, TipsDialog::kFreeTips);
    _dialog->setLock(true, true);
    const size_t index = static_cast<size_t>(_dialogSlot);
    Node* picture = slotPicture(_slotButtons[index]);
    Node* lock = _lockIcons[index];
    if (picture) picture->setGlobalZOrder(kSlotLiftZ);
    if (lock) {
        lock->setGlobalZOrder(kLockLiftZ);
        lock->setVisible(true);
    }
    play("coins_multi");
    Node* free = _dialog->part(TipsDialog::kFreeName);
    const Vec2 from = free ? free->convertToWorldSpace(Vec2()) : Vec2(DISPLAY_WIDTH / 2.f, DISPLAY_HEIGHT / 2.f);
    const int slot = _dialogSlot;
    _flyLights(from, TipsDialog::kFreeTips, [this, slot] {
        const size_t i = static_cast<size_t>(slot);
        if (i < _slotButtons.size()) {
            if (Node* p = slotPicture(_slotButtons[i])) p->setGlobalZOrder(0.f);
            if (_lockIcons[i]) _lockIcons[i]->setGlobalZOrder(0.f);
        }
        // The tutorial moves on before the dialog is told to close, so whatever the closing asks
        // about the tutorial sees the new step.
        if (TipsGame* tips = _tipsGame()) tips->triggerHintTutorial();
        if (!_dialog) return;
        _dialog->close();
        scheduleOnce(
            [this](float) {
                // The offer is put away a little after the closing, with the count read at that
                // moment, since a tip may have been spent meanwhile.
                if (_dialog) _dialog->endFreeOffer(Storage::read(kTipsKey, 0));
            },
            kFreeRestoreDelay, kFreeRestoreKey);
    });
}
