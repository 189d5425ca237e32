/*
 * Keeps one entry per target, found by pointer through a map and stepped in list order, with each
 * slot owning one reference to its action. While update() runs, removal only blanks slots;
 * compact() then drops the blanks and the empty entries, so indices and entry pointers hold during
 * the loops. Removal detaches actions first and calls stop() and release() last, since those can
 * call back into the manager. The _scheduled flag is set when an action is added and cleared when
 * it leaves its slot.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"

namespace engine {

namespace {

struct Slot {
    Action* action = nullptr;
    /// Added during the running update: first stepped next frame.
    bool fresh = false;
};

struct Entry {
    Node* target = nullptr;
    bool paused = false;
    /// Removed actions leave a null slot while an update runs, so indices stay valid.
    std::vector<Slot> slots;

    // An entry emptied during an update can outlive its target, so update() asks this before it
    // touches the target pointer.
    bool hasSteppable() const {
        return std::any_of(slots.begin(), slots.end(), [](const Slot& s) { return s.action && !s.fresh; });
    }
    // Blank slots are left out, so the count is also right in the middle of an update.
    size_t liveCount() const {
        return static_cast<size_t>(
            std::count_if(slots.begin(), slots.end(), [](const Slot& s) { return s.action != nullptr; }));
    }
};

}  // namespace

struct ActionManager::Impl {
    std::vector<std::unique_ptr<Entry>> entries;  // in order of each target's first action
    // Points into entries. The unique_ptr keeps each Entry at a fixed address while the vector
    // grows or is reordered.
    std::unordered_map<const Node*, Entry*> byTarget;
    bool updating = false;
    // The action inside step() right now. addAction() refuses it even if a removal during that
    // step has already cleared its _scheduled flag.
    const Action* stepping = nullptr;

    Entry* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    Entry* obtain(Node* target) {
        if (Entry* e = find(target)) return e;
        auto entry = std::make_unique<Entry>();
        entry->target = target;
        Entry* raw = entry.get();
        entries.push_back(std::move(entry));
        byTarget[target] = raw;
        return raw;
    }

    /// Takes the action out of its slot; the caller stops and releases it once
    /// the lists are consistent again (stopping or releasing may run user code).
    void detach(Entry& entry, size_t index, std::vector<Action*>& out) {
        Action* action = entry.slots[index].action;
        action->_scheduled = false;
        // The slot's reference passes to out, so the count stays unchanged until stopAndRelease().
        out.push_back(action);
        if (updating) {
            entry.slots[index] = Slot{};
        } else {
            entry.slots.erase(entry.slots.begin() + static_cast<std::ptrdiff_t>(index));
        }
    }

    // Does nothing during an update, because erasing an entry would shift the indices that
    // update() walks; compact() collects it afterwards.
    void dropIfEmpty(Entry* entry) {
        if (updating || !entry->slots.empty()) return;
        // The key is read from the entry, so the map goes first and the erase that frees the entry
        // second.
        byTarget.erase(entry->target);
        auto it = std::find_if(entries.begin(), entries.end(),
                               [entry](const std::unique_ptr<Entry>& e) { return e.get() == entry; });
        if (it != entries.end()) entries.erase(it);
    }

    static void stopAndRelease(std::vector<Action*>& actions) {
        for (Action* action : actions) {
            action->stop();
            action->release();
        }
        actions.clear();
    }

    /// Drops null slots and empty entries after an update; runs no user code.
    void compact() {
        for (auto& entry : entries) {
            auto& slots = entry->slots;
            slots.erase(std::remove_if(slots.begin(), slots.end(), [](const Slot& s) { return !s.action; }),
                        slots.end());
            for (Slot& s : slots) s.fresh = false;
        }
        // Stable, so the remaining targets keep their stepping order. A partition also leaves the
        // empty entries intact at the end, where the next line still needs their target keys;
        // remove_if could leave moved-from pointers there.
        auto emptyEnd = std::stable_partition(entries.begin(), entries.end(),
                                              [](const std::unique_ptr<Entry>& e) { return !e->slots.empty(); });
        for (auto it = emptyEnd; it != entries.end(); ++it) byTarget.erase((*it)->target);
        entries.erase(emptyEnd, entries.end());
    }

    /// Detaches every slot of entry that matches pred (all of them, or the first only).
    template <class Pred>
    void removeWhere(Node* target, bool firstOnly, Pred pred) {
        Entry* entry = find(target);
        if (!entry) return;
        std::vector<Action*> removed;
        for (size_t i = 0; i < entry->slots.size();) {
            Action* action = entry->slots[i].action;
            if (action && pred(action)) {
                const size_t before = entry->slots.size();
                detach(*entry, i, removed);
                if (firstOnly) break;
                // Outside an update detach() erases the slot and the next action slides into
                // place: removing A from A, B, C puts B at index 0, so i must stay. During an
                // update the size is unchanged and i has to advance.
                if (entry->slots.size() == before) ++i;
            } else {
                ++i;
            }
        }
        // This is the last use of the entry pointer. The stop() and release() calls that follow
        // may add or remove entries and leave it dangling.
        dropIfEmpty(entry);
        stopAndRelease(removed);
    }
};

ActionManager::ActionManager() : _impl(new Impl) {}

ActionManager::~ActionManager() {
    // Move everything out first: releasing an action may destroy nodes, whose
    // cleanup calls back into this manager.
    std::vector<std::unique_ptr<Entry>> entries = std::move(_impl->entries);
    _impl->entries.clear();
    _impl->byTarget.clear();
    std::vector<Action*> actions;
    for (auto& entry : entries) {
        for (Slot& s : entry->slots) {
            if (!s.action) continue;
            s.action->_scheduled = false;
            actions.push_back(s.action);
        }
    }
    entries.clear();
    Impl::stopAndRelease(actions);
    // Impl is freed last because callbacks from stop() and release() still look up targets in it,
    // and find none.
    delete _impl;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    VQ_FAIL_COND_MSG(!action, "ActionManager::addAction: the action is null.");
    VQ_FAIL_COND_MSG(!target, "ActionManager::addAction: the target is null.");
    VQ_FAIL_COND_MSG(action->_scheduled || action == _impl->stepping,
                     "ActionManager::addAction: the action is already running on a node; clone() it to run it "
                     "on a second node or twice.");
    Entry* entry = _impl->obtain(target);
    entry->target = target;
    entry->paused = paused;
    action->retain();
    action->_scheduled = true;
    entry->slots.push_back(Slot{action, _impl->updating});
    // Comes last, with the slot and the flag already in place, so code run from here can find or
    // remove the action. The entry isn't used after this call.
    action->startWithTarget(target);
}

// Looks in the entry of the action's original target first, and scans all entries only if that one
// doesn't hold it.
void ActionManager::removeAction(Action* action) {
    if (!action || !action->_scheduled) return;
    Entry* entry = _impl->find(action->getOriginalTarget());
    auto holds = [action](const Entry* e) {
        return e && std::any_of(e->slots.begin(), e->slots.end(), [action](const Slot& s) { return s.action == action; });
    };
    if (!holds(entry)) {
        entry = nullptr;
        for (auto& e : _impl->entries) {
            if (holds(e.get())) {
                entry = e.get();
                break;
            }
        }
    }
    if (!entry) return;
    _impl->removeWhere(entry->target, true, [action](const Action* a) { return a == action; });
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    _impl->removeWhere(target, false, [](const Action*) { return true; });
}

// Walks a copy of the target list, since each removal can erase entries. A target that is gone by
// its turn does no harm: its pointer serves only as a lookup key and finds nothing.
void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (const auto& entry : _impl->entries) targets.push_back(entry->target);
    for (Node* target : targets) removeAllActionsFromTarget(target);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    VQ_FAIL_COND_MSG(tag == Action::INVALID_TAG, "ActionManager::removeActionByTag: invalid tag.");
    _impl->removeWhere(target, true, [tag](const Action* a) { return a->getTag() == tag; });
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    VQ_FAIL_COND_MSG(tag == Action::INVALID_TAG, "ActionManager::removeAllActionsByTag: invalid tag.");
    _impl->removeWhere(target, false, [tag](const Action* a) { return a->getTag() == tag; });
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    VQ_FAIL_COND_V_MSG(tag == Action::INVALID_TAG, nullptr, "ActionManager::getActionByTag: invalid tag.");
    const Entry* entry = _impl->find(target);
    if (!entry) return nullptr;
    for (const Slot& s : entry->slots) {
        if (s.action && s.action->getTag() == tag) return s.action;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const Entry* entry = _impl->find(target);
    return entry ? entry->liveCount() : 0;
}

size_t ActionManager::getNumberOfRunningActions() const {
    size_t count = 0;
    for (const auto& entry : _impl->entries) count += entry->liveCount();
    return count;
}

// Without an entry there is nothing to flag, and the pause isn't remembered; addAction() receives
// the state when the first action arrives.
void ActionManager::pauseTarget(Node* target) {
    if (Entry* entry = _impl->find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* entry = _impl->find(target)) entry->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    const Entry* entry = _impl->find(target);
    return entry && entry->paused;
}

void ActionManager::update(float dt) {
    VQ_FAIL_COND_MSG(_impl->updating, "ActionManager::update: called from inside an action step.");
    _impl->updating = true;
    // Entries are only appended (never erased) while updating, so indices stay valid.
    for (size_t e = 0; e < _impl->entries.size(); ++e) {
        Entry* entry = _impl->entries[e].get();
        // Targets added during this update are reached by the loop too, but their slots are all
        // fresh, so they are skipped here.
        if (entry->paused || !entry->hasSteppable()) continue;
        Node* target = entry->target;
        target->retain();
        // The paused flag is read before each action, so one that pauses its own target also holds
        // back the later ones in this frame.
        for (size_t i = 0; i < entry->slots.size() && !entry->paused; ++i) {
            Action* action = entry->slots[i].action;
            if (!action || entry->slots[i].fresh) continue;
            action->retain();
            _impl->stepping = action;
            action->step(dt);
            _impl->stepping = nullptr;
            // Reads the slot again by index, because step() may have grown the vector or blanked
            // the slot. A blank slot means the action was removed and its slot reference already
            // released; finishing it here would release it twice.
            if (entry->slots[i].action == action && action->isDone()) {
                // Blanked before stop(), so a callback from there no longer finds this action.
                entry->slots[i] = Slot{};
                action->_scheduled = false;
                action->stop();
                action->release();
            }
            action->release();
        }
        // May destroy the target (it removed itself); its entry is then empty.
        target->release();
    }
    _impl->updating = false;
    _impl->compact();
}

}  // namespace engine
