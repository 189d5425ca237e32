/*
 * Keeps the player's values in a map in memory and mirrors it to one plist file that carries an
 * MD5 digest of the entries. Reads use the map alone; a write changes the map and saves the whole
 * file, unless a Batch is open, in which case the outermost Batch saves once at its end. A failed
 * save keeps the values in memory and sets a timer that tries again after growing waits. init has
 * to run before the first write, as it sets the path and fills the map. The profile part can also
 * be exported and imported as one line of text.
 */
#include "foundation/Storage.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>

#include <openssl/evp.h>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "foundation/ShopConfig.h"
#include "foundation/WholeNumber.h"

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
// 26 at present. Fields are identified by position alone, so a name inserted in the middle shifts
// every later field in texts already exported, and kIntFieldsWithZero has to follow.
constexpr int kSavegameProfileFields = sizeof(kSavegameFields) / sizeof(kSavegameFields[0]);
constexpr int kIntFieldsWithZero = 22;
constexpr int kAvatarDefault = -1;
constexpr const char* kShopItemPrefix = "shopitem_";
constexpr char kFieldSeparator = '|';
// Longest field text the import looks at: an int's sign and digits after a
// few blanks; longer fields are junk.
constexpr size_t kMaxFieldLength = 32;
// The platform keeps the text as the game sent it, blank before the first field included.
constexpr WholeNumber::Form kFieldForm{.leadingBlanks = true, .plusSign = true};
constexpr const char* kMaxEnergyKey = "maxEnergy";

// The catalogue record may not have been made yet; the constant then gives the number of items.
int catalogueCount() { return SHOP ? SHOP->count : ShopConfig::kItemCount; }

// Maps a position to its store key: 0 is "coins", 25 is "av_other", and from 26 on the catalogue
// items follow, so 26 is "shopitem_0" and 30 is "shopitem_4".
std::string savegameKey(int field) {
    if (field < kSavegameProfileFields) return kSavegameFields[field];
    return kShopItemPrefix + std::to_string(field - kSavegameProfileFields);
}

// Returns 32 lower-case hex digits for the 16 digest bytes, or an empty text when the MD5
// algorithm cannot be used.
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
        // High half first, so the byte 0xA7 becomes "a7".
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 0x0F];
    }
    return hex;
}

}  // namespace

// --- batches ---------------------------------------------------------------------------------

Storage::Batch::Batch() { ++_batchDepth; }

Storage::Batch::~Batch() {
    // Inner batches only lower the depth. With two nested batches the first to end takes it from 2
    // to 1 and returns; the second reaches 0 and may save.
    if (_batchDepth <= 0 || --_batchDepth > 0) return;
    const bool wanted = _batchSaveWanted;
    _batchSaveWanted = false;
    // Both conditions count: writes that left every value as it was have asked for a save but
    // changed nothing, so the file is not touched.
    if (wanted && _unsaved) _save();
}

// --- opening --------------------------------------------------------------------------------

void Storage::init(const std::string& name) {
    // Everything belonging to a store opened earlier is reset before the file is looked at: map,
    // failure count, retry wait and timer. A timer left running would otherwise save the new store
    // on behalf of the old one.
    _packageName = name;
    _filename = engine::FileUtils::getInstance()->getWritablePath() + name + kFileExtension;
    _cache.clear();
    _unsaved = false;
    _saveOwed = false;
    _failures = 0;
    _retrySeconds = kRetryFirstSeconds;
    _batchSaveWanted = false;
    _cancelRetry();
    _removeStaleTemporaryFiles();

    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!files->isFileExist(_filename)) {
        VQ_LOG("No save file at '%s'; starting with an empty store.", _filename.c_str());
        return;
    }
    const std::string bytes = files->getStringFromFile(_filename);
    std::error_code error;
    const auto size = std::filesystem::file_size(_filename, error);
    // An empty file and an unreadable one both come back as empty text; the size on disk tells
    // them apart. A file of 0 bytes goes on to the check below and is rejected there, one of 300
    // bytes that yields nothing is moved aside here.
    if (bytes.empty() && (error || size > 0)) {
        VQ_WARN("Save file '%s' cannot be read; starting with an empty store (the file is kept as '%s%s').",
                _filename.c_str(), _filename.c_str(), kRejectedSuffix);
        _keepRejectedFile(nullptr);
        return;
    }
    // Parsed into a local map, so _cache stays empty unless the whole file passes the check.
    engine::ValueMap loaded = engine::Plist::parse(bytes, _filename);
    std::string why;
    if (!_isTrustworthy(loaded, why)) {
        VQ_WARN("Save file '%s' %s; starting with an empty store (a copy is kept as '%s%s').",
                _filename.c_str(), why.c_str(), _filename.c_str(), kRejectedSuffix);
        _keepRejectedFile(&bytes);
        return;
    }
    _cache = std::move(loaded);
}

