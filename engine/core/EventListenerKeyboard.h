/*
 * Files all keyboard listeners under one shared id, with separate public callbacks for press and
 * release.
 */
#pragma once
// Keyboard listener; the back key arrives as KeyCode::KEY_BACK.

#include <functional>

#include "engine/core/EventListener.h"
#include "engine/core/KeyCode.h"

namespace engine {

class Event;

class EventListenerKeyboard : public EventListener {
public:
    static constexpr const char* LISTENER_ID = "__keyboard";

    static EventListenerKeyboard* create();

    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

    // Either callback is enough; a key event whose matching callback is empty passes the listener
    // by.
    bool checkAvailable() const override { return onKeyPressed || onKeyReleased; }
    EventListenerKeyboard* clone() const override;

private:
    EventListenerKeyboard();
};

}  // namespace engine
