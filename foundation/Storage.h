#pragma once
// The game's only persistence: a static key-value store held in memory and
// mirrored, whole, into one save file "<name>.gamedata" (an XML property list)
// in the writable directory. The file carries an MD5 digest under "__hash";
// a file whose digest is missing or wrong is not trusted and the store starts
// empty.
//
// Values are integers (bools are stored as 0/1) or strings. A read returns the
// caller's default when the key is absent or holds the other kind.
//
// Ordinary writes update the cache, recompute the digest and replace the file
// atomically (temporary file, flush, rename). A failed file write is logged;
// the previous file stays intact and the cache keeps the new value, so the
// next successful write saves it. Cache-only writes reach the file with the
// next ordinary write, or are lost when none follows before the process ends.
//
// Main thread only.

#include <optional>
#include <string>

#include "engine/base/Value.h"

class Storage {
public:
    Storage() = delete;

    /// Key of the digest entry.
    static constexpr const char* kHashKey = "__hash";
    /// Extension of the save file.
    static constexpr const char* kFileExtension = ".gamedata";

    /// Opens the store "name" (the game uses "varnokQuiz"): the cache becomes
    /// the save file's entries if the file is readable and its digest matches,
    /// else an empty map (one log line; the file stays on disk until the next
    /// ordinary write). Replaces whatever the cache held.
    static void init(const std::string& name);

    /// Full path of the save file ("" before init).
    static const std::string& getFilename();

    static int read(const std::string& key, int defaultValue);
    /// A non-zero integer reads as true.
    static bool read(const std::string& key, bool defaultValue);
    static std::string read(const std::string& key, const std::string& defaultValue);
    static std::string read(const std::string& key, const char* defaultValue);
    /// The cached value of key as text ("1" for an integer 1), or nothing when
    /// the key is absent (scripts and diagnostics).
    static std::optional<std::string> readAsText(const std::string& key);

    /// Ordinary writes: the whole store is saved. Return whether the file was written.
    static bool write(const std::string& key, int value);
    static bool write(const std::string& key, bool value);
    static bool write(const std::string& key, const std::string& value);
    static bool write(const std::string& key, const char* value);

    /// Changes the in-memory value only (no digest, no file).
    static void writeToCacheOnly(const std::string& key, int value);
    static void writeToCacheOnly(const std::string& key, bool value);
    static void writeToCacheOnly(const std::string& key, const std::string& value);
    static void writeToCacheOnly(const std::string& key, const char* value);

    /// Cloud-save export: 26 profile fields then one field per catalogue item
    /// ("shopitem_" + id), each as decimal text followed by "|".
    static std::string getForSavegame();

    /// Cloud-save import of an export text. At most 26 + catalogue-count fields
    /// are read; a field must be a decimal integer in int range (else it is
    /// skipped); a "maxEnergy" below 1 is not applied. The accepted fields are
    /// applied to the cache and written to the file once. Returns whether any
    /// field was applied. Rejected fields are logged in one line.
    static bool setFromSavegame(const std::string& text);

    /// Number of cached entries, digest included (tests and diagnostics).
    static size_t size();

private:
    static const engine::Value* _read(const std::string& key);
    static bool _write(const std::string& key, engine::Value value);
    static bool _save();
    static std::string _generateHash();
    static std::string _generateHash(const engine::ValueMap& entries);
    static bool _isTrustworthy(const engine::ValueMap& entries, std::string& why);
    static void _keepRejectedFile();

    static inline std::string _packageName;
    static inline std::string _filename;
    /// The whole save state, ordered by key (the digest walks it in byte order).
    static inline engine::ValueMap _cache;
    /// Set while file writes fail, so a full disk is logged once, not per write.
    static inline bool _writeFailing = false;
};
