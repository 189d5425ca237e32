#pragma once
// The platform's game services behind the module key "mp": login,
// leaderboards, achievements, setting up a real-time match (invite friends,
// the invitation inbox, accepting an invitation, a random opponent), the
// match messages and cloud snapshots. Commands are fire-and-forget; every
// string value in their JSON is escaped (escapeJsonString).
//
// Host events go to the running scene by a type test against the interfaces
// of HostEventTargets.h: the lobby's duel hub (LobbyTarget), the match scene
// (MatchTarget), or the shop's hub (ShopTarget, its child "_mpPopup");
// otherwise they are dropped, except that a new invitation stays flagged until the next lobby
// or match checks. Event data is checked: a parse error, a wrong shape or a
// missing or mistyped member drops the event with one warning ("count" takes
// a whole number or a decimal text). A successful login writes the stored bool
// "play_services" = true, which start-up reads to log in again.
//
// Static members only; they live for the process. Main thread.

#include <string>

namespace vn {

class MultiplayerModule {
public:
    static constexpr const char* MODULE_KEY = "mp";
    static constexpr const char* PLAY_SERVICES_KEY = "play_services";

    MultiplayerModule() = delete;

    /// Registers the event callback under "mp" (replacing an earlier one). Sends nothing.
    static void init();

    static void loginToGameServices();            ///< "login"
    static void requestGameServicesLoginState();  ///< "requestLoginState"
    static void requestPlayerIcon();              ///< "getPlayerIcon"
    static void showLeaderboard();                ///< "showLeaderboard"
    static void showAchievements();               ///< "showAchievements"
    static void randomEnemy();                    ///< "randomEnemy"
    static void resetRandomEnemyFlag();           ///< "resetRandomEnemyFlag"
    static void disconnectMp();                   ///< "disconnectMp"
    /// "connectMp" {"openInvitations":true|false}: false invites friends, true opens the inbox.
    static void connectMp(bool openInvitations);
    /// "startWithInvitation" {"invitationId":"<id>"}.
    static void startMatch(const std::string& invitationId);
    /// "sendMessage" {"msg":"<msg>", "data":"<data>"}.
    static void sendMessage(const std::string& msg, const std::string& data);
    /// "openSnapshots" {"level":"<level>", "dataToSave":" <text>"} (the value starts with one blank).
    static void openSnapshots(int level, const std::string& dataToSave);
    /// "uploadAchievement" {"achievement":"<id>", "value":" <value>"} (one blank before the value).
    static void uploadAchievement(const std::string& achievementId, int value);
    /// "uploadScore" {"score":"<score>",  "leaderboardtype":"<type>"} (two blanks after the comma).
    static void uploadScore(int score, const std::string& leaderboardType);

    static bool isConnected() { return _connected; }
    static std::string getPlayerIconUrl() { return _playerIconUrl; }
    static int getInvitations() { return _openInvitations; }
    static bool getNewInvitation() { return _newInvitation; }
    static void setNewInvitationRead() { _newInvitation = false; }
    static std::string getInvitationId() { return _invitationId; }
    static std::string getInvitationIcon() { return _invitationIcon; }
    static std::string getInvitationName() { return _invitationName; }

    /// Shows a pending new invitation in a running lobby or match; elsewhere it stays pending.
    static void checkNewInvitation();

    /// The event callback (public so tests can drive it without the bridge).
    static void onPlatformEvent(const std::string& event, const std::string& data);

    /// Back to the state at process start (tests).
    static void reset();

private:
    static void _onLoginState(const std::string& event, const std::string& data);
    static void _onConnectionState(const std::string& event, const std::string& data);
    static void _onInvitationCount(const std::string& event, const std::string& data);
    static void _onNewInvitation(const std::string& event, const std::string& data);
    static void _onMessage(const std::string& event, const std::string& data);
    static void _onLoadedSnapshot(const std::string& event, const std::string& data);
    static void _onPlayerIcon(const std::string& event, const std::string& data);

    static inline bool _connected = false;
    static inline std::string _playerIconUrl;
    static inline std::string _invitationId;
    static inline std::string _invitationIcon;
    static inline std::string _invitationName;
    static inline int _openInvitations = 0;
    static inline bool _newInvitation = false;
};

}  // namespace vn
