/*
 * Turns key=value text into the fields of HostConfig. applyFile reads a file and passes it to
 * applyText, which strips comments and hands each remaining line to apply; applyAll hands over its
 * strings directly. apply chooses a parser by key, and the parsers write their result only after
 * accepting the value, so a refused one leaves the field as it was. A later accepted setting
 * replaces an earlier one of the same key, so the order of calls decides which source wins.
 */
#include "host/HostConfig.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "host/HostFiles.h"
#include "host/RedisAddress.h"
#include "host/RedisKeys.h"

namespace vqhost {

namespace {
// A day is far beyond any answer the game waits for; longer values are typing mistakes.
constexpr double kMaxSeconds = 86400.0;
constexpr size_t kMaxPasswordBytes = 512;
constexpr const char* kPasswordKey = "redis_password";

std::string trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    // Empty or all-blank text has no first character to cut from; npos would make substr throw.
    if (begin == std::string::npos) return "";
    const size_t end = text.find_last_not_of(" \t\r\n");
    // For "  a b " begin is 2 and end is 4, so three characters remain; blanks inside the text
    // stay.
    return text.substr(begin, end - begin + 1);
}

bool parseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be the number: for "0.2s" strtod stops at the "s" and the value is
    // refused. strtod also reads "nan", which would pass both range comparisons, hence isfinite.
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value < 0.0 || value > kMaxSeconds) {
        return false;
    }
    out = value;
    return true;
}

bool parseName(const std::string& text, std::string& out, std::string& why) {
    // The reason for a refusal travels through why into the warning that apply prints.
    if (!vqhost::redis::isValidPlayerName(text, &why)) return false;
    out = text;
    return true;
}

bool parseServices(const std::string& text, std::string& out, std::string& why) {
    vqhost::RedisAddress address;
    // The parsed address serves only as a check; the text itself is what gets stored. "local" is
    // accepted without parsing.
    if (text != "local" && !vqhost::RedisAddress::parse(text, address, why)) return false;
    out = text;
    return true;
}

bool parsePassword(const std::string& text, std::string& out) {
    if (text.empty() || text.size() > kMaxPasswordBytes) return false;
    for (const char c : text) {
        // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and be
        // refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    }
    out = text;
    return true;
}

// Matches the exact lower-case words only; "True" is refused and out keeps its value.
bool parseBool(const std::string& text, bool& out) {
    if (text == "true" || text == "1" || text == "yes") {
        out = true;
        return true;
    }
    if (text == "false" || text == "0" || text == "no") {
        out = false;
        return true;
    }
    return false;
}
}  // namespace

bool HostConfig::apply(const std::string& setting) {
    const size_t eq = setting.find('=');
    const std::string key = trim(setting.substr(0, eq));
    // The first "=" splits, so a value may contain more of them: "player=a=b" gives "a=b". Without
    // the npos check, eq + 1 would wrap to 0 and the whole setting would become its own value.
    const std::string value = eq == std::string::npos ? "" : trim(setting.substr(eq + 1));
    bool ok = true;
    std::string why;
    // Comes before the key tests, because without "=" the key holds the whole setting and could
    // match a known name.
    if (eq == std::string::npos) {
        ok = false;
    } else if (key == "latency") {
        ok = parseSeconds(value, latencySeconds);
    } else if (key == "video_duration") {
        ok = parseSeconds(value, videoDurationSeconds);
    } else if (key == "video_outcome") {
        if (value == "complete") videoOutcome = VideoOutcome::Complete;
        else if (value == "end") videoOutcome = VideoOutcome::End;
        else if (value == "unavailable") videoOutcome = VideoOutcome::Unavailable;
        else if (value == "never") videoOutcome = VideoOutcome::Never;
        else ok = false;
    } else if (key == "login") {
        if (value == "success") loginSucceeds = true;
        else if (value == "failed") loginSucceeds = false;
        else ok = false;
    } else if (key == "offline") {
        ok = parseBool(value, offline);
    } else if (key == "snapshot") {
        if (value == "save") snapshotMode = SnapshotMode::Save;
        else if (value == "load") snapshotMode = SnapshotMode::Load;
        else ok = false;
    } else if (key == "open_urls") {
        ok = parseBool(value, openUrls);
    } else if (key == "services") {
        ok = parseServices(value, services, why);
    } else if (key == "player") {
        ok = parseName(value, playerName, why);
    } else if (key == "invite") {
        ok = parseName(value, inviteName, why);
    } else if (key == kPasswordKey) {
        ok = parsePassword(value, redisPassword);
        // The setting itself is the secret: its name is all the warning may show.
        if (!ok) VQ_WARN("Host setting %s not understood (1 to 512 printable bytes); none is sent.", kPasswordKey);
        // Returns here because the general warning below prints the full setting, value included.
        return ok;
    } else {
        ok = false;
    }
    if (!ok) {
        VQ_WARN("Host setting '%s' not understood%s%s; keeping the default.", setting.c_str(), why.empty() ? "" : ": ",
                why.c_str());
    }
    return ok;
}

int HostConfig::applyText(const std::string& text) {
    std::istringstream lines(text);
    std::string line;
    int understood = 0;
    while (std::getline(lines, line)) {
        const size_t hash = line.find('#');
        // A "#" starts a comment anywhere in the line, even inside a value: "player=a#b" applies
        // "player=a". Strings given to applyAll are not cut this way.
        if (hash != std::string::npos) line.erase(hash);
        line = trim(line);
        // Blank and comment-only lines are neither counted nor warned about.
        if (line.empty()) continue;
        if (apply(line)) ++understood;
    }
    return understood;
}

void HostConfig::applyFile(const std::string& path) {
    std::string content;
    // On false the settings stay as they are; readHostFile has already given any warning that is
    // due.
    if (readHostFile(path, kMaxSmallHostFileBytes, content)) applyText(content);
}

void HostConfig::applyAll(const std::vector<std::string>& settings) {
    for (const std::string& setting : settings) apply(setting);
}

}  // namespace vqhost
