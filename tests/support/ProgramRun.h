#pragma once
// Runs the built program as CI and the demos run it, in a child process:
//
//   <build>/varnokquiz --headless --fast --seed N --assets <baked pack>
//                      --writable DIR [--script FILE] [extra arguments...]
//
// (without --fast on real time; or in a window on an X display, without
// --headless and --fast), to its end (run, play) or in the background
// (start, startScript: a RunningProgram to wait for), so two copies, or a copy
// and the duel peer, can run side by side.
//
// from the run's folder (relative screenshot and dump paths land there), with
// stdout and stderr written to "<label>.stdout.txt" / "<label>.stderr.txt" in
// that folder. The test process's environment is passed on (sanitizer options,
// SDL's dummy audio driver), with LP_NUM_THREADS=1 added when it is not set.
//
//   app::testing::ProgramRun run(app::testing::freshScreenshotFolder("e2e/shop"));
//   const app::testing::ProgramResult r = run.play(app::testing::sourceScript("e2e", "shop.script"));
//   EXPECT_EQ(r.status, 0) << r.stderrText;
//   EXPECT_TRUE(r.problemLines().empty()) << r.describeProblems();
//   EXPECT_EQ(app::testing::readSave(run.writableDir()).at("coins").asInt(), 12);

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Value.h"

namespace app::testing {

struct ProgramResult {
    /// The exit status; -1 when the program did not exit by itself (a signal, an abort).
    int status = -1;
    std::string stderrText;
    std::vector<std::string> stderrLines;
    std::filesystem::path stdoutFile;
    std::filesystem::path stderrFile;

    /// Lines naming a missing file, picture or sound ("missing", "not found",
    /// "not registered", any case).
    std::vector<std::string> missingAssetLines() const;
    /// Error log lines ("[error] ...") and lines shouting "ERROR".
    std::vector<std::string> errorLines() const;
    /// Reports of the address, leak and undefined-behaviour sanitizers.
    std::vector<std::string> sanitizerLines() const;
    /// All three kinds, each line once, in stderr order.
    std::vector<std::string> problemLines() const;
    /// problemLines() joined for a failure message ("" when there are none).
    std::string describeProblems() const;
};

/// A child process started by ProgramRun::start (or for another program, such as
/// tools' duel_peer, by RunningProgram::start). Stopped (SIGTERM, then SIGKILL after
/// 10 s) when the object goes while it still runs.
class RunningProgram {
public:
    /// Starts argv (argv[0]: the binary's path) from folder with stdout and stderr in
    /// "<label>.stdout.txt" / "<label>.stderr.txt" there.
    /// windowed: the child gets exactly display as its X display (none when empty).
    static RunningProgram start(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                                const std::string& label, bool leakCheck = true, bool windowed = false,
                                const std::string& display = "");
    /// One that never started: its result says why.
    static RunningProgram failed(const std::string& why, const std::filesystem::path& folder,
                                 const std::string& label);

    RunningProgram(RunningProgram&& other) noexcept;
    RunningProgram& operator=(RunningProgram&& other) noexcept;
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram();

    pid_t pid() const { return _pid; }
    bool running();
    /// Waits until it ends.
    ProgramResult wait();
    /// Waits at most seconds; nullopt when it still runs.
    std::optional<ProgramResult> waitFor(double seconds);
    /// SIGTERM, then SIGKILL when it has not ended 10 s later; waits for it.
    void stop();
    /// What it has written on stdout so far.
    std::string stdoutText() const;

private:
    RunningProgram() = default;

    pid_t _pid = -1;
    std::filesystem::path _out;
    std::filesystem::path _err;
    std::optional<ProgramResult> _finished;
};

class ProgramRun {
public:
    /// folder: the run's working folder, made if missing (kept as it is otherwise).
    /// The writable folder defaults to folder/"data".
    explicit ProgramRun(std::filesystem::path folder);

    ProgramRun& setSeed(uint32_t seed);
    ProgramRun& setWritableDir(std::filesystem::path dir);
    /// In a sanitizer build the leak check at exit is on by default. The
    /// long GL play-throughs turn it off: with the renderer's threads still
    /// alive at exit, the leak checker's own tracer crashes on a loaded
    /// machine. The address and undefined-behaviour checks stay on, and the
    /// game's code is leak-checked by the in-process suites.
    ProgramRun& setLeakCheck(bool on);
    /// Runs windowed, in real time (without --headless and --fast), on that X
    /// display (":N"), or with no display at all when it is empty.
    ProgramRun& setWindowed(std::string display);
    /// Without --fast: frames take real time from the first on (two copies that
    /// duel must keep step with each other and with Redis).
    ProgramRun& setRealTime(bool on);

    const std::filesystem::path& folder() const { return _folder; }
    const std::filesystem::path& writableDir() const { return _writable; }
    /// The save file of the writable folder.
    std::filesystem::path savePath() const;

    /// Runs the program with the standard arguments, then extra ones; the
    /// output files are named after label ("run" when empty).
    ProgramResult run(const std::vector<std::string>& extraArguments, const std::string& label = "run") const;
    /// Runs a script (--script FILE); the output files are named after the script's file name.
    ProgramResult play(const std::filesystem::path& script, const std::vector<std::string>& extraArguments = {}) const;
    /// As run and play, without waiting for the end.
    RunningProgram start(const std::vector<std::string>& extraArguments, const std::string& label = "run") const;
    RunningProgram startScript(const std::filesystem::path& script,
                               const std::vector<std::string>& extraArguments = {}) const;

private:
    std::filesystem::path _folder;
    std::filesystem::path _writable;
    std::vector<std::string> _arguments(const std::vector<std::string>& extraArguments) const;

    uint32_t _seed = 7;
    bool _leakCheck = true;
    bool _realTime = false;
    bool _windowed = false;
    std::string _display;
};

/// The built program; an empty path when it has not been built.
std::filesystem::path programBinary();
/// A program of tools/ in the build folder ("duel_peer"); an empty path when it has not been built.
std::filesystem::path toolBinary(const std::string& name);
/// <source>/tests/<suite>/scripts/<name>.
std::filesystem::path sourceScript(const std::string& suite, const std::string& name);
/// <build>/test-screenshots/<relative>/ ("e2e/shop"), emptied and made afresh.
std::filesystem::path freshScreenshotFolder(const std::string& relative);

/// Width and height from a PNG's header; {0, 0} when the file is not a PNG.
std::pair<uint32_t, uint32_t> pngSize(const std::filesystem::path& path);

/// The store's save file in a writable folder, as the game wrote it ("__hash" included);
/// empty when there is none or it cannot be read.
engine::ValueMap readSave(const std::filesystem::path& writableDir);
/// Writes the store's save file into a writable folder through the game's own
/// Storage (settings read from the baked pack, so the digest is the one the
/// program trusts): the file's entries become exactly entries. Leaves the
/// test process's engine paths pointing at that folder. False when the file
/// could not be written.
bool writeSave(const std::filesystem::path& writableDir, const engine::ValueMap& entries);
/// An integer of the save, or fallback when the key is absent or not an integer.
int saveInt(const engine::ValueMap& save, const std::string& key, int fallback = -1);

/// Writes text to a file, making its folder; false when it cannot.
bool writeTextFile(const std::filesystem::path& path, const std::string& text);
/// A file's whole text ("" when it cannot be read).
std::string readTextFile(const std::filesystem::path& path);

}  // namespace app::testing
