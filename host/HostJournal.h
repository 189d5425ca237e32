#pragma once
// The desktop host's journal: every command it accepted or refused, every
// event it delivered or held back, and what its services did, one JSON object
// per line in "host_journal.jsonl" (appended, flushed per line), and kept in
// memory for tests. Thread-safe: the worker thread journals the events it
// delivers.
//
// Line shape: {"seq":N,"time":<wall seconds>,"kind":"<kind>","module":"…",
// "name":"…","data":"…"[,"reason":"…"]}

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace vqhost {

class HostJournal {
public:
    static constexpr const char* FILE_NAME = "host_journal.jsonl";

    /// Kinds written by the host.
    static constexpr const char* COMMAND = "command";    ///< accepted command
    static constexpr const char* REFUSED = "refused";    ///< malformed or unknown command
    static constexpr const char* HELD = "held";          ///< event kept until the ads "init"
    static constexpr const char* EVENT = "event";        ///< event handed to the native entry
    static constexpr const char* NOTE = "note";          ///< what a service did (file written, page opened …)

    struct Entry {
        std::string kind;
        std::string module;
        std::string name;
        std::string data;
        std::string reason;
    };

    /// path: the journal file ("" keeps the journal in memory only).
    explicit HostJournal(const std::string& path);
    ~HostJournal();
    HostJournal(const HostJournal&) = delete;
    HostJournal& operator=(const HostJournal&) = delete;

    void add(const std::string& kind, const std::string& module, const std::string& name, const std::string& data,
             const std::string& reason = "");

    std::vector<Entry> entries() const;
    /// Entries of one kind, in order.
    std::vector<Entry> entries(const std::string& kind) const;
    const std::string& path() const { return _path; }

private:
    std::string _path;
    FILE* _file = nullptr;
    mutable std::mutex _mutex;
    std::vector<Entry> _entries;
};

}  // namespace vqhost
