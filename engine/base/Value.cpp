/*
 * Implements a value that holds one of several kinds and converts between them on reading. The
 * type tag decides which member counts; maps and vectors sit behind owning pointers, so a copy
 * duplicates the whole tree below it. Const reads leave the value unchanged and fall back to zero,
 * false, empty text or a shared empty container where no conversion exists. The non-const
 * container accessors instead replace a value of another kind.
 */
#include "engine/base/Value.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {

// Shared by const reads of values without a map. It is never destroyed, so the references handed
// out stay valid until the process ends.
const ValueMap& emptyMap() {
    static const ValueMap* m = new ValueMap();
    return *m;
}

const ValueVector& emptyVector() {
    static const ValueVector* v = new ValueVector();
    return *v;
}

// Reads the leading decimal digits and ignores what follows, so "12.7" gives 12. Text that does
// not start with an integer is tried as a double: ".5e1" gives 5.
int64_t parseInt64(const std::string& s) {
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 10);
    if (end == s.c_str() || errno == ERANGE) {
        return static_cast<int64_t>(std::strtod(s.c_str(), nullptr));
    }
    return static_cast<int64_t>(v);
}

}  // namespace

Value::Value(ValueMap v) : _type(Type::MAP), _map(std::make_unique<ValueMap>(std::move(v))) {}

Value::Value(ValueVector v) : _type(Type::VECTOR), _vector(std::make_unique<ValueVector>(std::move(v))) {}

Value::Value(const Value& o)
    : _type(o._type), _int(o._int), _double(o._double), _bool(o._bool), _string(o._string),
      _map(o._map ? std::make_unique<ValueMap>(*o._map) : nullptr),
      _vector(o._vector ? std::make_unique<ValueVector>(*o._vector) : nullptr) {}

Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // The copy is finished before the old content goes, so assigning a value from inside its
        // own map or vector works. The move then uses the defaulted operator, not this one.
        Value copy(o);
        *this = std::move(copy);
    }
    return *this;
}

int64_t Value::asInt64() const {
    switch (_type) {
        case Type::INTEGER: return _int;
        case Type::DOUBLE: return static_cast<int64_t>(_double);
        case Type::BOOLEAN: return _bool ? 1 : 0;
        case Type::STRING: return parseInt64(_string);
        default: return 0;
    }
}

int Value::asInt() const {
    return static_cast<int>(asInt64());
}

double Value::asDouble() const {
    switch (_type) {
        case Type::INTEGER: return static_cast<double>(_int);
        case Type::DOUBLE: return _double;
        case Type::BOOLEAN: return _bool ? 1.0 : 0.0;
        case Type::STRING: return std::strtod(_string.c_str(), nullptr);
        default: return 0.0;
    }
}

bool Value::asBool() const {
    switch (_type) {
        case Type::INTEGER: return _int != 0;
        case Type::DOUBLE: return _double != 0.0;
        case Type::BOOLEAN: return _bool;
        // Only these three texts are false, and case counts: "False" and "0.0" are true.
        case Type::STRING: return !(_string.empty() || _string == "0" || _string == "false");
        default: return false;
    }
}

std::string Value::asString() const {
    char buffer[64];
    switch (_type) {
        case Type::INTEGER:
            std::snprintf(buffer, sizeof(buffer), "%" PRId64, _int);
            return buffer;
        case Type::DOUBLE: {
            // Shortest text that reads back as the same number ("0.1", not "0.10000000000000001").
            const auto result = std::to_chars(buffer, buffer + sizeof(buffer), _double);
            // to_chars writes no terminator, so result.ptr marks the end. 1.0 becomes "1".
            return std::string(buffer, result.ptr);
        }
        case Type::BOOLEAN: return _bool ? "true" : "false";
        case Type::STRING: return _string;
        default: return "";
    }
}

const ValueMap& Value::asValueMap() const {
    return _map ? *_map : emptyMap();
}

ValueMap& Value::asValueMap() {
    // A value of another kind loses its content here: 5 becomes an empty map.
    if (_type != Type::MAP) {
        *this = Value(ValueMap());
    }
    return *_map;
}

const ValueVector& Value::asValueVector() const {
    return _vector ? *_vector : emptyVector();
}

ValueVector& Value::asValueVector() {
    if (_type != Type::VECTOR) {
        *this = Value(ValueVector());
    }
    return *_vector;
}

bool Value::operator==(const Value& o) const {
    // Nothing is converted for a comparison: INTEGER 1 and DOUBLE 1.0 differ, though both read as
    // "1".
    if (_type != o._type) return false;
    switch (_type) {
        case Type::NONE: return true;
        case Type::INTEGER: return _int == o._int;
        case Type::DOUBLE: return _double == o._double;
        case Type::BOOLEAN: return _bool == o._bool;
        case Type::STRING: return _string == o._string;
        case Type::MAP: return asValueMap() == o.asValueMap();
        case Type::VECTOR: return asValueVector() == o.asValueVector();
    }
    return false;
}

}  // namespace engine
