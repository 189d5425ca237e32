#pragma once
// The duel hub ("Mehrspieler"), a dialog the lobby and the clothing shop each
// build once and open from their duel button. From it the player logs in to
// the game services, invites friends, reads and accepts invitations, asks for
// a random opponent, opens the game services' leaderboards and achievements,
// and saves or restores the profile through cloud snapshots. It never plays a
// duel itself: a match room that connects replaces the scene with a
// networked MultiplayerGame.
//
// Two modes: the hub (PopupMode HUB) with its 3 × 2 tiles and a status panel,
// and the inbox (INBOX) with the newest invitation, where the dialog's close
// button leads back to the hub.
//
//   "Freunde\neinladen"   "ANMELDEN" / "Zufallsgegner"   "Einladungen"
//   [status panel: what the player can do now]
//   "Highscores"          "Erfolge"                       "Cloud Saves"
//
// Rules. Duel tiles work only for a player above level 3 when the hub was
// built (below, they stay faded out), and only while logged in: logged out,
// the feature tiles fade out and ignore presses (a tile counts as there from
// opacity 50 on), the login
// tile pulses, and "Erfolge" opens the scene's own achievement panel. Without
// energy the energy popup opens instead of a search. While the device is
// offline ("connectionState") the hub shows the logged-out look and says so.
// Every handler that talks to the game services asks the platform for the
// connection state first. The wait overlay (DuelHubHost) locks the hub while
// a match is being set up.
//
// Invitations. The count comes from the game services; above zero the duel
// corner button and the invitations tile pulse. The inbox shows the newest
// invitation's sender and picture (fetched over HTTP; a failure keeps the
// placeholder); only an invitation id longer than two characters can be
// accepted, and only then do the accept button and the tile take presses.
//
// Cloud saves. "Cloud Saves" hands the profile text to the platform's
// snapshot screen. A snapshot that comes back opens one warning dialog
// ("warningDialog"; a second snapshot reuses it); "Spielstand laden!" checks
// the text whole first (SavegameCheck): a good one replaces the profile in
// one save, says "Erfolgreich!" and starts a fresh lobby; a bad one changes
// nothing and says so.
//
// Tree, in dialog space (w × h, set by the owner's setDialogSize): the frame
// of DialogBase, "headline" with "pgLeft" and "pgRight", the tiles
// "inviteTile", "loginTile", "randomTile", "invitationsTile",
// "highscoresTile", "achievementsTile", "cloudTile" (z 10), "statusPanel"
// (z 15) with its "label", and the inbox "inboxHeadline", "invitationTile",
// "acceptButton", "viewButton". Tiles are Buttons whose content holds the
// tile's "label" and pictures.
//
// Lifetime: child of its scene for the scene's life; hidden while closed.
// HTTP answers are tied to the hub and dropped once it is gone. Main thread.

#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "foundation/DialogBase.h"
#include "foundation/LockIds.h"
#include "platform/HostEventTargets.h"

namespace engine {
class Label;
}  // namespace engine

class Button;
class DuelHubHost;

class MPPopup : public DialogBase, public vn::HubTarget {
public:
    enum PopupMode : int {
        HUB = 0,
        INBOX = 1,
    };

    // Texts.
    static constexpr const char* kHeadlineText = "Mehrspieler";
    static constexpr const char* kLoginText = "ANMELDEN";
    static constexpr const char* kLogoutText = "ABMELDEN";
    static constexpr const char* kLevelText = "Ab Level 4 kannst du dich im Pfoten-Duell messen!";
    static constexpr const char* kLoggedOutText = "Melde dich an und starte ein Pfoten-Duell!";
    static constexpr const char* kLoggedInText = "Fordere andere Hörnchen im Pfoten-Duell heraus!";
    static constexpr const char* kOfflineText = "Keine Internetverbindung verfügbar!";
    static constexpr const char* kNoInvitationText = "Nicht mehr verfügbar.";
    static constexpr const char* kLoadedTitle = "Erfolgreich!";
    static constexpr const char* kLoadedText = "Dein Spielstand wurde erfolgreich geladen.";
    static constexpr const char* kNotLoadedTitle = "Nicht geladen!";
    static constexpr const char* kNotLoadedText =
        "Dieser Spielstand ist beschädigt. Dein aktueller Spielstand bleibt erhalten.";
    static constexpr const char* kWarningText =
        "Willst du den alten Spielstand wirklich laden?\n\nDein aktueller Spielstand wird dann überschrieben!";

