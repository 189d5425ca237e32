#pragma once
// The host's "mp" module (game services) as a backend interface: every
// backend answers the same commands with the same schemas, and differs in
// where players, matches and saves live. LocalGameServices keeps one player
// on this machine; RedisGameServices joins players on many machines through
// one Redis.
//
// What both backends share lives here: the player's icon (a picture drawn once
// into the writable folder, served as a file URL) and the shape of a stored
// cloud snapshot.

#include "host/HostService.h"

namespace vqhost {

class GameServicesBackend : public HostService {
public:
    static constexpr const char* MODULE_KEY = "mp";
    static constexpr const char* ICON_FILE = "player_icon.png";
    static constexpr int ICON_SIZE = 96;

    const char* moduleKey() const override { return MODULE_KEY; }
    /// The commands of the game-services module and their data keys.
    const std::vector<CommandSchema>& commands() const override;

    virtual bool isLoggedIn() const = 0;
    /// A random search is waiting for an opponent.
    virtual bool isSearching() const = 0;

    /// "file://" + absolute path, bytes outside [A-Za-z0-9/._~-] percent-encoded.
    static std::string fileUrl(const std::string& path);
    /// The icon's file URL, drawing the icon the first time; "" (noted) when it cannot be written.
    static std::string playerIconUrl(HostContext& context);
    /// The save text of an "openSnapshots" command: its "dataToSave" without the blanks of
    /// the game's framing, which are not part of the save text.
    static std::string saveTextOf(const ParsedCommand& command);
    /// What a backend stores for a snapshot: {"level":N,"data":"…","savedAt":T}.
    static std::string snapshotRecord(long long level, const std::string& saveText);
    /// The save text of a stored snapshot; false when the record is damaged.
    static bool saveTextOfRecord(const std::string& record, std::string& saveText);
};

}  // namespace vqhost
