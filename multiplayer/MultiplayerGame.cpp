#include "multiplayer/MultiplayerGame.h"

#include "foundation/Navi.h"

MultiplayerGame* MultiplayerGame::create() {
    return engine::createAutoreleased<MultiplayerGame>();
}

bool MultiplayerGame::init() {
    return engine::Scene::init();
}

void MultiplayerGame::setPlayServicesState(bool) {}
void MultiplayerGame::setIconUrls(const std::string&, const std::string&) {}
void MultiplayerGame::setRestart(bool) {}
void MultiplayerGame::getResponse(const std::string&, const std::string&) {}
void MultiplayerGame::updateInvitations(int) {}

Navi* MultiplayerGame::getHostedNavi() const {
    return namedNavi(getChildByName(Navi::kResultScreenName));
}
