/*
 * Turns the command line into a ProgramOptions and supplies the help text, the default folders and
 * the settings passed on to the host. Parsing walks argv once from left to right and stops at the
 * first argument it cannot use, with one message in error. Values go straight into the caller's
 * struct, so after a failure it still holds what came before the bad argument. Parsing fills in no
 * default folders: an empty folder field stays empty, and the two default functions are called
 * separately.
 */
#include "app/ProgramOptions.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "host/RedisAddress.h"
#include "host/RedisKeys.h"

namespace app {

namespace {

// Both sides at the limit give 8192 × 8192 = 67,108,864 pixels, which still fits an int, as does
// each side after the casts in parseFrameSize.
constexpr int kMaxFrameSide = 8192;
// Both ends are allowed. The --dpi message spells out 50 and 1000 by hand, so change it together
// with these.
constexpr float kMinDpi = 50.f;
constexpr float kMaxDpi = 1000.f;

// strtoull accepts a leading minus and wraps the value ("-1" would become the largest number), so
// a sign in front is refused first. On failure out keeps its old value.
bool parseUnsigned(const std::string& text, unsigned long long max, unsigned long long& out) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    // strtoull reports overflow through errno but never clears it; a value left by an earlier call
    // would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    // end reaches the terminator only if the whole text was used: "12px" stops at the p and is
    // refused.
    if (errno != 0 || *end != '\0' || value > max) return false;
    out = value;
    return true;
}

// Cuts at the first x: "720x1280" gives "720" and "1280". In "720x1280x2" the second part is
// "1280x2", which is no number, and "x1280" fails on its empty first part.
bool parseFrameSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    unsigned long long w = 0, h = 0;
    if (!parseUnsigned(text.substr(0, x), kMaxFrameSide, w) || !parseUnsigned(text.substr(x + 1), kMaxFrameSide, h)) {
        return false;
    }
    // parseUnsigned checks only the upper limit, so zero is caught here. The outputs are written
    // last, and a refused size leaves both as they were.
    if (w == 0 || h == 0) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

// A repeated option overwrites the earlier one. --help does not end the loop, so a bad argument
// after it still fails.
bool parseProgramOptions(int argc, const char* const* argv, ProgramOptions& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next word whatever it looks like and moves i past it: in "--seed --fast" the
        // seed text is "--fast", which then fails as a number.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--fast") {
            options.fast = true;
        } else if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--size") {
            if (!value(v)) return false;
            if (!parseFrameSize(v, options.frameWidth, options.frameHeight)) {
                error = "--size needs WIDTHxHEIGHT in pixels (1 to " + std::to_string(kMaxFrameSide) + "), got '" + v + "'";
                return false;
            }
        } else if (arg == "--dpi") {
            if (!value(v)) return false;
            char* end = nullptr;
            const float dpi = std::strtof(v.c_str(), &end);
            // strtof reads "nan" as a number, and every comparison with it is false; asking for
            // "not in range" therefore refuses it, where testing for "below or above" would let it
            // through. The empty text needs its own test because end then already points at the
            // terminator.
            if (v.empty() || *end != '\0' || !(dpi >= kMinDpi && dpi <= kMaxDpi)) {
                error = "--dpi needs a number from 50 to 1000, got '" + v + "'";
                return false;
            }
            options.dpi = dpi;
        } else if (arg == "--writable") {
            if (!value(options.writableDir)) return false;
            // An empty folder name stands for the default in ProgramOptions, so an explicit empty
            // value is refused here instead of quietly choosing it.
            if (options.writableDir.empty()) {
                error = "--writable needs a folder, got ''";
                return false;
            }
        } else if (arg == "--assets") {
            if (!value(options.assetDir)) return false;
        } else if (arg == "--seed") {
            if (!value(v)) return false;
            unsigned long long seed = 0;
            // The limit makes the cast below lossless. A seed of 0 is a real seed, distinct from
            // none given, because the field is optional.
            if (!parseUnsigned(v, UINT32_MAX, seed)) {
                error = "--seed needs a whole number from 0 to 4294967295, got '" + v + "'";
                return false;
            }
            options.seed = static_cast<uint32_t>(seed);
        } else if (arg == "--frames") {
            if (!value(v)) return false;
            unsigned long long frames = 0;
            // Zero means "no limit" in ProgramOptions, so it cannot be asked for as a count.
            if (!parseUnsigned(v, ULLONG_MAX, frames) || frames == 0) {
                error = "--frames needs a positive whole number, got '" + v + "'";
                return false;
            }
            options.frames = frames;
        } else if (arg == "--screenshot") {
            if (!value(options.screenshotFile)) return false;
        } else if (arg == "--script") {
            if (!value(options.scriptFile)) return false;
        } else if (arg == "--services") {
            if (!value(v)) return false;
            vqhost::RedisAddress address;
            std::string why;
            // The parsed address serves only as a check and is dropped; the text itself is kept,
            // and hostSettings passes it on.
            if (v != "local" && !vqhost::RedisAddress::parse(v, address, why)) {
                error = "--services needs 'local' or 'redis://HOST:PORT[/PREFIX]' (" + why + "), got '" + v + "'";
                return false;
            }
            options.services = v;
        } else if (arg == "--player" || arg == "--invite") {
            if (!value(v)) return false;
            std::string why;
            // The name is checked while still in v, so a refused one never reaches options.
            if (!vqhost::redis::isValidPlayerName(v, &why)) {
                error = arg + " needs a player name (" + why + ")";
                return false;
            }
            (arg == "--player" ? options.player : options.invite) = v;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    return true;
}

