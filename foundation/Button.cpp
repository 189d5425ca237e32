/*
 * Wraps a content node into a button that shows press feedback and runs a callback when the finger
 * lifts inside it. The content sits in an inner container, and the feedback works on that
 * container or on a second node shown over the content. Touch events go through _setPressState,
 * which compares the old and new state and starts the press or release animation only on a change.
 * Locks refuse new presses and end a running one without a click. Leaving the scene ends a press
 * too, but resets the look at once.
 */
#include "foundation/Button.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/core/Touch.h"
#include "foundation/Utils.h"

using engine::Node;
using engine::RefPtr;
using engine::Vec2;

namespace {

// Only the first finger presses buttons.
constexpr int kPressingTouchId = 0;
constexpr uint8_t kOpaque = 255;
constexpr uint8_t kTransparent = 0;

}  // namespace

Button* Button::create(const ClickCallback& onClick, Node* content, const PressBehaviour& behaviour,
                       int touchPriority) {
    return engine::createAutoreleased<Button>(onClick, content, behaviour, touchPriority);
}

bool Button::init(const ClickCallback& onClick, Node* content, const PressBehaviour& behaviour, int touchPriority) {
    VQ_FAIL_COND_V_MSG(!content, false, "Button: a button needs a content node.");
    if (!Node::init()) return false;
    _onClick = onClick;
    _behaviour = behaviour;
    _touchPriority = touchPriority;
    if (_behaviour.type == PRESS_SHOW_NODE && !_behaviour.pressedNode) {
        VQ_WARN("Button: the pressed-node feedback needs a pressed node; this button shows no feedback.");
        // Falling back to no feedback means that the code for PRESS_SHOW_NODE can use _pressedNode
        // without a null check.
        _behaviour.type = PRESS_NONE;
    }

    setCascadeOpacityEnabled(true);
    // The press scale is applied to this inner node, so a scale set on the button itself is not
    // disturbed by the feedback.
    _container = Node::create();
    if (!_container) return false;
    _container->setCascadeOpacityEnabled(true);
    _container->setContentSize(content->getContentSize());
    addChild(_container, 0, kContainerName);

    _content = content;
    // The content may still hang under another parent and has to leave it before it is added here.
    // Passing false keeps its actions and callbacks.
    content->removeFromParentAndCleanup(false);
    _container->addChild(content, 0, kContentName);

    if (_behaviour.type == PRESS_SHOW_NODE) {
        _pressedNode = _behaviour.pressedNode;
        _pressedNode->removeFromParentAndCleanup(false);
        _pressedNode->setVisible(false);
        _container->addChild(_pressedNode, 1, kPressedNodeName);
    }
    setContentSize(content->getContentSize());
    return true;
}

Button::~Button() = default;

// Runs the click directly, without looking at locks, visibility or the press state.
void Button::trigger() {
    if (!_onClick) return;
    // The callback may remove the button; this reference keeps it alive until the call returns.
    RefPtr<Button> keepAlive(this);
    // A copy, so a callback that replaces itself runs to its end.
    const ClickCallback click = _onClick;
    click();
}

void Button::lock(int id) {
    // An id is held once, so locking twice with the same id needs one unlock. With ids 1 and 2
    // held, unlock(1) leaves 2 in place.
    if (isLockedBy(id)) return;
    _lockIds.push_back(id);
    // The press ends without a click: when the finger lifts later, _onTouchEnded finds _pressed
    // false and returns.
    forceRelease();
}

void Button::unlock(int id) {
    auto it = std::find(_lockIds.begin(), _lockIds.end(), id);
    if (it != _lockIds.end()) _lockIds.erase(it);
}

bool Button::isLockedBy(int id) const { return std::find(_lockIds.begin(), _lockIds.end(), id) != _lockIds.end(); }

void Button::forceRelease() {
    if (_pressed) _setPressState(false, false);
}

bool Button::isInTouchZone(const Vec2& worldPoint) const {
    const engine::Size& size = _contentSize;
    // The zone is centred on the node's origin: a size of 100 by 40 reaches from (-50, -20) to
    // (50, 20) before the transform. A negative scale swaps the corners, hence the min and max
    // below. Points on the edge count as inside.
    const Vec2 a = convertToWorldSpace(Vec2(-0.5f * size.width, -0.5f * size.height));
    const Vec2 b = convertToWorldSpace(Vec2(0.5f * size.width, 0.5f * size.height));
    return worldPoint.x >= std::min(a.x, b.x) && worldPoint.x <= std::max(a.x, b.x) &&
           worldPoint.y >= std::min(a.y, b.y) && worldPoint.y <= std::max(a.y, b.y);
}

