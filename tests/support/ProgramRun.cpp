/*
 * Builds a command line, forks the game with its output sent to files, and turns its end into a
 * ProgramResult with the exit status and the stderr text. ProgramRun holds the options and hands
 * them to RunningProgram, which owns the child's id until it is reaped. Once the child has ended,
 * its result is kept in _finished, and later calls answer from that instead of waiting on the id
 * again. The free functions prepare and read what surrounds a run: scripts, screenshot folders,
 * save files and text files.
 */
#include "tests/support/ProgramRun.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "engine/io/FileUtils.h"
#include "engine/io/Plist.h"
#include "foundation/Settings.h"
#include "foundation/StartScene.h"
#include "foundation/Storage.h"

namespace app::testing {

namespace fs = std::filesystem;

namespace {

// writeSave() gives Storage::init the same store name, so the file it checks for is the one the
// store writes.
const std::string kSaveFileName = std::string(StartScene::kStoreName) + Storage::kFileExtension;
// The child leaves with this when it cannot open its output files, change folder or exec, so such
// a failure shows as status 127 and not as the -1 of a signal.
constexpr int kExecFailedStatus = 127;
// A program asked to stop gets this long to end by itself.
constexpr double kStopSeconds = 10.0;

std::string lowerCase(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for the negative values a
    // plain char can hold, such as bytes of UTF-8 text.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool contains(const std::string& line, const char* what) { return line.find(what) != std::string::npos; }

bool isMissingAssetLine(const std::string& line) {
    const std::string lower = lowerCase(line);
    return contains(lower, "missing") || contains(lower, "not found") || contains(lower, "not registered");
}

// Case counts here, unlike for missing assets: "ERROR: x" matches, while "0 errors" does not.
bool isErrorLine(const std::string& line) { return contains(line, "[error]") || contains(line, "ERROR"); }

bool isSanitizerLine(const std::string& line) {
    return contains(line, "runtime error") || contains(line, "AddressSanitizer") ||
           contains(line, "LeakSanitizer") || contains(line, "UndefinedBehaviorSanitizer");
}

// keep is a plain function pointer, so a lambda passed here, as in problemLines(), must capture
// nothing.
std::vector<std::string> linesWhere(const std::vector<std::string>& lines, bool (*keep)(const std::string&)) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (keep(line)) out.push_back(line);
    }
    return out;
}

// A final newline adds no empty line: "a\nb\n" gives two lines. Empty lines in the middle are
// kept.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

/// The test's environment, with Mesa's software rasteriser on one thread unless
/// the caller chose otherwise: its worker threads spin on idle cores and wait
/// on each other on busy ones, and ctest runs many programs side by side, so
/// one thread each costs the least CPU in all.
/// A windowed run gets exactly the display asked for (none when it is empty),
/// and, unless the test's environment names a session bus, one that cannot be
/// reached: with a display and no bus, the D-Bus client library under SDL
/// forks the program to launch a bus daemon, and under the address sanitizer
/// that fork of a many-threaded program now and then never gets to its exec.
std::vector<std::string> childEnvironment(bool leakCheck, bool windowed, const std::string& display) {
    std::vector<std::string> env;
    bool threadsSet = false;
    bool asanSet = false;
    bool busSet = false;
    for (char** e = environ; e && *e; ++e) {
        const std::string_view entry(*e);
        // Inherited displays are dropped even when display is empty. A Wayland entry left in place
        // could put the window somewhere other than the X display asked for.
        if (windowed && (entry.starts_with("DISPLAY=") || entry.starts_with("WAYLAND_DISPLAY="))) continue;
        env.emplace_back(*e);
        if (env.back().rfind("LP_NUM_THREADS=", 0) == 0) threadsSet = true;
        if (env.back().rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0) busSet = true;
        if (env.back().rfind("ASAN_OPTIONS=", 0) == 0) {
            asanSet = true;
            // Sanitizer options are separated by colons and a later one wins, so appending keeps
            // the test's own options and still overrides an earlier detect_leaks=1.
            if (!leakCheck) env.back() += ":detect_leaks=0";
        }
    }
    if (!threadsSet) env.emplace_back("LP_NUM_THREADS=1");
    if (!asanSet && !leakCheck) env.emplace_back("ASAN_OPTIONS=detect_leaks=0");
    if (windowed && !display.empty()) env.emplace_back("DISPLAY=" + display);
    // /dev/null is no folder, so nothing can ever listen there.
    if (windowed && !busSet) env.emplace_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/dev/null/no-session-bus");
    return env;
}

/// Starts argv from folder with stdout and stderr sent to the two files; the child's id or -1.
pid_t spawnChild(const std::vector<std::string>& argv, const fs::path& folder, const fs::path& out,
                 const fs::path& err, bool leakCheck, bool windowed, const std::string& display) {
    // The pointers borrow from argv and environment, which must stay alive until execve. Both
    // arrays are built before the fork because allocating in the child of a many-threaded process
    // can hang on a lock that another thread held.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::vector<std::string> environment = childEnvironment(leakCheck, windowed, display);
    std::vector<char*> envp;
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // fork copies unwritten stdio buffers, so they are emptied first and the child starts with no
    // pending output of the test.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The outputs are opened before chdir, so their relative paths count from the test's
        // folder. argv[0] is used after it, so a relative program path counts from the run's
        // folder. _exit skips the exit handlers and static destructors copied from the test
        // process.
        if (outFd < 0 || errFd < 0 || ::chdir(folder.c_str()) != 0) ::_exit(kExecFailedStatus);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        ::close(outFd);
        ::close(errFd);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(kExecFailedStatus);
    }
    return pid;
}

