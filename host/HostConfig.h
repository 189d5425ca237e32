#pragma once
// How the desktop host behaves: simulated outcomes, latencies and switches.
// Read from "host.conf" in the writable directory (one key=value per line,
// '#' starts a comment) and from pass-through strings of the same form given
// on the command line (they win over the file). An unknown key or a bad value
// is ignored with one warning; the default stays.
//
//   latency=0.2            seconds before the host answers a command
//   video_outcome=complete complete | end | unavailable | never
//   video_duration=3       seconds between "started" and the outcome
//   login=success          success | failed
//   offline=false          true: "isConnected" answers offline
//   snapshot=save          save: "openSnapshots" stores the text;
//                          load: it answers with the last stored snapshot instead
//   open_urls=false        true: http/https pages open with xdg-open (windowed only)
//   services=local         local: one player, kept in files here;
//                          redis://HOST:PORT[/PREFIX]: players on many machines meet through that Redis
//   player=NAME            the name this device's player goes by on the redis services
//                          (1 to 32 bytes of UTF-8, no control characters; default: the login name)
//   invite=NAME            the player "invite friends" invites (a desktop has no friend picker)
//   redis_password=SECRET  sent to Redis with AUTH when set; never logged or journaled

#include <string>
#include <vector>

namespace vqhost {

struct HostConfig {
    enum class VideoOutcome { Complete, End, Unavailable, Never };
    enum class SnapshotMode { Save, Load };

    static constexpr const char* FILE_NAME = "host.conf";

    double latencySeconds = 0.2;
    VideoOutcome videoOutcome = VideoOutcome::Complete;
    double videoDurationSeconds = 3.0;
    bool loginSucceeds = true;
    bool offline = false;
    SnapshotMode snapshotMode = SnapshotMode::Save;
    bool openUrls = false;
    /// "local" or a Redis address (RedisAddress syntax).
    std::string services = "local";
    std::string playerName;
    std::string inviteName;
    std::string redisPassword;

    /// Applies one "key=value" setting; false (and a warning) when it is not understood.
    bool apply(const std::string& setting);
    /// Applies every line of a config text; returns how many were understood.
    int applyText(const std::string& text);
    /// Reads path if it exists (a missing file is not an error) and applies it.
    void applyFile(const std::string& path);
    void applyAll(const std::vector<std::string>& settings);
};

}  // namespace vqhost
