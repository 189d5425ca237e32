#pragma once
// The desktop host's journal: every command it accepted or refused, every
// event it delivered or held back, and what its services did, one JSON object
// per line in "host_journal.jsonl" (appended, written per line), and the
// latest lines kept in memory for tests. Thread-safe: the worker thread
// journals the events it delivers.
//
// Line shape: {"seq":N,"time":<wall seconds>,"kind":"<kind>","module":"…",
// "name":"…","data":"…"[,"reason":"…"]}
//
// Bounded in a long session: when the file would grow past Limits::fileBytes
// it is renamed to "host_journal.1.jsonl" (replacing the one before) and a
// fresh file begins, so the two never take more than twice that on disk; in
// memory only the last Limits::memoryEntries entries stay, and fewer when
// they hold more than Limits::memoryBytes of text. Each is said once in the
// log. The journal is never written through a link, into a FIFO or a device
// (HostFiles.h); a file that cannot be written leaves the journal in memory.

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace vqhost {

class HostJournal {
public:
    static constexpr const char* FILE_NAME = "host_journal.jsonl";
    /// What the journal file becomes when it is full.
    static constexpr const char* OLDER_FILE_NAME = "host_journal.1.jsonl";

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

    struct Limits {
        /// A journal file is closed and set aside past this size.
        size_t fileBytes = 16 * 1024 * 1024;
        /// Entries kept in memory, the latest.
        size_t memoryEntries = 20000;
        /// Text of the entries kept in memory.
        size_t memoryBytes = 32 * 1024 * 1024;
    };

    /// path: the journal file ("" keeps the journal in memory only).
    explicit HostJournal(const std::string& path);
    HostJournal(const std::string& path, const Limits& limits);
    ~HostJournal();
    HostJournal(const HostJournal&) = delete;
    HostJournal& operator=(const HostJournal&) = delete;

    void add(const std::string& kind, const std::string& module, const std::string& name, const std::string& data,
             const std::string& reason = "");

    /// The entries kept in memory, oldest first.
    std::vector<Entry> entries() const;
    /// Entries of one kind, in order.
    std::vector<Entry> entries(const std::string& kind) const;
    /// Entries journaled since the start, kept or not.
    size_t count() const;
    const std::string& path() const { return _path; }

private:
    void _open();
    void _closeFile();
    void _writeLine(const std::string& line);
    void _keep(Entry entry);

    std::string _path;
    Limits _limits;
    int _fd = -1;
    size_t _fileBytes = 0;
    mutable std::mutex _mutex;
    std::deque<Entry> _entries;
    size_t _keptBytes = 0;
    size_t _count = 0;
    bool _toldTrimmed = false;
};

}  // namespace vqhost
