/*
 * Reads and appends to files through POSIX calls, turning away anything that is not a regular
 * file. Both opening functions examine the open descriptor with fstat, not the path, so the check
 * and the later use concern the same file. readHostFile does its whole job in one call, while
 * openHostFileForAppend hands over a descriptor that writeAllToHostFile fills and the caller must
 * close. writeAllToHostFile logs nothing and leaves the warning to its caller.
 */
#include "host/HostFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/Log.h"

namespace vqhost {

namespace {
constexpr mode_t kFileMode = 0644;

const char* kindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}
}  // namespace

bool readHostFile(const std::string& path, size_t maxBytes, std::string& out) {
    out.clear();
    // Not blocking: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno != ENOENT) VQ_WARN("Host file '%s' cannot be read: %s.", path.c_str(), std::strerror(errno));
        return false;
    }
    // Zeroed so that kindOf has a defined mode to read even when fstat fails; it then answers "not
    // a regular file".
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        VQ_WARN("Host file '%s' is %s; ignored.", path.c_str(), kindOf(st.st_mode));
        ::close(fd);
        return false;
    }
    // Read to the cap and one byte beyond, whatever the size claims (a file may grow while read).
    std::string data;
    char buffer[16 * 1024];
    bool ok = true;
    // At exactly maxBytes the loop goes round once more: with a cap of 65536, four full reads
    // reach it, and the fifth either finds the end or proves the file too large. The excess is at
    // most one buffer.
    while (data.size() <= maxBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    // Saved at once, since close may change errno before the warning uses it.
    const int readErrno = errno;
    ::close(fd);
    if (!ok) {
        VQ_WARN("Host file '%s' cannot be read: %s.", path.c_str(), std::strerror(readErrno));
        return false;
    }
    if (data.size() > maxBytes) {
        VQ_WARN("Host file '%s' is larger than %zu bytes; ignored.", path.c_str(), maxBytes);
        return false;
    }
    // Filled only on success, so out stays empty on every failure.
    out.swap(data);
    return true;
}

int openHostFileForAppend(const std::string& path, size_t& sizeOut) {
    sizeOut = 0;
    // O_NOFOLLOW makes a link at that name fail with ELOOP. O_NONBLOCK makes a FIFO without a
    // reader fail instead of waiting. O_APPEND puts each write at the current end of the file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                          kFileMode);
    if (fd < 0) {
        if (errno == ELOOP) {
            VQ_WARN("Host file '%s' is a link; nothing is written through it.", path.c_str());
        } else {
            VQ_WARN("Host file '%s' cannot be opened for writing: %s.", path.c_str(), std::strerror(errno));
        }
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        VQ_WARN("Host file '%s' is %s; nothing is written to it.", path.c_str(), kindOf(st.st_mode));
        ::close(fd);
        return -1;
    }
    sizeOut = static_cast<size_t>(st.st_size);
    return fd;
}

bool writeAllToHostFile(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        // write may take less than it is offered: if 60 of 100 bytes go out, the next round offers
        // the other 40.
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or the loop could spin without progress.
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace vqhost
