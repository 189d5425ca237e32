/*
 * Runs a private Xvfb server as a child process and works its windows by running command-line X
 * tools. start() learns the display number through a pipe and stores it in _display; _tool() then
 * runs a tool with that DISPLAY and collects its output, which findWindow, click, key and capture
 * build on. An empty _display makes _tool() refuse, so these calls fail before start() and after
 * stop(). Window pictures come back as raw dump bytes that readXwd() checks and converts to RGBA.
 */
#include "tests/support/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <thread>

namespace app::testing {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The child's exit status when exec fails. Being non-zero, it makes _tool() report a failure like
// any other.
constexpr int kExecFailedStatus = 127;
constexpr auto kServerStartLimit = std::chrono::seconds(30);
constexpr auto kServerStopLimit = std::chrono::seconds(5);
constexpr auto kRetryPause = std::chrono::milliseconds(100);

/// The program's full path from PATH; empty when it is not installed.
std::string findTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // An empty entry in PATH stands for the current folder, as it does in a shell.
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return "";
}

/// The test's environment with DISPLAY set to display (built before forking:
/// between fork and exec only async-signal-safe calls are allowed).
std::vector<std::string> environmentFor(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        // The inherited DISPLAY is dropped even when display is empty, so a child cannot reach the
        // desktop of whoever runs the tests.
        if (!std::string_view(*e).starts_with("DISPLAY=")) env.emplace_back(*e);
    }
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
}

// The result points into strings, which must stay alive and unchanged while it is used. The
// closing null is how execve finds the end of a list.
std::vector<char*> pointers(const std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (const std::string& s : strings) out.push_back(const_cast<char*>(s.c_str()));
    out.push_back(nullptr);
    return out;
}

/// Starts argv[0] (a full path) with stdin and stderr on /dev/null and stdout
/// on outFd (or /dev/null when -1); keepFd stays open in the child.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int outFd,
            int keepFd = -1) {
    std::vector<char*> args = pointers(argv);
    std::vector<char*> envp = pointers(environment);
    const pid_t pid = ::fork();
    // The parent leaves here with the child's id, or with -1 when fork failed. Everything below
    // runs in the child alone, which must end in exec or _exit and never return into the test's
    // code.
    if (pid != 0) return pid;
    const int null = ::open("/dev/null", O_RDWR);
    if (null < 0) ::_exit(kExecFailedStatus);
    ::dup2(null, STDIN_FILENO);
    ::dup2(outFd >= 0 ? outFd : null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    // Drops descriptors inherited from the test, including the originals just duplicated onto 0 to
    // 2. A leftover write end of a pipe would keep its reader from seeing the end of the data.
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) {
        if (fd != keepFd) ::close(fd);
    }
    ::execve(args[0], args.data(), envp.data());
    ::_exit(kExecFailedStatus);
}

