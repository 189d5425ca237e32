/*
 * Keeps listeners in one list per listener ID and delivers events to them synchronously. The lists
 * hold references, while a scene-graph listener is also entered as a plain pointer in its node, so
 * registering and unregistering must update both sides. A dispatch works on a sorted copy of the
 * list and checks each listener again just before calling it, which lets callbacks add, remove or
 * pause listeners. Touches go through an extra claim step: a listener hears about the later phases
 * of a touch only if its onTouchBegan accepted it.
 */
#include "engine/core/EventDispatcher.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Touch.h"

namespace engine {

EventDispatcher::EventDispatcher() = default;

// Unregistering clears the plain pointers held by nodes and the registered flag of listeners that
// are still referenced elsewhere, so they can be registered with another dispatcher.
EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
}

// Does the checks and bookkeeping common to both kinds of registration; on false nothing has
// changed. The caller must then set the node, priority and paused flag, which may still hold
// values from an earlier registration.
bool EventDispatcher::_register(EventListener* listener) {
    VQ_FAIL_COND_V_MSG(!listener, false, "EventDispatcher: the listener is null.");
    VQ_FAIL_COND_V_MSG(listener->_registered, false,
                       "EventDispatcher: listener '%s' is already registered; clone() it to use it twice.",
                       listener->getListenerId().c_str());
    VQ_FAIL_COND_V_MSG(!listener->checkAvailable(), false,
                       "EventDispatcher: listener '%s' lacks its callbacks (a touch listener needs onTouchBegan).",
                       listener->getListenerId().c_str());
    listener->_registered = true;
    listener->_registrationOrder = ++_nextRegistrationOrder;
    _listeners[listener->getListenerId()].emplace_back(listener);
    return true;
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    // The node is checked before _register, so a null node does not leave a half-registered
    // listener behind.
    VQ_FAIL_COND_MSG(!node, "EventDispatcher: a scene-graph listener needs a node.");
    if (!_register(listener)) return;
    listener->_fixedPriority = 0;
    listener->_node = node;
    // On a node that is not running, or is paused, the listener starts paused and gets no events
    // until resumeEventListenersForTarget clears the flag.
    listener->_paused = !node->isRunning() || node->isPaused();
    node->_sceneGraphListeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) {
    if (!_register(listener)) return;
    // The sign decides the place relative to scene-graph listeners: -1 is called before them, 0
    // and 1 after them, with 0 ahead of 1.
    listener->_fixedPriority = fixedPriority;
    listener->_node = nullptr;
    listener->_paused = false;
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (!listener) return nullptr;
    addEventListenerWithFixedPriority(listener, 1);
    // Null tells the caller that registration was refused; otherwise the listener list keeps the
    // returned listener alive.
    return listener->isRegistered() ? listener : nullptr;
}

// Detaches the listener from its node, its claims and its list, and moves the list's reference
// into the graveyard, which the caller must keep until its own work on the containers is done.
// Clearing the flag first makes a running dispatch skip the listener in its copied list.
void EventDispatcher::_unregister(EventListener* listener, std::vector<RefPtr<EventListener>>& graveyard) {
    listener->_registered = false;
    if (Node* node = listener->_node) {
        auto& list = node->_sceneGraphListeners;
        list.erase(std::remove(list.begin(), list.end(), listener), list.end());
        listener->_node = nullptr;
    }
    if (listener->getType() == EventListener::Type::TouchOneByOne) {
        // Claims are dropped silently. A listener that should hear onTouchCancelled has to go
        // through cancelClaimedTouches before it is removed.
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimedTouches.clear();
    }
    auto it = _listeners.find(listener->getListenerId());
    if (it == _listeners.end()) return;
    auto& list = it->second;
    auto pos = std::find_if(list.begin(), list.end(),
                            [listener](const RefPtr<EventListener>& l) { return l.get() == listener; });
    if (pos != list.end()) {
        // The listener's closures may own nodes whose destructors come back
        // here; they die after the containers are consistent again.
        graveyard.push_back(std::move(*pos));
        list.erase(pos);
    }
    // Empty lists are erased, which dispatchCustomEvent uses for its quick exit and
    // removeAllEventListeners for ending its loop. Both the iterator and the list reference are
    // invalid afterwards.
    if (list.empty()) _listeners.erase(it);
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->_registered) return;
    std::vector<RefPtr<EventListener>> graveyard;
    _unregister(listener, graveyard);
}

