#pragma once
// Local notifications the game scheduled, kept in "notifications.json" in the
// writable directory so they survive the program, as on a phone. A
// notification with a tag that is already scheduled replaces it; cancelling a
// tag removes it. takeDue removes and returns those whose time has come.
// A damaged file is logged and the store starts empty. Thread-safe.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace vqhost {

class NotificationStore {
public:
    static constexpr const char* FILE_NAME = "notifications.json";

    struct Notification {
        long long tag = 0;
        std::string message;
        /// Wall time (seconds since 1970) at which it shows.
        double due = 0.0;
    };

    /// path: the file ("" keeps them in memory only). Loads it when present.
    explicit NotificationStore(const std::string& path);

    void schedule(long long tag, const std::string& message, double due);
    /// Number removed (0 when the tag was not scheduled).
    int cancel(long long tag);
    /// Removes and returns the notifications due at wall time now, earliest first.
    std::vector<Notification> takeDue(double now);
    std::vector<Notification> all() const;

private:
    void _load();
    void _save() const;

    std::string _path;
    mutable std::mutex _mutex;
    std::vector<Notification> _notifications;
};

}  // namespace vqhost
