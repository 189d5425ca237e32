/*
 * Turns raw touch and key input into events and dispatches them at once through the director's
 * dispatcher. _touches maps each id to one retained Touch from began until ended or cancelled, so
 * listeners see the same object throughout a gesture. Input for an unknown id is dropped.
 */
#include "engine/platform/GLView.h"

#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Touch.h"

namespace engine {

GLView::~GLView() {
    // Balances the retain in handleTouchBegan for touches still down.
    for (auto& [id, touch] : _touches) touch->release();
}

void GLView::setFrameSize(float width, float height) {
    _frameSize = Size(width, height);
}

void GLView::_dispatchTouch(Touch* touch, TouchPhase phase) {
    EventTouch::EventCode code = EventTouch::EventCode::BEGAN;
    switch (phase) {
        case TouchPhase::Began: code = EventTouch::EventCode::BEGAN; break;
        case TouchPhase::Moved: code = EventTouch::EventCode::MOVED; break;
        case TouchPhase::Ended: code = EventTouch::EventCode::ENDED; break;
        case TouchPhase::Cancelled: code = EventTouch::EventCode::CANCELLED; break;
    }
    EventTouch event(code, {touch});
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleTouchBegan(int id, const Vec2& location) {
    // A repeated began for an id already down is ignored, so its Touch is not replaced and leaked.
    if (_touches.count(id)) return;
    Touch* touch = Touch::create(id, location);
    if (!touch) return;
    touch->retain();
    _touches[id] = touch;
    _dispatchTouch(touch, TouchPhase::Began);
}

void GLView::handleTouchMoved(int id, const Vec2& location) {
    auto it = _touches.find(id);
    if (it == _touches.end()) return;
    // Holds an extra reference, since a listener may cancel this touch during dispatch and so
    // release the map's one.
    RefPtr<Touch> touch(it->second);
    touch->setLocation(location);
    _dispatchTouch(touch.get(), TouchPhase::Moved);
}

void GLView::handleTouchEnded(int id, const Vec2& location) {
    auto it = _touches.find(id);
    if (it == _touches.end()) return;
    Touch* touch = it->second;
    // Removed before dispatch, so a listener that calls cancelAllTouches cannot finish this touch
    // twice. The map's reference is released only after the listeners have run.
    _touches.erase(it);
    touch->setLocation(location);
    _dispatchTouch(touch, TouchPhase::Ended);
    touch->release();
}

void GLView::handleTouchCancelled(int id, const Vec2& location) {
    auto it = _touches.find(id);
    if (it == _touches.end()) return;
    Touch* touch = it->second;
    _touches.erase(it);
    touch->setLocation(location);
    _dispatchTouch(touch, TouchPhase::Cancelled);
    touch->release();
}

void GLView::cancelAllTouches() {
    // Works from a copy because handleTouchCancelled erases from _touches, which would invalidate
    // a loop over the map. Ids that a listener removes meanwhile are skipped there.
    std::vector<std::pair<int, Vec2>> down;
    for (const auto& [id, touch] : _touches) down.emplace_back(id, touch->getLocation());
    for (const auto& [id, location] : down) handleTouchCancelled(id, location);
}

void GLView::handleKeyPressed(KeyCode key) {
    EventKeyboard event(key, true);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleKeyReleased(KeyCode key) {
    EventKeyboard event(key, false);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

NullGLView* NullGLView::create(const Size& frameSize, float dpi) {
    auto* view = new (std::nothrow) NullGLView();
    if (!view) return nullptr;
    view->setFrameSize(frameSize.width, frameSize.height);
    view->setDpi(dpi);
    view->autorelease();
    return view;
}

}  // namespace engine