// Ends the listener's current touches early but leaves it registered. With two claimed touches,
// onTouchCancelled runs twice, each time with the same event, which lists both.
void EventDispatcher::cancelClaimedTouches(EventListener* listener) {
    if (!listener || listener->getType() != EventListener::Type::TouchOneByOne) return;
    RefPtr<EventListenerTouchOneByOne> touchListener(static_cast<EventListenerTouchOneByOne*>(listener));
    std::vector<RefPtr<Touch>> claimed;
    // Taking the claims out before the callbacks means a later ENDED for these touches finds no
    // claim, so the listener does not hear of their end twice.
    claimed.swap(touchListener->_claimedTouches);
    if (claimed.empty()) return;
    // A copy, so the callback can replace or clear onTouchCancelled while it is running.
    const auto callback = touchListener->onTouchCancelled;
    if (!callback) return;
    std::vector<Touch*> touches;
    for (const auto& touch : claimed) touches.push_back(touch.get());
    EventTouch event(EventTouch::EventCode::CANCELLED, touches);
    RefPtr<Node> target(touchListener->_node);
    event.setCurrentTarget(target.get());
    for (const auto& touch : claimed) callback(touch.get(), &event);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    auto it = _listeners.find(eventName);
    if (it == _listeners.end()) return;
    std::vector<RefPtr<EventListener>> graveyard;
    // Iterates over a copy because _unregister removes entries from the real list and, with the
    // last one, the map entry itself.
    const ListenerList copy = it->second;
    for (const auto& listener : copy) _unregister(listener.get(), graveyard);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    std::vector<RefPtr<EventListener>> graveyard;
    // _unregister erases from the node's own list, so the loop needs a copy. Fixed-priority
    // listeners are not in that list and stay registered.
    const std::vector<EventListener*> copy = node->_sceneGraphListeners;
    for (EventListener* listener : copy) _unregister(listener, graveyard);
    if (recursive) {
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
    }
}

void EventDispatcher::removeAllEventListeners() {
    std::vector<RefPtr<EventListener>> graveyard;
    // Starts again from begin() on each pass, since emptying a list erases its map entry. The
    // graveyard outlives the loop, so the closures die once the map has been emptied.
    while (!_listeners.empty()) {
        const ListenerList copy = _listeners.begin()->second;
        for (const auto& listener : copy) _unregister(listener.get(), graveyard);
    }
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Only the flag changes. Claimed touches are kept, so a paused listener still gets
    // onTouchCancelled when such a touch ends.
    for (EventListener* listener : node->_sceneGraphListeners) listener->_paused = true;
    if (recursive) {
        for (Node* child : node->getChildren()) pauseEventListenersForTarget(child, true);
    }
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    // Clears the flag whatever the node's own state is; a listener that is disabled stays
    // inactive.
    for (EventListener* listener : node->_sceneGraphListeners) listener->_paused = false;
    if (recursive) {
        for (Node* child : node->getChildren()) resumeEventListenersForTarget(child, true);
    }
}

// Paused and disabled listeners are counted too.
size_t EventDispatcher::getListenerCount(const std::string& listenerId) const {
    auto it = _listeners.find(listenerId);
    return it == _listeners.end() ? 0 : it->second.size();
}

// Numbers the nodes in drawing order, so a higher number means further in front. A node with
// children at z -1 and z 0 gives 0 to the first child, 1 to itself and 2 to the second child. The
// children must be sorted first, because the first loop stops at the first z that is not negative.
void EventDispatcher::_collectNodeOrder(Node* node, std::unordered_map<const Node*, size_t>& order,
                                        size_t& counter) {
    // Same walk as drawing: children with negative z, the node, the rest.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
        _collectNodeOrder(children[i], order, counter);
    }
    order[node] = counter++;
    for (; i < children.size(); ++i) {
        _collectNodeOrder(children[i], order, counter);
    }
}

