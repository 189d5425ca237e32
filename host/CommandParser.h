#pragma once
// Strict reading of a command's data. Each command the host knows has a
// schema: the keys it must hold and their types, as the game's modules send
// them. Data that is not JSON, not an object, lacks a key, holds a key of the
// wrong type or a key the schema does not know is refused with a reason.
// Commands without keys take empty data (or an empty object).

#include <string>
#include <vector>

#include <rapidjson/document.h>

namespace vqhost {

enum class FieldType {
    Text,        ///< a JSON string
    Flag,        ///< a bare JSON true or false
    FlagText,    ///< the text "true" or "false"
    NumberText,  ///< a whole number, as a JSON integer or a decimal text (leading blanks allowed)
    List,        ///< a JSON array (its entries are the command's own business)
};

struct FieldSchema {
    const char* name;
    FieldType type;
};

struct CommandSchema {
    const char* method;
    std::vector<FieldSchema> fields;
};

class ParsedCommand {
public:
    /// Parses data against schema; ok() tells whether it passed, reason() why not.
    ParsedCommand(const CommandSchema& schema, const std::string& data);
    ParsedCommand(const ParsedCommand&) = delete;
    ParsedCommand& operator=(const ParsedCommand&) = delete;

    bool ok() const { return _reason.empty(); }
    const std::string& reason() const { return _reason; }

    /// Readers for keys the schema checked ("" / false / 0 for others).
    std::string text(const char* key) const;
    bool flag(const char* key) const;
    long long number(const char* key) const;
    const rapidjson::Value* member(const char* key) const;

    /// Decimal text to a number by the NumberText rule.
    static bool parseNumberText(const std::string& text, long long& out);

private:
    bool _check(const FieldSchema& field);

    rapidjson::Document _document;
    std::string _reason;
};

}  // namespace vqhost
