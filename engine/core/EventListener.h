#pragma once
// Base of all listeners. A listener is registered once with the director's
// EventDispatcher, either with a fixed priority or with the scene-graph
// priority of a node (then it is active only while that node is running).

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

namespace engine {

class Node;

class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Keyboard, Custom };

    Type getType() const { return _type; }
    /// Dispatch key: one per listener type, or the custom event's name.
    const std::string& getListenerId() const { return _listenerId; }

    /// A disabled listener stays registered but is skipped. Default enabled.
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    bool isRegistered() const { return _registered; }
    /// Paused: its scene-graph node is not running (or is paused).
    bool isPaused() const { return _paused; }
    int getFixedPriority() const { return _fixedPriority; }
    /// The node of a scene-graph listener (non-owning), otherwise null.
    Node* getAssociatedNode() const { return _node; }

    /// Whether the listener has the callbacks it needs to be registered.
    virtual bool checkAvailable() const { return true; }
    virtual EventListener* clone() const = 0;

protected:
    EventListener(Type type, std::string listenerId) : _type(type), _listenerId(std::move(listenerId)) {}

private:
    friend class EventDispatcher;
    Type _type;
    std::string _listenerId;
    bool _enabled = true;
    bool _registered = false;
    bool _paused = false;
    int _fixedPriority = 0;
    uint64_t _registrationOrder = 0;
    Node* _node = nullptr;
};

}  // namespace engine
