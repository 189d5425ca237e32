#pragma once
// The engine's call path to static methods of the host application (on the
// phone: Java static methods). The program registers the host's handlers at
// launch; callers look them up by (class name, method name). A call to a method
// that is not registered returns false and the command is lost silently, as on
// a phone whose host lacks the method. Main thread only.

#include <functional>
#include <string>

namespace engine {

class HostCall {
public:
    using StringHandler = std::function<void(const std::string&, const std::string&, const std::string&)>;
    using IdValueHandler = std::function<void(int, float)>;

    static void registerHandler(const std::string& className, const std::string& methodName,
                                StringHandler handler);
    static void registerHandler(const std::string& className, const std::string& methodName,
                                IdValueHandler handler);
    static void unregisterHandler(const std::string& className, const std::string& methodName);
    static void unregisterAll();
    static bool isRegistered(const std::string& className, const std::string& methodName);

    /// True when a handler of that signature was registered and called.
    static bool call(const std::string& className, const std::string& methodName, const std::string& a,
                     const std::string& b, const std::string& c);
    static bool call(const std::string& className, const std::string& methodName, int id, float value);
};

}  // namespace engine
