/*
 * Uses the event name as the base class's listener id, so the dispatcher finds these listeners by
 * name alone; the callback is set in create and has no public setter.
 */
#pragma once
// Listener for custom events of one name, dispatched synchronously by
// EventDispatcher::dispatchCustomEvent.

#include <functional>
#include <string>

#include "engine/core/EventListener.h"

namespace engine {

class EventCustom;

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName,
                                       const std::function<void(EventCustom*)>& callback);

    const std::string& getEventName() const { return getListenerId(); }
    // An empty std::function converts to false, which makes the dispatcher refuse registration.
    bool checkAvailable() const override { return static_cast<bool>(_callback); }
    EventListenerCustom* clone() const override;

private:
    friend class EventDispatcher;
    explicit EventListenerCustom(const std::string& eventName);
    std::function<void(EventCustom*)> _callback;
};

}  // namespace engine
