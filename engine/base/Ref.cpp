#include "engine/base/Ref.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/Log.h"

namespace engine {

namespace {

/// Alive flags of the objects that weak handles watch. A side table keeps every
/// other object at its plain size.
std::unordered_map<const Ref*, std::shared_ptr<bool>>& aliveFlags() {
    // Never destroyed: objects may still die during static destruction.
    static auto* flags = new std::unordered_map<const Ref*, std::shared_ptr<bool>>();
    return *flags;
}

}  // namespace

Ref::~Ref() {
    if (!_watched) return;
    auto& flags = aliveFlags();
    if (auto it = flags.find(this); it != flags.end()) {
        *it->second = false;
        flags.erase(it);
    }
}

std::shared_ptr<const bool> Ref::_aliveFlag() const {
    auto& flag = aliveFlags()[this];
    if (!flag) flag = std::make_shared<bool>(true);
    _watched = true;
    return flag;
}

void Ref::retain() {
    ++_referenceCount;
}

void Ref::release() {
    if (_referenceCount == 0) {
        VQ_ERROR("Ref::release on an object without references (%p); ignored.", static_cast<void*>(this));
        return;
    }
    if (--_referenceCount == 0) {
        delete this;
    }
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().addObject(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    // Never destroyed: objects may still be released during static destruction.
    static AutoreleasePool* pool = new AutoreleasePool();
    return *pool;
}

void AutoreleasePool::addObject(Ref* object) {
    if (object) {
        _objects.push_back(object);
    }
}

void AutoreleasePool::clear() {
    // Releasing can run destructors that autorelease new objects; those wait
    // for the next call.
    std::vector<Ref*> draining;
    draining.swap(_objects);
    for (Ref* object : draining) {
        object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace engine
