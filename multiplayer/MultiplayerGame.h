#pragma once
// Stand-in for the duel match scene until the duel mode is built; the
// game-services module already forwards its events here (vn::MatchTarget),
// and the bars ask it for their Navi and its avatars (NaviHost).

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "foundation/NaviHost.h"
#include "platform/HostEventTargets.h"

class Avatar;

class MultiplayerGame : public engine::Scene, public NaviHost, public vn::MatchTarget {
public:
    static MultiplayerGame* create();
    bool init() override;
    std::string getTypeName() const override { return "MultiplayerGame"; }
    void setPlayServicesState(bool connected) override;
    void setIconUrls(const std::string& selfIconUrl, const std::string& opponentIconUrl) override;
    void setRestart(bool restart) override;
    void getResponse(const std::string& msg, const std::string& data) override;
    void updateInvitations(int openInvitations) override;
    /// The own avatar and the opponent's (null until its look arrives); the
    /// bars and the energy popup move them behind dialogs. Stand-in: none yet.
    Avatar* getPlayerAvatar() const { return _playerAvatar; }
    Avatar* getEnemyAvatar() const { return _enemyAvatar; }

    /// The bars of the duel's result screen: "_resultScreen" / "_navi".
    Navi* getHostedNavi() const override;
    /// Both avatars (the opponent's null until its look arrives).
    std::vector<Avatar*> getAvatarsBelowPopups() const override { return {getPlayerAvatar(), getEnemyAvatar()}; }

protected:
    VQ_CREATABLE;
    MultiplayerGame() = default;

    Avatar* _playerAvatar = nullptr;  // child, or null
    Avatar* _enemyAvatar = nullptr;   // child, or null
};
