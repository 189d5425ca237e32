/*
 * Starts a touch with its current, previous and start locations equal; each move shifts current
 * into previous, so getDelta() spans one move.
 */
#include "engine/core/Touch.h"

namespace engine {

Touch* Touch::create(int id, const Vec2& location) {
    Touch* touch = new (std::nothrow) Touch();
    if (!touch) return nullptr;
    touch->_id = id;
    touch->_location = location;
    touch->_previousLocation = location;
    touch->_startLocation = location;
    touch->autorelease();
    return touch;
}

void Touch::setLocation(const Vec2& location) {
    _previousLocation = _location;
    _location = location;
}

}  // namespace engine
