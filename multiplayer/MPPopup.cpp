/*
 * Creates the hub as an autoreleased node; its seven operations ignore their arguments and change
 * no state.
 */
#include "multiplayer/MPPopup.h"

MPPopup* MPPopup::create() {
    // The result is autoreleased, so a caller that keeps it must parent or retain it.
    return engine::createAutoreleased<MPPopup>();
}

void MPPopup::setNetworkState(bool) {}
void MPPopup::setPlayServicesState(bool) {}
void MPPopup::startMultiplayerMatch(const std::string&, const std::string&) {}
void MPPopup::updateInvitationInfo() {}
void MPPopup::updateInvitations(int) {}
void MPPopup::setSavegameData(const std::string&) {}
void MPPopup::triggerSavegameWarning() {}
