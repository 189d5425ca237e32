/*
 * Creates and copies the three kinds of listener. Each create returns an autoreleased object, so
 * it must be registered or retained before the pool is cleared. A clone goes through create and
 * therefore starts enabled, unregistered and without a node, ready to be registered beside its
 * source.
 */
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouch.h"

namespace engine {

EventListenerTouchOneByOne::EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne, LISTENER_ID) {}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new (std::nothrow) EventListenerTouchOneByOne();
    if (listener) listener->autorelease();
    return listener;
}

// Claimed touches are not copied: the clone has claimed nothing, so it hears nothing of fingers
// already down.
EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    EventListenerTouchOneByOne* copy = create();
    if (!copy) return nullptr;
    copy->onTouchBegan = onTouchBegan;
    copy->onTouchMoved = onTouchMoved;
    copy->onTouchEnded = onTouchEnded;
    copy->onTouchCancelled = onTouchCancelled;
    copy->_swallowTouches = _swallowTouches;
    return copy;
}

EventListenerKeyboard::EventListenerKeyboard() : EventListener(Type::Keyboard, LISTENER_ID) {}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new (std::nothrow) EventListenerKeyboard();
    if (listener) listener->autorelease();
    return listener;
}

EventListenerKeyboard* EventListenerKeyboard::clone() const {
    EventListenerKeyboard* copy = create();
    if (!copy) return nullptr;
    copy->onKeyPressed = onKeyPressed;
    copy->onKeyReleased = onKeyReleased;
    return copy;
}

// The name becomes the dispatch key, which is how dispatchCustomEvent reaches this listener.
EventListenerCustom::EventListenerCustom(const std::string& eventName) : EventListener(Type::Custom, eventName) {}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* listener = new (std::nothrow) EventListenerCustom(eventName);
    // Allocation here yields null on failure, so this must precede the write to _callback.
    if (!listener) return nullptr;
    listener->_callback = callback;
    listener->autorelease();
    return listener;
}

EventListenerCustom* EventListenerCustom::clone() const {
    return create(getEventName(), _callback);
}

}  // namespace engine
