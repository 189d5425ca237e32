/*
 * Parses one host event's text into a JSON document on construction, then answers typed lookups
 * from it. Data that does not parse, or is no object, leaves _isObject false; the getters then
 * return false silently, because the constructor has already logged the warning. Otherwise a
 * getter finds the member, checks its type and writes out only when it returns true, while a
 * failed check is logged through _reject.
 */
#include "platform/HostEventData.h"

#include <optional>

#include <rapidjson/error/en.h>

#include "engine/base/Log.h"
#include "foundation/WholeNumber.h"

namespace vn {

HostEventData::HostEventData(const std::string& module, const std::string& event, const std::string& data)
    : _module(module), _event(event) {
    // Iterative: a hostile host could nest arrays deep enough to run a
    // recursive parser out of stack.
    _document.Parse<rapidjson::kParseIterativeFlag>(data.c_str(), data.size());
    if (_document.HasParseError()) {
        VQ_WARN("Host event %s/%s dropped: data is not JSON (%s at %zu).", _module.c_str(), _event.c_str(),
                rapidjson::GetParseError_En(_document.GetParseError()), _document.GetErrorOffset());
        return;
    }
    // Valid JSON such as [1] or "3" ends here.
    if (!_document.IsObject()) {
        VQ_WARN("Host event %s/%s dropped: data is not a JSON object.", _module.c_str(), _event.c_str());
        return;
    }
    _isObject = true;
}

// FindMember may only be called on an object, hence the flag test first. The pointer leads into
// _document and lives no longer than it. Logs nothing: the caller decides whether a missing member
// is an error.
const rapidjson::Value* HostEventData::_member(const char* key) const {
    if (!_isObject) return nullptr;
    auto it = _document.FindMember(key);
    return it == _document.MemberEnd() ? nullptr : &it->value;
}

void HostEventData::_reject(const char* key, const char* why) const {
    VQ_WARN("Host event %s/%s dropped: \"%s\" %s.", _module.c_str(), _event.c_str(), key, why);
}

bool HostEventData::getString(const char* key, std::string& out) const {
    if (!_isObject) return false;
    const rapidjson::Value* value = _member(key);
    if (!value) {
        _reject(key, "is missing");
        return false;
    }
    if (!value->IsString()) {
        _reject(key, "is not a text");
        return false;
    }
    out.assign(value->GetString(), value->GetStringLength());
    return true;
}

bool HostEventData::getOptionalString(const char* key, std::string& out) const {
    if (!_isObject) return false;
    const rapidjson::Value* value = _member(key);
    if (!value) {
        // Cleared so that a value the caller left in out cannot pass for the event's.
        out.clear();
        return true;
    }
    // A member that is present but null fails here too; only an absent one counts as left out.
    if (!value->IsString()) {
        _reject(key, "is not a text");
        return false;
    }
    out.assign(value->GetString(), value->GetStringLength());
    return true;
}

bool HostEventData::getInt(const char* key, int& out) const {
    if (!_isObject) return false;
    const rapidjson::Value* value = _member(key);
    if (!value) {
        _reject(key, "is missing");
        return false;
    }
    // False for 3.5 and also for 3000000000, which exceeds int; neither is a string, so both end
    // in the rejection below.
    if (value->IsInt()) {
        out = value->GetInt();
        return true;
    }
    if (value->IsString() && parseIntText(std::string(value->GetString(), value->GetStringLength()), out)) {
        return true;
    }
    _reject(key, "is not a whole number");
    return false;
}

// Leaves out untouched on failure.
bool HostEventData::parseIntText(const std::string& text, int& out) {
    const std::optional<int> value = WholeNumber::parse(text);
    if (!value) return false;
    out = *value;
    return true;
}

}  // namespace vn
