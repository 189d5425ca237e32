#pragma once
// Steps the running actions of every node, once per frame, in the order the
// actions were added. Targets are kept alive while their action steps.
//
// Re-entrancy: everything here may be called from inside an action's step (a
// CallFunc that stops actions, runs new ones, removes or destroys nodes):
// - an action added while update() runs is started at once (startWithTarget)
//   but first stepped in the next frame;
// - a removed action is stopped at once and never stepped again, also when it
//   is the one stepping right now (it stays alive until its step returns);
// - a target that loses its last reference while its actions step is only
//   destroyed after them.
// The manager does not own targets: a node removes its actions when it is
// cleaned up or destroyed (Node::cleanup).

#include <cstddef>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    /// Retains the action and starts it on target. paused: the target is not
    /// running yet (it starts when the node enters) or is paused. The flag
    /// applies to all of the target's actions (it mirrors the node's state).
    /// An action already running (on any node) is refused with an error log.
    void addAction(Action* action, Node* target, bool paused);
    /// Stops and releases the action; unknown actions are ignored.
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    /// Stops and releases every action of every target (a clean start).
    void removeAllActions();
    /// The first (oldest) running action with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    /// The first (oldest) running action with the tag, or null.
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    size_t getNumberOfRunningActions() const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;

    /// Steps every action of every unpaused target by dt seconds; finished
    /// actions are stopped and released. Not re-entrant (a nested call is
    /// refused with an error log).
    void update(float dt);

private:
    struct Impl;
    Impl* _impl;
};

}  // namespace engine
