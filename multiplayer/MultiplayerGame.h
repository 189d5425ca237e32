#pragma once
// Stand-in for the duel match scene until the duel mode is built; the game-services module already forwards its events here.

#include <string>

#include "engine/core/Scene.h"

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

protected:
    VQ_CREATABLE;
    MultiplayerGame() = default;
};
