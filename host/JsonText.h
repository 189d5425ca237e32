#pragma once
// Builds the JSON object text of one host event, escaping every value.

#include <string>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace vqhost {

class JsonText {
public:
    JsonText();
    JsonText& add(const char* key, const std::string& value);
    JsonText& add(const char* key, long long value);
    /// The finished object text.
    std::string str();

private:
    rapidjson::StringBuffer _buffer;
    rapidjson::Writer<rapidjson::StringBuffer> _writer;
    bool _closed = false;
};

}  // namespace vqhost