// The exit status, or -1 when the child was ended by a signal or cannot be waited for. A wait
// interrupted by a signal is simply repeated.
int waitForExit(pid_t pid) {
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

uint32_t bigEndian32(const uint8_t* p) {
    // The bytes are widened before shifting, since a byte of 128 or more shifted by 24 would not
    // fit a signed int.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

/// The 8-bit value of a colour channel under its mask.
uint8_t channel(uint32_t pixel, uint32_t mask) {
    // Counting the trailing zeros of 0 is undefined, so an absent channel returns early. Otherwise
    // the value is scaled to the mask's full range: under mask 0xf800, top is 31, so 31 gives 255
    // and 16 gives 131.
    if (mask == 0) return 0;
    const int shift = __builtin_ctz(mask);
    const uint32_t top = mask >> shift;
    return uint8_t(((pixel & mask) >> shift) * 255u / top);
}

}  // namespace

XServer::~XServer() { stop(); }

bool XServer::start(int width, int height) {
    // Ends a server from an earlier start(), so the object owns at most one process.
    stop();
    const std::string xvfb = findTool("Xvfb");
    if (xvfb.empty()) {
        _error = "Xvfb is not installed (scripts/setup installs it)";
        return false;
    }
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        _error = std::string("no pipe for Xvfb: ") + std::strerror(errno);
        return false;
    }
    // -displayfd: the server takes the first free display number and writes it there.
    const std::vector<std::string> argv = {xvfb, "-displayfd", std::to_string(pipeFds[1]), "-screen", "0",
                                           std::to_string(width) + "x" + std::to_string(height) + "x24",
                                           "-nolisten", "tcp", "-noreset"};
    // The write end must stay open in the child under the same number, because the arguments name
    // it. The parent closes its own copy straight afterwards; otherwise the read below would not
    // see end of file if Xvfb quit early.
    _pid = spawn(argv, environmentFor(""), -1, pipeFds[1]);
    ::close(pipeFds[1]);
    if (_pid < 0) {
        ::close(pipeFds[0]);
        _error = "Xvfb could not be started";
        return false;
    }
    std::string number;
    const auto deadline = Clock::now() + kServerStartLimit;
    // The number may arrive in pieces, so reading goes on until the newline that completes it, the
    // end of the pipe or the deadline.
    while (number.find('\n') == std::string::npos && Clock::now() < deadline) {
        pollfd ready{pipeFds[0], POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The wait is at least 1 ms, as a negative timeout would make poll block without limit. A
        // timeout or an interrupted wait returns to the loop's deadline test.
        if (::poll(&ready, 1, int(std::max<long>(1, left.count()))) <= 0) continue;
        char buffer[32];
        const ssize_t got = ::read(pipeFds[0], buffer, sizeof(buffer));
        if (got <= 0) break;
        number.append(buffer, size_t(got));
    }
    ::close(pipeFds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    // Only plain digits are accepted, so "99" and a newline become display ":99", while an empty
    // or garbled answer stops the child again.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        stop();
        _error = "Xvfb did not say which display it took";
        return false;
    }
    _display = ":" + number;
    return true;
}

void XServer::stop() {
    // The guard matters: kill with -1 would signal every process the user may signal.
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        const auto deadline = Clock::now() + kServerStopLimit;
        int raw = 0;
        // With WNOHANG, 0 means the child is still running. Another result ends the loop, and
        // waiting also reaps the child so that no zombie remains. Once the limit has passed,
        // SIGKILL follows, and a blocking wait is then enough.
        while (::waitpid(_pid, &raw, WNOHANG) == 0) {
            if (Clock::now() >= deadline) {
                ::kill(_pid, SIGKILL);
                ::waitpid(_pid, &raw, 0);
                break;
            }
            std::this_thread::sleep_for(kRetryPause);
        }
    }
    // Makes a second stop() harmless and keeps _tool() from addressing a display that is gone.
    _pid = -1;
    _display.clear();
}

std::optional<std::string> XServer::_tool(const std::vector<std::string>& argv) const {
    if (_display.empty() || argv.empty()) return std::nullopt;
    std::vector<std::string> command = argv;
    // execve does not search PATH, so the name is replaced by the full path first.
    command[0] = findTool(argv[0]);
    if (command[0].empty()) return std::nullopt;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return std::nullopt;
    const pid_t pid = spawn(command, environmentFor(_display), pipeFds[1]);
    ::close(pipeFds[1]);
    std::string output;
    char buffer[4096];
    ssize_t got = 0;
    // The output is read to its end before waiting for the exit. In the other order, a tool
    // writing more than the pipe holds, such as a window picture, would block while this side
    // waited for it.
    while (pid > 0 && ((got = ::read(pipeFds[0], buffer, sizeof(buffer))) > 0 || (got < 0 && errno == EINTR))) {
        if (got > 0) output.append(buffer, size_t(got));
    }
    ::close(pipeFds[0]);
    if (pid < 0 || waitForExit(pid) != 0) return std::nullopt;
    return output;
}

std::optional<XWindow> XServer::findWindow(const std::string& title, double seconds) const {
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    // The search runs at least once, even when seconds is 0.
    do {
        const std::optional<std::string> ids = _tool({"xdotool", "search", "--onlyvisible", "--name", title});
        std::istringstream lines(ids.value_or(""));
        XWindow window;
        // Only the first id listed is used.
        if (std::getline(lines, window.id) && !window.id.empty()) {
            const std::optional<std::string> shape = _tool({"xdotool", "getwindowgeometry", "--shell", window.id});
            std::istringstream values(shape.value_or(""));
            std::string line;
            while (std::getline(values, line)) {
                // The offsets skip the prefixes: "WIDTH=" has 6 characters and "HEIGHT=" 7, so
                // "WIDTH=720" gives 720.
                if (line.starts_with("WIDTH=")) window.width = std::atoi(line.c_str() + 6);
                if (line.starts_with("HEIGHT=")) window.height = std::atoi(line.c_str() + 7);
            }
            // Without a usable size, as when the window vanished between the two calls, the search
            // starts over after a pause.
            if (window.width > 0 && window.height > 0) return window;
        }
        std::this_thread::sleep_for(kRetryPause);
    } while (Clock::now() < deadline);
    return std::nullopt;
}