// Builds the calling order: negative priorities ascending, scene-graph listeners front to back,
// then priorities from 0 up. Priorities 1, -2, 0 and -1 plus one node listener give -2, -1, the
// node's, 0, 1. The result holds its own references, so callbacks may change the real list, and a
// listener they add waits for the next dispatch.
EventDispatcher::ListenerList EventDispatcher::_sortedListeners(const std::string& listenerId,
                                                               bool includeInactive) {
    ListenerList result;
    auto it = _listeners.find(listenerId);
    if (it == _listeners.end()) return result;
    ListenerList negative, sceneGraph, positive;
    for (const auto& listener : it->second) {
        if (!includeInactive && (!listener->_enabled || listener->_paused)) continue;
        if (listener->_node) {
            sceneGraph.push_back(listener);
        } else if (listener->_fixedPriority < 0) {
            negative.push_back(listener);
        } else {
            positive.push_back(listener);
        }
    }
    // The list is kept in registration order, so a stable sort keeps ties in that order.
    auto byPriority = [](const RefPtr<EventListener>& l, const RefPtr<EventListener>& r) {
        return l->_fixedPriority < r->_fixedPriority;
    };
    std::stable_sort(negative.begin(), negative.end(), byPriority);
    std::stable_sort(positive.begin(), positive.end(), byPriority);

    // A single scene-graph listener needs no ranking, which saves walking the whole scene tree.
    if (sceneGraph.size() > 1) {
        std::unordered_map<const Node*, size_t> order;
        size_t counter = 0;
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            _collectNodeOrder(scene, order, counter);
        }
        auto rank = [&order](const Node* n) {
            auto found = order.find(n);
            // A node outside the running scene ranks 0, level with the first node drawn, and so
            // comes behind the other nodes of equal global z.
            return found == order.end() ? size_t(0) : found->second;
        };
        // Front-most first: higher global z, then later in the tree; several
        // listeners of one node keep their registration order.
        std::stable_sort(sceneGraph.begin(), sceneGraph.end(),
                         [&rank](const RefPtr<EventListener>& l, const RefPtr<EventListener>& r) {
                             const Node* ln = l->_node;
                             const Node* rn = r->_node;
                             if (ln == rn) return false;
                             if (ln->getGlobalZOrder() != rn->getGlobalZOrder()) {
                                 return ln->getGlobalZOrder() > rn->getGlobalZOrder();
                             }
                             return rank(ln) > rank(rn);
                         });
    }
    result.reserve(negative.size() + sceneGraph.size() + positive.size());
    result.insert(result.end(), negative.begin(), negative.end());
    result.insert(result.end(), sceneGraph.begin(), sceneGraph.end());
    result.insert(result.end(), positive.begin(), positive.end());
    return result;
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!_enabled || !event) return;
    switch (event->getType()) {
        case Event::Type::Touch:
            _dispatchTouchEvent(static_cast<EventTouch*>(event));
            break;
        case Event::Type::Keyboard:
            _dispatchToListeners(event, EventListenerKeyboard::LISTENER_ID);
            break;
        case Event::Type::Custom:
            // Custom listeners are filed under their event name, so the name serves directly as
            // the list key.
            _dispatchToListeners(event, static_cast<EventCustom*>(event)->getEventName());
            break;
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // Leaves before building an event when nobody listens, which keeps events sent in each frame,
    // such as EVENT_AFTER_UPDATE, cheap.
    if (!_enabled || _listeners.find(eventName) == _listeners.end()) return;
    EventCustom event(eventName, userData);
    dispatchEvent(&event);
}

namespace {

/// Still registered and active: a listener removed or paused by an earlier
/// callback of the same dispatch is skipped.
bool stillActive(const EventListener* listener) {
    return listener->isRegistered() && listener->isEnabled() && !listener->isPaused();
}

}  // namespace