// Fills why only when it returns false; init puts the words into its log line after the file name.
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
    // Has to come before the digest is computed, because _generateHash handles everything that is
    // not a string as an integer.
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

// With bytes given, a copy is written and the original stays until the next save replaces it. With
// null, the file itself is renamed.
void Storage::_keepRejectedFile(const std::string* bytes) {
    const std::string kept = _filename + kRejectedSuffix;
    if (bytes) {
        // An empty file is not copied, so it cannot overwrite a fuller copy kept earlier.
        if (!bytes->empty()) engine::FileUtils::getInstance()->writeStringToFile(*bytes, kept);
        return;
    }
    // Bytes that cannot be read cannot be copied: the file itself goes aside,
    // before the first-run values could replace it.
    std::error_code error;
    std::filesystem::rename(_filename, kept, error);
    if (error) VQ_ERROR("Could not keep '%s' aside: %s.", _filename.c_str(), error.message().c_str());
}

void Storage::_removeStaleTemporaryFiles() {
    // A save killed between writing its temporary file and renaming it leaves
    // the temporary file behind; nothing else writes under that name.
    const std::filesystem::path file(_filename);
    const std::string prefix = file.filename().string() + kTemporaryInfix;
    std::error_code error;
    std::filesystem::directory_iterator folder(file.parent_path(), error);
    // If the folder cannot be listed there is nothing to tidy, and opening the store goes on.
    if (error) return;
    int removed = 0;
    for (const auto& entry : folder) {
        const std::string name = entry.path().filename().string();
        // Only regular files whose names start with the save file's name and the temporary infix
        // are touched; the save file itself lacks the infix and does not match.
        if (name.compare(0, prefix.size(), prefix) != 0 || !entry.is_regular_file(error)) continue;
        if (std::filesystem::remove(entry.path(), error)) ++removed;
    }
    if (removed > 0) VQ_LOG("Removed %d temporary file(s) of unfinished saves.", removed);
}

const std::string& Storage::getFilename() { return _filename; }

// --- reading --------------------------------------------------------------------------------

const engine::Value* Storage::_read(const std::string& key) {
    const auto it = _cache.find(key);
    return it == _cache.end() ? nullptr : &it->second;
}

// Gives any stored kind as text, unlike the typed reads, and tells a missing or null entry apart
// from an empty string.
std::optional<std::string> Storage::readAsText(const std::string& key) {
    const engine::Value* value = _read(key);
    if (!value || value->isNull()) return std::nullopt;
    return value->asString();
}

int Storage::read(const std::string& key, int defaultValue) {
    const engine::Value* value = _read(key);
    // No conversion between kinds: a stored string "5" read as an int gives the default.
    if (!value || value->getType() != engine::Value::Type::INTEGER) return defaultValue;
    const int64_t v = value->asInt64();
    // Stored integers have 64 bits. A value such as 2147483648 gives the default instead of being
    // cut down to a negative number.
    if (v < INT_MIN || v > INT_MAX) return defaultValue;
    return static_cast<int>(v);
}

bool Storage::read(const std::string& key, bool defaultValue) {
    const engine::Value* value = _read(key);
    if (!value || value->getType() != engine::Value::Type::INTEGER) return defaultValue;
    // Bools are stored as 1 and 0, but every non-zero integer reads as true.
    return value->asInt64() != 0;
}

std::string Storage::read(const std::string& key, const std::string& defaultValue) {
    const engine::Value* value = _read(key);
    if (!value || value->getType() != engine::Value::Type::STRING) return defaultValue;
    return value->asString();
}

