#pragma once
// The game's only touch button: wraps any content node (usually a picture
// container from Utils::createNodeWithSprite, often with a label on it), gives
// press feedback, and clicks when a touch that began on it ends on it.
//
// Tree: the button holds "_container" (z 0, cascades opacity, takes the press
// scaling), which holds the content renamed "_content" (z 0) and, for the
// pressed-node behaviour, the pressed node "_pressedNode" (z 1, hidden).
// The button and the container take the content's size.
//
// Touch zone: the box from -0.5 to +0.5 of the content size around the
// button's own origin, which is where a content anchored in the middle at
// (0, 0) has its centre. Note that this is not the button's content rectangle:
// the content is centred on the button's origin, whatever the button's anchor.
//
// Touch: while in the running scene the button has its own one-by-one
// listener with the fixed priority given to create (a lower value is asked
// first) that swallows the touches it claims. Only finger 0 presses; a button
// that is invisible or has an invisible ancestor, or holds any lock id, takes
// no touch.
//
// Locks: integer ids, each held at most once, so that several holders (a
// screen with -1, a dialog with its own id, a tutorial) block the button
// independently. The ids in use are named in LockIds.h. Locks persist across
// leaving and entering the scene.
//
// A click may remove the button or replace the scene: the button keeps itself
// alive until its touch handler returns.

#include <functional>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "foundation/LockIds.h"

namespace engine {
class Event;
class EventListenerTouchOneByOne;
class Touch;
}  // namespace engine

class Button : public engine::Node {
public:
    using ClickCallback = std::function<void()>;

    /// Press feedback types.
    static constexpr int PRESS_SCALE = 0;      // the content scales to pressedScale while pressed
    static constexpr int PRESS_SHOW_NODE = 1;  // the pressed node is shown while pressed
    static constexpr int PRESS_NONE = 2;       // no visible feedback (buttons over whole counters)

    /// Action tag of the press animation on the container and on the pressed node.
    static constexpr int PRESS_ACTION_TAG = 0;

    static constexpr const char* kContainerName = "_container";
    static constexpr const char* kContentName = "_content";
    static constexpr const char* kPressedNodeName = "_pressedNode";

    struct PressBehaviour {
        int type = PRESS_SCALE;
        /// Seconds of the eased press and release animation; with PRESS_SHOW_NODE
        /// a duration of 0 swaps content and pressed node at once.
        float duration = 0.05f;
        /// Scale of the content while pressed (0.85 shrinks, 1.15 grows).
        float pressedScale = 0.85f;
        /// Shown while pressed (PRESS_SHOW_NODE only); adopted by the button.
        engine::Node* pressedNode = nullptr;
    };

    /// Null when content is null. The content and the pressed node become
    /// children of the button's container.
    static Button* create(const ClickCallback& onClick, engine::Node* content, const PressBehaviour& behaviour,
                          int touchPriority);
    virtual bool init(const ClickCallback& onClick, engine::Node* content, const PressBehaviour& behaviour,
                      int touchPriority);

    std::string getTypeName() const override { return "Button"; }

    /// Replaces the click callback (may be called from inside a click).
    void setOnClick(const ClickCallback& onClick) { _onClick = onClick; }
    /// Runs the click callback now, if one is set, whatever the locks and the
    /// press state (back key, programmatic presses).
    void trigger();

    /// Adds id unless it is held already; a pressed button is released without a click.
    void lock(int id);
    /// Removes one occurrence of id; the button takes touches again when none is left.
    void unlock(int id);
    bool isLocked() const { return !_lockIds.empty(); }
    bool isLockedBy(int id) const;
    const std::vector<int>& getLockIds() const { return _lockIds; }

    /// Ends a tracked press (release animation) without a click.
    void forceRelease();

    /// Whether a world point lies in the touch zone (edges included).
    bool isInTouchZone(const engine::Vec2& worldPoint) const;

    bool isPressed() const { return _pressed; }
    bool isInside() const { return _inside; }
    int getTouchPriority() const { return _touchPriority; }
    engine::Node* getContent() const { return _content; }
    engine::Node* getContainer() const { return _container; }
    engine::Node* getPressedNode() const { return _pressedNode; }
    const PressBehaviour& getPressBehaviour() const { return _behaviour; }

    void onEnter() override;
    void onExit() override;
    ~Button() override;

protected:
    VQ_CREATABLE;
    Button() = default;

    /// Touch handlers; derived buttons may extend them (call the base).
    virtual bool _onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void _onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void _onTouchEnded(engine::Touch* touch, engine::Event* event);

    /// Moves the press state and plays the matching press or release feedback.
    void _setPressState(bool pressed, bool inside);

private:
    void _playPressed();
    void _playReleased();
    /// Puts the look back to rest at once (no animation).
    void _resetLook();

    ClickCallback _onClick;
    engine::Node* _content = nullptr;      // child of the container
    engine::Node* _pressedNode = nullptr;  // child of the container, or null
    engine::Node* _container = nullptr;    // child
    PressBehaviour _behaviour;
    int _touchPriority = 0;
    bool _pressed = false;
    bool _inside = false;
    std::vector<int> _lockIds;
    engine::RefPtr<engine::EventListenerTouchOneByOne> _listener;
};
