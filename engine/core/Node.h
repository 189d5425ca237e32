#pragma once
// The scene-graph node.
//
// Space: a node's local origin sits at position − anchor × contentSize in its
// parent's space; scale and rotation (degrees, clockwise positive) act about the
// anchor point. Children are owned (retained) by their parent; pointers kept to
// children elsewhere are non-owning unless held in a RefPtr.
//
// Ordering: children are kept sorted by local z, stable among equals (order of
// addition). Drawing sorts by global z first, then by this tree order.
//
// Lifetime hooks: onEnter runs when the node becomes part of the running scene
// (parent first, then children), onExit when it leaves (children first).
// Actions and scheduled callbacks started before onEnter start running at
// onEnter; they are paused by pause(), and cancelled by cleanup() which runs
// when the node is removed with cleanup (the default) or destroyed. Event
// listeners given to addEventListener live with the node in the same way:
// registered while it is in the running scene, gone when it is destroyed.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Action;
class Renderer;
class Scene;
class EventCustom;
class EventListener;
class EventListenerCustom;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    static Node* create();
    virtual bool init();
    ~Node() override;

    /// Class name for dumps, scripts and type tests in tests ("Node", "Sprite", "Lobby"...).
    virtual std::string getTypeName() const { return "Node"; }
    /// Extra text for tree dumps (a label's text); empty for a plain node.
    virtual std::string getDescription() const { return ""; }

    // --- identity -----------------------------------------------------------
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    void* getUserData() const { return _userData; }
    void setUserData(void* data) { _userData = data; }
    int getUserFlags() const { return _userFlags; }
    void setUserFlags(int flags) { _userFlags = flags; }

    // --- geometry -----------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }

    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    /// Anchor in points: anchor × content size.
    Vec2 getAnchorPointInPoints() const;
    /// When true, position places the node's lower-left corner (colour layers).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorForPosition; }

    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }

    /// Sets both axes.
    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    /// The x scale; only meaningful when both axes are equal.
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }

    /// Degrees, clockwise positive.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }

    /// Parent-space bounds of the content rectangle.
    Rect getBoundingBox() const;

    // --- transforms ---------------------------------------------------------
    const Affine& getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    /// As above, relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;

    // --- ordering -----------------------------------------------------------
    /// A changed z also renews the order of arrival: the node goes after the
    /// siblings that already have that z.
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    virtual void setGlobalZOrder(float z);
    float getGlobalZOrder() const { return _globalZOrder; }

    // --- visibility and colour ---------------------------------------------
    virtual void setVisible(bool visible);
    bool isVisible() const { return _visible; }

    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _realOpacity; }
    uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _realColor; }
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacity; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return _cascadeColor; }
    /// Recomputes displayed values from the parent's displayed values (called by the tree).
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // --- hierarchy ----------------------------------------------------------
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    /// Removes the child (onExit first when running); cleanup cancels its actions
    /// and callbacks. The parent's reference goes to the autorelease pool, so a
    /// removed node lives at least until the end of the frame: code of the node
    /// still on the stack (a button removing itself from its click) stays valid.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeAllChildren();
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParent();
    void removeFromParentAndCleanup(bool cleanup);

    Node* getParent() const { return _parent; }
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    /// First direct child with that name, or null.
    Node* getChildByName(const std::string& name) const;
    Node* getChildByTag(int tag) const;
    template <class T>
    T* getChildByName(const std::string& name) const { return dynamic_cast<T*>(getChildByName(name)); }

    /// The scene this node is in (walks up), or null when detached.
    Scene* getScene() const;
    /// True between onEnter and onExit.
    bool isRunning() const { return _running; }

    // --- lifecycle ----------------------------------------------------------
    virtual void onEnter();
    virtual void onExit();
    /// Stops actions and unschedules callbacks of this node and its children.
    virtual void cleanup();

    // --- actions ------------------------------------------------------------
    /// Runs the action on this node (retains it); returns it.
    virtual Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // --- scheduling -----------------------------------------------------------
    using SchedulerFunc = std::function<void(float)>;
    /// Every frame.
    void schedule(const SchedulerFunc& callback, const std::string& key);
    /// Every interval seconds (0 = every frame), forever.
    void schedule(const SchedulerFunc& callback, float interval, const std::string& key);
    /// repeat + 1 times, the first after delay, then every interval.
    void schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    /// Once, delay seconds from now. Scheduling a key that is still pending replaces it.
    void scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    /// Calls update(dt) every frame while running and not paused.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    /// Pauses this node's actions, callbacks, update and scene-graph listeners
    /// (not its children's). A paused node stays paused across exit and enter.
    virtual void pause();
    virtual void resume();
    bool isPaused() const { return _paused; }

    // --- listeners ------------------------------------------------------------
    /// Registers a listener that belongs to this node: it is registered while
    /// the node is in the running scene (at once when it runs, otherwise on
    /// enter, and again on every later enter), unregistered on every exit and
    /// dropped when the node is destroyed, so no listener outlives its node and
    /// no hand-written add/remove pair is needed. Touches it claimed hear
    /// "cancelled" when the node leaves in the middle of a press. This form
    /// takes the node's scene-graph priority (inactive while the node is paused).
    void addEventListener(EventListener* listener);
    /// The same with a fixed priority (a lower value is asked first); pause()
    /// does not affect it.
    void addEventListener(EventListener* listener, int fixedPriority);
    /// A custom-event listener of this node with fixed priority 1, as the
    /// dispatcher's addCustomEventListener makes; null when it cannot be made.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);
    /// Unregisters one of this node's listeners and forgets it (no call).
    void removeEventListener(EventListener* listener);

    // --- drawing --------------------------------------------------------------
    /// Walks the subtree: children with local z < 0, then draw(), then the rest.
    /// Skipped entirely when invisible, unless the renderer is capturing hidden
    /// subtrees on purpose (RenderTexture::visit of a root).
    virtual void visit(Renderer& renderer, const Affine& parentTransform, uint32_t parentFlags);
    /// Emits this node's own render commands. The base node draws nothing.
    virtual void draw(Renderer& renderer, const Affine& transform, uint32_t flags);

    /// Flag passed down visit() when an ancestor's transform changed this frame.
    static constexpr uint32_t FLAGS_TRANSFORM_DIRTY = 1u;

    /// Orders children by local z (stable). Called lazily before visit and dispatch.
    void sortAllChildren();
    /// Order of arrival used to keep equal z stable.
    uint64_t getOrderOfArrival() const { return _orderOfArrival; }