// Needed because a string literal would otherwise pick the bool overload: a pointer converts to
// bool more readily than to std::string. Null counts as an empty text.
std::string Storage::read(const std::string& key, const char* defaultValue) {
    return read(key, std::string(defaultValue ? defaultValue : ""));
}

// --- writing --------------------------------------------------------------------------------

bool Storage::write(const std::string& key, int value) { return _write(key, engine::Value(value)); }
bool Storage::write(const std::string& key, bool value) { return _write(key, engine::Value(value ? 1 : 0)); }
bool Storage::write(const std::string& key, const std::string& value) { return _write(key, engine::Value(value)); }
// Keeps literals away from the bool overload, as in the matching read.
bool Storage::write(const std::string& key, const char* value) {
    return _write(key, engine::Value(std::string(value ? value : "")));
}

// These change the map and mark it unsaved but ask for no save, not even from an open batch. The
// value reaches the file with the next save that something else causes.
void Storage::writeToCacheOnly(const std::string& key, int value) { _setCached(key, engine::Value(value)); }
void Storage::writeToCacheOnly(const std::string& key, bool value) { _setCached(key, engine::Value(value ? 1 : 0)); }
void Storage::writeToCacheOnly(const std::string& key, const std::string& value) {
    _setCached(key, engine::Value(value));
}
void Storage::writeToCacheOnly(const std::string& key, const char* value) {
    _setCached(key, engine::Value(std::string(value ? value : "")));
}

void Storage::_setCached(const std::string& key, engine::Value value) {
    const auto it = _cache.find(key);
    // An equal value leaves _unsaved alone, and that is what lets _write skip the disk.
    if (it != _cache.end() && it->second == value) return;
    _cache[key] = std::move(value);
    _unsaved = true;
}

bool Storage::_write(const std::string& key, engine::Value value) {
    // After a failed save _unsaved is still true, so the next write tries the file again even if
    // its own value is unchanged.
    _setCached(key, std::move(value));
    if (_batchDepth > 0) {
        _batchSaveWanted = true;
        // True here means the value was taken into the map; whether it reaches the file is decided
        // when the batch ends.
        return true;
    }
    // Rewriting what the file already holds would only wear the disk.
    return _unsaved ? _save() : true;
}

// Acts only when an earlier save failed and is still owed; otherwise it returns true without
// touching the file.
bool Storage::flush() { return !_saveOwed || _save(); }

bool Storage::_save() {
    // The digest is itself an entry of the map, so it is renewed before the map is written.
    // _generateHash leaves the old one out of the sum.
    _cache[kHashKey] = engine::Value(_generateHash());
    if (_filename.empty()) {
        // Without a path a retry could not succeed either, so no timer is set, and the message
        // appears only for the first failure in a row.
        if (_failures == 0) VQ_ERROR("Store written before Storage::init; the value stays in memory only.");
        ++_failures;
        return false;
    }
    if (!engine::Plist::writeFile(_cache, _filename)) {
        _saveFailed();
        return false;
    }
    if (_failures > 0) VQ_LOG("Save file '%s' written again after %d failed save(s).", _filename.c_str(), _failures);
    _unsaved = false;
    _saveOwed = false;
    _failures = 0;
    _retrySeconds = kRetryFirstSeconds;
    // A retry still waiting has nothing left to do once the file is written.
    _cancelRetry();
    ++_saveCount;
    // Called last, when flags and counters already describe the finished save, so an observer that
    // asks for the save count gets the new number.
    if (_saveObserver) _saveObserver();
    return true;
}

void Storage::_saveFailed() {
    _saveOwed = true;
    ++_failures;
    if (_failures == 1) {
        VQ_ERROR("Could not save '%s'; the previous save file is kept, the player's state stays in memory and the "
                 "save is tried again in %.0f s.",
                 _filename.c_str(), _retrySeconds);
    } else {
        VQ_ERROR("Save file '%s' still not written (%d failures in a row); the player's state stays in memory, "
                 "next try in %.0f s.",
                 _filename.c_str(), _failures, _retrySeconds);
    }
    // Follows the log lines because it doubles _retrySeconds; called earlier, the message would
    // name the wait after next.
    _scheduleRetry();
}

namespace {
// The scheduler's target for the store's own timer (the store is no node).
const char kRetryTarget = 0;
constexpr const char* kRetryKey = "storageSaveRetry";
}  // namespace