    // Names of the children.
    static constexpr const char* kHeadlineName = "headline";
    static constexpr const char* kInviteTileName = "inviteTile";
    static constexpr const char* kLoginTileName = "loginTile";
    static constexpr const char* kRandomTileName = "randomTile";
    static constexpr const char* kInvitationsTileName = "invitationsTile";
    static constexpr const char* kHighscoresTileName = "highscoresTile";
    static constexpr const char* kAchievementsTileName = "achievementsTile";
    static constexpr const char* kCloudTileName = "cloudTile";
    static constexpr const char* kStatusPanelName = "statusPanel";
    static constexpr const char* kInboxHeadlineName = "inboxHeadline";
    static constexpr const char* kInvitationTileName = "invitationTile";
    static constexpr const char* kAcceptButtonName = "acceptButton";
    static constexpr const char* kViewButtonName = "viewButton";
    static constexpr const char* kWarningDialogName = "warningDialog";
    static constexpr const char* kLabelName = "label";
    static constexpr const char* kPlayerIconName = "playerIcon";
    static constexpr const char* kActiveSignName = "active";

    /// The lowest level that may duel.
    static constexpr int kDuelLevel = 4;
    /// The lock the hub holds on its own tiles that must not take presses
    /// (the login tile while logged in, the random tile logged out, the
    /// invitation tile without an invitation).
    static constexpr int kStateLockId = LockIds::kScreen;
    /// Action tag of the invitation pulses (the duel corner button's too).
    static constexpr int kPulseTag = 1;
    /// An invitation id needs more characters than this to be accepted.
    static constexpr size_t kShortestInvitationId = 2;
    /// Whether the game services could open an invitation of this id (the hub's and the notice's rule).
    static bool isUsableInvitationId(const std::string& id) { return id.size() > kShortestInvitationId; }
    /// An icon URL needs at least this many characters to be fetched.
    static constexpr size_t kShortestIconUrl = 4;
    /// A tile counts as there from this opacity on (out of 255).
    static constexpr int kTileThereOpacity = 50;

    // Scheduler keys and delays, seconds.
    static constexpr const char* kCheckConnectionKey = "checkConnection";
    static constexpr const char* kInvitationsKey = "updateInvitations";
    static constexpr const char* kMultiplayerKey = "cbMultiplayer";
    static constexpr const char* kRandomKey = "cbRandom";
    static constexpr const char* kInvitationDirectlyKey = "cbInvitationDirectly";
    static constexpr const char* kViewInvitationsKey = "cbInvitations";
    static constexpr const char* kAddEnergyKey = "cbAddEnergy";
    static constexpr const char* kWobbleOffKey = "buttonWobbleFalse";
    static constexpr const char* kTriggerDialogKey = "triggerDialog";
    static constexpr float kCheckConnectionDelay = 0.15f;
    static constexpr float kInvitationsDelay = 0.25f;
    static constexpr float kRequestDelay = 0.25f;
    static constexpr float kEnergyPopupDelay = 0.33f;
    static constexpr float kWobbleOffDelay = 0.5f;
    static constexpr float kWarningDelay = 0.2f;
    static constexpr float kFadeTime = 0.5f;

    static MPPopup* create();
    bool init() override;
    std::string getTypeName() const override { return "MPPopup"; }

    // --- what the game services and the holder call (vn::HubTarget) ----------------

    /// Logged in to the game services or not (also at build time).
    void setPlayServicesState(bool loggedIn) override;
    /// The platform's answer to PlatformModule::isConnected().
    void setNetworkState(bool online) override;
    /// Open invitations; nothing below level 4.
    void updateInvitations(int count) override;
    /// Shows the newest invitation the game services reported.
    void updateInvitationInfo() override;
    /// A match room connected: a networked duel replaces the scene.
    void startMultiplayerMatch(const std::string& self, const std::string& opponent) override;
    /// A cloud snapshot arrived; the warning asks before it replaces the profile.
    void setSavegameData(const std::string& data) override;
    void triggerSavegameWarning() override;

