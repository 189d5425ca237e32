#pragma once
// A dynamically typed value: the content of property lists (save files,
// settings). Maps keep keys sorted, so writing is deterministic.
//
// as*() convert between the scalar kinds the way save files need (a number
// stored as text reads as a number, and the other way round); a map or vector
// asked for as a scalar gives the default, and a scalar asked for as a map or
// vector gives an empty one.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Value;
using ValueMap = std::map<std::string, Value>;
using ValueVector = std::vector<Value>;

class Value {
public:
    enum class Type { NONE, INTEGER, DOUBLE, BOOLEAN, STRING, MAP, VECTOR };

    Value() = default;
    // Every integer width, so that sizes and 64-bit counters convert without ambiguity.
    Value(int v) : _type(Type::INTEGER), _int(v) {}  // NOLINT: implicit on purpose
    Value(long v) : _type(Type::INTEGER), _int(v) {}  // NOLINT
    Value(long long v) : _type(Type::INTEGER), _int(v) {}  // NOLINT
    Value(unsigned int v) : _type(Type::INTEGER), _int(v) {}  // NOLINT
    Value(unsigned long v) : _type(Type::INTEGER), _int(static_cast<int64_t>(v)) {}  // NOLINT
    Value(unsigned long long v) : _type(Type::INTEGER), _int(static_cast<int64_t>(v)) {}  // NOLINT
    Value(float v) : _type(Type::DOUBLE), _double(v) {}  // NOLINT
    Value(double v) : _type(Type::DOUBLE), _double(v) {}  // NOLINT
    Value(bool v) : _type(Type::BOOLEAN), _bool(v) {}  // NOLINT
    Value(const char* v) : _type(Type::STRING), _string(v ? v : "") {}  // NOLINT
    Value(std::string v) : _type(Type::STRING), _string(std::move(v)) {}  // NOLINT
    Value(ValueMap v);  // NOLINT
    Value(ValueVector v);  // NOLINT

    Value(const Value& o);
    Value(Value&& o) noexcept = default;
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept = default;
    ~Value() = default;

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    int asInt() const;
    int64_t asInt64() const;
    float asFloat() const { return static_cast<float>(asDouble()); }
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;
    /// Empty when this is not a map. The non-const forms turn a non-map value
    /// into an empty map first, so `v.asValueMap()["key"] = 1` always works.
    const ValueMap& asValueMap() const;
    ValueMap& asValueMap();
    const ValueVector& asValueVector() const;
    ValueVector& asValueVector();

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    Type _type = Type::NONE;
    int64_t _int = 0;
    double _double = 0.0;
    bool _bool = false;
    std::string _string;
    std::unique_ptr<ValueMap> _map;
    std::unique_ptr<ValueVector> _vector;
};

}  // namespace engine