/// The exit status of a child that ended (-1 for a signal), or nullopt while it runs (block: wait for it).
std::optional<int> reapChild(pid_t pid, bool block) {
    int raw = 0;
    for (;;) {
        // With WNOHANG the call returns 0 while the child still runs; when blocking it does not,
        // so a blocking caller gets a value back.
        const pid_t done = ::waitpid(pid, &raw, block ? 0 : WNOHANG);
        // An exit with 3 gives 3; an end by SIGKILL or by abort gives -1. The child is reaped
        // here, so its id must not be waited on again.
        if (done == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        if (done == 0) return std::nullopt;
        // An interrupted wait is tried again. Another failure, such as no such child, counts as -1
        // so that callers do not loop for ever.
        if (errno != EINTR) return -1;
    }
}

// Call this after the child has ended, since stderr is read once, here. Stdout stays on disk and
// only its path is kept.
ProgramResult resultOf(int status, fs::path out, fs::path err) {
    ProgramResult result;
    result.status = status;
    result.stdoutFile = std::move(out);
    result.stderrFile = std::move(err);
    result.stderrText = readTextFile(result.stderrFile);
    result.stderrLines = splitLines(result.stderrText);
    return result;
}

}  // namespace

std::vector<std::string> ProgramResult::missingAssetLines() const { return linesWhere(stderrLines, isMissingAssetLine); }
std::vector<std::string> ProgramResult::errorLines() const { return linesWhere(stderrLines, isErrorLine); }
std::vector<std::string> ProgramResult::sanitizerLines() const { return linesWhere(stderrLines, isSanitizerLine); }

std::vector<std::string> ProgramResult::problemLines() const {
    // One pass with the three tests joined keeps a line such as "[error] texture not found" from
    // being listed twice, as adding up the separate lists would.
    return linesWhere(stderrLines, [](const std::string& line) {
        return isMissingAssetLine(line) || isErrorLine(line) || isSanitizerLine(line);
    });
}

std::string ProgramResult::describeProblems() const {
    std::string text;
    for (const std::string& line : problemLines()) text += line + "\n";
    return text;
}

// _writable is built from the member _folder, declared before it, because the parameter has been
// moved from. The writable folder itself is not made here.
ProgramRun::ProgramRun(fs::path folder) : _folder(std::move(folder)), _writable(_folder / "data") {
    std::error_code ec;
    fs::create_directories(_folder, ec);
}

ProgramRun& ProgramRun::setSeed(uint32_t seed) {
    _seed = seed;
    return *this;
}

ProgramRun& ProgramRun::setLeakCheck(bool on) {
    _leakCheck = on;
    return *this;
}

ProgramRun& ProgramRun::setWindowed(std::string display) {
    // This outranks setRealTime(): _arguments() leaves out both --headless and --fast for a
    // windowed run, whatever _realTime says.
    _windowed = true;
    _display = std::move(display);
    return *this;
}

ProgramRun& ProgramRun::setRealTime(bool on) {
    _realTime = on;
    return *this;
}

ProgramRun& ProgramRun::setWritableDir(fs::path dir) {
    _writable = std::move(dir);
    return *this;
}

fs::path ProgramRun::savePath() const { return _writable / kSaveFileName; }

std::vector<std::string> ProgramRun::_arguments(const std::vector<std::string>& extraArguments) const {
    std::vector<std::string> argv = {programBinary().string()};
    if (!_windowed) argv.push_back("--headless");
    if (!_windowed && !_realTime) argv.push_back("--fast");
    // The writable path is made absolute because the child runs from _folder: a relative
    // "out/data" would otherwise land inside the run's folder.
    const std::vector<std::string> standard = {"--seed", std::to_string(_seed), "--assets", VQ_ASSET_DIR,
                                               "--writable", fs::absolute(_writable).string()};
    argv.insert(argv.end(), standard.begin(), standard.end());
    argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());
    return argv;
}

