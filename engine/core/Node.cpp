/*
 * Keeps a tree of nodes and works out from it each node's matrix, draw order, displayed opacity
 * and colour, and whether it is live. Setters mostly store a value and mark something dirty; the
 * matrix is rebuilt when next asked for and children are sorted at the next visit, while opacity
 * and colour are pushed down the tree at once. Adding a child to a running node enters it, and
 * removing a running child exits it; those two hooks resume or pause the scheduler, the action
 * manager and the event dispatcher for that node. Those three services identify a node by its
 * address, so the destructor has to deregister it from each.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

constexpr float kDegreesToRadians = 3.14159265358979323846f / 180.f;
/// The dispatcher's priority for custom-event listeners.
constexpr int kCustomListenerPriority = 1;

// One counter serves all nodes, so a later add or z change gets a higher number whichever parent
// it concerns. The first value handed out is 1; a node still holding 0 has never been added or
// given a new z.
uint64_t nextOrderOfArrival() {
    static uint64_t counter = 0;
    return ++counter;
}

Scheduler* scheduler() { return Director::getInstance()->getScheduler(); }
ActionManager* actionManager() { return Director::getInstance()->getActionManager(); }
EventDispatcher* eventDispatcher() { return Director::getInstance()->getEventDispatcher(); }

}  // namespace

Node::Node() = default;

Node* Node::create() {
    return createAutoreleased<Node>();
}

bool Node::init() {
    return true;
}

// Does not call onExit or cleanup on the children; they are only detached and released. A child
// that someone else still retains lives on as the root of its own subtree.
Node::~Node() {
    for (Node* child : _children) {
        // Cleared before the release, as a child that survives would otherwise keep a pointer to a
        // destroyed parent.
        child->_parent = nullptr;
        child->release();
    }
    _children.clear();
    Director* director = Director::getInstance();
    // Scheduled callbacks can hold this node's raw pointer, as the lambda in scheduleUpdate does,
    // so they must be gone before the memory is.
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
    std::vector<OwnedListener> owned;
    // The member is emptied first, so code that runs while the listeners are let go finds no
    // entries to release a second time.
    owned.swap(_ownedListeners);
    for (const OwnedListener& o : owned) {
        director->getEventDispatcher()->removeEventListener(o.listener);
        o.listener->release();
    }
}

// --- geometry -------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    if (_position == position) return;
    _position = position;
    markTransformDirty();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (_anchorPoint == anchor) return;
    _anchorPoint = anchor;
    markTransformDirty();
}

// With anchor (0.5, 0.5) and content size 200 x 100 this gives (100, 50).
Vec2 Node::getAnchorPointInPoints() const {
    return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    if (_ignoreAnchorForPosition == ignore) return;
    _ignoreAnchorForPosition = ignore;
    markTransformDirty();
}

void Node::setContentSize(const Size& size) {
    if (_contentSize == size) return;
    // The anchor offset in points is a fraction of the size, so a new size also changes the
    // matrix, not just the bounds.
    _contentSize = size;
    markTransformDirty();
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

// The other scale setters end up here through a virtual call, so a subclass that overrides this
// overload sees their changes too.
void Node::setScale(float scaleX, float scaleY) {
    if (_scaleX == scaleX && _scaleY == scaleY) return;
    _scaleX = scaleX;
    _scaleY = scaleY;
    markTransformDirty();
}

void Node::setScaleX(float scaleX) {
    setScale(scaleX, _scaleY);
}

void Node::setScaleY(float scaleY) {
    setScale(_scaleX, scaleY);
}

void Node::setRotation(float degrees) {
    if (_rotation == degrees) return;
    _rotation = degrees;
    markTransformDirty();
}

// Covers this node's own content rectangle only; children that stick out are not counted. Size 100
// x 50 with anchor (0, 0), scale 2 and position (10, 20) gives origin (10, 20) and size 200 x 100.
Rect Node::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(Rect(Vec2::ZERO, _contentSize));
}

// Two flags because they are cleared at different times: the first when the matrix is rebuilt, the
// second only by visit. A getter called between two frames can therefore refresh the matrix
// without hiding the change from the next draw.
void Node::markTransformDirty() {
    _transformDirty = true;
    _transformUpdated = true;
}

// --- transforms -------------------------------------------------------------

const Affine& Node::getNodeToParentTransform() const {
    if (_transformDirty) {
        const Vec2 anchor = getAnchorPointInPoints();
        // Ignoring the anchor for position puts the lower-left corner at the
        // position; scale and rotation still act about the anchor.
        const Vec2 pivot = _ignoreAnchorForPosition ? _position + anchor : _position;
        // These are the values for no rotation, which spares unrotated nodes the trigonometry.
        float cosR = 1.f, sinR = 0.f;
        if (_rotation != 0.f) {
            const float radians = _rotation * kDegreesToRadians;
            cosR = std::cos(radians);
            sinR = std::sin(radians);
        }
        // Clockwise rotation in a y-up space: (x, y) -> (x cos + y sin, -x sin + y cos).
        Affine t;
        t.a = cosR * _scaleX;
        t.b = -sinR * _scaleX;
        t.c = sinR * _scaleY;
        t.d = cosR * _scaleY;
        // Picks the translation that makes the anchor land exactly on the pivot. Size 100 x 50,
        // anchor (0.5, 0.5), scale 2, no rotation, position (300, 200): the anchor is (50, 25), so
        // tx = 300 - 100 = 200 and ty = 200 - 50 = 150, and local (50, 25) maps to (300, 200).
        t.tx = pivot.x - (t.a * anchor.x + t.c * anchor.y);
        t.ty = pivot.y - (t.b * anchor.x + t.d * anchor.y);
        _transform = t;
        _transformDirty = false;
    }
    return _transform;
}

Affine Node::getNodeToWorldTransform() const {
    Affine t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) {
        // The parent's matrix goes on the left, so the node's own transform is applied first and
        // the root's last. The product is not cached; each call walks the whole chain of
        // ancestors.
        t = p->getNodeToParentTransform() * t;
    }
    return t;
}

// Meaningful only while no scale from this node up to the root is zero, since such a matrix has no
// inverse.
Affine Node::getWorldToNodeTransform() const {
    return getNodeToWorldTransform().inverse();
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// For a 100 x 50 node with a centred anchor, a world point that falls on local (60, 25) comes back
// as (10, 0).
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // The anchor offset is in node space, so it has to be added before the transform, not after.
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// --- ordering ---------------------------------------------------------------

void Node::setLocalZOrder(int z) {
    // Setting the same z again returns early and so keeps the node's place among its siblings.
    if (_localZOrder == z) return;
    _localZOrder = z;
    // A node moved to a new z comes after the siblings already there.
    _orderOfArrival = nextOrderOfArrival();
    // Only marks the parent; the sort itself waits for sortAllChildren, so many changes in one
    // frame cost one sort.
    if (_parent) _parent->_reorderDirty = true;
}

void Node::setGlobalZOrder(float z) {
    _globalZOrder = z;
}

void Node::sortAllChildren() {
    if (!_reorderDirty) return;
    // Arrival numbers break ties in z. Children with (z, arrival) of (0, 1), (0, 2) and (-1, 3)
    // end up in the order 3, 1, 2.
    std::stable_sort(_children.begin(), _children.end(), [](const Node* l, const Node* r) {
        if (l->_localZOrder != r->_localZOrder) return l->_localZOrder < r->_localZOrder;
        return l->_orderOfArrival < r->_orderOfArrival;
    });
    _reorderDirty = false;
}

// --- visibility and colour -------------------------------------------------

void Node::setVisible(bool visible) {
    _visible = visible;
}

// The requested value is kept apart from the displayed one, so the node gets its own opacity back
// when the parent's changes. A parent that does not cascade counts as fully opaque.
void Node::setOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    const uint8_t parentOpacity =
        (_parent && _parent->_cascadeOpacity) ? _parent->_displayedOpacity : uint8_t(255);
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int, so 255 * 255 does not overflow, and the division rounds
    // down: 128 under a parent at 128 shows as 16384 / 255 = 64.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    updateColor();
    // The walk stops at a node that does not cascade; its descendants keep the values they have.
    if (_cascadeOpacity) {
        for (Node* child : _children) child->updateDisplayedOpacity(_displayedOpacity);
    }
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    const Color3B parentColor = (_parent && _parent->_cascadeColor) ? _parent->_displayedColor : Color3B::WHITE;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled on its own in the same way: 200 under a parent channel of 128 becomes
    // 25600 / 255 = 100.
    _displayedColor = Color3B(static_cast<uint8_t>(_realColor.r * parentColor.r / 255),
                              static_cast<uint8_t>(_realColor.g * parentColor.g / 255),
                              static_cast<uint8_t>(_realColor.b * parentColor.b / 255));
    updateColor();
    if (_cascadeColor) {
        for (Node* child : _children) child->updateDisplayedColor(_displayedColor);
    }
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    if (_cascadeOpacity == enabled) return;
    _cascadeOpacity = enabled;
    if (enabled) {
        // Setting the unchanged value again recomputes this node and, now that the flag is on,
        // carries the result down to the children.
        setOpacity(_realOpacity);
    } else {
        // The children are recomputed as if under an opaque parent, which undoes what they
        // inherited. This node's own displayed opacity does not change.
        for (Node* child : _children) child->updateDisplayedOpacity(255);
    }
}

void Node::setCascadeColorEnabled(bool enabled) {
    if (_cascadeColor == enabled) return;
    _cascadeColor = enabled;
    if (enabled) {
        setColor(_realColor);
    } else {
        for (Node* child : _children) child->updateDisplayedColor(Color3B::WHITE);
    }
}

// --- hierarchy --------------------------------------------------------------

void Node::addChild(Node* child) {
    // Checked here as well as in the final overload, because the next line already reads the
    // child's fields.
    if (!_canAdopt(child)) return;
    addChild(child, child->_localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder) {
    if (!_canAdopt(child)) return;
    addChild(child, localZOrder, child->_name);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!_canAdopt(child)) return;
    child->setTag(tag);
    addChild(child, localZOrder, child->_name);
}

bool Node::_canAdopt(const Node* child) const {
    VQ_FAIL_COND_V_MSG(!child, false, "Node::addChild: the child is null.");
    VQ_FAIL_COND_V_MSG(child == this, false, "Node::addChild: a node cannot be its own child.");
    VQ_FAIL_COND_V_MSG(child->_parent != nullptr, false,
                       "Node::addChild: '%s' already has a parent; remove it from there first.",
                       child->_name.c_str());
    // The child has no parent at this point, so it can only be an ancestor if it is the root of
    // this node's own tree.
    for (const Node* p = _parent; p; p = p->_parent) {
        VQ_FAIL_COND_V_MSG(p == child, false, "Node::addChild: adding an ancestor would make a cycle.");
    }
    return true;
}

// The other overloads finish here. The child is fully linked, ordered and coloured before onEnter,
// since an onEnter override may look at its parent, siblings or displayed values.
void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!_canAdopt(child)) return;
    child->retain();
    child->_parent = this;
    child->_name = name;
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = nextOrderOfArrival();
    _children.push_back(child);
    _reorderDirty = true;
    child->markTransformDirty();

    // Without cascading the child's displayed values are left as they are, which is right because
    // removeChild resets them when it takes a child from a cascading parent.
    if (_cascadeOpacity) child->updateDisplayedOpacity(_displayedOpacity);
    if (_cascadeColor) child->updateDisplayedColor(_displayedColor);

    if (_running) {
        child->onEnter();
    }
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->_parent != this) return;
    // Holds the child through the whole call, as code run by onExit or cleanup may drop the other
    // references to it.
    RefPtr<Node> keep(child);
    if (child->_running) {
        // Runs while the child is still linked, so its exit code can still reach the parent and
        // the scene.
        child->onExit();
    }
    if (cleanup) {
        child->cleanup();
    }
    // User code in onExit may have removed the child already.
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end()) return;
    _children.erase(it);
    child->_parent = nullptr;
    // Drops what was inherited from this parent, so the detached child shows its own opacity and
    // colour again.
    if (_cascadeOpacity) child->updateDisplayedOpacity(255);
    if (_cascadeColor) child->updateDisplayedColor(Color3B::WHITE);
    child->markTransformDirty();
    // The parent's reference goes to the pool instead of ending at once: code
    // of the child that is still on the stack (its own click handler removing
    // it) stays valid until the end of the frame.
    child->autorelease();
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    // With several children of the same name, only the first in the current child order is
    // removed.
    Node* child = getChildByName(name);
    if (!child) {
        VQ_LOGD("Node::removeChildByName: no child named '%s'.", name.c_str());
        return;
    }
    removeChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    Node* child = getChildByTag(tag);
    if (!child) {
        VQ_LOGD("Node::removeChildByTag: no child with tag %d.", tag);
        return;
    }
    removeChild(child, cleanup);
}

void Node::removeAllChildren() {
    removeAllChildrenWithCleanup(true);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // User code in onExit may change the list, so walk a retained copy.
    std::vector<RefPtr<Node>> copy(_children.begin(), _children.end());
    for (const RefPtr<Node>& child : copy) {
        // An entry that has meanwhile left this node is ignored by removeChild's parent check.
        // Children added during the loop are not in the copy and stay.
        removeChild(child.get(), cleanup);
    }
}

void Node::removeFromParent() {
    removeFromParentAndCleanup(true);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

Node* Node::getChildByName(const std::string& name) const {
    // Unnamed nodes hold an empty name, so searching for one would return an arbitrary unnamed
    // child.
    if (name.empty()) return nullptr;
    for (Node* child : _children) {
        if (child->_name == name) return child;
    }
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    // This is the tag of nodes that were never given one, so it must not match.
    if (tag == INVALID_TAG) return nullptr;
    for (Node* child : _children) {
        if (child->_tag == tag) return child;
    }
    return nullptr;
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->_parent) root = root->_parent;
    // The root may be a plain node when the tree is not attached to a scene; the cast then yields
    // null. Called on a scene, it returns that scene itself.
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

// --- lifecycle --------------------------------------------------------------

void Node::onEnter() {
    if (_running) return;
    // Set before the children are entered, so a child added by user code during the loop is
    // entered by addChild itself.
    _running = true;
    // A node paused by pause() stays paused on entering; resume() starts it later.
    if (!_paused) {
        scheduler()->resumeTarget(this);
        actionManager()->resumeTarget(this);
        eventDispatcher()->resumeEventListenersForTarget(this);
    }
    std::vector<RefPtr<Node>> copy(_children.begin(), _children.end());
    for (const RefPtr<Node>& child : copy) {
        // Skips a child that an earlier sibling's onEnter has removed or moved to another parent.
        if (child->_parent == this) child->onEnter();
    }
    // After the children, as a listener added at the end of an onEnter override would be.
    if (!_running) return;
    // Works on a copy because the member may change. Listeners given to the node during the
    // children's onEnter are already registered and are skipped by _registerOwnedListener.
    const std::vector<OwnedListener> owned = _ownedListeners;
    for (const OwnedListener& o : owned) _registerOwnedListener(o);
}

void Node::onExit() {
    if (!_running) return;
    std::vector<RefPtr<Node>> copy(_children.begin(), _children.end());
    for (const RefPtr<Node>& child : copy) {
        if (child->_parent == this) child->onExit();
    }
    if (!_ownedListeners.empty()) {
        EventDispatcher* dispatcher = eventDispatcher();
        std::vector<RefPtr<EventListener>> owned;
        // Cancelling runs user callbacks, which may call removeEventListener on this node; the
        // retained copy keeps both the loop and the listeners valid.
        for (const OwnedListener& o : _ownedListeners) owned.emplace_back(o.listener);
        for (const RefPtr<EventListener>& listener : owned) {
            // Must come before the removal, which drops claimed touches silently. The entries stay
            // in _ownedListeners, so the next onEnter registers them again.
            dispatcher->cancelClaimedTouches(listener.get());
            dispatcher->removeEventListener(listener.get());
        }
    }
    _running = false;
    // Paused, not removed, so a node taken out without cleanup carries on where it was when it
    // enters again.
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
    eventDispatcher()->pauseEventListenersForTarget(this);
}

// Leaves the node's own listeners in place; only actions and scheduled callbacks are dropped, here
// and down the subtree.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    std::vector<RefPtr<Node>> copy(_children.begin(), _children.end());
    for (const RefPtr<Node>& child : copy) {
        child->cleanup();
    }
}

// --- actions ----------------------------------------------------------------

Action* Node::runAction(Action* action) {
    VQ_FAIL_COND_V_MSG(!action, nullptr, "Node::runAction: the action is null.");
    // An action started off-scene or while paused is added in the paused state; the resumeTarget
    // call in onEnter or resume() sets it going.
    actionManager()->addAction(action, this, !_running || _paused);
    return action;
}

void Node::stopAllActions() {
    actionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // The action is passed on by pointer alone, with no check that it runs on this node.
    actionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    actionManager()->removeActionByTag(tag, this);
}

void Node::stopAllActionsByTag(int tag) {
    actionManager()->removeAllActionsByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return actionManager()->getActionByTag(tag, this);
}

size_t Node::getNumberOfRunningActions() const {
    return actionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- scheduling -------------------------------------------------------------

void Node::schedule(const SchedulerFunc& callback, const std::string& key) {
    schedule(callback, 0.f, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const SchedulerFunc& callback, float interval, const std::string& key) {
    schedule(callback, interval, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    // The shorter overloads pass through these checks too; an empty callback or key is logged and
    // nothing is scheduled.
    VQ_FAIL_COND_MSG(!callback, "Node::schedule: empty callback for key '%s'.", key.c_str());
    VQ_FAIL_COND_MSG(key.empty(), "Node::schedule: a callback needs a key.");
    scheduler()->schedule(callback, this, this, interval, repeat, delay, !_running || _paused, key);
}

void Node::scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key) {
    // Repeat 0 means one run in all, so the interval of 0 plays no part.
    schedule(callback, 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(key, this);
}

void Node::unscheduleAllCallbacks() {
    scheduler()->unscheduleAllForTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, this);
}

void Node::scheduleUpdate() {
    // The lambda holds a raw pointer and relies on the destructor to unschedule it. It calls
    // update virtually, so a subclass only needs to override that method.
    scheduler()->scheduleUpdate([this](float dt) { update(dt); }, this, this, !_running || _paused);
}

void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
}

void Node::update(float) {}

void Node::pause() {
    // The flag is kept apart from _running, so pausing a node that is off-scene also holds when it
    // enters later.
    _paused = true;
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
    eventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    _paused = false;
    // Off-scene only the flag is cleared; the next onEnter does the resuming.
    if (!_running) return;
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
    eventDispatcher()->resumeEventListenersForTarget(this);
}

// --- listeners --------------------------------------------------------------

void Node::addEventListener(EventListener* listener) { _adoptListener(OwnedListener{listener, true, 0}); }

void Node::addEventListener(EventListener* listener, int fixedPriority) {
    _adoptListener(OwnedListener{listener, false, fixedPriority});
}

void Node::_adoptListener(const OwnedListener& owned) {
    VQ_FAIL_COND_MSG(!owned.listener, "Node::addEventListener: the listener is null.");
    VQ_FAIL_COND_MSG(owned.listener->isRegistered(), "Node::addEventListener: the listener is registered already.");
    // Balanced by the release in removeEventListener or in the destructor; exit and enter leave
    // this reference alone.
    owned.listener->retain();
    _ownedListeners.push_back(owned);
    if (_running) _registerOwnedListener(owned);
}

EventListenerCustom* Node::addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    if (!listener) return nullptr;
    // The node now holds the listener, so the returned pointer is a plain one that stays good
    // while the node keeps it.
    addEventListener(listener, kCustomListenerPriority);
    return listener;
}

void Node::removeEventListener(EventListener* listener) {
    auto it = std::find_if(_ownedListeners.begin(), _ownedListeners.end(),
                           [listener](const OwnedListener& o) { return o.listener == listener; });
    if (it == _ownedListeners.end()) return;
    // The entry goes first so that a later onEnter cannot register the listener again; the release
    // comes last because the dispatcher call still uses the pointer.
    _ownedListeners.erase(it);
    eventDispatcher()->removeEventListener(listener);
    listener->release();
}

void Node::_registerOwnedListener(const OwnedListener& owned) {
    // Lets onEnter go through the full list without registering twice what _adoptListener has
    // already registered.
    if (owned.listener->isRegistered()) return;
    if (owned.sceneGraph) {
        eventDispatcher()->addEventListenerWithSceneGraphPriority(owned.listener, this);
    } else {
        eventDispatcher()->addEventListenerWithFixedPriority(owned.listener, owned.fixedPriority);
    }
}

// --- drawing ----------------------------------------------------------------

void Node::visit(Renderer& renderer, const Affine& parentTransform, uint32_t parentFlags) {
    // Returning here leaves _transformUpdated set, so a move made while hidden is still reported
    // at the first visit after the node is shown.
    if (!_visible && !renderer.isVisitingHidden()) return;
    // Read before the flag is cleared below. Children receive the combined flags, so a moved
    // parent marks its whole visited subtree as changed.
    const uint32_t flags = parentFlags | (_transformUpdated ? FLAGS_TRANSFORM_DIRTY : 0u);
    const Affine transform = parentTransform * getNodeToParentTransform();
    _transformUpdated = false;
    sortAllChildren();
    size_t i = 0;
    // Relies on the sort just above, which puts negative z values at the front. With z of -2, -1,
    // 0 and 3 the first two are drawn behind this node, and the second loop continues from the
    // same index with the other two in front.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) {
        _children[i]->visit(renderer, transform, flags);
    }
    draw(renderer, transform, flags);
    for (; i < _children.size(); ++i) {
        _children[i]->visit(renderer, transform, flags);
    }
}

void Node::draw(Renderer&, const Affine&, uint32_t) {}

}  // namespace engine
