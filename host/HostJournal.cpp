/*
 * Records each entry twice: in a vector that lives as long as the journal, and as one JSON line
 * appended to a file when one could be opened. One mutex guards both, so callers on different
 * threads cannot interleave lines, and the file keeps the order of the vector.
 */
#include "host/HostJournal.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"

namespace vqhost {

HostJournal::HostJournal(const std::string& path) : _path(path) {
    if (_path.empty()) return;
    _file = std::fopen(_path.c_str(), "a");
    if (!_file) VQ_WARN("Host journal '%s' cannot be opened; journaling in memory only.", _path.c_str());
}

HostJournal::~HostJournal() {
    if (_file) std::fclose(_file);
}

void HostJournal::add(const std::string& kind, const std::string& module, const std::string& name,
                      const std::string& data, const std::string& reason) {
    std::lock_guard<std::mutex> lock(_mutex);
    // The memory copy comes first, so an entry is kept even without a file.
    _entries.push_back({kind, module, name, data, reason});
    if (!_file) return;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("seq");
    // Counted after the push: the first entry gets 1. A new journal starts at 1 again, though it
    // appends to the same file.
    writer.Uint64(_entries.size());
    writer.Key("time");
    writer.Double(engine::Clock::wallTime());
    writer.Key("kind");
    writer.String(kind.c_str(), static_cast<rapidjson::SizeType>(kind.size()));
    writer.Key("module");
    writer.String(module.c_str(), static_cast<rapidjson::SizeType>(module.size()));
    writer.Key("name");
    writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    writer.Key("data");
    // The writer escapes line breaks and NUL bytes in the data, so an entry stays on one line and
    // fputs does not stop early.
    writer.String(data.c_str(), static_cast<rapidjson::SizeType>(data.size()));
    if (!reason.empty()) {
        writer.Key("reason");
        writer.String(reason.c_str(), static_cast<rapidjson::SizeType>(reason.size()));
    }
    writer.EndObject();
    std::fputs(buffer.GetString(), _file);
    std::fputc('\n', _file);
    std::fflush(_file);
}

// Returns a copy, which the caller can walk while other threads go on adding.
std::vector<HostJournal::Entry> HostJournal::entries() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _entries;
}

std::vector<HostJournal::Entry> HostJournal::entries(const std::string& kind) const {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<Entry> out;
    for (const Entry& entry : _entries) {
        if (entry.kind == kind) out.push_back(entry);
    }
    return out;
}

}  // namespace vqhost