void Storage::_scheduleRetry() {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (!scheduler) return;
    const float wait = _retrySeconds;
    // Doubles up to the cap. If the first wait were 5 s and the cap 60 s, the tries would come
    // after 5, 10, 20, 40, 60 and again 60 s. A successful save or init returns to the first
    // value.
    _retrySeconds = std::min(2.f * _retrySeconds, kRetryMostSeconds);
    scheduler->schedule(
        [](float) {
            // Does nothing while a batch is open, so a half-finished group of changes does not
            // reach the file.
            if (_saveOwed && _batchDepth == 0) _save();
        },
        &kRetryTarget, nullptr, wait, 0, wait, false, kRetryKey);
}

void Storage::_cancelRetry() {
    if (engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler())
        scheduler->unschedule(kRetryKey, &kRetryTarget);
}

uint64_t Storage::getSaveCount() { return _saveCount; }

bool Storage::isTrusted(const engine::ValueMap& entries) {
    std::string why;
    return _isTrustworthy(entries, why);
}

// There is one observer: a new one replaces the old, and an empty function switches it off.
void Storage::setSaveObserver(std::function<void()> observer) { _saveObserver = std::move(observer); }

std::string Storage::_generateHash() { return _generateHash(_cache); }

std::string Storage::_generateHash(const engine::ValueMap& entries) {
    // The map is ordered by key in byte order, which is the order the digest needs.
    std::string text;
    text.reserve(entries.size() * 24);
    // The longest 64-bit value, sign included, takes 20 characters, so 24 leave room for the
    // terminator.
    char number[24];
    for (const auto& [key, value] : entries) {
        if (key == kHashKey) continue;
        // Keys and values are joined without separators: coins = 5 and xp = 12 give "coins5xp12",
        // followed by the constant. Any change to this format makes existing save files fail the
        // check in init.
        text += key;
        if (value.getType() == engine::Value::Type::STRING) {
            text += value.asString();
        } else {
            std::snprintf(number, sizeof(number), "%lld", static_cast<long long>(value.asInt64()));
            text += number;
        }
    }
    // Settings must be loaded by now, both for saving and for checking; a file saved under another
    // constant does not match.
    text += Settings::getSaveDigestConstant();
    return md5Hex(text);
}

std::string Storage::getForSavegame() {
    std::string out;
    const int fields = kSavegameProfileFields + catalogueCount();
    for (int field = 0; field < fields; ++field) {
        // Positions 22 to 25, the avatar fields, default to -1, and the profile fields before them
        // and the shop items after them to 0.
        const int defaultValue = field >= kIntFieldsWithZero && field < kSavegameProfileFields ? kAvatarDefault : 0;
        out += std::to_string(read(savegameKey(field), defaultValue));
        // Written after every field, the last one included. setFromSavegame relies on this, as it
        // takes a field only when its separator arrives.
        out += kFieldSeparator;
    }
    return out;
}

bool Storage::setFromSavegame(const std::string& text) {
    // The whole import is one save.
    Batch import;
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
        // Another finished field after the last catalogue item ends the import; what was applied
        // before it stays.
        if (field >= maxFields) {
            extra = true;
            break;
        }
        const std::string key = savegameKey(field);
        const std::optional<int> value = overlong ? std::nullopt : WholeNumber::parse(buffer, kFieldForm);
        // Only maxEnergy has a lower bound. Other fields may be negative, as the avatar fields are
        // when nothing is equipped.
        if (value && !(key == kMaxEnergyKey && *value < 1)) {
            write(key, *value);
            ++applied;
        } else {
            ++rejected;
        }
        buffer.clear();
        overlong = false;
        // Counted for rejected fields too, so the ones after them keep their places: "5|x|9|" sets
        // coins to 5, leaves xp as it was and sets maxEnergy to 9.
        ++field;
    }
    if (rejected > 0 || extra)
        VQ_WARN("Cloud save: %d field(s) rejected%s; the profile keeps its own values there.", rejected,
                extra ? ", text beyond the last catalogue item ignored" : "");
    // Tells whether at least one field was accepted, not whether the file was written: the batch
    // saves only after this value has been worked out.
    return applied > 0;
}

// Includes the digest entry once the store has been loaded or saved.
size_t Storage::size() { return _cache.size(); }
