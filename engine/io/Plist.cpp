#include "engine/io/Plist.h"

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine::Plist {
namespace {

// Deeper than anything this game writes. libplist and the walk below both
// recurse once per level, so a hostile file nested thousands deep would run
// the stack out; such text is refused before it is parsed.
constexpr int kMaxNesting = 64;
constexpr const char* kBinaryMagic = "bplist";

// at may equal text.size() but not exceed it, or compare throws. Text that ends before the word
// does simply compares unequal.
bool startsWithAt(const std::string& text, size_t at, const char* word) {
    return text.compare(at, std::strlen(word), word) == 0;
}

// Whether the containers of an XML plist (<dict>, <array>) nest deeper than
// kMaxNesting. Self-closed empty containers do not nest.
bool nestsTooDeep(const std::string& xml) {
    // For "<dict><array/><array><dict>" depth runs 1, 1, 2, 3. Depth 64 is still accepted; the
    // 65th open container is refused.
    int depth = 0;
    for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
        const bool closing = at + 1 < xml.size() && xml[at + 1] == '/';
        // Stays within xml.size() even when '<' is the last character, as startsWithAt requires.
        const size_t name = at + (closing ? 2 : 1);
        size_t length = 0;
        if (startsWithAt(xml, name, "dict")) length = 4;
        else if (startsWithAt(xml, name, "array")) length = 5;
        if (length == 0) continue;
        // Searching for '>' steps over any attributes, so the character before it shows whether
        // the tag closes itself. An unfinished tag ends the scan and is left for libplist to
        // judge.
        const size_t end = xml.find('>', name + length);
        if (end == std::string::npos) break;
        if (closing) {
            // A stray closing tag must not push depth below zero, or it would hide a level opened
            // later.
            if (depth > 0) --depth;
        } else if (xml[end - 1] != '/' && ++depth > kMaxNesting) {
            return true;
        }
    }
    return false;
}

// Whether the text could hand libplist a NUL inside a value: a NUL byte
// anywhere (also in a CDATA section), or a character reference that is not a
// well-formed reference to a character other than NUL ("&#0;", "&#x00;",
// "&#;", a number past Unicode that might wrap round). libplist stops the
// whole program on a string holding a NUL, and no save of ours holds one.
bool mayHoldNul(const std::string& xml) {
    if (xml.find('\0') != std::string::npos) return true;
    constexpr unsigned long kLastCharacter = 0x10FFFF;
    for (size_t at = xml.find("&#"); at != std::string::npos; at = xml.find("&#", at + 2)) {
        size_t i = at + 2;
        const bool hex = i < xml.size() && xml[i] == 'x';
        if (hex) ++i;
        const size_t digits = i;
        unsigned long value = 0;
        for (; i < xml.size() && i - digits <= 8; ++i) {
            const char c = xml[i];
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            if (digit < 0) break;
            value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        }
        if (i == digits || i >= xml.size() || xml[i] != ';' || value == 0 || value > kLastCharacter) return true;
    }
    return false;
}

// libplist keeps any node a plist_t; this owns a root and frees it.
struct PlistHandle {
    plist_t node = nullptr;
    // Freeing the root frees the whole tree, so nodes met during the walk must not be freed
    // separately.
    ~PlistHandle() { if (node) plist_free(node); }
};

// where is the path from the root, built from keys and array indices for the warnings: the third
// element under "items" is "/items/2".
Value toValue(plist_t node, const std::string& sourceName, const std::string& where);

ValueMap dictToMap(plist_t dict, const std::string& sourceName, const std::string& where) {
    ValueMap map;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dict, &iter);
    if (!iter) return map;
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(dict, iter, &key, &value);
        // libplist marks the end of the iteration with a null key.
        if (!key) break;
        // The key is a heap copy that must be freed here, while value still belongs to dict.
        std::string k(key);
        std::free(key);
        if (!value) continue;
        Value v = toValue(value, sourceName, where + "/" + k);
        // An unsupported value leaves no entry at all, so a lookup sees the key as absent.
        if (!v.isNull()) map.emplace(std::move(k), std::move(v));
    }
    std::free(iter);
    return map;
}

