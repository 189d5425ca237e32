#pragma once
// A host for tests: registers itself as the host's command method (the names
// the game's bridge looks up), records every command (module, method, data) in
// order, and checks that each command's data is empty or parses as JSON; an
// offending command fails the running test (unless disabled) and is listed in
// malformedCommands(). sendEvent hands an event to the game through the
// bridge's native entry; it arrives on the main thread during the next frame.
//
// One at a time; the destructor unregisters. Main thread.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace vn::testing {

class RecordingHost {
public:
    struct Command {
        std::string module;
        std::string method;
        std::string data;
        bool operator==(const Command& other) const = default;
    };

    RecordingHost();
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    const std::vector<Command>& commands() const { return _commands; }
    /// Commands of one module and method, in order.
    std::vector<Command> commands(const std::string& module, const std::string& method) const;
    size_t count(const std::string& module, const std::string& method) const;
    /// The last command, or an empty one.
    Command last() const;
    void clear();

    /// Commands whose data did not parse as JSON, with the parse error in data's place.
    const std::vector<Command>& malformedCommands() const { return _malformed; }
    /// When true (default), a malformed command also fails the running test.
    void setFailOnMalformed(bool fail) { _failOnMalformed = fail; }

    /// Called with every command right after it is recorded (a scripted duel
    /// peer listens here); an empty function removes it.
    void setObserver(std::function<void(const Command&)> observer) { _observer = std::move(observer); }

    /// Through the bridge's native entry, as the host would.
    void sendEvent(const std::string& module, const std::string& event, const std::string& data);

private:
    void _record(const std::string& module, const std::string& method, const std::string& data);

    std::vector<Command> _commands;
    std::vector<Command> _malformed;
    bool _failOnMalformed = true;
    std::function<void(const Command&)> _observer;
};

}  // namespace vn::testing
