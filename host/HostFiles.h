#pragma once
// How the desktop host opens its own files in the writable folder (host.conf,
// the notification store, the install record, the game-services files, the
// journal and the record of opened pages). Anyone can put something else
// under those names: a FIFO would hang the start, a link to /dev/zero would
// be read until memory runs out, and a link to a file elsewhere would be
// appended to. So only regular files are read, and at most a cap of bytes;
// and appends never follow a link. Every refusal is one warning naming the
// file and why; a missing file is not one.

#include <cstddef>
#include <string>

namespace vqhost {

/// Far above what the host writes into its small files (host.conf, the
/// install record), and far below what would hurt to read.
constexpr size_t kMaxSmallHostFileBytes = 64 * 1024;
/// The host's record files (notifications, leaderboards, achievements,
/// snapshots), which hold texts the game sends.
constexpr size_t kMaxRecordHostFileBytes = 4 * 1024 * 1024;
/// A share picture copied into the shares folder (a frame-sized PNG is a few MiB at most).
constexpr size_t kMaxPictureHostFileBytes = 64 * 1024 * 1024;

/// The whole file at path into out. False and out empty when it is missing
/// (silently), not a regular file, larger than maxBytes or unreadable (with a warning).
bool readHostFile(const std::string& path, size_t maxBytes, std::string& out);

/// Opens path for appending, creating it: a regular file only, never through
/// a link at that name. The descriptor (close it), or -1 with a warning.
/// sizeOut receives the file's size at opening.
int openHostFileForAppend(const std::string& path, size_t& sizeOut);

/// Writes all of text to an open descriptor; false on an error (errno kept).
bool writeAllToHostFile(int fd, const std::string& text);

}  // namespace vqhost
