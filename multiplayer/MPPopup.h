#pragma once
// Stand-in for the duel hub dialog until the duel mode is built. The platform
// modules already call these operations on the lobby's (or shop's) hub,
// through the hub's side of the host events (vn::HubTarget).

#include <string>

#include "engine/core/Node.h"
#include "platform/HostEventTargets.h"

class MPPopup : public engine::Node, public vn::HubTarget {
public:
    static MPPopup* create();
    std::string getTypeName() const override { return "MPPopup"; }

    void setNetworkState(bool online) override;
    void setPlayServicesState(bool connected) override;
    void startMultiplayerMatch(const std::string& selfIconUrl, const std::string& opponentIconUrl) override;
    void updateInvitationInfo() override;
    void updateInvitations(int openInvitations) override;
    void setSavegameData(const std::string& data) override;
    void triggerSavegameWarning() override;

protected:
    VQ_CREATABLE;
    MPPopup() = default;
};
