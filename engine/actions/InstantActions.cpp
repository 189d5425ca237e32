/*
 * Each action puts its whole effect into update(), which ignores its argument and acts on the
 * target set at that moment. Nothing guards against a second update(), so the code relies on the
 * caller giving one per run. clone() goes back through create() with the stored parameters and
 * then withTag(); reverse() returns the opposite action where there is one, and otherwise logs and
 * returns a clone.
 */
#include "engine/actions/InstantActions.h"

#include "engine/core/Node.h"

namespace engine {

Show* Show::create() { return createAutoreleased<Show>(); }
void Show::update(float) {
    if (_target) _target->setVisible(true);
}
Show* Show::clone() const {
    return withTag(create());
}
ActionInstant* Show::reverse() const { return Hide::create(); }

Hide* Hide::create() { return createAutoreleased<Hide>(); }
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}
Hide* Hide::clone() const {
    return withTag(create());
}
ActionInstant* Hide::reverse() const { return Show::create(); }

ToggleVisibility* ToggleVisibility::create() { return createAutoreleased<ToggleVisibility>(); }
void ToggleVisibility::update(float) {
    if (_target) _target->setVisible(!_target->isVisible());
}
ToggleVisibility* ToggleVisibility::clone() const {
    return withTag(create());
}
ToggleVisibility* ToggleVisibility::reverse() const { return create(); }

RemoveSelf* RemoveSelf::create(bool cleanup) { return createAutoreleased<RemoveSelf>(cleanup); }
bool RemoveSelf::init(bool cleanup) {
    _cleanup = cleanup;
    return true;
}
void RemoveSelf::update(float) {
    Node* target = _target;
    // A target without a parent is left alone, so running this on an already detached node does
    // nothing.
    if (target && target->getParent()) target->removeFromParentAndCleanup(_cleanup);
}
RemoveSelf* RemoveSelf::clone() const {
    return withTag(create(_cleanup));
}
// The clone still removes: reversing a Sequence of a move and a RemoveSelf takes the node away
// before the move runs.
RemoveSelf* RemoveSelf::reverse() const {
    logNoReverse("RemoveSelf");
    return clone();
}

Place* Place::create(const Vec2& position) { return createAutoreleased<Place>(position); }
bool Place::init(const Vec2& position) {
    _position = position;
    return true;
}
void Place::update(float) {
    if (_target) _target->setPosition(_position);
}
Place* Place::clone() const {
    return withTag(create(_position));
}
Place* Place::reverse() const {
    logNoReverse("Place");
    return clone();
}

CallFunc* CallFunc::create(std::function<void()> func) { return createAutoreleased<CallFunc>(std::move(func)); }
CallFunc* CallFunc::create(std::function<void(Node*)> func) {
    return createAutoreleased<CallFunc>(std::move(func));
}
bool CallFunc::init(std::function<void()> func) {
    _func = std::move(func);
    return true;
}
bool CallFunc::init(std::function<void(Node*)> func) {
    _funcWithNode = std::move(func);
    return true;
}
CallFunc* CallFunc::setOwner(Ref* owner) {
    _owner = WeakPtr<Ref>(owner);
    return this;
}
void CallFunc::update(float) {
    if (_owner.expired()) return;
    // The owner lives through its call, whatever the call releases.
    RefPtr<Ref> owner(_owner.get());
    // Copies: the call may stop this action, and its owner may drop it.
    Node* target = _target;
    // Both functions are empty when create() was given an empty one; then nothing is called, where
    // calling it would throw std::bad_function_call.
    if (_func) {
        auto func = _func;
        func();
    } else if (_funcWithNode) {
        // target is null when the action runs without a node, so the function must be able to take
        // null.
        auto func = _funcWithNode;
        func(target);
    }
}
CallFunc* CallFunc::clone() const {
    // The function that is set picks the overload, so the copy keeps the same signature.
    CallFunc* copy = withTag(_funcWithNode ? create(_funcWithNode) : create(_func));
    if (copy) copy->_owner = _owner;
    return copy;
}
CallFunc* CallFunc::reverse() const {
    logNoReverse("CallFunc");
    return clone();
}

}  // namespace engine
