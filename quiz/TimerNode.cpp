/*
 * Draws a countdown as a bar that shrinks through a clipping stencil, with the remaining seconds
 * in a label that is a sibling node. update drives it: it advances the elapsed time unless paused,
 * fires the half-time hooks, starts the warning sound and effects, then redraws bar and label. The
 * label step also detects the end and hands over to finishCallback, which reports to the game
 * scene. The clock and label are looked up by name in the parent and may be absent.
 */
#include "quiz/TimerNode.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Utils.h"
#include "platform/SoundEngine.h"
#include "quiz/GameBase.h"

using engine::Vec2;

namespace {
// Null when the running scene is not a GameBase; the callers then skip their call.
GameBase* runningGame() {
    return dynamic_cast<GameBase*>(engine::Director::getInstance()->getRunningScene());
}
}  // namespace

TimerNode* TimerNode::create() {
    return engine::createAutoreleased<TimerNode>();
}

bool TimerNode::init() {
    engine::DrawNode* stencil = engine::DrawNode::create();
    if (!stencil || !engine::ClippingNode::init(stencil)) return false;
    // The same node clips the bar, so redrawing this shape is what changes the visible width.
    _stencilShape = stencil;
    _halfTimeReached = false;
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);

    _timeline = engine::Sprite::create(kTimelinePicture);
    if (_timeline) _timeline->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    _bar = engine::Sprite::create(kBarPicture);
    if (_bar) {
        _bar->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        addChild(_bar);
    }
    _tintDuration = kTintDuration;
    _warningSoundName.clear();
    _warningSoundId = -1;
    _warningStarted = false;
    _boosterAnimStarted = false;
    scheduleUpdate();
    return true;
}

void TimerNode::onEnter() {
    engine::ClippingNode::onEnter();
    _warningSoundName = kWarningSound;
    // Remaining time at which the warning sound starts: with a sound of 5 s and a trim of 0.5 s it
    // would start at 4.5 s left.
    _warningLead = vn::SoundEngine::getDuration(_warningSoundName) - kWarningLeadTrim;
}

// Both arguments are ignored; the size comes from the scaled bar picture, and _drawBar takes its
// full width from it.
void TimerNode::setContainerSize(float, float) {
    const engine::Size size = Utils::getScaledSizeOfNode(_bar);
    _barWidth = size.width;
    _barHeight = size.height;
    setContentSize(engine::Size(_barWidth, _barHeight));
}

void TimerNode::setDefaultMaxTime(float seconds) {
    _defaultLength = seconds;
    _length = seconds;
}

void TimerNode::toDefault() {
    _resetTint();
    _length = _defaultLength;
}

void TimerNode::_resetTint() {
    if (_bar) _bar->setColor(engine::Color3B::WHITE);
}

// Returns true only when this call changed the state. A paused timer still redraws in update, but
// its time stands still.
bool TimerNode::pauseTimer() {
    _resetTint();
    if (_timerPaused) return false;
    _timerPaused = true;
    return true;
}

bool TimerNode::unpauseTimer() {
    // Clearing the flag lets the sound start again if the remaining time is still, or once more,
    // within the lead.
    if (_warningStarted) {
        stopTimerSound();
        _warningStarted = false;
    }
    _resetTint();
    _timerPaused = false;
    // The scene suspends the whole node while a round waits; running again
    // must undo that too, or the countdown would stay frozen.
    resume();
    unscheduleUpdate();
    scheduleUpdate();
    return true;
}

bool TimerNode::startTimer() {
    _resetTint();
    _elapsed = 0.f;
    _timerPaused = false;
    return true;
}

// Only reschedules update; the elapsed time and the paused flag stay as they are.
void TimerNode::restartTimer() {
    _resetTint();
    unscheduleUpdate();
    scheduleUpdate();
}

void TimerNode::stopTimerSound() {
    vn::SoundEngine::fadeVolumeTo(_warningSoundId, 0.f, kSoundFadeDuration, true);
}

void TimerNode::update(float dt) {
    if (!_timeline || !_bar) return;
    if (!_timerPaused) _elapsed += dt;
    // Share of time left: 15 s elapsed of 20 s gives 0.25, so the left quarter of the bar stays
    // visible.
    const float fraction = 1.f - _elapsed / _length;

    if (_elapsed > kHalfTime * _length && !_timerPaused) {
        if (!_halfTimeReached) {
            _halfTimeReached = true;
            _onFirstHalfTime();
        } else if (!_warningStarted && _length - _elapsed <= _warningLead) {
            _startWarningSound();
        }
        if (!_boosterAnimStarted) {
            _boosterAnimStarted = true;
            _onBoosterAnim();
        }
    }
    // Measured against the default length, so a changed _length does not move the threshold.
    if (_length - _elapsed < kWarningShare * _defaultLength && !_timerPaused) _startWarningEffects();

    _drawBar(fraction);
    _updateLabel();
}

