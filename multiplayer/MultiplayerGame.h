#pragma once
// Stand-in for the duel match scene until the duel mode is built; the game-services module already forwards its events here.

#include <string>

#include "engine/core/Scene.h"

class Avatar;

class MultiplayerGame : public engine::Scene {
public:
    static MultiplayerGame* create();
    bool init() override;
    std::string getTypeName() const override { return "MultiplayerGame"; }
    virtual void setPlayServicesState(bool connected);
    virtual void setIconUrls(const std::string& selfIconUrl, const std::string& opponentIconUrl);
    virtual void setRestart(bool restart);
    virtual void getResponse(const std::string& msg, const std::string& data);
    virtual void updateInvitations(int openInvitations);
    /// The own avatar and the opponent's (null until its look arrives); the
    /// bars and the energy popup move them behind dialogs. Stand-in: none yet.
    Avatar* getPlayerAvatar() const { return _playerAvatar; }
    Avatar* getEnemyAvatar() const { return _enemyAvatar; }

protected:
    VQ_CREATABLE;
    MultiplayerGame() = default;

    Avatar* _playerAvatar = nullptr;  // child, or null
    Avatar* _enemyAvatar = nullptr;   // child, or null
};
