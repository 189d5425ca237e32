/*
 * Turns frame times into progress: startWithTarget() zeroes the clock, step() adds dt and hands
 * the clamped fraction to update(), and isDone() reports the flag set there.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>

namespace engine {

bool ActionInterval::initWithDuration(float duration) {
    setDuration(duration);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.f;
    _firstTick = true;
    _reachedEnd = false;
}

bool ActionInterval::isDone() const { return _reachedEnd; }

void ActionInterval::step(float dt) {
    _firstTick = false;
    // A negative dt counts as zero, so progress never runs backwards.
    _elapsed += std::max(0.f, dt);
    const float t = _duration > 0.f ? std::min(1.f, _elapsed / _duration) : 1.f;
    // Decided before update(): a CallFunc inside may restart this action.
    _reachedEnd = t >= 1.f;
    update(t);
}

void ActionInstant::step(float) { update(1.f); }

}  // namespace engine
