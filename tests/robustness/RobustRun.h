#pragma once
// Robustness runs: the built program played headless through a script against
// a prepared writable folder (and, where a test breaks assets, its own copy of
// the baked asset folder), then its exit status, its log and the save file it
// leaves are checked.
//
// Each test gets a clean folder <build>/test-output/robustness/<Suite>.<Test>/
// with "data/" (the writable folder) and, on request, "assets/". The program
// runs in a 180x320 frame at 80 dpi: every frame is drawn through headless
// GL, and a sixteenth of the phone's pixels keeps the sanitizer build quick.
// Scripts therefore tap nodes by name, or points of that frame.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ProgramRun.h"

namespace robust {

namespace fs = std::filesystem;

/// Frame of every run, in pixels.
constexpr int kFrameWidth = 180;
constexpr int kFrameHeight = 320;
constexpr int kFrameDpi = 80;
/// Name of the store the game opens, and its save file in the writable folder.
constexpr const char* kStoreName = "varnokQuiz";
constexpr const char* kSaveFileName = "varnokQuiz.gamedata";
constexpr const char* kRejectedFileName = "varnokQuiz.gamedata.rejected";

/// A run's exit status and log (stderr, with its lines and sanitizer reports).
using RunResult = app::testing::ProgramResult;

/// What the player owns, as the save file holds it.
struct Profile {
    int coins = 0;
    int xp = 0;
    int energy = 0;
    int maxEnergy = 0;
    /// "shopitem_" + id -> stored value, for every item key present.
    std::map<int, int> items;
    /// "av_hat", "av_face", "av_body", "av_other" (-1: nothing worn).
    int hat = -1, face = -1, body = -1, other = -1;

    bool operator==(const Profile&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Profile& profile);

/// Save files written and read in-process through the game's own store, with
/// the digest constant of the baked settings, so they are exactly what the
/// program writes and trusts.
class SaveFile {
public:
    /// Writes a trusted save into folder: the first-run keys a played profile
    /// has, the profile's values, and extra keys (integers) on top.
    static void write(const fs::path& folder, const Profile& profile,
                      const std::map<std::string, int>& extra = {});
    /// Reads the save in folder. False when it is missing or not trusted (the
    /// store then also keeps a ".rejected" copy, as the game would).
    static bool read(const fs::path& folder, Profile& profile);
    /// A live integer of the save in folder (the default when absent or untrusted).
    static int readInt(const fs::path& folder, const std::string& key, int defaultValue);
    /// Every key of the trusted save in folder (empty when untrusted).
    static std::vector<std::string> keys(const fs::path& folder);

private:
    static void _open(const fs::path& folder);
};

/// A played profile above the first levels: coins, experience, energy, three
/// owned items of which two are worn.
Profile veteranProfile();
/// Store keys that end the first-start tutorial and keep the lobby's one-off
/// tutorials and teasers out of a run's way.
std::map<std::string, int> quietLobbyKeys();

class RobustRunTest : public ::testing::Test {
protected:
    void SetUp() override;

    /// The test's folder, its writable folder and its asset folder.
    const fs::path& dir() const { return _dir; }
    fs::path data() const { return _dir / "data"; }
    fs::path savePath() const { return data() / kSaveFileName; }
    /// Copies the baked asset folder into the test's folder; later runs use the copy.
    fs::path copyAssets();

    /// Writes host.conf in the writable folder.
    void writeHostConfig(const std::string& text);

    /// Plays tests/robustness/scripts/<script> with the given seed.
    RunResult play(const std::string& script, unsigned seed = 7);
    /// Plays a script made by the test (written into the test's folder as name).
    RunResult playText(const std::string& name, const std::string& text, unsigned seed = 7);

    /// Status 0 and no sanitizer report.
    static void expectCleanRun(const RunResult& run);
    /// The log (stderr) holds a line that contains every one of the parts.
    static void expectLogLine(const RunResult& run, std::initializer_list<std::string> parts);

private:
    fs::path _dir;
    fs::path _assets;
};

}  // namespace robust
