#pragma once
// Stand-in for the duel hub dialog until the duel mode is built. The platform
// modules already call these operations on the lobby's (or shop's) hub.

#include <string>

#include "engine/core/Node.h"

class MPPopup : public engine::Node {
public:
    static MPPopup* create();
    std::string getTypeName() const override { return "MPPopup"; }

    virtual void setNetworkState(bool online);
    virtual void setPlayServicesState(bool connected);
    virtual void startMultiplayerMatch(const std::string& selfIconUrl, const std::string& opponentIconUrl);
    virtual void updateInvitationInfo();
    virtual void updateInvitations(int openInvitations);
    virtual void setSavegameData(const std::string& data);
    virtual void triggerSavegameWarning();

protected:
    VQ_CREATABLE;
    MPPopup() = default;
};
