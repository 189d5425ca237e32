#pragma once
// What the desktop host's services see of the host (HostContext), and what
// the host sees of a service (HostService): the module key, the schema of
// every command it knows, and the handler of an accepted command.

#include <string>
#include <vector>

#include "host/CommandParser.h"
#include "host/HostConfig.h"

namespace vqhost {

class HostContext {
public:
    virtual ~HostContext() = default;
    /// Answers the game after delaySeconds (held back until the ads "init" arrived).
    virtual void sendEvent(const std::string& module, const std::string& event, const std::string& data,
                           double delaySeconds) = 0;
    /// Journals what a service did and prints it for the person at the desk.
    virtual void note(const std::string& module, const std::string& name, const std::string& what) = 0;
    /// A notice or dialog text for the program to show (window title) and the console.
    virtual void showNotice(const std::string& title, const std::string& message) = 0;
    virtual const HostConfig& config() const = 0;
    /// The writable directory, ending with '/'.
    virtual const std::string& writablePath() const = 0;
    virtual bool isWindowed() const = 0;
};

class HostService {
public:
    virtual ~HostService() = default;
    virtual const char* moduleKey() const = 0;
    virtual const std::vector<CommandSchema>& commands() const = 0;
    /// Runs a command that passed its schema; returns "" or the reason it is refused.
    virtual std::string handle(const std::string& method, const ParsedCommand& command) = 0;
    /// Called now and then with the wall time (due notifications); any thread the queue runs on.
    virtual void tick(double /*wallTime*/) {}
};

}  // namespace vqhost