// Serves keyboard and custom events. The stop flag is read before each call, so an event that
// arrives already stopped reaches nobody.
void EventDispatcher::_dispatchToListeners(Event* event, const std::string& listenerId) {
    const ListenerList listeners = _sortedListeners(listenerId);
    for (const auto& listener : listeners) {
        if (event->isStopped()) break;
        if (!stillActive(listener.get())) continue;
        // Holds the node during the callback, which may remove it from the scene and drop its last
        // other reference.
        RefPtr<Node> target(listener->_node);
        event->setCurrentTarget(target.get());
        if (listener->getType() == EventListener::Type::Keyboard) {
            auto* keyboard = static_cast<EventListenerKeyboard*>(listener.get());
            auto* keyEvent = static_cast<EventKeyboard*>(event);
            const auto& callback = keyEvent->isPressed() ? keyboard->onKeyPressed : keyboard->onKeyReleased;
            if (callback) {
                // The copy keeps the running closure alive if the callback reassigns its own field
                // or the listener is changed from within.
                auto copy = callback;
                copy(keyEvent->getKeyCode(), event);
            }
        } else if (listener->getType() == EventListener::Type::Custom) {
            auto copy = static_cast<EventListenerCustom*>(listener.get())->_callback;
            if (copy) copy(static_cast<EventCustom*>(event));
        }
    }
    event->setCurrentTarget(nullptr);
}

// Offers each touch to the listeners from front to back. BEGAN asks for a claim, while MOVED,
// ENDED and CANCELLED go only to listeners holding one. The listeners are sorted once for the
// whole event, so all its touches see the same order.
void EventDispatcher::_dispatchTouchEvent(EventTouch* event) {
    const auto code = event->getEventCode();
    // The end of a touch also reaches the listeners that claimed it and have
    // been paused or disabled since.
    const bool ending = code == EventTouch::EventCode::ENDED || code == EventTouch::EventCode::CANCELLED;
    const ListenerList listeners = _sortedListeners(EventListenerTouchOneByOne::LISTENER_ID, ending);
    if (listeners.empty()) return;
    for (Touch* rawTouch : event->getTouches()) {
        RefPtr<Touch> touch(rawTouch);
        for (const auto& base : listeners) {
            // Leaves only the inner loop, but the flag stays set, so the remaining touches of the
            // event are not delivered either.
            if (event->isStopped()) break;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(base.get());
            const bool active = stillActive(listener);
            // Inactive listeners get past this only at the end of a touch and only while
            // registered; the claim lookup below then drops those that hold no claim on it.
            if (!active && !(ending && listener->isRegistered())) continue;
            RefPtr<Node> target(listener->_node);
            event->setCurrentTarget(target.get());
            bool claimed = false;
            if (code == EventTouch::EventCode::BEGAN) {
                auto began = listener->onTouchBegan;
                claimed = began && began(touch.get(), event);
                // onTouchBegan may have removed its own listener, and a claim stored now would
                // survive the clearing done by _unregister. The touch still counts as claimed for
                // swallowing below.
                if (claimed && listener->isRegistered()) {
                    listener->_claimedTouches.push_back(touch);
                }
            } else {
                auto& claimedList = listener->_claimedTouches;
                auto pos = std::find_if(claimedList.begin(), claimedList.end(),
                                        [&](const RefPtr<Touch>& t) { return t.get() == touch.get(); });
                claimed = pos != claimedList.end();
                // Skipping here also bypasses the swallow check, so a swallowing listener without
                // a claim does not block the ones behind it.
                if (!claimed) continue;
                std::function<void(Touch*, Event*)> callback;
                if (code == EventTouch::EventCode::MOVED) {
                    callback = listener->onTouchMoved;
                } else {
                    // The claim goes before the callback runs: the callback may change the claim
                    // list, which would invalidate pos, and cancelClaimedTouches called from it
                    // must not report this touch again.
                    claimedList.erase(pos);
                    // A listener that cannot act on the touch any more only hears that it is over.
                    callback = code == EventTouch::EventCode::ENDED && active ? listener->onTouchEnded
                                                                               : listener->onTouchCancelled;
                }
                if (callback) callback(touch.get(), event);
            }
            // Swallowing ends the walk for this touch only; the next touch starts again at the
            // front. If the front listener claims touch 1 but refuses touch 2, the listeners
            // behind it are still offered touch 2.
            if (claimed && listener->isSwallowTouches()) break;
        }
    }
    // The event belongs to the caller and outlives the local node reference, so it must not keep
    // pointing at the last target.
    event->setCurrentTarget(nullptr);
}

}  // namespace engine
