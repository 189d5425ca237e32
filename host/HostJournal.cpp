/*
 * Records entries in a bounded deque in memory and, while a file is open, as JSON lines on disk.
 * add holds the mutex throughout: it numbers the entry, gives it to _keep, then builds the line
 * for _writeLine, which also swaps a full file for a new one. The private methods take no lock and
 * rely on their callers for exclusive use. Once _fd is -1, later entries go to memory alone and
 * the file is not tried again.
 */
#include "host/HostJournal.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "host/HostFiles.h"

namespace vqhost {

namespace {
// _keep adds and subtracts by this same measure, so an entry must not change while it is in the
// deque, or _keptBytes would drift.
size_t textSize(const HostJournal::Entry& entry) {
    return entry.kind.size() + entry.module.size() + entry.name.size() + entry.data.size() + entry.reason.size();
}

std::string olderFilePath(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // Stays in the journal's own folder, so the rename does not cross file systems:
    // "a/host_journal.jsonl" gives "a/host_journal.1.jsonl". A path without a slash gives the bare
    // name.
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + HostJournal::OLDER_FILE_NAME;
}
}  // namespace

HostJournal::HostJournal(const std::string& path) : HostJournal(path, Limits{}) {}

HostJournal::HostJournal(const std::string& path, const Limits& limits) : _path(path), _limits(limits) {
    if (!_path.empty()) _open();
}

HostJournal::~HostJournal() { _closeFile(); }

void HostJournal::_open() {
    // _fileBytes starts at the size found on disk, so lines from earlier sessions count towards
    // the limit.
    _fd = openHostFileForAppend(_path, _fileBytes);
    if (_fd < 0) VQ_WARN("Host journal '%s' is kept in memory only.", _path.c_str());
}

void HostJournal::_closeFile() {
    if (_fd >= 0) ::close(_fd);
    _fd = -1;
}

void HostJournal::add(const std::string& kind, const std::string& module, const std::string& name,
                      const std::string& data, const std::string& reason) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Raised before use, so numbering starts at 1, and it starts again with each journal object
    // even though the file is appended to.
    ++_count;
    // Memory comes first, so the entry is kept whatever happens to the file.
    _keep({kind, module, name, data, reason});
    if (_fd < 0) return;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("seq");
    writer.Uint64(_count);
    writer.Key("time");
    writer.Double(engine::Clock::wallTime());
    writer.Key("kind");
    // The explicit length keeps a NUL inside the text from cutting it short.
    writer.String(kind.c_str(), static_cast<rapidjson::SizeType>(kind.size()));
    writer.Key("module");
    writer.String(module.c_str(), static_cast<rapidjson::SizeType>(module.size()));
    writer.Key("name");
    writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    writer.Key("data");
    writer.String(data.c_str(), static_cast<rapidjson::SizeType>(data.size()));
    if (!reason.empty()) {
        writer.Key("reason");
        writer.String(reason.c_str(), static_cast<rapidjson::SizeType>(reason.size()));
    }
    writer.EndObject();
    // The writer escapes line breaks inside strings, so this newline is the only one and each
    // entry stays on one line.
    _writeLine(std::string(buffer.GetString(), buffer.GetSize()) + '\n');
}

void HostJournal::_writeLine(const std::string& line) {
    // With a limit of 100 and 90 bytes in the file, a line of 10 still fits and one of 11 starts a
    // new file. An empty file takes a line of any length, since setting it aside would gain
    // nothing.
    if (_fileBytes > 0 && _fileBytes + line.size() > _limits.fileBytes) {
        // Full: the file is set aside (the one before it goes) and a fresh one begins.
        _closeFile();
        const std::string older = olderFilePath(_path);
        // The file is already closed here, so returning on failure leaves _fd at -1 and the
        // journal in memory.
        if (std::rename(_path.c_str(), older.c_str()) != 0) {
            VQ_WARN("Host journal '%s' is full and cannot be set aside (%s); the journal is kept in memory only.",
                    _path.c_str(), std::strerror(errno));
            return;
        }
        // Logged before _open, which overwrites _fileBytes with the new file's size.
        VQ_LOG("Host journal '%s' reached %zu bytes; the lines before are in '%s'.", _path.c_str(), _fileBytes,
               older.c_str());
        _open();
        if (_fd < 0) return;
    }
    if (!writeAllToHostFile(_fd, line)) {
        VQ_WARN("Host journal '%s' cannot be written (%s); the journal is kept in memory only.", _path.c_str(),
                std::strerror(errno));
        // Closed only after the warning, because close may change the errno it reports.
        _closeFile();
        return;
    }
    _fileBytes += line.size();
}

void HostJournal::_keep(Entry entry) {
    // Measured before the move on the next line, which leaves the entry's strings without
    // dependable contents.
    _keptBytes += textSize(entry);
    _entries.push_back(std::move(entry));
    // The latest entry always stays, however large.
    while (_entries.size() > 1 && (_entries.size() > _limits.memoryEntries || _keptBytes > _limits.memoryBytes)) {
        // Subtracted while the entry still exists; after pop_front the reference would dangle.
        _keptBytes -= textSize(_entries.front());
        _entries.pop_front();
        if (!_toldTrimmed) {
            VQ_LOG("Host journal: the oldest entries leave memory from now on (at most %zu entries, %zu bytes "
                   "are kept).",
                   _limits.memoryEntries, _limits.memoryBytes);
            _toldTrimmed = true;
        }
    }
}

std::vector<HostJournal::Entry> HostJournal::entries() const {
    std::lock_guard<std::mutex> lock(_mutex);
    // A copy made under the lock, so entries added or trimmed later by another thread do not
    // disturb the caller.
    return {_entries.begin(), _entries.end()};
}

std::vector<HostJournal::Entry> HostJournal::entries(const std::string& kind) const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<Entry> out;
    for (const Entry& entry : _entries) {
        if (entry.kind == kind) out.push_back(entry);
    }
    return out;
}

size_t HostJournal::count() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _count;
}

}  // namespace vqhost
