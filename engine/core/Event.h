#pragma once
// Events handed to listeners. They live on the dispatcher's caller's stack for
// one synchronous dispatch; listeners must not keep pointers to them.

#include <string>
#include <vector>

#include "engine/core/KeyCode.h"

namespace engine {

class Node;
class Touch;

class Event {
public:
    enum class Type { Touch, Keyboard, Custom };

    virtual ~Event() = default;
    Type getType() const { return _type; }
    /// Listeners after the current one are skipped for this dispatch.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    /// The node of the scene-graph listener being called (null for fixed priority).
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* node) { _currentTarget = node; }

protected:
    explicit Event(Type type) : _type(type) {}

private:
    Type _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch(EventCode code, std::vector<Touch*> touches)
        : Event(Type::Touch), _code(code), _touches(std::move(touches)) {}
    EventCode getEventCode() const { return _code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }

private:
    EventCode _code;
    std::vector<Touch*> _touches;
};

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode key, bool pressed) : Event(Type::Keyboard), _key(key), _pressed(pressed) {}
    KeyCode getKeyCode() const { return _key; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _key;
    bool _pressed;
};

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& name, void* userData = nullptr)
        : Event(Type::Custom), _name(name), _userData(userData) {}
    const std::string& getEventName() const { return _name; }
    void* getUserData() const { return _userData; }
    void setUserData(void* data) { _userData = data; }

private:
    std::string _name;
    void* _userData;
};

}  // namespace engine
