/*
 * Supplies the defaults of the base action: starting records the target, stopping clears only the
 * current one, and stepping does nothing until a subclass overrides it.
 */
#include "engine/actions/Action.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    _target = target;
    _originalTarget = target;
}

void Action::stop() { _target = nullptr; }

bool Action::isDone() const { return true; }

void Action::step(float) {}

void Action::update(float) {}

void Action::logNoReverse(const char* kind) {
    VQ_WARN("%s has no reverse; running a copy of it instead.", kind);
}

// With 0 as the first argument, max turns NaN into 0 as well as negative values.
void FiniteTimeAction::setDuration(float duration) { _duration = std::max(0.f, duration); }

}  // namespace engine
