/*
 * Parses the text by its stated length, then turns a failed result into a plain null, so listeners
 * never meet a half-built document.
 */
#include "foundation/EventData.h"

#include <rapidjson/error/en.h>

#include "engine/base/Log.h"

EventData::EventData(const std::string& event, const std::string& json) : _event(event) {
    _json.Parse(json.c_str(), json.size());
    if (_json.HasParseError()) {
        VQ_WARN("Event '%s' carries malformed JSON (%s at offset %zu); ignoring its data.",
                _event.c_str(), rapidjson::GetParseError_En(_json.GetParseError()),
                _json.GetErrorOffset());
        _json.SetNull();
    }
}
