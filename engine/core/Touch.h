#pragma once
// One finger on the screen. Locations are in world coordinates (frame pixels,
// origin bottom-left). The view owns the touch while the finger is down.

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);

    int getId() const { return _id; }
    Vec2 getLocation() const { return _location; }
    /// Location before the last move (equals getLocation() right after began).
    Vec2 getPreviousLocation() const { return _previousLocation; }
    /// Where the finger went down.
    Vec2 getStartLocation() const { return _startLocation; }
    Vec2 getDelta() const { return _location - _previousLocation; }

    /// Moves the touch: the current location becomes the previous one.
    void setLocation(const Vec2& location);

private:
    Touch() = default;
    int _id = 0;
    Vec2 _location;
    Vec2 _previousLocation;
    Vec2 _startLocation;
};

}  // namespace engine
