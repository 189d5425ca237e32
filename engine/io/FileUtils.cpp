/*
 * Reads assets below a search root and writes, removes and creates entries below a writable
 * folder. Relative names are joined to the matching root and refused if they contain a ".." part,
 * while absolute paths are used as given; an empty resolved path means refusal, so callers test
 * for it first. Writing goes through a temporary file that is renamed into place, which leaves the
 * old file intact on failure. Folders below the writable path are checked for symbolic links
 * before this code writes, removes or creates anything there.
 */
#include "engine/io/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/io/Plist.h"

namespace engine {
namespace {

constexpr mode_t kFileMode = 0644;
constexpr mode_t kDirectoryMode = 0755;

// Compares whole path parts, so "a/../b" is caught while "a..b/c" passes. The loop also visits the
// part after the last slash.
bool hasParentComponent(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

// Gives "." for a bare name and "/" for an entry directly under the root, so the result can always
// be opened as a folder.
std::string parentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool readWholeFile(const std::string& path, std::string& out) {
    // Not blocking, so a FIFO under a file's name is refused below instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    FILE* f = fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return false;
    }
    struct stat st {};
    // Checks the opened descriptor rather than the path, so the file tested is the one that is
    // read. Folders and devices are refused as well.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return false;
    }
    out.clear();
    char buffer[64 * 1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) out.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
    // On an error, out may already hold part of the data.
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool isLink(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself, where stat would follow it and report on its target.
    return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    // Allocated once and not deleted here, so it stays usable while other static objects are
    // destroyed at exit.
    static FileUtils* instance = new FileUtils();
    return instance;
}

FileUtils::FileUtils() {
    reset();
}

void FileUtils::reset() {
    const char* root = std::getenv("VQ_ASSET_ROOT");
    // An unset and an empty variable both fall back to the current folder.
    setSearchRoot(root && *root ? root : ".");
    setWritablePath(".");
}

void FileUtils::setSearchRoot(const std::string& folder) {
    // Trailing slashes go because the join adds its own; the size test keeps a lone "/" from
    // becoming empty.
    _searchRoot = folder.empty() ? "." : folder;
    while (_searchRoot.size() > 1 && _searchRoot.back() == '/') _searchRoot.pop_back();
}

void FileUtils::setWritablePath(const std::string& folder) {
    _writablePath = folder.empty() ? "./" : folder;
    // The closing slash is needed for plain appending and for the prefix tests: "/data/save/" does
    // not match "/data/save2/x", while "/data/save" would.
    if (_writablePath.back() != '/') _writablePath.push_back('/');
}

std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (isAbsolutePath(filename)) return filename;
    if (hasParentComponent(filename)) {
        VQ_WARN("FileUtils: refusing '%s': asset names may not leave the asset folder.", filename.c_str());
        return "";
    }
    return _searchRoot + "/" + filename;
}

std::string FileUtils::_writableFullPath(const std::string& path) const {
    if (path.empty()) return "";
    if (isAbsolutePath(path)) return path;
    if (hasParentComponent(path)) {
        VQ_WARN("FileUtils: refusing '%s': paths may not leave the writable folder.", path.c_str());
        return "";
    }
    return _writablePath + path;
}

// Returns the first linked folder between the writable path and the last part of full, or an empty
// string. For "./a/b/c.txt" under "./" it tests "./a" and "./a/b" but not the file name itself.
std::string FileUtils::_linkBelowWritable(const std::string& full) const {
    if (full.compare(0, _writablePath.size(), _writablePath) != 0) return "";
    for (size_t slash = full.find('/', _writablePath.size()); slash != std::string::npos;
         slash = full.find('/', slash + 1)) {
        const std::string folder = full.substr(0, slash);
        if (isLink(folder)) return folder;
    }
    return "";
}

bool FileUtils::_refusesLinkBelowWritable(const std::string& full) const {
    const std::string link = _linkBelowWritable(full);
    if (link.empty()) return false;
    VQ_ERROR("FileUtils: not writing '%s': '%s' is a link, and nothing is written through links in the "
             "writable folder.",
             full.c_str(), link.c_str());
    return true;
}

bool FileUtils::isFileExist(const std::string& filename) const {
    if (filename.empty()) return false;
    // Resolves the name as fullPathForFilename does but without its warning, since asking whether
    // a file exists should not fill the log.
    const std::string full = isAbsolutePath(filename) ? filename
                             : hasParentComponent(filename) ? std::string()
                                                            : _searchRoot + "/" + filename;
    struct stat st {};
    return !full.empty() && stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Takes the path as it stands: neither the search root nor the writable path is put in front.
bool FileUtils::isDirectoryExist(const std::string& path) const {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An empty result can mean an empty file as well as a failure; only the log tells them apart.
std::string FileUtils::getStringFromFile(const std::string& filename) const {
    if (filename.empty()) {
        VQ_WARN("FileUtils: file not found: '' (empty name).");
        return "";
    }
    const std::string full = fullPathForFilename(filename);
    if (full.empty()) return "";  // already warned
    std::string data;
    if (!readWholeFile(full, data)) {
        VQ_WARN("FileUtils: file not found or unreadable: '%s'.", full.c_str());
        return "";
    }
    return data;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& filename) const {
    const std::string s = getStringFromFile(filename);
    return std::vector<uint8_t>(s.begin(), s.end());
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& path) const {
    return writeDataToFile(data.data(), data.size(), path);
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& path) const {
    return writeDataToFile(data.data(), data.size(), path);
}

// A size of 0 skips the write loop and leaves an empty file. The target folder must already exist,
// since none is created here.
bool FileUtils::writeDataToFile(const void* data, size_t size, const std::string& path) const {
    const std::string full = _writableFullPath(path);
    VQ_FAIL_COND_V_MSG(full.empty(), false, "FileUtils: cannot write '%s'.", path.c_str());
    if (_refusesLinkBelowWritable(full)) return false;
    // The rename below replaces a link at the name itself, never the file it points to.
    if (full.compare(0, _writablePath.size(), _writablePath) == 0 && isLink(full)) {
        VQ_WARN("FileUtils: '%s' is a link; the file replaces the link and nothing is written through it.",
                full.c_str());
    }
    const std::string folder = parentFolder(full);
    // The temporary file sits in the same folder, hence normally on the same file system, as
    // rename cannot move a file across file systems. mkstemp replaces the X's in place to make a
    // unique name.
    std::string temp = full + ".tmp.XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        VQ_ERROR("FileUtils: cannot write '%s': %s (old file kept).", full.c_str(), std::strerror(errno));
        return false;
    }
    // mkstemp creates the file readable by its owner only, and rename would carry that mode over
    // to the final name.
    bool ok = fchmod(fd, kFileMode) == 0;
    const char* bytes = static_cast<const char*>(data);
    size_t written = 0;
    while (ok && written < size) {
        // write may accept fewer bytes than asked, so the loop goes on from the count reached. A
        // call interrupted by a signal is simply repeated.
        const ssize_t n = ::write(fd, bytes + written, size - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    // The contents must reach the disk before the rename; otherwise a crash could leave the new
    // name pointing to incomplete data.
    ok = ok && fsync(fd) == 0;
    // Saved here because close and unlink may change errno before the message is logged. The first
    // failure is the one reported.
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && std::rename(temp.c_str(), full.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        VQ_ERROR("FileUtils: writing '%s' failed: %s (old file kept).", full.c_str(), std::strerror(savedErrno));
        return false;
    }
    // Make the rename itself durable; failing here does not undo the write.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    const std::string full = fullPathForFilename(filename);
    // A refused name gives an empty map without reaching the plist reader.
    if (full.empty()) return {};
    return Plist::readFile(full);
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& path) const {
    const std::string full = _writableFullPath(path);
    VQ_FAIL_COND_V_MSG(full.empty(), false, "FileUtils: cannot write '%s'.", path.c_str());
    return Plist::writeFile(map, full);
}

bool FileUtils::removeFile(const std::string& path) const {
    const std::string full = _writableFullPath(path);
    if (full.empty() || _refusesLinkBelowWritable(full)) return false;
    // unlink removes a link itself, not the file it points to. A missing file also returns false,
    // but without a warning.
    if (::unlink(full.c_str()) == 0) return true;
    if (errno != ENOENT) {
        VQ_WARN("FileUtils: cannot remove '%s': %s.", full.c_str(), std::strerror(errno));
    }
    return false;
}

bool FileUtils::createDirectory(const std::string& path) const {
    const std::string full = _writableFullPath(path);
    if (full.empty()) return false;
    // A linked folder inside the writable folder would take everything written into it elsewhere.
    if (_refusesLinkBelowWritable(full.back() == '/' ? full : full + "/")) return false;
    if (isDirectoryExist(full)) return true;
    // Create each missing level from the top down.
    size_t pos = full[0] == '/' ? 1 : 0;
    while (pos <= full.size()) {
        size_t end = full.find('/', pos);
        if (end == std::string::npos) end = full.size();
        const std::string part = full.substr(0, end);
        // EEXIST is accepted because something else may create the folder between the test and
        // mkdir.
        if (!part.empty() && !isDirectoryExist(part) && ::mkdir(part.c_str(), kDirectoryMode) != 0 &&
            errno != EEXIST) {
            VQ_WARN("FileUtils: cannot create folder '%s': %s.", part.c_str(), std::strerror(errno));
            return false;
        }
        pos = end + 1;
    }
    // EEXIST is also reported when a plain file holds the name, so success depends on a folder
    // really being there.
    return isDirectoryExist(full);
}

}  // namespace engine
