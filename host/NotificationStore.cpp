/*
 * Holds the scheduled notifications in a vector and mirrors them to a JSON array file after each
 * change. The file is read once, by the constructor; from then on the vector is what counts.
 * Public methods take the mutex, the private ones do not: _save() relies on its caller holding it,
 * since locking a std::mutex twice from one thread is undefined, and _load() runs only during
 * construction, before another thread can know the object.
 */
#include "host/NotificationStore.h"

#include <algorithm>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "host/HostFiles.h"

namespace vqhost {

NotificationStore::NotificationStore(const std::string& path) : _path(path) {
    _load();
}

void NotificationStore::schedule(long long tag, const std::string& message, double due) {
    std::lock_guard<std::mutex> lock(_mutex);
    // Clears all entries with this tag, including duplicates a file may have brought in, so one
    // remains after the push. A replaced notification moves to the back of the list.
    std::erase_if(_notifications, [tag](const Notification& n) { return n.tag == tag; });
    _notifications.push_back({tag, message, due});
    _save();
}

int NotificationStore::cancel(long long tag) {
    std::lock_guard<std::mutex> lock(_mutex);
    const auto removed = std::erase_if(_notifications, [tag](const Notification& n) { return n.tag == tag; });
    // An unknown tag changes nothing, so the file is not rewritten.
    if (removed > 0) _save();
    return static_cast<int>(removed);
}

std::vector<NotificationStore::Notification> NotificationStore::takeDue(double now) {
    std::lock_guard<std::mutex> lock(_mutex);
    std::vector<Notification> due;
    for (const Notification& n : _notifications) {
        if (n.due <= now) due.push_back(n);
    }
    if (due.empty()) return due;
    // Must use the same test as the loop above, or a notification could be removed without being
    // returned, or returned again next time.
    std::erase_if(_notifications, [now](const Notification& n) { return n.due <= now; });
    _save();
    // Stable, so equal times keep their list order: with dues 30, 10, 10 and now 20, the two tens
    // come back in that order and the 30 stays stored.
    std::stable_sort(due.begin(), due.end(), [](const Notification& a, const Notification& b) { return a.due < b.due; });
    return due;
}

std::vector<NotificationStore::Notification> NotificationStore::all() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _notifications;
}

void NotificationStore::_load() {
    if (_path.empty()) return;
    std::string content;
    if (!readHostFile(_path, kMaxRecordHostFileBytes, content)) return;
    rapidjson::Document document;
    // Iterative, so a file nested thousands deep cannot run the stack out.
    document.Parse<rapidjson::kParseIterativeFlag>(content.c_str());
    if (document.HasParseError() || !document.IsArray()) {
        VQ_WARN("Notification file '%s' is damaged; starting without notifications.", _path.c_str());
        return;
    }
    for (const auto& entry : document.GetArray()) {
        // Types are tested before the getters below, which require a matching type. One bad entry
        // costs only itself; a whole number is accepted as due time too.
        if (!entry.IsObject() || !entry.HasMember("tag") || !entry["tag"].IsInt64() || !entry.HasMember("message") ||
            !entry["message"].IsString() || !entry.HasMember("due") || !entry["due"].IsNumber()) {
            VQ_WARN("Notification file '%s': an entry of the wrong shape is skipped.", _path.c_str());
            continue;
        }
        _notifications.push_back({entry["tag"].GetInt64(), entry["message"].GetString(), entry["due"].GetDouble()});
    }
}

void NotificationStore::_save() const {
    if (_path.empty()) return;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartArray();
    for (const Notification& n : _notifications) {
        writer.StartObject();
        writer.Key("tag");
        writer.Int64(n.tag);
        writer.Key("message");
        writer.String(n.message.c_str(), static_cast<rapidjson::SizeType>(n.message.size()));
        writer.Key("due");
        writer.Double(n.due);
        writer.EndObject();
    }
    writer.EndArray();
    engine::FileUtils::getInstance()->writeStringToFile(buffer.GetString(), _path);
}

}  // namespace vqhost
