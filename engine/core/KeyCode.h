#pragma once
// Keys the engine reports. The phone's back key is KEY_BACK; the desktop
// program maps Escape and Backspace to it.

namespace engine {

enum class KeyCode {
    KEY_NONE = 0,
    KEY_BACK,
    KEY_MENU,
    KEY_ESCAPE,
    KEY_BACKSPACE,
    KEY_ENTER,
    KEY_TAB,
    KEY_SPACE,
    KEY_DELETE,
    KEY_LEFT_ARROW,
    KEY_RIGHT_ARROW,
    KEY_UP_ARROW,
    KEY_DOWN_ARROW,
    KEY_HOME,
    KEY_END,
};

}  // namespace engine
