#include "multiplayer/MultiplayerGame.h"

#include "foundation/Navi.h"
#include "platform/MultiplayerModule.h"

MultiplayerGame* MultiplayerGame::create(const std::string& ownIconUrl, const std::string& opponentIconUrl,
                                         bool npc) {
    auto* scene = new (std::nothrow) MultiplayerGame();
    if (!scene) return nullptr;
    scene->_npcMatch = npc;
    scene->setIconUrls(ownIconUrl, opponentIconUrl);
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool MultiplayerGame::init() {
    return engine::Scene::init();
}

void MultiplayerGame::setIconUrls(const std::string&, const std::string& opponent) {
    _iconUrlPlayer = vn::MultiplayerModule::getPlayerIconUrl();
    _iconUrlOpponent = opponent;
}

const std::string& MultiplayerGame::getIconUrlPlayer() const { return _iconUrlPlayer; }
const std::string& MultiplayerGame::getIconUrlOpponent() const { return _iconUrlOpponent; }
bool MultiplayerGame::isNPCMatch() const { return _npcMatch; }
MultiplayerGame::GameMode MultiplayerGame::getGameMode() const { return GAMEMODE_QUIZ; }
bool MultiplayerGame::isMatchActive() const { return _matchActive; }
engine::Vec2 MultiplayerGame::getBoxDestination() const { return _boxDestination; }
Avatar* MultiplayerGame::getPlayerAvatar() const { return _playerAvatar; }
Avatar* MultiplayerGame::getEnemyAvatar() const { return _enemyAvatar; }

void MultiplayerGame::getResponse(const std::string&, const std::string&) {}
void MultiplayerGame::sendResponse(const std::string& msg, const std::string& data) {
    if (!_npcMatch) vn::MultiplayerModule::sendMessage(msg, data);
}
void MultiplayerGame::setPlayServicesState(bool) {}
void MultiplayerGame::setRestart(bool) {}
void MultiplayerGame::updateInvitations(int invitations) { _invitations = invitations; }
int MultiplayerGame::getInvitations() const { return _invitations; }
bool MultiplayerGame::getRestartSend() const { return false; }
bool MultiplayerGame::getRestartEnemySend() const { return false; }
bool MultiplayerGame::getRestartEnemyLeft() const { return false; }
void MultiplayerGame::triggerMPNotification() {}
void MultiplayerGame::startGame() {}
void MultiplayerGame::pickAnswer(int) {}
void MultiplayerGame::onTimesUp() {}
void MultiplayerGame::useBoosterTime() {}
void MultiplayerGame::useBoosterFifty() {}
void MultiplayerGame::quitMultiplayerGame() {}
void MultiplayerGame::setButtonsLock(bool) {}
void MultiplayerGame::setAvatarFeedback(Player, Avatar::avatarMood) {}
MultiplayerGame::RematchPress MultiplayerGame::pressRematch() { return RematchPress::Ignored; }
void MultiplayerGame::pressLeave() {}

Navi* MultiplayerGame::getHostedNavi() const {
    return namedNavi(getChildByName(Navi::kResultScreenName));
}
