#pragma once
// Delivers events to registered listeners.
//
// Order for one event: listeners with a negative fixed priority (lower value
// first), then scene-graph listeners front-most node first (the reverse of
// drawing order: higher global z first, then later in the tree first), then
// listeners with a fixed priority of zero or more (lower value first).
// Listeners with equal fixed priority, and several listeners of one node, are
// called in the order they were registered.
//
// Dispatch works on a snapshot: a listener removed during a dispatch is not
// called afterwards, a listener added during a dispatch takes part from the
// next event. Listeners and their nodes are retained for the whole dispatch.
//
// A claimed touch is never lost: the listener that claimed it hears how it
// ends even when it was paused, disabled or taken off the scene meanwhile (it
// then hears "cancelled" instead of "ended", and no "moved"). A listener that
// is removed lets go of its touches without a call; Node::addEventListener's
// registrations say "cancelled" first when their node leaves the scene.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Event;
class EventCustom;
class EventListener;
class EventListenerCustom;
class EventListenerTouchOneByOne;
class EventTouch;
class Node;
class Touch;

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;

    /// Active while node is running (paused while it is off-scene or paused).
    /// The listener is retained until removed or until the node is destroyed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    /// Active until removed explicitly.
    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority);
    /// Convenience: a fixed-priority (1) listener for a custom event.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    void removeEventListener(EventListener* listener);
    /// Calls onTouchCancelled for every touch the listener claimed and lets go
    /// of them (a touch listener whose owner leaves in the middle of a press).
    void cancelClaimedTouches(EventListener* listener);
    void removeCustomEventListeners(const std::string& eventName);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeAllEventListeners();

    /// Scene-graph listeners of node become inactive / active again.
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    /// When false, dispatchEvent does nothing.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    /// Registered listeners under a listener id (a custom event's name, or a type's id).
    size_t getListenerCount(const std::string& listenerId) const;
    bool hasEventListener(const std::string& listenerId) const { return getListenerCount(listenerId) > 0; }

private:
    using ListenerList = std::vector<RefPtr<EventListener>>;

    bool _register(EventListener* listener);
    void _unregister(EventListener* listener, std::vector<RefPtr<EventListener>>& graveyard);
    /// The registered listeners of an id in dispatch order: the active ones, or
    /// with includeInactive the paused and disabled ones too.
    ListenerList _sortedListeners(const std::string& listenerId, bool includeInactive = false);
    void _dispatchTouchEvent(EventTouch* event);
    void _dispatchToListeners(Event* event, const std::string& listenerId);
    void _collectNodeOrder(Node* node, std::unordered_map<const Node*, size_t>& order, size_t& counter);

    std::unordered_map<std::string, ListenerList> _listeners;
    uint64_t _nextRegistrationOrder = 0;
    bool _enabled = true;
};

}  // namespace engine
