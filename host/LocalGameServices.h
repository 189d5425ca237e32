#pragma once
// Game services for one player on this machine, kept in files under the
// writable directory:
//   login / requestLoginState -> "onReceivedLoginState" {"state": "success" | "failed"} (config login);
//                                a login also reports "onReceivedInvitationCount" {"count": 0}
//   getPlayerIcon  -> "player_icon.png" (drawn once) as {"iconurl": "file:///…/player_icon.png"}
//   uploadScore    -> "leaderboards.json": best score per leaderboard type
//   uploadAchievement -> "achievements.json": highest value per achievement id
//   showLeaderboard, showAchievements -> their files printed
//   openSnapshots  -> config snapshot=save: the text (without the blanks that lead the game's
//                     value) is stored in "snapshots/snapshot.json"; snapshot=load: the stored
//                     snapshot comes back as "onLoadedSnapshot" {"data": …} (none stored: no answer)
//   connectMp, startWithInvitation -> nobody is there: "onReceivedMpConnectionState"
//                     {"state": "cancelled", "self": "", "opponent": ""}
//   randomEnemy    -> nobody is found and nothing is answered, so the game's own
//                     time-out starts the computer opponent
//   sendMessage, disconnectMp, resetRandomEnemyFlag -> journaled only (no peer)

#include "host/GameServicesBackend.h"

namespace vqhost {

class LocalGameServices : public GameServicesBackend {
public:
    static constexpr const char* LEADERBOARD_FILE = "leaderboards.json";
    static constexpr const char* ACHIEVEMENT_FILE = "achievements.json";
    static constexpr const char* SNAPSHOT_FILE = "snapshots/snapshot.json";

    explicit LocalGameServices(HostContext& context) : _context(context) {}

    std::string handle(const std::string& method, const ParsedCommand& command) override;

    bool isLoggedIn() const override { return _loggedIn; }
    bool isSearching() const override { return _searching; }

private:
    void _answerLoginState(double delay);
    /// Keeps the larger of the stored and the new value under key in a JSON object file.
    void _recordBest(const char* file, const std::string& key, long long value);
    void _printFile(const char* method, const char* file);
    void _openSnapshots(const ParsedCommand& command);

    HostContext& _context;
    bool _loggedIn = false;
    bool _searching = false;
};

}  // namespace vqhost