ProgramResult ProgramRun::run(const std::vector<std::string>& extraArguments, const std::string& label) const {
    RunningProgram running = start(extraArguments, label);
    return running.wait();
}

RunningProgram ProgramRun::start(const std::vector<std::string>& extraArguments, const std::string& label) const {
    // A program that is not built becomes a finished result with status -1 and the reason as its
    // stderr, so run() and play() need no separate error path.
    if (programBinary().empty()) {
        return RunningProgram::failed("the program is not built: " + (fs::path(VQ_BINARY_DIR) / "varnokquiz").string(),
                                      _folder, label);
    }
    return RunningProgram::start(_arguments(extraArguments), _folder, label, _leakCheck, _windowed, _display);
}

RunningProgram ProgramRun::startScript(const fs::path& script, const std::vector<std::string>& extraArguments) const {
    // The script path is made absolute for the same change of folder. The label keeps the
    // extension, so "shop.script" writes "shop.script.stdout.txt".
    std::vector<std::string> arguments = {"--script", fs::absolute(script).string()};
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    return start(arguments, script.filename().string());
}

// --- a child process ------------------------------------------------------------------

RunningProgram RunningProgram::start(const std::vector<std::string>& argv, const fs::path& folder,
                                     const std::string& label, bool leakCheck, bool windowed,
                                     const std::string& display) {
    RunningProgram program;
    const std::string name = label.empty() ? "run" : label;
    program._out = folder / (name + ".stdout.txt");
    program._err = folder / (name + ".stderr.txt");
    std::error_code ec;
    // The folder must exist before the fork, as the child opens its output files there and then
    // moves into it.
    fs::create_directories(folder, ec);
    program._pid = spawnChild(argv, folder, program._out, program._err, leakCheck, windowed, display);
    // With no child to reap, the result is set at once. _finished then makes running(), wait() and
    // stop() leave the id alone.
    if (program._pid < 0) program._finished = resultOf(-1, program._out, program._err);
    return program;
}

RunningProgram RunningProgram::failed(const std::string& why, const fs::path& folder, const std::string& label) {
    RunningProgram program;
    const std::string name = label.empty() ? "run" : label;
    program._out = folder / (name + ".stdout.txt");
    program._err = folder / (name + ".stderr.txt");
    // status keeps its default of -1. The two output files are named but not created, so the
    // reason is stored directly in stderrText and stderrLines.
    ProgramResult result;
    result.stdoutFile = program._out;
    result.stderrFile = program._err;
    result.stderrText = why;
    result.stderrLines = {why};
    program._finished = result;
    return program;
}

// The source is left with -1, so its destructor's stop() does nothing instead of ending the child
// that now belongs to this object.
RunningProgram::RunningProgram(RunningProgram&& other) noexcept
    : _pid(std::exchange(other._pid, -1)),
      _out(std::move(other._out)),
      _err(std::move(other._err)),
      _finished(std::move(other._finished)) {}

RunningProgram& RunningProgram::operator=(RunningProgram&& other) noexcept {
    if (this != &other) {
        // The child held so far is ended and reaped before its id is overwritten; otherwise it
        // would run on with no owner. This can take the full stop time.
        stop();
        _pid = std::exchange(other._pid, -1);
        _out = std::move(other._out);
        _err = std::move(other._err);
        _finished = std::move(other._finished);
    }
    return *this;
}

RunningProgram::~RunningProgram() { stop(); }

// More than a query: the call that finds the child ended also reaps it and stores the result.
// Later calls return at the first test, which matters because the system may give the id to
// another process.
bool RunningProgram::running() {
    if (_finished || _pid <= 0) return false;
    if (const std::optional<int> status = reapChild(_pid, false)) {
        _finished = resultOf(*status, _out, _err);
        return false;
    }
    return true;
}

ProgramResult RunningProgram::wait() {
    // The dereference relies on a blocking reapChild() returning a value. An object with neither a
    // child nor a result gives a default ProgramResult, whose status is -1.
    if (!_finished && _pid > 0) _finished = resultOf(*reapChild(_pid, true), _out, _err);
    return _finished ? *_finished : ProgramResult{};
}

