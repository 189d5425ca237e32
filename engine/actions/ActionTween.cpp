/*
 * Looks up the delegate interface on the target once at the start, then sends it a linear mix of
 * the two end values with the key on each update.
 */
#include "engine/actions/ActionTween.h"

#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to) {
    return createAutoreleased<ActionTween>(duration, key, from, to);
}

bool ActionTween::init(float duration, const std::string& key, float from, float to) {
    _key = key;
    _from = from;
    _to = to;
    return initWithDuration(duration);
}

void ActionTween::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _delegate = dynamic_cast<ActionTweenDelegate*>(target);
    if (target && !_delegate) {
        VQ_ERROR("ActionTween '%s': the target '%s' is no ActionTweenDelegate.", _key.c_str(),
                 target->getName().c_str());
    }
}

void ActionTween::stop() {
    _delegate = nullptr;
    ActionInterval::stop();
}

void ActionTween::update(float t) {
    if (!_target || !_delegate) return;
    // At t = 1 the stored end value is sent, since the sum could miss it by rounding. From 10 to
    // 20, t = 0.25 sends 12.5.
    _delegate->updateTweenAction(t == 1.f ? _to : _from + (_to - _from) * t, _key);
}

ActionTween* ActionTween::clone() const { return withTag(create(_duration, _key, _from, _to)); }
ActionTween* ActionTween::reverse() const { return create(_duration, _key, _to, _from); }

}  // namespace engine