void TimerNode::_startWarningSound() {
    _warningStarted = true;
    _warningSoundId = vn::SoundEngine::play(_warningSoundName, false, 1.f);
}

void TimerNode::_drawBar(float fraction) {
    _stencilShape->clear();
    // On the last frame _elapsed can exceed _length, since the clamp comes later in _updateLabel;
    // max keeps the width from going negative.
    _stencilShape->drawSolidRect(Vec2::ZERO, Vec2(_barWidth * std::max(0.f, fraction), _barHeight),
                                 engine::Color4F(1.f, 1.f, 1.f, 1.f));
}

void TimerNode::_blinkBar() {
    // Called on every warning frame; the check stops blinks from piling up, and a new one begins
    // once the last has ended.
    if (!_bar || _bar->getNumberOfRunningActions()) return;
    engine::Action* blink =
        engine::Sequence::create(engine::TintBy::create(_tintDuration, -kTintDelta, -kTintDelta, -kTintDelta),
                                 engine::TintBy::create(_tintDuration, kTintDelta, kTintDelta, kTintDelta));
    blink->setTag(kWarningActionTag);
    _bar->runAction(blink);
}

void TimerNode::_startWarningEffects() {
    _blinkBar();
    engine::Node* clock = getParent() ? getParent()->getChildByName(kClockName) : nullptr;
    engine::Node* label = getParent() ? getParent()->getChildByName(kLabelName) : nullptr;
    if (clock && !clock->getNumberOfRunningActions()) {
        engine::ActionInterval* shrink = engine::ScaleBy::create(kPulseDuration, kPulseScale);
        engine::Sequence* pulse = engine::Sequence::create(shrink, shrink->reverse());
        pulse->setTag(kWarningActionTag);
        clock->runAction(pulse);
        // An action can run on one node only, so the label gets a clone.
        if (label) label->runAction(pulse->clone());
    }
}

void TimerNode::_updateLabel() {
    // Pads to two digits after rounding: 9.4 s left shows "09", 9.6 s shows "10".
    std::string text = std::roundf(_length - _elapsed) < 10.f ? "0" : "";
    if (_elapsed >= _length && !_timerPaused) {
        _elapsed = _length;
        finishCallback();
    }
    text += std::to_string(std::lroundf(_length - _elapsed));
    auto* label = getParent() ? getParent()->getChildByName<engine::Label>(kLabelName) : nullptr;
    if (label) label->setString(text);
}

void TimerNode::finishCallback() {
    _resetTint();
    if (_bar) _bar->stopActionByTag(kWarningActionTag);
    _elapsed = _length;
    // Set before the game is told, so the end is reported once and a restart from within that call
    // is not overwritten.
    _timerPaused = true;
    _onTimesUp();
}

void TimerNode::timeAddAnimation() {
    engine::Node* clock = getParent() ? getParent()->getChildByName(kClockName) : nullptr;
    _runJokerAnimation(clock, clock ? getParent()->getChildByName(kLabelName) : nullptr);
}

void TimerNode::_runJokerAnimation(engine::Node* clock, engine::Node* label) {
    // A clock that is still pulsing skips this animation, so two scalings never mix.
    if (!clock || clock->getNumberOfRunningActions()) return;
    engine::ActionInterval* grow =
        engine::EaseIn::create(engine::ScaleBy::create(kJokerGrowDuration, kJokerGrowScale), kJokerGrowRate);
    engine::ActionInterval* shrink = grow->reverse();
    shrink->setDuration(kJokerShrinkDuration);
    engine::Sequence* joker = engine::Sequence::create(engine::DelayTime::create(kJokerDelay), grow, shrink);
    joker->setTag(kJokerActionTag);
    clock->runAction(joker);
    if (label) label->runAction(joker->clone());
}

void TimerNode::_onFirstHalfTime() {
    if (auto* game = dynamic_cast<GameBase*>(getScene())) game->checkBoosterAction();
}

void TimerNode::_onBoosterAnim() {
    if (GameBase* game = runningGame()) game->startBoosterAnim();
}

void TimerNode::_onTimesUp() {
    if (GameBase* game = runningGame()) game->onTimesUp();
}