std::optional<ProgramResult> RunningProgram::waitFor(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The child is checked before the clock, so one that has already ended gives its result even
    // for 0 seconds. running() has filled _finished by the time the loop ends. The pause of 20 ms
    // is also about how late an end may be noticed.
    while (running()) {
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return _finished;
}

void RunningProgram::stop() {
    if (_finished || _pid <= 0) return;
    // running() reaps a child that has just ended by itself, so no signal goes to an id that is no
    // longer ours.
    if (running()) {
        ::kill(_pid, SIGTERM);
        // A child that obeys SIGTERM is reaped inside waitFor(). SIGKILL cannot be caught or
        // ignored, so the wait() below then has an end to collect.
        if (!waitFor(kStopSeconds)) ::kill(_pid, SIGKILL);
    }
    wait();
}

// Works while the child runs, but shows just what it has flushed to the file by then.
std::string RunningProgram::stdoutText() const { return readTextFile(_out); }

ProgramResult ProgramRun::play(const fs::path& script, const std::vector<std::string>& extraArguments) const {
    RunningProgram running = startScript(script, extraArguments);
    return running.wait();
}

fs::path programBinary() {
    const fs::path binary = fs::path(VQ_BINARY_DIR) / "varnokquiz";
    std::error_code ec;
    // The empty path is the sign ProgramRun::start() tests for. The error code overload makes an
    // unreadable folder count as not built instead of throwing.
    return fs::exists(binary, ec) ? binary : fs::path();
}

fs::path toolBinary(const std::string& name) {
    const fs::path binary = fs::path(VQ_BINARY_DIR) / name;
    std::error_code ec;
    return fs::exists(binary, ec) ? binary : fs::path();
}

fs::path sourceScript(const std::string& suite, const std::string& name) {
    return fs::path(VQ_SOURCE_DIR) / "tests" / suite / "scripts" / name;
}

fs::path freshScreenshotFolder(const std::string& relative) {
    const fs::path folder = fs::path(VQ_BINARY_DIR) / "test-screenshots" / relative;
    std::error_code ec;
    // Pictures left by an earlier run must go, or a test could accept an old screenshot that this
    // run failed to write.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    return folder;
}

std::pair<uint32_t, uint32_t> pngSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A PNG starts with 8 bytes of signature, then 8 of chunk length and type, then width and
    // height of 4 bytes each, so 24 bytes reach far enough. A shorter file fails the read and
    // gives {0, 0}.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!in || !std::equal(signature, signature + 8, header)) return {0, 0};
    // PNG numbers have the highest byte first: 00 00 02 80 gives 2 * 256 + 128 = 640. The casts
    // come before the shifts so that a high byte is not shifted into the sign of an int.
    auto be32 = [&](int at) {
        return (uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) | (uint32_t(header[at + 2]) << 8) |
               uint32_t(header[at + 3]);
    };
    return {be32(16), be32(20)};
}

engine::ValueMap readSave(const fs::path& writableDir) {
    const fs::path path = writableDir / kSaveFileName;
    std::error_code ec;
    if (!fs::exists(path, ec)) return {};
    return engine::Plist::readFile(path.string());
}

bool writeSave(const fs::path& writableDir, const engine::ValueMap& entries) {
    std::error_code ec;
    fs::create_directories(writableDir, ec);
    // The old file goes first, so its entries cannot mix with the new ones, and a file found at
    // the end was made by this call.
    fs::remove(writableDir / kSaveFileName, ec);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // The engine's paths must be set before the settings are loaded from the pack and before the
    // store starts in the writable folder.
    files->setSearchRoot(VQ_ASSET_DIR);
    files->setWritablePath(fs::absolute(writableDir).string());
    Settings::load();
    Storage::init(StartScene::kStoreName);
    bool written = true;
    for (const auto& [key, value] : entries) {
        if (value.getType() == engine::Value::Type::STRING) {
            // The write stands left of &&, so it runs even after an earlier one failed: the
            // remaining entries are still written and the result stays false.
            written = Storage::write(key, value.asString()) && written;
        } else {
            // Values of other types than string go through asInt(), so a bool is stored as an
            // integer.
            written = Storage::write(key, value.asInt()) && written;
        }
    }
    return written && fs::exists(writableDir / kSaveFileName, ec);
}

int saveInt(const engine::ValueMap& save, const std::string& key, int fallback) {
    const auto it = save.find(key);
    if (it == save.end() || it->second.getType() != engine::Value::Type::INTEGER) return fallback;
    return it->second.asInt();
}

bool writeTextFile(const fs::path& path, const std::string& text) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The stream buffers its text, so a full disk may show only at the flush. A file that could
    // not be opened has already failed and gives false here too.
    return static_cast<bool>(out.flush());
}

std::string readTextFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    // A file that is empty or did not open puts nothing in the stream, and str() is then "".
    text << in.rdbuf();
    return text.str();
}

}  // namespace app::testing