// The sizes and density shown repeat the initial values in ProgramOptions by hand; change both
// together.
std::string programUsage(const std::string& programName) {
    return "Usage: " + programName + " [options]\n"
           "\n"
           "  --size WxH         frame size in pixels (default 720x1280)\n"
           "  --dpi N            screen density (default 320)\n"
           "  --headless         render offscreen, no window\n"
           "  --writable DIR     folder for player data (default: ~/.local/share/varnokquiz)\n"
           "  --assets DIR       asset folder (default: assets next to the program)\n"
           "  --seed N           seed of the random generators\n"
           "  --frames N         stop after N frames\n"
           "  --fast             virtual time: every frame is 1/60 s, no waiting\n"
           "  --screenshot FILE  write a PNG of the last frame at exit\n"
           "  --script FILE      play a script (wait, tap, drag, back, shot, expect-..., quit)\n"
           "  --services KIND    game services: local (default) or redis://HOST:PORT[/PREFIX]\n"
           "  --player NAME      this device's player on the redis services (default: the login name)\n"
           "  --invite NAME      the player \"Freunde einladen\" invites on the redis services\n"
           "  --verbose          print timings\n"
           "  --demo             show the engine's node demo instead of the game\n"
           "  --help             this text\n"
           "\n"
           "Mouse: left button = finger. Escape or Backspace = back key.\n";
}

// An option left empty adds no entry, so it overrides nothing: with only "--player Anna" the
// result is the single entry "player=Anna".
std::vector<std::string> hostSettings(const ProgramOptions& options) {
    std::vector<std::string> settings;
    if (!options.services.empty()) settings.push_back("services=" + options.services);
    if (!options.player.empty()) settings.push_back("player=" + options.player);
    if (!options.invite.empty()) settings.push_back("invite=" + options.invite);
    return settings;
}

std::string defaultWritableDir() {
    namespace fs = std::filesystem;
    // Only an absolute path counts. A value such as "data" is passed over and HOME is tried next,
    // under the same rule, so the player's folder does not move with the current directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return (fs::path(xdg) / "varnokquiz").string();
    }
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return (fs::path(home) / ".local" / "share" / "varnokquiz").string();
    }
    return (fs::current_path() / "varnokquiz-data").string();
}

std::string defaultAssetDir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // On Linux this link names the running executable, so the result does not depend on the
    // current directory or on argv[0]: /opt/quiz/game gives /opt/quiz/assets.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    // The error_code form keeps a failed read from throwing; the fallback is then relative to the
    // current directory.
    if (ec) return "assets";
    return (exe.parent_path() / "assets").string();
}

}  // namespace app
