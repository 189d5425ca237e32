/*
 * Keeps one process-wide table from a (class name, method name) pair to up to two callbacks, one
 * per argument signature. Registering fills one slot of an entry and leaves the other alone, while
 * call() looks up the pair and runs the slot matching its own arguments. The table has no lock, so
 * registration and calls must share a thread.
 */
#include "engine/platform/HostCall.h"

#include <map>
#include <utility>

namespace engine {
namespace {

struct Handlers {
    HostCall::StringHandler strings;
    HostCall::IdValueHandler idValue;
};

// Allocated once and never freed, so calls made during static destruction at exit still find a
// live table.
std::map<std::pair<std::string, std::string>, Handlers>& registry() {
    static auto* r = new std::map<std::pair<std::string, std::string>, Handlers>();
    return *r;
}

}  // namespace

void HostCall::registerHandler(const std::string& className, const std::string& methodName,
                               StringHandler handler) {
    registry()[{className, methodName}].strings = std::move(handler);
}

void HostCall::registerHandler(const std::string& className, const std::string& methodName,
                               IdValueHandler handler) {
    registry()[{className, methodName}].idValue = std::move(handler);
}

// Drops the handlers of both signatures at once.
void HostCall::unregisterHandler(const std::string& className, const std::string& methodName) {
    registry().erase({className, methodName});
}

void HostCall::unregisterAll() {
    registry().clear();
}

// True if either slot is filled, so a call() with the other signature can still return false.
bool HostCall::isRegistered(const std::string& className, const std::string& methodName) {
    auto it = registry().find({className, methodName});
    return it != registry().end() && (it->second.strings || it->second.idValue);
}

bool HostCall::call(const std::string& className, const std::string& methodName, const std::string& a,
                    const std::string& b, const std::string& c) {
    auto it = registry().find({className, methodName});
    if (it == registry().end() || !it->second.strings) return false;
    // A copy, so the handler may unregister itself while it runs.
    StringHandler handler = it->second.strings;
    handler(a, b, c);
    return true;
}

bool HostCall::call(const std::string& className, const std::string& methodName, int id, float value) {
    auto it = registry().find({className, methodName});
    if (it == registry().end() || !it->second.idValue) return false;
    // Copied because erasing the entry from inside the handler would destroy the function being
    // run.
    IdValueHandler handler = it->second.idValue;
    handler(id, value);
    return true;
}

}  // namespace engine
