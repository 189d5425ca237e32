/*
 * Stands in for the host side of the game's bridge. Registration routes the bridge's commands to
 * _record(), which stores the command, tells the observer, and then checks the data as JSON. The
 * queries read the stored list, and events go the other way through PlatformBridge.
 */
#include "tests/support/RecordingHost.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/platform/HostCall.h"
#include "platform/PlatformBridge.h"

namespace vn::testing {

RecordingHost::RecordingHost() {
    // The handler holds this, so the object must not move, and the destructor has to unregister
    // it.
    engine::HostCall::registerHandler(
        PlatformBridge::HOST_CLASS_NAME, PlatformBridge::HOST_COMMAND_METHOD,
        engine::HostCall::StringHandler(
            [this](const std::string& module, const std::string& method, const std::string& data) {
                _record(module, method, data);
            }));
}

RecordingHost::~RecordingHost() {
    engine::HostCall::unregisterHandler(PlatformBridge::HOST_CLASS_NAME, PlatformBridge::HOST_COMMAND_METHOD);
}

void RecordingHost::_record(const std::string& module, const std::string& method, const std::string& data) {
    // Stored before the observer runs, so an observer that asks count() or last() finds this
    // command included.
    _commands.push_back({module, method, data});
    if (_observer) {
        // A nested command can make the vector grow and move its elements, which would leave a
        // reference to back() dangling. Nested commands are also checked before this one, so they
        // come first in _malformed.
        const Command recorded = _commands.back();  // the observer may make the game send more
        _observer(recorded);
    }
    if (data.empty()) return;
    rapidjson::Document document;
    document.Parse(data.c_str(), data.size());
    if (!document.HasParseError()) return;
    const std::string error = std::string(rapidjson::GetParseError_En(document.GetParseError())) + " at " +
                              std::to_string(document.GetErrorOffset());
    // The third field holds the parser's message and offset; the original data stays in _commands.
    _malformed.push_back({module, method, error});
    if (_failOnMalformed) {
        ADD_FAILURE() << "Command " << module << "/" << method << " sent data that is not JSON (" << error
                      << "): " << data;
    }
}

std::vector<RecordingHost::Command> RecordingHost::commands(const std::string& module,
                                                            const std::string& method) const {
    // The matches are copies, so they outlast clear() and later commands.
    std::vector<Command> out;
    for (const Command& command : _commands) {
        if (command.module == module && command.method == method) out.push_back(command);
    }
    return out;
}

size_t RecordingHost::count(const std::string& module, const std::string& method) const {
    return commands(module, method).size();
}

RecordingHost::Command RecordingHost::last() const {
    return _commands.empty() ? Command{} : _commands.back();
}

void RecordingHost::clear() {
    // The observer and the fail setting stay as they were.
    _commands.clear();
    _malformed.clear();
}

void RecordingHost::sendEvent(const std::string& module, const std::string& event, const std::string& data) {
    PlatformBridge::receivePlatformEvent(module, event, data);
}

}  // namespace vn::testing
