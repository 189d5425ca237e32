/*
 * Keeps the player's data as a key-value map in memory and mirrors it to one property-list file.
 * init loads that file and accepts it only if its digest matches; reads are then answered from the
 * map. A write changes the map and saves the whole of it with a fresh digest, while cache-only
 * writes wait for the next save. The cloud functions turn a fixed list of keys into separated text
 * and back. The digest needs the settings, so those must be loaded before init.
 */
#include "foundation/Storage.h"

#include <climits>
#include <cstdio>

#include <openssl/evp.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "foundation/ShopConfig.h"

namespace {

// The profile fields of a cloud save, in wire order. The first kIntFieldsWithZero
// read 0 when absent, the avatar fields after them -1 (nothing equipped).
constexpr const char* kSavegameFields[] = {
    "coins", "xp", "maxEnergy", "energy", "last_energy", "booster5050", "boosterTime",
    "leader_level", "leader_streak", "leader_mpgames", "ach_answers", "ach_answers_0",
    "ach_answers_1", "ach_points", "ach_streak", "ach_streak_0", "ach_streak_1", "ach_mpgames",
    "ach_categorys", "ach_items_unlocked", "ach_items_complete", "showbooster",
    "av_hat", "av_face", "av_body", "av_other",
};
// 26 profile fields; with 43 catalogue items a cloud save has 69. Field 26 is "shopitem_0" and
// field 68 is "shopitem_42". Positions carry the meaning, so inserting or reordering names would
// misread existing saves.
constexpr int kSavegameProfileFields = sizeof(kSavegameFields) / sizeof(kSavegameFields[0]);
constexpr int kIntFieldsWithZero = 22;
constexpr int kAvatarDefault = -1;
constexpr const char* kShopItemPrefix = "shopitem_";
constexpr char kFieldSeparator = '|';
// Longest field text an int can need ("-2147483648"); longer fields are junk.
constexpr size_t kMaxFieldLength = 11;
constexpr const char* kMaxEnergyKey = "maxEnergy";
constexpr const char* kRejectedSuffix = ".rejected";

// Before the catalogue record exists, the fixed item count stands in for it.
int catalogueCount() { return SHOP ? SHOP->count : ShopConfig::kItemCount; }

std::string savegameKey(int field) {
    if (field < kSavegameProfileFields) return kSavegameFields[field];
    return kShopItemPrefix + std::to_string(field - kSavegameProfileFields);
}

// A whole field must be a decimal integer within int range: optional sign, digits.
bool parseField(const std::string& field, int& out) {
    // The length limit also keeps the sum below within long long. "-2147483648" just fits,
    // "2147483648" passes the length test but fails the range test, and a lone "-" has no digits
    // and fails.
    if (field.empty() || field.size() > kMaxFieldLength) return false;
    size_t i = 0;
    const bool negative = field[0] == '-';
    if (field[0] == '-' || field[0] == '+') i = 1;
    if (i == field.size()) return false;
    long long value = 0;
    for (; i < field.size(); ++i) {
        const char c = field[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

std::string md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        VQ_ERROR("MD5 is not available; the save file cannot be verified.");
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so the byte 0x3F becomes "3f".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

}  // namespace

void Storage::init(const std::string& name) {
    _packageName = name;
    _filename = engine::FileUtils::getInstance()->getWritablePath() + name + kFileExtension;
    // A repeated init starts from nothing, so no entries of a store opened earlier leak into this
    // one.
    _cache.clear();
    _writeFailing = false;

    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(_filename)) {
        VQ_LOG("No save file at '%s'; starting with an empty store.", _filename.c_str());
        return;
    }
    engine::ValueMap loaded = engine::Plist::readFile(_filename);
    std::string why;
    if (!_isTrustworthy(loaded, why)) {
        VQ_WARN("Save file '%s' %s; starting with an empty store (a copy is kept as '%s%s').",
                _filename.c_str(), why.c_str(), _filename.c_str(), kRejectedSuffix);
        // Copied now because the next save writes to the same file name and would replace the
        // rejected content.
        _keepRejectedFile();
        return;
    }
    _cache = std::move(loaded);
}

bool Storage::_isTrustworthy(const engine::ValueMap& entries, std::string& why) {
    if (entries.empty()) {
        why = "is empty or unreadable";
        return false;
    }
    const auto hash = entries.find(kHashKey);
    if (hash == entries.end() || hash->second.getType() != engine::Value::Type::STRING) {
        why = "has no digest";
        return false;
    }
    // Must come before the digest is computed: _generateHash reads whatever is not a string as an
    // integer.
    for (const auto& [key, value] : entries) {
        const auto type = value.getType();
        if (type != engine::Value::Type::INTEGER && type != engine::Value::Type::STRING) {
            why = "holds a value of a foreign kind";
            return false;
        }
    }
    if (hash->second.asString() != _generateHash(entries)) {
        why = "failed its digest check";
        return false;
    }
    return true;
}

void Storage::_keepRejectedFile() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::vector<uint8_t> bytes = files->getDataFromFile(_filename);
    if (!bytes.empty()) files->writeDataToFile(bytes, _filename + kRejectedSuffix);
}

const std::string& Storage::getFilename() { return _filename; }

// Points into the cache; the readers below take their copy from it at once.
const engine::Value* Storage::_read(const std::string& key) {
    const auto it = _cache.find(key);
    return it == _cache.end() ? nullptr : &it->second;
}

std::optional<std::string> Storage::readAsText(const std::string& key) {
    const engine::Value* value = _read(key);
    if (!value || value->isNull()) return std::nullopt;
    return value->asString();
}

// Does not convert between kinds: the text "5" gives the default, as does a number outside the int
// range.
int Storage::read(const std::string& key, int defaultValue) {
    const engine::Value* value = _read(key);
    if (!value || value->getType() != engine::Value::Type::INTEGER) return defaultValue;
    const int64_t v = value->asInt64();
    if (v < INT_MIN || v > INT_MAX) return defaultValue;
    return static_cast<int>(v);
}

// Flags are stored as 1 or 0, so they share the integer kind and any non-zero number reads as
// true.
bool Storage::read(const std::string& key, bool defaultValue) {
    const engine::Value* value = _read(key);
    if (!value || value->getType() != engine::Value::Type::INTEGER) return defaultValue;
    return value->asInt64() != 0;
}

std::string Storage::read(const std::string& key, const std::string& defaultValue) {
    const engine::Value* value = _read(key);
    if (!value || value->getType() != engine::Value::Type::STRING) return defaultValue;
    return value->asString();
}

// Needed for text literals: without this overload a literal default would convert to bool and pick
// the flag version. The same holds for the const char* forms of write and writeToCacheOnly.
std::string Storage::read(const std::string& key, const char* defaultValue) {
    return read(key, std::string(defaultValue ? defaultValue : ""));
}

bool Storage::write(const std::string& key, int value) { return _write(key, engine::Value(value)); }
bool Storage::write(const std::string& key, bool value) { return _write(key, engine::Value(value ? 1 : 0)); }
bool Storage::write(const std::string& key, const std::string& value) { return _write(key, engine::Value(value)); }
bool Storage::write(const std::string& key, const char* value) {
    return _write(key, engine::Value(std::string(value ? value : "")));
}

// Changes memory alone. The value reaches the file with the next save, since each save writes the
// whole cache; this lets many changes share one file write.
void Storage::writeToCacheOnly(const std::string& key, int value) { _cache[key] = engine::Value(value); }
void Storage::writeToCacheOnly(const std::string& key, bool value) { _cache[key] = engine::Value(value ? 1 : 0); }
void Storage::writeToCacheOnly(const std::string& key, const std::string& value) {
    _cache[key] = engine::Value(value);
}
void Storage::writeToCacheOnly(const std::string& key, const char* value) {
    _cache[key] = engine::Value(std::string(value ? value : ""));
}

bool Storage::_write(const std::string& key, engine::Value value) {
    _cache[key] = std::move(value);
    return _save();
}

bool Storage::_save() {
    // Refreshed before each write, because a file whose digest does not match its entries is
    // rejected at the next init.
    _cache[kHashKey] = engine::Value(_generateHash());
    if (_filename.empty()) {
        if (!_writeFailing) VQ_ERROR("Store written before Storage::init; the value stays in memory only.");
        _writeFailing = true;
        return false;
    }
    if (!engine::Plist::writeFile(_cache, _filename)) {
        // Logs just the first of a row of failures. The cache keeps the new value, so the next
        // successful write brings the file up to date.
        if (!_writeFailing)
            VQ_ERROR("Could not save '%s'; the previous save file is kept and later writes will retry.",
                     _filename.c_str());
        _writeFailing = true;
        return false;
    }
    if (_writeFailing) VQ_LOG("Save file '%s' written again.", _filename.c_str());
    _writeFailing = false;
    return true;
}

std::string Storage::_generateHash() { return _generateHash(_cache); }

std::string Storage::_generateHash(const engine::ValueMap& entries) {
    // The map is ordered by key in byte order, which is the order the digest needs.
    std::string text;
    text.reserve(entries.size() * 24);
    // The longest 64-bit number takes 20 characters plus the terminator.
    char number[24];
    for (const auto& [key, value] : entries) {
        // The digest cannot cover itself, or storing it would change the result. The entries coins
        // = 5 and xp = 10 give "coins5xp10", followed by the constant from the settings.
        if (key == kHashKey) continue;
        text += key;
        if (value.getType() == engine::Value::Type::STRING) {
            text += value.asString();
        } else {
            std::snprintf(number, sizeof(number), "%lld", static_cast<long long>(value.asInt64()));
            text += number;
        }
    }
    text += Settings::getSaveDigestConstant();
    return md5Hex(text);
}

std::string Storage::getForSavegame() {
    std::string out;
    const int fields = kSavegameProfileFields + catalogueCount();
    for (int field = 0; field < fields; ++field) {
        // Fields 22 to 25 are the avatar slots, where 0 could be a real item id; -1 keeps "nothing
        // worn" apart from item 0.
        const int defaultValue = field >= kIntFieldsWithZero && field < kSavegameProfileFields ? kAvatarDefault : 0;
        out += std::to_string(read(savegameKey(field), defaultValue));
        out += kFieldSeparator;
    }
    return out;
}

// Takes over each field on its own, once its separator arrives; text after the last separator is
// not used. A shorter save leaves the remaining keys as they are.
bool Storage::setFromSavegame(const std::string& text) {
    const int maxFields = kSavegameProfileFields + catalogueCount();
    int field = 0;
    int applied = 0;
    int rejected = 0;
    bool extra = false;
    std::string buffer;
    bool overlong = false;
    for (const char c : text) {
        if (c != kFieldSeparator) {
            // Fields longer than any int are junk; do not let hostile text grow the buffer.
            if (buffer.size() < kMaxFieldLength + 1) buffer += c;
            else overlong = true;
            continue;
        }
        if (field >= maxFields) {
            extra = true;
            break;
        }
        int value = 0;
        const std::string key = savegameKey(field);
        // Given "100|x|0|5|", coins becomes 100 and energy 5, while xp and maxEnergy keep their
        // values: "x" is no number and an energy cap below 1 is refused.
        if (!overlong && parseField(buffer, value) && !(key == kMaxEnergyKey && value < 1)) {
            writeToCacheOnly(key, value);
            ++applied;
        } else {
            ++rejected;
        }
        buffer.clear();
        overlong = false;
        ++field;
    }
    if (rejected > 0 || extra)
        VQ_WARN("Cloud save: %d field(s) rejected%s; the profile keeps its own values there.", rejected,
                extra ? ", text beyond the last catalogue item ignored" : "");
    // With nothing applied, the file is left untouched. Otherwise one save covers all fields, and
    // true means that at least one was taken over; _save logs its own failures.
    if (applied == 0) return false;
    _save();
    return true;
}

// Includes the digest entry once a file has been loaded or a save attempted.
size_t Storage::size() { return _cache.size(); }
