#pragma once
// Intrusive reference counting and the autorelease pool.
//
// An object starts with a count of one. autorelease() hands that reference to
// the pool, which releases it at the end of the frame (Director::mainLoop) unless
// something retained it in between (a parent node, a member RefPtr, an action).
//
// WeakPtr is the handle for callbacks that must not keep their target alive
// and must not run once it is gone (an HTTP answer for a scene that was
// replaced, a coin flight's end for a dialog that closed). Reference counts and
// weak handles are main-thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    /// Drops one reference; deletes the object when none is left.
    void release();
    /// Queues one release for the end of the frame; returns this.
    Ref* autorelease();
    uint32_t getReferenceCount() const { return _referenceCount; }

protected:
    Ref() = default;

private:
    template <class T>
    friend class WeakPtr;
    /// The flag weak handles share; it turns false when this object is destroyed.
    std::shared_ptr<const bool> _aliveFlag() const;

    uint32_t _referenceCount = 1;
    /// Some weak handle watches this object (its flag sits in a side table).
    mutable bool _watched = false;
};

/// Owning smart pointer over Ref: retains on copy and assignment, releases on reset.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : _p(p) { if (_p) _p->retain(); }  // NOLINT: implicit on purpose
    RefPtr(const RefPtr& o) : _p(o._p) { if (_p) _p->retain(); }
    RefPtr(RefPtr&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
    ~RefPtr() { if (_p) _p->release(); }

    RefPtr& operator=(const RefPtr& o) { reset(o._p); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) { T* old = _p; _p = std::exchange(o._p, nullptr); if (old) old->release(); }
        return *this;
    }
    RefPtr& operator=(T* p) { reset(p); return *this; }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = _p;
        _p = p;
        if (old) old->release();
    }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    operator T*() const { return _p; }  // NOLINT

private:
    T* _p = nullptr;
};

/// Non-owning pointer that reads null once its object has been destroyed. It
/// never keeps the object alive; take a RefPtr from get() to use it across
/// calls that may release it.
template <class T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(T* p) : _p(p), _alive(p ? p->_aliveFlag() : nullptr) {}  // NOLINT: implicit on purpose

    /// The object, or null when none was given or it has been destroyed.
    T* get() const { return _alive && *_alive ? _p : nullptr; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    /// True when it was made from an object that has been destroyed since.
    bool expired() const { return _alive && !*_alive; }

private:
    T* _p = nullptr;
    std::shared_ptr<const bool> _alive;
};

/// The pool of pending releases. There is one per process, drained once a frame.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void addObject(Ref* object);
    /// Releases everything added so far (objects added while draining wait for the next call).
    void clear();
    bool contains(const Ref* object) const;
    size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

/// Inside a class with a protected constructor: lets createAutoreleased() reach it.
/// Friendship is not inherited, so each class that wants the helper says it.
#define VQ_CREATABLE                     \
    template <class T_, class... A_>     \
    friend T_* ::engine::createAutoreleased(A_&&...)

/// Two-phase creation helper: allocates T, calls init(args...), autoreleases.
/// Returns null (and frees the object) when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* obj = new (std::nothrow) T();
    if (obj && obj->init(std::forward<Args>(args)...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

}  // namespace engine

#include <new>
