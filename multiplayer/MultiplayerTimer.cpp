/*
 * Advances a duel question's countdown once per frame: adds the elapsed time, starts the warning
 * effects, draws the bar, ends the countdown and writes the seconds left into the panel's label.
 * The panel is looked up as the parent on entering the scene, and the clock, the label and the
 * match state are reached through it. Without such a parent the bar still runs, but sound, pulse
 * and label stay off. The time-out goes to the director's running scene instead.
 */
#include "multiplayer/MultiplayerTimer.h"

#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Utils.h"
#include "multiplayer/MultiplayerGame.h"
#include "multiplayer/MultiplayerQuestion.h"

MultiplayerTimer* MultiplayerTimer::create(const engine::Size& size) {
    return engine::createAutoreleased<MultiplayerTimer>(size);
}

bool MultiplayerTimer::init(const engine::Size& size) {
    if (!TimerNode::init()) return false;
    if (engine::Sprite* bar = getBar()) {
        const float width = bar->getContentSize().width;
        // One factor for both axes, so the height scales along. A bar of width 0 keeps its scale,
        // which avoids a division by zero.
        if (width > 0.f) bar->setScale(size.width / width);
    }
    setContainerSize(size.width, size.height);
    return true;
}

void MultiplayerTimer::onEnter() {
    TimerNode::onEnter();
    _question = dynamic_cast<MultiplayerQuestion*>(getParent());
}

bool MultiplayerTimer::_matchActive() const {
    auto* game = _question ? dynamic_cast<MultiplayerGame*>(_question->getParent()) : nullptr;
    return game && game->isMatchActive();
}

std::string MultiplayerTimer::labelText(float secondsLeft) {
    // Rounds to the nearest second: 9.6 gives "10", 9.4 gives "09" and 0.4 gives "0".
    const long rounded = std::lroundf(secondsLeft);
    return (rounded < 10 && rounded != 0 ? "0" : "") + std::to_string(rounded);
}

void MultiplayerTimer::update(float dt) {
    if (!getBar()) return;
    const bool paused = isTimerPaused();
    // A pause stops only the clock; the bar and the label below are still refreshed, so a time
    // changed meanwhile shows.
    if (!paused) setCurrentTime(getCurrentTime() + dt);
    const float length = getMaxTime();
    const float left = length - getCurrentTime();

    if (!paused && getCurrentTime() > kHalfTime * length && !isWarningStarted() && left <= getWarningLead() &&
        _matchActive()) {
        _startWarningSound();
    }
    // Measured against the default length, so a changed maximum does not move the start of this
    // phase.
    if (!paused && left < kWarningShare * getDefaultMaxTime()) {
        _blinkBar();
        engine::Node* clock = _question ? _question->getClock() : nullptr;
        // Runs every frame, so a new pulse waits until the clock has no action left; overlapping
        // scalings would disturb each other. The reverse undoes the shrink.
        if (clock && !clock->getNumberOfRunningActions()) {
            engine::ActionInterval* shrink = engine::ScaleBy::create(kPulseDuration, kPulseScale);
            engine::Sequence* pulse = engine::Sequence::create(shrink, shrink->reverse());
            pulse->setTag(kWarningActionTag);
            clock->runAction(pulse);
        }
    }
    // At 4.25 of 17 s the bar is drawn at 0.75.
    _drawBar(length > 0.f ? 1.f - getCurrentTime() / length : 0.f);

    if (getCurrentTime() >= length && !paused) {
        // Time stays at the length, so this branch repeats each frame until the countdown is
        // paused or its times change.
        setCurrentTime(length);
        finishCallback();
    }
    if (engine::Label* label = _question ? _question->getClockLabel() : nullptr) {
        // Reads the times again, since the clamp or the callback may have changed them after left
        // was computed.
        label->setString(labelText(getMaxTime() - getCurrentTime()));
    }
}

void MultiplayerTimer::finishCallback() {
    if (auto* game = dynamic_cast<MultiplayerGame*>(engine::Director::getInstance()->getRunningScene())) {
        game->onTimesUp();
    }
}

void MultiplayerTimer::timeAddAnimation() {
    // The seconds label sits inside the clock and grows with it; a copy of its
    // own would grow it twice.
    _runJokerAnimation(_question ? _question->getClock() : nullptr, nullptr);
}
