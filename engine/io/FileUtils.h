#pragma once
// File access: assets under one search root, player data under the writable
// directory. Main thread and worker threads may read; setters are for start-up.
//
// Asset names are relative ("ui/Btn_Play.png") and resolve under the search
// root; absolute paths pass unchanged. A relative name with a ".." component is
// refused (logged) so no lookup escapes the root.
//
// Writes replace files atomically: the data goes to a temporary file in the
// same folder, is flushed to disk, and renamed over the target. A failed write
// is logged, returns false and leaves the old file as it was.
//
// Nothing is written through a link inside the writable directory (the
// directory itself may be one): a write, a removal or a new folder below a
// linked folder there is refused and logged, and a link at the written name is
// replaced by the file (logged), never followed.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Value.h"

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    /// Folder the asset names resolve under (default: env VQ_ASSET_ROOT, else ".").
    void setSearchRoot(const std::string& folder);
    const std::string& getSearchRoot() const { return _searchRoot; }
    /// Folder for player data; always ends with '/' once set (default: "./").
    void setWritablePath(const std::string& folder);
    const std::string& getWritablePath() const { return _writablePath; }

    /// Absolute names unchanged; relative names under the search root; "" when refused.
    std::string fullPathForFilename(const std::string& filename) const;
    bool isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }
    /// A regular file at that (asset) name.
    bool isFileExist(const std::string& filename) const;
    bool isDirectoryExist(const std::string& path) const;

    /// Whole file; a missing or unreadable file gives "" and one warning naming the path.
    std::string getStringFromFile(const std::string& filename) const;
    std::vector<uint8_t> getDataFromFile(const std::string& filename) const;

    /// Atomic replace. Relative paths are taken under the writable directory.
    bool writeStringToFile(const std::string& data, const std::string& path) const;
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) const;
    bool writeDataToFile(const void* data, size_t size, const std::string& path) const;

    /// Property lists (see Plist.h); reading resolves like getStringFromFile.
    ValueMap getValueMapFromFile(const std::string& filename) const;
    bool writeValueMapToFile(const ValueMap& map, const std::string& path) const;

    /// Relative paths under the writable directory. False when nothing was
    /// removed; failures other than a missing file are logged.
    bool removeFile(const std::string& path) const;
    /// Creates the folder and missing parents; true when it exists afterwards.
    bool createDirectory(const std::string& path) const;

    /// Back to the defaults (search root from the environment, writable ".").
    void reset();

private:
    FileUtils();
    std::string _writableFullPath(const std::string& path) const;
    /// The first linked folder between the writable directory and full ("" when none, or full is elsewhere).
    std::string _linkBelowWritable(const std::string& full) const;
    /// Logs and returns true when full lies below such a link.
    bool _refusesLinkBelowWritable(const std::string& full) const;
    std::string _searchRoot;
    std::string _writablePath;
};

}  // namespace engine
