/*
 * Keeps one rapidjson writer inside an open object: the constructor opens it, add appends members
 * in call order, and str closes it once, so every add must come before the first str.
 */
#include "host/JsonText.h"

namespace vqhost {

JsonText::JsonText() : _writer(_buffer) {
    _writer.StartObject();
}

JsonText& JsonText::add(const char* key, const std::string& value) {
    _writer.Key(key);
    _writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    return *this;
}

JsonText& JsonText::add(const char* key, long long value) {
    _writer.Key(key);
    _writer.Int64(value);
    return *this;
}

std::string JsonText::str() {
    if (!_closed) {
        _writer.EndObject();
        _closed = true;
    }
    return std::string(_buffer.GetString(), _buffer.GetSize());
}

}  // namespace vqhost
