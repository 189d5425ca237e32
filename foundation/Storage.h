#pragma once
// The game's only persistence: a static key-value store held in memory and
// mirrored, whole, into one save file "<name>.gamedata" (an XML property list)
// in the writable directory. The file carries an MD5 digest under "__hash";
// a file whose digest is missing or wrong, that cannot be read or that holds
// what no save of ours holds, is not trusted: a copy is kept beside it as
// "<name>.gamedata.rejected" and the store starts empty.
//
// Values are integers (bools are stored as 0/1) or strings. A read returns the
// caller's default when the key is absent or holds the other kind.
//
// Ordinary writes update the cache, recompute the digest and replace the file
// atomically (temporary file, flush, rename). A write that changes nothing
// while the file already holds the whole cache saves nothing. Cache-only
// writes reach the file with the next ordinary write, or are lost when none
// follows before the process ends.
//
// One player action, one save: a Batch on the stack gathers the ordinary
// writes of everything an action changes (a purchase, a payout, a right
// answer with its counters) and saves them together when it ends, so a kill
// leaves the file before the action or after all of it.
//
// A failed save (a full disk, a folder gone read-only) is logged each time;
// the previous file stays intact and the cache keeps the player's state. The
// save is tried again by itself a few seconds later (then less and less
// often), with the next ordinary write, and by flush() when the game goes to
// the background or shuts down.
//
// Main thread only.

#include <cstdint>
#include <functional>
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
    /// Appended to the save file's name for the copy of a save that was not trusted.
    static constexpr const char* kRejectedSuffix = ".rejected";
    /// Appended to the save file's name by the atomic replace for its temporary files.
    static constexpr const char* kTemporaryInfix = ".tmp.";
    /// Seconds to the first try again after a failed save; each failure doubles it up to the most.
    static constexpr float kRetryFirstSeconds = 5.f;
    static constexpr float kRetryMostSeconds = 60.f;

    /// Writes made while one lives are saved together when the outermost one
    /// ends (nothing when nothing changed). Batches nest; an inner one saves
    /// nothing of its own. An ordinary write inside a batch returns true at
    /// once; whether the save then works is logged as for any write.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    /// Opens the store "name" (the game uses "varnokQuiz"): temporary files a
    /// killed save left are removed; the cache becomes the save file's entries
    /// if the file is readable, holds a well-formed property list and its
    /// digest matches, else an empty map (one log line; the file is kept as
    /// "<name>.gamedata.rejected", and stays itself until the next ordinary
    /// write, unless it cannot even be read). Replaces whatever the cache held.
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

    /// Ordinary writes: the whole store is saved (inside a batch: when the
    /// batch ends). Return whether the file holds the store afterwards.
    static bool write(const std::string& key, int value);
    static bool write(const std::string& key, bool value);
    static bool write(const std::string& key, const std::string& value);
    static bool write(const std::string& key, const char* value);

    /// Changes the in-memory value only (no digest, no file).
    static void writeToCacheOnly(const std::string& key, int value);
    static void writeToCacheOnly(const std::string& key, bool value);
    static void writeToCacheOnly(const std::string& key, const std::string& value);
    static void writeToCacheOnly(const std::string& key, const char* value);

    /// Tries once more to save what a failed save left unsaved (cache-only
    /// values alone are not saved). Returns whether the file is up to date.
    static bool flush();

    /// Cloud-save export: 26 profile fields then one field per catalogue item
    /// ("shopitem_" + id), each as decimal text followed by "|".
    static std::string getForSavegame();

    /// Cloud-save import of an export text. At most 26 + catalogue-count fields
    /// are read; a field must be a decimal integer in int range, blanks before
    /// it allowed (else it is skipped); a "maxEnergy" below 1 is not applied.
    /// The accepted fields are saved in one write. Returns whether any field
    /// was applied. Rejected fields are logged in one line.
    static bool setFromSavegame(const std::string& text);

    /// Number of cached entries, digest included (tests and diagnostics).
    static size_t size();
    /// Saves that reached the file since the process started (benchmarks and tests).
    static uint64_t getSaveCount();
    /// Called after every save that reached the file (tests record what a
    /// kill at that moment would leave); empty to stop.
    static void setSaveObserver(std::function<void()> observer);
    /// Whether a start would trust these entries of a save file (its digest and kinds).
    static bool isTrusted(const engine::ValueMap& entries);

private:
    static const engine::Value* _read(const std::string& key);
    static bool _write(const std::string& key, engine::Value value);
    static void _setCached(const std::string& key, engine::Value value);
    static bool _save();
    static void _saveFailed();
    static void _scheduleRetry();
    static void _cancelRetry();
    static void _removeStaleTemporaryFiles();
    static std::string _generateHash();
    static std::string _generateHash(const engine::ValueMap& entries);
    static bool _isTrustworthy(const engine::ValueMap& entries, std::string& why);
    static void _keepRejectedFile(const std::string* bytes);

    static inline std::string _packageName;
    static inline std::string _filename;
    /// The whole save state, ordered by key (the digest walks it in byte order).
    static inline engine::ValueMap _cache;
    /// The cache holds changes the file does not.
    static inline bool _unsaved = false;
    /// An ordinary write's save failed and is still owed (tried again and by flush).
    static inline bool _saveOwed = false;
    /// Saves that failed in a row, and the wait before the next try.
    static inline int _failures = 0;
    static inline float _retrySeconds = kRetryFirstSeconds;
    /// Open batches, and whether an ordinary write asked one of them to save.
    static inline int _batchDepth = 0;
    static inline bool _batchSaveWanted = false;
    static inline uint64_t _saveCount = 0;
    static inline std::function<void()> _saveObserver;
};
