#pragma once
// Who the host's events reach. The platform and game-services modules hand an
// event to the running scene by a type test against these interfaces, never
// against a scene's own class, so this folder needs no game header:
//
//   LobbyTarget  the lobby: its duel hub and the invitation notice
//   MatchTarget  the duel match scene
//   ShopTarget   the clothing shop: the duel hub it opens over its list
//   RatingTarget a single-player round: the store rating
//
// and HubTarget is the duel hub dialog itself, as the lobby or the shop hands
// it out. The routing (which event goes to whom, the first that applies) is
// the modules' (PlatformModule.cpp, MultiplayerModule.cpp); a scene that
// implements none of them is asked nothing and the event is dropped.
//
// Implemented by: Lobby (LobbyTarget), Shop (ShopTarget), MultiplayerGame
// (MatchTarget), GameBase (RatingTarget), MPPopup (HubTarget). A scene
// implements at most one of LobbyTarget, MatchTarget and ShopTarget.
//
// Everything runs on the main thread: the bridge delivers events there.

#include <string>

namespace vn {

/// The duel hub dialog.
class HubTarget {
public:
    virtual ~HubTarget() = default;
    /// "connectionState" of the platform module: the device is online or not.
    virtual void setNetworkState(bool online) = 0;
    /// "onReceivedLoginState": logged in to the game services or not.
    virtual void setPlayServicesState(bool connected) = 0;
    /// "onReceivedMpConnectionState" with success: a match was set up; the
    /// icon URLs of the two players.
    virtual void startMultiplayerMatch(const std::string& selfIconUrl, const std::string& opponentIconUrl) = 0;
    /// "onReceivedNewInvitation": the newest invitation's id, icon and name
    /// changed (read them from MultiplayerModule).
    virtual void updateInvitationInfo() = 0;
    /// A changed count of open invitations, shown in the lobby.
    virtual void updateInvitations(int openInvitations) = 0;
    /// "onLoadedSnapshot": the cloud save text the player picked, then the
    /// warning before it replaces the profile.
    virtual void setSavegameData(const std::string& data) = 0;
    virtual void triggerSavegameWarning() = 0;
};

/// The running lobby.
class LobbyTarget {
public:
    virtual ~LobbyTarget() = default;
    /// The lobby's duel hub, or null.
    virtual HubTarget* getDuelHub() const = 0;
    /// A new invitation arrived: the notice with the sender's name and icon URL.
    virtual void triggerMPNotification(const std::string& name, const std::string& iconUrl) = 0;
};

/// The running duel match scene.
class MatchTarget {
public:
    virtual ~MatchTarget() = default;
    /// "onReceivedLoginState": logged in to the game services or not.
    virtual void setPlayServicesState(bool connected) = 0;
    /// "onReceivedMpConnectionState" with success: a new match (rematch or
    /// new room); the icon URLs of the two players, then setRestart(true).
    virtual void setIconUrls(const std::string& selfIconUrl, const std::string& opponentIconUrl) = 0;
    virtual void setRestart(bool restart) = 0;
    /// "onReceivedMessage": one duel message from the peer (msg never empty).
    virtual void getResponse(const std::string& msg, const std::string& data) = 0;
    /// A changed count of open invitations.
    virtual void updateInvitations(int openInvitations) = 0;
};

/// The running clothing shop.
class ShopTarget {
public:
    virtual ~ShopTarget() = default;
    /// The duel hub the shop opens over its list (its child "_mpPopup"), or null.
    virtual HubTarget* getDuelHub() const = 0;
};

/// The running single-player round.
class RatingTarget {
public:
    virtual ~RatingTarget() = default;
    /// "onRated": the stars the player gave in the store.
    virtual void saveRating(int rating) = 0;
};

}  // namespace vn
