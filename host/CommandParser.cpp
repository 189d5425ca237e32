/*
 * Checks a command's JSON against its schema once, in the constructor, and then serves typed reads
 * from the kept document. The first problem found sets the reason and ends the check; an empty
 * reason is what ok() reports as success. The readers all go through member(), and the check and
 * number() share parseNumberText(), so a text accepted as a number is also read as one.
 */
#include "host/CommandParser.h"

#include <rapidjson/error/en.h>

namespace vqhost {

namespace {
// Enough for any int the game sends, short of overflowing a long long.
constexpr size_t kMaxDigits = 18;
}  // namespace

ParsedCommand::ParsedCommand(const CommandSchema& schema, const std::string& data) {
    if (schema.fields.empty() && data.empty()) {
        // Makes the document an empty object, so that later lookups find an object without
        // members.
        _document.SetObject();
        return;
    }
    _document.Parse(data.c_str(), data.size());
    if (_document.HasParseError()) {
        _reason = std::string("not JSON: ") + rapidjson::GetParseError_En(_document.GetParseError()) + " at " +
                  std::to_string(_document.GetErrorOffset());
        return;
    }
    if (!_document.IsObject()) {
        _reason = "not a JSON object";
        return;
    }
    for (const FieldSchema& field : schema.fields) {
        if (!_check(field)) return;
    }
    // The required keys are all present by now; this pass looks for surplus ones, so {"withSound":
    // true, "x": 1} fails on "x" if the schema lists only withSound.
    for (auto it = _document.MemberBegin(); it != _document.MemberEnd(); ++it) {
        const std::string key(it->name.GetString(), it->name.GetStringLength());
        bool known = false;
        for (const FieldSchema& field : schema.fields) known = known || key == field.name;
        if (!known) {
            _reason = "unexpected key \"" + key + "\"";
            return;
        }
    }
}

bool ParsedCommand::_check(const FieldSchema& field) {
    const rapidjson::Value* value = member(field.name);
    if (!value) {
        _reason = std::string("missing key \"") + field.name + "\"";
        return false;
    }
    bool typed = false;
    switch (field.type) {
        case FieldType::Text:
            typed = value->IsString();
            break;
        case FieldType::Flag:
            typed = value->IsBool();
            break;
        case FieldType::FlagText:
            typed = value->IsString() &&
                    (std::string(value->GetString()) == "true" || std::string(value->GetString()) == "false");
            break;
        case FieldType::NumberText: {
            long long number = 0;
            // IsInt64 turns down fractions such as 1.5 and integers beyond 64 bits.
            typed = value->IsInt64() ||
                    (value->IsString() &&
                     parseNumberText(std::string(value->GetString(), value->GetStringLength()), number));
            break;
        }
        case FieldType::List:
            typed = value->IsArray();
            break;
    }
    if (!typed) _reason = std::string("key \"") + field.name + "\" has the wrong type";
    return typed;
}

const rapidjson::Value* ParsedCommand::member(const char* key) const {
    // After a parse error or for a bare array there are no members to search, so the lookup ends
    // here.
    if (!_document.IsObject()) return nullptr;
    auto it = _document.FindMember(key);
    return it == _document.MemberEnd() ? nullptr : &it->value;
}

std::string ParsedCommand::text(const char* key) const {
    const rapidjson::Value* value = member(key);
    return value && value->IsString() ? std::string(value->GetString(), value->GetStringLength()) : std::string();
}

// Reads both flag forms, the bare JSON value and the text; a missing key or any other text gives
// false.
bool ParsedCommand::flag(const char* key) const {
    const rapidjson::Value* value = member(key);
    if (!value) return false;
    if (value->IsBool()) return value->GetBool();
    return value->IsString() && std::string(value->GetString()) == "true";
}

long long ParsedCommand::number(const char* key) const {
    const rapidjson::Value* value = member(key);
    if (!value) return 0;
    if (value->IsInt64()) return value->GetInt64();
    long long out = 0;
    if (value->IsString() && parseNumberText(std::string(value->GetString(), value->GetStringLength()), out)) {
        return out;
    }
    return 0;
}

// Accepts leading blanks, one optional minus and then digits only: "  -42" gives -42, while "+5",
// "4 2", "7 " and "-" fail. out is written only on success.
bool ParsedCommand::parseNumberText(const std::string& text, long long& out) {
    size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return false;
    const bool negative = text[i] == '-';
    if (negative) ++i;
    // The limit counts the digits after the sign, leading zeros included.
    if (i == text.size() || text.size() - i > kMaxDigits) return false;
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = negative ? -value : value;
    return true;
}

}  // namespace vqhost
