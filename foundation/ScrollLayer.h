#pragma once
// The vertical drag scroller of the game's lists (shop items, achievements,
// quests): a node whose children are the rows. The player drags it between its
// rest position and the rest position raised by the scrollable height; on
// release it coasts on with an eased fling. Only y ever changes.
//
// A drag starts after the finger moved 1.2 × UI_UNIT up or down from where it
// went down, so taps on buttons inside the list still click; the owner's
// start-scroll callback runs once per drag at that moment, so it can release
// the pressed buttons of the list.
//
// Touch: a one-by-one listener with the fixed priority given to create, while
// the layer is in the running scene; it never swallows, so give the list's
// buttons a higher priority value than the layer's to let both see a touch.
// With a content size, touches outside (0, 0)-(width, height) in screen
// coordinates are refused; with a zero content size every touch is taken.
//
// Fling: velocity = distance ÷ time of the last run in one direction (reset
// when the direction turns or the finger rests 0.1 s); the list moves on by
// 0.15 × velocity over 0.45 s, eased cubic-out. Every frame the layer's y is
// clamped into [rest y, rest y + scrollable height].

#include <functional>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/core/Node.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

class ScrollLayer : public engine::Node {
public:
    using StartScrollCallback = std::function<void()>;

    /// Action tag of scrollTo and of the fling.
    static constexpr int kScrollActionTag = 0;
    /// Finger travel before a drag starts, in UI_UNIT.
    static constexpr float kDragThresholdUnits = 1.2f;
    /// Smaller moves (in UI_UNIT) count as the finger resting.
    static constexpr float kRestMoveUnits = 0.1f;
    /// Seconds of rest after which the velocity measurement starts over.
    static constexpr float kRestTime = 0.1f;
    /// The fling goes this share of the velocity (pixels per second) further...
    static constexpr float kFlingDistanceShare = 0.15f;
    /// ...over this many seconds.
    static constexpr float kFlingDuration = 0.45f;

    static ScrollLayer* create(int touchPriority);
    virtual bool init(int touchPriority);

    std::string getTypeName() const override { return "ScrollLayer"; }

    /// Stores the rest position (the lowest allowed) and moves the layer there.
    void setInitialPosition(float x, float y);
    const engine::Vec2& getInitialPosition() const { return _restPosition; }
    /// How far the layer may rise above the rest y (pixels); 0 (default) takes no touches.
    void setScrollableHeight(float height) { _scrollableHeight = height; }
    float getScrollableHeight() const { return _scrollableHeight; }

    /// Moves to y over duration seconds, eased cubic-out, replacing a running
    /// scroll or fling; duration 0 stops it and sets y at once.
    void scrollTo(float duration, float y);

    /// While locked new touches are refused (a running fling goes on).
    void lock() { _locked = true; }
    void unlock() { _locked = false; }
    bool isLocked() const { return _locked; }

    void setOnStartScrollCallback(const StartScrollCallback& callback) { _onStartScroll = callback; }
    /// True while a drag that passed the threshold is going on.
    bool isScrolling() const { return _scrolling; }
    int getTouchPriority() const { return _touchPriority; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    ~ScrollLayer() override;

protected:
    VQ_CREATABLE;
    ScrollLayer() = default;

    virtual bool _onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void _onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void _onTouchEnded(engine::Touch* touch, engine::Event* event);

private:
    void _clampY();

    int _touchPriority = 0;
    bool _scrolling = false;
    float _startY = 0.f;
    float _dragDistance = 0.f;
    float _dragTime = 0.f;
    float _idleTime = 0.f;
    engine::Vec2 _restPosition;
    float _scrollableHeight = 0.f;
    bool _locked = false;
    StartScrollCallback _onStartScroll;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _listener;
};