protected:
    VQ_CREATABLE;
    Node();
    void markTransformDirty();
    /// Called after the displayed opacity or colour changed (sprites update vertices).
    virtual void updateColor() {}
    /// Logs and returns false when child cannot be added here.
    bool _canAdopt(const Node* child) const;
    /// Registers listeners whose lifetime follows this node (event dispatcher calls).
    friend class EventDispatcher;
    std::vector<EventListener*> _sceneGraphListeners;
    /// Listeners of addEventListener (retained), in the order they were given.
    struct OwnedListener {
        EventListener* listener = nullptr;
        bool sceneGraph = true;
        int fixedPriority = 0;
    };
    std::vector<OwnedListener> _ownedListeners;
    void _adoptListener(const OwnedListener& owned);
    void _registerOwnedListener(const OwnedListener& owned);

    std::string _name;
    int _tag = INVALID_TAG;
    void* _userData = nullptr;
    int _userFlags = 0;

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _scaleX = 1.f;
    float _scaleY = 1.f;
    float _rotation = 0.f;
    bool _ignoreAnchorForPosition = false;

    int _localZOrder = 0;
    float _globalZOrder = 0.f;
    uint64_t _orderOfArrival = 0;

    bool _visible = true;
    uint8_t _realOpacity = 255;
    uint8_t _displayedOpacity = 255;
    Color3B _realColor = Color3B::WHITE;
    Color3B _displayedColor = Color3B::WHITE;
    bool _cascadeOpacity = false;
    bool _cascadeColor = false;

    Node* _parent = nullptr;
    std::vector<Node*> _children;
    bool _reorderDirty = false;
    bool _running = false;
    bool _paused = false;

    mutable Affine _transform;
    mutable bool _transformDirty = true;
    /// Set when the transform changed since the last visit.
    bool _transformUpdated = true;
};

}  // namespace engine
