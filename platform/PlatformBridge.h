#pragma once
// The one channel between the game and the host application. Both directions
// carry three strings: a command is (module key, method name, data), an event
// is (module key, event name, data). The data is JSON text built by the module
// that sends it, or empty; the bridge never looks into it.
//
// Commands go out through the engine's call path to the host
// (engine::HostCall) under HOST_CLASS_NAME / HOST_COMMAND_METHOD; when the host
// has not registered that method the command is lost silently, as on a phone
// whose host lacks it.
//
// Events come in through receivePlatformEvent (the native entry), from any
// thread. Each is copied into a task on the engine's main-thread queue and
// runs during the next frame, in arrival order; the task then looks up the
// callback of its module key (none: the event is dropped).
//
// Static members only; registrations live for the process (tests clear them
// with clearCallbacks).

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace vn {

class PlatformBridge {
public:
    /// (event name, data)
    using EventCallback = std::function<void(const std::string&, const std::string&)>;

    /// Host class and static method that take (module, method, data). The
    /// desktop host registers the same names.
    static constexpr const char* HOST_CLASS_NAME = "org/varnok/quiz/AppActivity";
    static constexpr const char* HOST_COMMAND_METHOD = "executeCommand";

    PlatformBridge() = delete;

    /// Sends one command on the calling thread (the main thread).
    static void executeOnPlatform(const std::string& module, const std::string& method, const std::string& data);

    /// Stores callback under module; an earlier callback under the key is replaced.
    static void registerPlatformEventCallback(const std::string& module, EventCallback callback);

    /// The native entry; thread-safe. The event reaches its module's callback
    /// on the main thread during the next frame.
    static void receivePlatformEvent(const std::string& module, const std::string& event, const std::string& data);

    /// The native entry in the shape a host hands over a row of strings
    /// (module, event, data): missing fields read as empty, extra fields are
    /// ignored with a warning.
    static void receivePlatformEventRow(const std::vector<std::string>& fields);

    static bool hasCallback(const std::string& module);
    /// Drops every registration (tests and a clean restart of the modules).
    static void clearCallbacks();

private:
    static void _dispatch(const std::string& module, const std::string& event, const std::string& data);
    static std::unordered_map<std::string, EventCallback>& _platformEventCallbacks();
};

}  // namespace vn
