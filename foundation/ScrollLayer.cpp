/*
 * Turns touches into vertical moves of the layer and a coasting fling after release. An accepted
 * touch only resets the measurement; the move handler starts the drag, shifts the layer and sums
 * the distance, while update adds up the time, so the speed at release needs both. Neither the
 * handlers nor the actions check the ends: the clamp does that, from update and again after the
 * frame's actions.
 */
#include "foundation/ScrollLayer.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Touch.h"
#include "foundation/Globals.h"
#include "foundation/Utils.h"

using engine::Vec2;

ScrollLayer* ScrollLayer::create(int touchPriority) {
    return engine::createAutoreleased<ScrollLayer>(touchPriority);
}

bool ScrollLayer::init(int touchPriority) {
    if (!Node::init()) return false;
    _touchPriority = touchPriority;
    _scrolling = false;
    _startY = 0.f;
    _dragDistance = 0.f;
    _dragTime = 0.f;
    _idleTime = 0.f;
    _restPosition = Vec2::ZERO;
    _scrollableHeight = 0.f;
    _locked = false;
    scheduleUpdate();
    return true;
}

ScrollLayer::~ScrollLayer() = default;

void ScrollLayer::setInitialPosition(float x, float y) {
    _restPosition = Vec2(x, y);
    setPosition(_restPosition);
}

// The target y is a position, not an offset from the rest position; a value outside the range
// lasts only until the next clamp.
void ScrollLayer::scrollTo(float duration, float y) {
    if (duration <= 0.f) {
        stopActionByTag(kScrollActionTag);
        setPositionY(y);
        return;
    }
    Utils::replaceAction(this, kScrollActionTag,
                         engine::EaseCubicOut::create(engine::MoveTo::create(duration, Vec2(getPositionX(), y))));
}

void ScrollLayer::onEnter() {
    Node::onEnter();
    // The listeners are made on the first entry only; entering again must not register a second
    // set.
    if (_listener) return;
    _listener = engine::EventListenerTouchOneByOne::create();
    _listener->setSwallowTouches(false);
    _listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return _onTouchBegan(t, e); };
    _listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { _onTouchMoved(t, e); };
    _listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { _onTouchEnded(t, e); };
    _listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { _onTouchEnded(t, e); };
    addEventListener(_listener.get(), _touchPriority);
    // The frame runs actions after the per-frame update: clamp once more after
    // them, so a fling is never drawn past the ends.
    addCustomEventListener(engine::Director::EVENT_AFTER_UPDATE, [this](engine::EventCustom*) { _clampY(); });
}

void ScrollLayer::onExit() {
    _scrolling = false;
    Node::onExit();
}

bool ScrollLayer::_onTouchBegan(engine::Touch* touch, engine::Event*) {
    // The negated comparison refuses a NaN height as well as zero and negative ones.
    if (!touch || _locked || !(_scrollableHeight > 0.f)) return false;
    const engine::Size& size = getContentSize();
    if (size.width != 0.f || size.height != 0.f) {
        // Screen coordinates on purpose: list owners size the layer to the
        // part of the screen the list shows.
        const Vec2 p = touch->getLocation();
        if (p.x < 0.f || p.x > size.width || p.y < 0.f || p.y > size.height) return false;
    }
    _scrolling = false;
    _startY = touch->getLocation().y;
    // Every drag measures its own speed: what the last one left must not carry over.
    _dragDistance = 0.f;
    _dragTime = 0.f;
    _idleTime = 0.f;
    return true;
}

void ScrollLayer::_onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (!touch) return;
    const float unit = static_cast<float>(UI_UNIT);
    if (!_scrolling && std::fabs(touch->getLocation().y - _startY) >= kDragThresholdUnits * unit) {
        _scrolling = true;
        if (_onStartScroll) {
            // Runs a copy, so a callback that replaces _onStartScroll does not destroy the
            // function object it is running in.
            const StartScrollCallback callback = _onStartScroll;
            callback();
        }
    }
    if (!_scrolling) return;
    // Only the latest step is applied; the travel spent on reaching the threshold is not caught
    // up, so the list does not jump when the drag starts.
    const float dy = touch->getLocation().y - touch->getPreviousLocation().y;
    if (std::fabs(dy) >= kRestMoveUnits * unit) _idleTime = 0.f;
    if ((dy < 0.f && _dragDistance > 0.f) || (dy > 0.f && _dragDistance < 0.f)) {
        _dragDistance = 0.f;
        _dragTime = 0.f;
    }
    _dragDistance += dy;
    setPositionY(getPositionY() + dy);
}

void ScrollLayer::_onTouchEnded(engine::Touch*, engine::Event*) {
    if (!_scrolling) return;
    // Time grows only in update, so a drag that begins and ends between two frames has none and
    // gets no fling. Example: 300 pixels in 0.2 s give 1500 pixels per second, and the list coasts
    // 225 pixels further.
    const float velocity = _dragTime > 0.f ? _dragDistance / _dragTime : 0.f;
    if (velocity != 0.f) {
        Utils::replaceAction(this, kScrollActionTag,
                             engine::EaseCubicOut::create(engine::MoveBy::create(
                                 kFlingDuration, Vec2(0.f, kFlingDistanceShare * velocity))));
    }
    _scrolling = false;
}

void ScrollLayer::update(float dt) {
    if (_scrolling) {
        if (_idleTime >= kRestTime) {
            _dragDistance = 0.f;
            _dragTime = 0.f;
        } else {
            _dragTime += dt;
        }
        _idleTime += dt;
    }
    _clampY();
}

void ScrollLayer::_clampY() {
    const float low = _restPosition.y;
    // A negative height counts as 0, which keeps high from falling below low. With rest y 100 and
    // height 400, y stays within 100 to 500.
    const float high = _restPosition.y + std::max(_scrollableHeight, 0.f);
    const float y = getPositionY();
    if (y < low) {
        setPositionY(low);
    } else if (y > high) {
        setPositionY(high);
    }
}