void Button::onEnter() {
    Node::onEnter();
    // The listener is made on the first entry and kept, so entering again does not register a
    // second one.
    if (_listener) return;
    _listener = engine::EventListenerTouchOneByOne::create();
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return _onTouchBegan(t, e); };
    _listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { _onTouchMoved(t, e); };
    _listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { _onTouchEnded(t, e); };
    _listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { _onTouchEnded(t, e); };
    addEventListener(_listener.get(), _touchPriority);
}

void Button::onExit() {
    // The press ends without a click here; a later entry starts at rest.
    if (_pressed) {
        // The state is cleared directly, because _setPressState would start a release animation on
        // a node that is leaving.
        _pressed = false;
        _inside = false;
        _resetLook();
    }
    Node::onExit();
}

// Returning false leaves the touch to other listeners; returning true claims it, and the
// swallowing listener keeps it from those behind.
bool Button::_onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!touch || touch->getId() != kPressingTouchId) return false;
    if (!Utils::isNodeVisibleInSceneGraph(this)) return false;
    if (isLocked()) return false;
    if (!isInTouchZone(touch->getLocation())) return false;
    _setPressState(true, true);
    return true;
}

void Button::_onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (!_pressed || !touch) return;
    // Sliding out plays the release and sliding back in plays the press again. The touch stays
    // claimed meanwhile, and only its last position decides about the click.
    _setPressState(true, isInTouchZone(touch->getLocation()));
}

void Button::_onTouchEnded(engine::Touch*, engine::Event*) {
    if (!_pressed) return;
    RefPtr<Button> keepAlive(this);
    if (_inside && _onClick) {
        const ClickCallback click = _onClick;
        // The click runs while the button still counts as pressed. If the callback locks the
        // button, forceRelease plays the release there, and the final _setPressState finds nothing
        // left to change.
        click();
    }
    if (!isRunning()) {
        // The click took the button off the scene: no animation on a node that left.
        _pressed = false;
        _inside = false;
        _resetLook();
        return;
    }
    _setPressState(false, false);
}

void Button::_setPressState(bool pressed, bool inside) {
    // Feedback follows the change of "pressed and inside". A move within the zone has both values
    // true and starts nothing, so the animation is not restarted by every move.
    const bool wasDown = _pressed && _inside;
    const bool isDown = pressed && inside;
    _pressed = pressed;
    _inside = inside;
    if (isDown && !wasDown) {
        _playPressed();
    } else if (wasDown && !isDown) {
        _playReleased();
    }
}

void Button::_playPressed() {
    using namespace engine;
    const float duration = _behaviour.duration;
    if (_behaviour.type == PRESS_SCALE) {
        // Press and release share one tag, so each replaces the other and the two do not pull at
        // the same node.
        Utils::replaceAction(_container, PRESS_ACTION_TAG,
                             EaseSineInOut::create(ScaleTo::create(duration, _behaviour.pressedScale)));
    } else if (_behaviour.type == PRESS_SHOW_NODE) {
        if (duration > 0.f) {
            _pressedNode->setVisible(true);
            _pressedNode->setOpacity(kTransparent);
            Utils::replaceAction(_pressedNode, PRESS_ACTION_TAG,
                                 EaseSineInOut::create(FadeTo::create(duration, kOpaque)));
        } else {
            // Without a duration the two nodes are swapped. In the fading case above, the content
            // stays visible under the pressed node.
            _content->setVisible(false);
            _pressedNode->setVisible(true);
        }
    }
}

void Button::_playReleased() {
    using namespace engine;
    const float duration = _behaviour.duration;
    if (_behaviour.type == PRESS_SCALE) {
        // Released from wherever the press animation got to: from the pressed scale.
        _container->setScale(_behaviour.pressedScale);
        Utils::replaceAction(_container, PRESS_ACTION_TAG, EaseSineInOut::create(ScaleTo::create(duration, 1.f)));
    } else if (_behaviour.type == PRESS_SHOW_NODE) {
        if (duration > 0.f) {
            // Starts from full opacity even when the press fade was cut short, so a quick tap
            // still shows the whole feedback. The node is hidden only after the fade.
            _pressedNode->setOpacity(kOpaque);
            Utils::replaceAction(_pressedNode, PRESS_ACTION_TAG,
                                 Sequence::create(FadeTo::create(duration, kTransparent), Hide::create()));
        } else {
            _pressedNode->setVisible(false);
            _content->setVisible(true);
        }
    }
}

// Restores the rest look at once for either kind of feedback. The actions are stopped first, since
// a running one would overwrite the values set here.
void Button::_resetLook() {
    _container->stopActionByTag(PRESS_ACTION_TAG);
    if (_behaviour.type == PRESS_SCALE) _container->setScale(1.f);
    if (_pressedNode) {
        _pressedNode->stopActionByTag(PRESS_ACTION_TAG);
        _pressedNode->setVisible(false);
        _pressedNode->setOpacity(kOpaque);
        _content->setVisible(true);
    }
}
