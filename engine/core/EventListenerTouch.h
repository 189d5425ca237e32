#pragma once
// One-by-one touch listener: each finger is offered separately. onTouchBegan
// decides whether the listener claims the touch; only a claimed touch is
// delivered to its moved/ended/cancelled callbacks. A swallowing listener that
// claims a touch keeps it from every listener after it.

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"

namespace engine {

class Event;

class EventListenerTouchOneByOne : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__touch_one_by_one";

    static EventListenerTouchOneByOne* create();

    /// Required: a listener without it cannot be registered.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    /// Default false.
    void setSwallowTouches(bool swallow) { _swallowTouches = swallow; }
    bool isSwallowTouches() const { return _swallowTouches; }

    bool checkAvailable() const override { return static_cast<bool>(onTouchBegan); }
    EventListenerTouchOneByOne* clone() const override;

    /// Touches this listener claimed and that are still down.
    const std::vector<RefPtr<Touch>>& getClaimedTouches() const { return _claimedTouches; }

private:
    friend class EventDispatcher;
    EventListenerTouchOneByOne();
    bool _swallowTouches = false;
    std::vector<RefPtr<Touch>> _claimedTouches;
};

}  // namespace engine
