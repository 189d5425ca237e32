/*
 * Carries commands straight out to the host and brings events back by way of the main thread.
 * receivePlatformEvent only queues a task and never touches the callback map; _dispatch reads the
 * map once that task runs. The map has no lock, so registering, clearing and querying belong on
 * the main thread as well. The callback is looked up at delivery, which means a module registered
 * after an event arrived but before its task runs still receives it.
 */
#include "platform/PlatformBridge.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/platform/HostCall.h"

namespace vn {

namespace {
enum RowField : size_t { kRowModule = 0, kRowEvent = 1, kRowData = 2, kRowFieldCount = 3 };

// A short row reads as if padded with empty strings: {"mp", "onReceivedMessage"} gives empty data.
std::string rowField(const std::vector<std::string>& fields, size_t index) {
    return index < fields.size() ? fields[index] : std::string();
}
}  // namespace

std::unordered_map<std::string, PlatformBridge::EventCallback>& PlatformBridge::_platformEventCallbacks() {
    // Never destroyed: a host thread may still deliver while the process ends.
    static auto* callbacks = new std::unordered_map<std::string, EventCallback>();
    return *callbacks;
}

void PlatformBridge::executeOnPlatform(const std::string& module, const std::string& method,
                                       const std::string& data) {
    engine::HostCall::call(HOST_CLASS_NAME, HOST_COMMAND_METHOD, module, method, data);
}

void PlatformBridge::registerPlatformEventCallback(const std::string& module, EventCallback callback) {
    _platformEventCallbacks()[module] = std::move(callback);
}

void PlatformBridge::receivePlatformEvent(const std::string& module, const std::string& event,
                                          const std::string& data) {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(
        [module, event, data]() { _dispatch(module, event, data); });
}

void PlatformBridge::receivePlatformEventRow(const std::vector<std::string>& fields) {
    if (fields.size() > kRowFieldCount) {
        VQ_WARN("Host event row with %zu fields; only the first %zu are read.", fields.size(),
                static_cast<size_t>(kRowFieldCount));
    }
    receivePlatformEvent(rowField(fields, kRowModule), rowField(fields, kRowEvent), rowField(fields, kRowData));
}

// Counts the key alone: an empty function stored under it still gives true, though _dispatch would
// drop its events.
bool PlatformBridge::hasCallback(const std::string& module) {
    return _platformEventCallbacks().count(module) > 0;
}

// Events already queued are not removed; their tasks find no callback and end quietly.
void PlatformBridge::clearCallbacks() {
    _platformEventCallbacks().clear();
}

void PlatformBridge::_dispatch(const std::string& module, const std::string& event, const std::string& data) {
    auto& callbacks = _platformEventCallbacks();
    auto it = callbacks.find(module);
    // Calling an empty std::function would throw, so it is treated like a missing registration.
    if (it == callbacks.end() || !it->second) return;
    // A copy, so a callback that registers again under its key stays alive while it runs.
    EventCallback callback = it->second;
    callback(event, data);
}

}  // namespace vn
