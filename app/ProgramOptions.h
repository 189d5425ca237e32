#pragma once
// The command line of the desktop program.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct ProgramOptions {
    /// Frame in pixels and screen density (a phone: 720 × 1280 at 320 dpi).
    int frameWidth = 720;
    int frameHeight = 1280;
    float dpi = 320.f;
    /// Render offscreen, show no window.
    bool headless = false;
    /// Player data folder; empty: the user's data folder for the game.
    std::string writableDir;
    /// Asset root; empty: the baked "assets" folder next to the executable.
    std::string assetDir;
    std::optional<uint32_t> seed;
    /// Stop after this many frames; 0 = no limit.
    uint64_t frames = 0;
    /// Virtual time: every frame advances the clock 1/60 s without waiting.
    bool fast = false;
    /// PNG written of the last frame at exit.
    std::string screenshotFile;
    std::string scriptFile;
    /// Game services: "local" or "redis://HOST:PORT[/PREFIX]"; empty: as host.conf says (else local).
    std::string services;
    /// This device's player on the redis services, and the player "invite friends" invites;
    /// empty: as host.conf says.
    std::string player;
    std::string invite;
    /// Timing lines (start-up time) on stderr.
    bool verbose = false;
    /// Run the engine's node demo instead of the game.
    bool demo = false;
    bool help = false;
};

/// Parses argv; false with a message for unknown options and bad values.
bool parseProgramOptions(int argc, const char* const* argv, ProgramOptions& options, std::string& error);
/// The host settings the options give ("services=…", "player=…", "invite=…"); they win over host.conf.
std::vector<std::string> hostSettings(const ProgramOptions& options);
std::string programUsage(const std::string& programName);

/// $XDG_DATA_HOME/varnokquiz, else ~/.local/share/varnokquiz, else ./varnokquiz-data.
std::string defaultWritableDir();
/// The "assets" folder next to the running executable.
std::string defaultAssetDir();

}  // namespace app