Value toValue(plist_t node, const std::string& sourceName, const std::string& where) {
    switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN: {
            uint8_t b = 0;
            plist_get_bool_val(node, &b);
            return Value(b != 0);
        }
        case PLIST_UINT: {
            // libplist stores every <integer> here; negative numbers come back
            // as their two's complement.
            uint64_t u = 0;
            plist_get_uint_val(node, &u);
            return Value(static_cast<int64_t>(u));
        }
        case PLIST_REAL: {
            double d = 0.0;
            plist_get_real_val(node, &d);
            return Value(d);
        }
        case PLIST_STRING: {
            char* s = nullptr;
            plist_get_string_val(node, &s);
            Value v(std::string(s ? s : ""));
            std::free(s);
            return v;
        }
        case PLIST_DICT: return Value(dictToMap(node, sourceName, where));
        case PLIST_ARRAY: {
            ValueVector vector;
            const uint32_t n = plist_array_get_size(node);
            for (uint32_t i = 0; i < n; ++i) {
                Value v = toValue(plist_array_get_item(node, i), sourceName, where + "/" + std::to_string(i));
                // Skipped elements leave no gap: if element 1 of three is a date, element 2 moves
                // to index 1. Warnings still show the index in the file.
                if (!v.isNull()) vector.push_back(std::move(v));
            }
            return Value(std::move(vector));
        }
        default:
            VQ_WARN("Plist: skipping '%s' in '%s': dates, data and ids are not supported.", where.c_str(),
                    sourceName.c_str());
            return Value();
    }
}

plist_t fromValue(const Value& value);

plist_t mapToDict(const ValueMap& map) {
    plist_t dict = plist_new_dict();
    for (const auto& [key, value] : map) {
        plist_t item = fromValue(value);
        // The dictionary takes ownership of item, so it is not freed here. A NONE value gives null
        // and its key is left out.
        if (item) plist_dict_set_item(dict, key.c_str(), item);
    }
    return dict;
}

plist_t fromValue(const Value& value) {
    switch (value.getType()) {
        case Value::Type::NONE: return nullptr;
        // A negative number travels as its two's complement: -1 becomes 18446744073709551615, and
        // the cast in toValue turns it back into -1.
        case Value::Type::INTEGER: return plist_new_uint(static_cast<uint64_t>(value.asInt64()));
        case Value::Type::DOUBLE: return plist_new_real(value.asDouble());
        case Value::Type::BOOLEAN: return plist_new_bool(value.asBool() ? 1 : 0);
        case Value::Type::STRING: return plist_new_string(value.asString().c_str());
        case Value::Type::MAP: return mapToDict(value.asValueMap());
        case Value::Type::VECTOR: {
            plist_t array = plist_new_array();
            for (const Value& v : value.asValueVector()) {
                plist_t item = fromValue(v);
                if (item) plist_array_append_item(array, item);
            }
            return array;
        }
    }
    return nullptr;
}

}  // namespace

ValueMap parse(const std::string& data, const std::string& sourceName) {
    if (data.empty()) {
        VQ_WARN("Plist: '%s' is empty.", sourceName.c_str());
        return {};
    }
    // The game writes XML only; libplist's binary reader follows object
    // references without a depth limit, so binary text is not read at all.
    if (startsWithAt(data, 0, kBinaryMagic)) {
        VQ_WARN("Plist: '%s' is a binary property list; only XML ones are read.", sourceName.c_str());
        return {};
    }
    if (mayHoldNul(data)) {
        VQ_WARN("Plist: '%s' holds a NUL character or a malformed character reference; not read.", sourceName.c_str());
        return {};
    }
    if (nestsTooDeep(data)) {
        VQ_WARN("Plist: '%s' nests deeper than %d levels; not read.", sourceName.c_str(), kMaxNesting);
        return {};
    }
    PlistHandle root;
    plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root.node);
    if (!root.node) {
        VQ_WARN("Plist: '%s' is not a readable property list.", sourceName.c_str());
        return {};
    }
    if (plist_get_node_type(root.node) != PLIST_DICT) {
        VQ_WARN("Plist: the root of '%s' is not a dictionary.", sourceName.c_str());
        return {};
    }
    return dictToMap(root.node, sourceName, "");
}

// An empty map still encodes as a document with an empty dictionary, so "" means that encoding
// failed.
std::string toXml(const ValueMap& map) {
    PlistHandle root;
    root.node = mapToDict(map);
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.node, &xml, &length);
    std::string text(xml ? xml : "", xml ? length : 0);
    std::free(xml);
    return text;
}

ValueMap readFile(const std::string& fullPath) {
    FileUtils* files = FileUtils::getInstance();
    const std::string data = files->getStringFromFile(fullPath);
    // A missing file was reported by the read; an empty one is reported by parse.
    if (data.empty() && !files->isFileExist(fullPath)) return {};
    return parse(data, fullPath);
}

// Encoding finishes before any file is touched, so a failure there leaves the existing file alone.
bool writeFile(const ValueMap& map, const std::string& fullPath) {
    const std::string xml = toXml(map);
    VQ_FAIL_COND_V_MSG(xml.empty(), false, "Plist: could not encode '%s'.", fullPath.c_str());
    return FileUtils::getInstance()->writeStringToFile(xml, fullPath);
}

}  // namespace engine::Plist