bool XServer::click(const XWindow& window, int x, int y) const {
    return _tool({"xdotool", "mousemove", "--window", window.id, std::to_string(x), std::to_string(y), "click",
                  "1"})
        .has_value();
}

bool XServer::key(const XWindow& window, const std::string& name) const {
    return _tool({"xdotool", "key", "--window", window.id, name}).has_value();
}

bool XServer::capture(const XWindow& window, XPicture& picture) const {
    const std::optional<std::string> dump = _tool({"xwd", "-id", window.id, "-silent"});
    if (!dump) return false;
    return readXwd(std::vector<uint8_t>(dump->begin(), dump->end()), picture);
}

bool readXwd(const std::vector<uint8_t>& bytes, XPicture& picture) {
    // The header: 25 big-endian 32-bit fields, then the window's name up to headerSize.
    constexpr size_t kFields = 25;
    if (bytes.size() < kFields * 4) return false;
    uint32_t field[kFields];
    for (size_t i = 0; i < kFields; ++i) field[i] = bigEndian32(bytes.data() + 4 * i);
    const uint32_t headerSize = field[0], format = field[2], width = field[4], height = field[5];
    const uint32_t byteOrder = field[7], bitsPerPixel = field[11], bytesPerLine = field[12];
    const uint32_t redMask = field[14], greenMask = field[15], blueMask = field[16], colours = field[19];
    constexpr uint32_t kZPixmap = 2;
    constexpr uint32_t kColourEntryBytes = 12;
    constexpr uint32_t kMaxSide = 16384;
    // The side limit keeps the 32-bit product small: 16384 * 4 is 65536. A line may be longer than
    // its pixels because rows can be padded, but not shorter.
    if (format != kZPixmap || (bitsPerPixel != 24 && bitsPerPixel != 32) || width == 0 || height == 0 ||
        width > kMaxSide || height > kMaxSide || bytesPerLine < width * (bitsPerPixel / 8)) {
        return false;
    }
    // Pixels begin after the header and the colour table: a header of 107 bytes and 256 entries
    // put them at 107 + 3072 = 3179. The 64-bit sums keep large field values from wrapping past
    // the size check.
    const uint64_t start = uint64_t(headerSize) + uint64_t(colours) * kColourEntryBytes;
    if (start + uint64_t(bytesPerLine) * height > bytes.size()) return false;

    const uint32_t pixelBytes = bitsPerPixel / 8;
    // The picture is first touched here, after the checks, so a rejected dump leaves the caller's
    // picture as it was.
    picture.width = int(width);
    picture.height = int(height);
    // Filling with 255 makes the alpha bytes opaque; the loop writes only red, green and blue.
    picture.rgba.assign(size_t(width) * height * 4, 255);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = bytes.data() + start + uint64_t(y) * bytesPerLine;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + x * pixelBytes;
            // Joins the pixel's bytes into one number so that the masks apply in either byte
            // order. With order 0, the bytes 56 34 12 00 (hex) become 0x00123456, and a red mask
            // of 0xff0000 then yields 0x12.
            uint32_t pixel = 0;
            for (uint32_t b = 0; b < pixelBytes; ++b) {
                // Byte order 0: least significant byte first.
                const uint32_t shift = byteOrder == 0 ? 8 * b : 8 * (pixelBytes - 1 - b);
                pixel |= uint32_t(p[b]) << shift;
            }
            uint8_t* out = &picture.rgba[(size_t(y) * width + x) * 4];
            out[0] = channel(pixel, redMask);
            out[1] = channel(pixel, greenMask);
            out[2] = channel(pixel, blueMask);
        }
    }
    return true;
}

}  // namespace app::testing
