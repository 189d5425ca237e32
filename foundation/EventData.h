#pragma once
// Payload of the game's custom events ("application", "ads"): an event name and
// a JSON document parsed from text. The sender builds one on the stack, passes
// its address as the event's user data for one synchronous dispatch and lets
// it go; listeners read it during the call only.

#include <string>

#include <rapidjson/document.h>

class EventData {
public:
    /// Keeps the name and parses json. Malformed text logs one warning and
    /// leaves the document without a value (IsNull()); nothing is thrown.
    EventData(const std::string& event, const std::string& json);

    EventData(const EventData&) = delete;
    EventData& operator=(const EventData&) = delete;

    const std::string& getEvent() const { return _event; }
    const rapidjson::Document& getJson() const { return _json; }

private:
    std::string _event;
    rapidjson::Document _json;
};
