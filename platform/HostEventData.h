#pragma once
// The data of one host event, parsed once and read with checks. The host is
// outside the game, so nothing it sends is trusted: a parse error, data that
// is not a JSON object, or a member that is missing or of the wrong type makes
// the reader return false after one warning naming the module, the event and
// the key; the module then drops the event.
//
// Lives on the stack of one event callback (main thread).

#include <string>

#include <rapidjson/document.h>

namespace vn {

class HostEventData {
public:
    /// Parses data. Names are kept for the warnings only.
    HostEventData(const std::string& module, const std::string& event, const std::string& data);
    HostEventData(const HostEventData&) = delete;
    HostEventData& operator=(const HostEventData&) = delete;

    /// The data is a JSON object (else one warning was logged).
    bool isObject() const { return _isObject; }

    /// A required string member.
    bool getString(const char* key, std::string& out) const;
    /// A member that may be missing (out is then empty); present, it must be a string.
    bool getOptionalString(const char* key, std::string& out) const;
    /// A required integer given as a JSON integer or as a decimal text
    /// ("3", "-1"; no blanks, no fraction), within int range.
    bool getInt(const char* key, int& out) const;

    /// Decimal text to int by the rule of getInt.
    static bool parseIntText(const std::string& text, int& out);

private:
    const rapidjson::Value* _member(const char* key) const;
    void _reject(const char* key, const char* why) const;

    std::string _module;
    std::string _event;
    rapidjson::Document _document;
    bool _isObject = false;
};

}  // namespace vn