    void switchToPopupMode(PopupMode mode);
    /// The wait overlay was closed before a request it waits for went out
    /// (the random search's close button at once): the request stays home.
    void dropPendingRequests();
    /// The invitations tile: the inbox, when logged in, above level 3 and the tile is there.
    void checkInbox();
    /// The hub's own login state.
    bool isConnected() const { return _loggedIn; }

    // --- the buttons ------------------------------------------------------------------
    void callbackConnect();
    void callbackMultiplayer();
    void callbackInvitations();
    void callbackInvitationDirectly();
    void callbackRandomEnemy();
    void openLeaderboard();
    void openAchievements();
    void openCloud();

    // --- state, for the holder and tests -------------------------------------------------
    PopupMode getPopupMode() const { return _popupMode; }
    bool isLevelOk() const { return _levelOk; }
    bool hasNetwork() const { return _network; }
    int getInvitationCount() const { return _invitationCount; }
    const std::string& getInvitationId() const { return _invitationId; }
    const std::string& getSavegameData() const { return _savegameData; }
    engine::Label* getStatusLabel() const { return _statusLabel; }
    engine::Label* getLoginLabel() const { return _loginLabel; }
    engine::Label* getNameLabel() const { return _nameLabel; }
    Button* getLoginTile() const { return _loginTile; }
    Button* getRandomTile() const { return _randomTile; }
    Button* getInviteTile() const { return _inviteTile; }
    Button* getInvitationsTile() const { return _invitationsTile; }
    Button* getHighscoresTile() const { return _highscoresTile; }
    Button* getAchievementsTile() const { return _achievementsTile; }
    Button* getCloudTile() const { return _cloudTile; }
    Button* getInvitationTile() const { return _invitationTile; }
    Button* getAcceptButton() const { return _acceptButton; }
    Button* getViewButton() const { return _viewButton; }
    DialogBase* getWarningDialog() const { return _warningDialog; }

protected:
    VQ_CREATABLE;
    MPPopup() = default;

    void _initContent() override;
    void _initAfterDialogSize() override;

private:
    Button* _makeTile(const char* name, const std::string& text, bool twoLines, const engine::Vec2& position,
                      int touchPriority, void (MPPopup::*click)());
    engine::Node* _addTilePicture(Button* tile, const std::string& file, const engine::Size& box, float yShare,
                                  int z);
    void _initHub();
    void _initInbox();
    void _updateInvitationInfo(const std::string& id, const std::string& icon, const std::string& name);
    void _showInvitationPicture(engine::Node* picture);
    void _setStatus(const std::string& text);
    void _fade(Button* tile, bool in);
    void _pulse(engine::Node* node, bool on);
    void _openEnergyPopup();
    void _openWaitOverlay(int type);
    void _loadSavegame();
    bool _invitationUsable() const { return isUsableInvitationId(_invitationId); }
    bool _tileThere(const Button* tile, bool orAbove) const;
    DuelHubHost* _host() const;

    engine::Rect _hubInsets;
    bool _network = false;
    PopupMode _popupMode = HUB;
    std::vector<engine::Node*> _hubItems;    // children
    std::vector<engine::Node*> _inboxItems;  // children
    engine::Label* _inboxHeadline = nullptr;
    Button* _invitationTile = nullptr;
    engine::Label* _nameLabel = nullptr;
    Button* _acceptButton = nullptr;
    Button* _viewButton = nullptr;
    engine::Label* _inboxCountLabel = nullptr;
    engine::Vec2 _namePosition;
    std::string _invitationId;
    std::string _invitationIcon;
    std::string _invitationName;
    /// The picture request of the shown invitation, cancelled by a newer one.
    uint64_t _pictureRequest = 0;
    bool _levelOk = false;
    bool _loggedIn = false;
    Button* _loginTile = nullptr;
    engine::Label* _loginLabel = nullptr;
    Button* _invitationsTile = nullptr;
    engine::Label* _countLabel = nullptr;
    int _invitationCount = 0;
    Button* _inviteTile = nullptr;
    Button* _randomTile = nullptr;
    Button* _highscoresTile = nullptr;
    Button* _achievementsTile = nullptr;
    Button* _cloudTile = nullptr;
    engine::Node* _statusPanel = nullptr;
    engine::Label* _statusLabel = nullptr;
    engine::Node* _loginIcon = nullptr;
    engine::Node* _loginActiveSign = nullptr;
    std::string _savegameData;
    DialogBase* _warningDialog = nullptr;  // child, made with the first snapshot
};
