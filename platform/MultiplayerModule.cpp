#include "platform/MultiplayerModule.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "foundation/Storage.h"
#include "platform/HostEventData.h"
#include "platform/HostEventTargets.h"
#include "platform/JsonEscape.h"
#include "platform/PlatformBridge.h"

namespace vn {

namespace {
constexpr const char* kSuccessState = "success";

void send(const char* method, const std::string& data) {
    PlatformBridge::executeOnPlatform(MultiplayerModule::MODULE_KEY, method, data);
}

// Looked up afresh for each event, as the scene may have changed since the command was sent. The
// result may be null; the dynamic_casts below then give null and no branch is taken.
engine::Scene* runningScene() {
    return engine::Director::getInstance()->getRunningScene();
}

LobbyTarget* asLobby(engine::Scene* scene) { return dynamic_cast<LobbyTarget*>(scene); }
MatchTarget* asMatch(engine::Scene* scene) { return dynamic_cast<MatchTarget*>(scene); }

HubTarget* lobbyHub(engine::Scene* scene) {
    LobbyTarget* lobby = asLobby(scene);
    return lobby ? lobby->getDuelHub() : nullptr;
}

HubTarget* shopHub(engine::Scene* scene) {
    auto* shop = dynamic_cast<ShopTarget*>(scene);
    return shop ? shop->getDuelHub() : nullptr;
}
}  // namespace

void MultiplayerModule::init() {
    PlatformBridge::registerPlatformEventCallback(MODULE_KEY, &MultiplayerModule::onPlatformEvent);
}

// Commands without arguments send empty data rather than an empty JSON object.
void MultiplayerModule::loginToGameServices() { send("login", ""); }
void MultiplayerModule::requestGameServicesLoginState() { send("requestLoginState", ""); }
void MultiplayerModule::requestPlayerIcon() { send("getPlayerIcon", ""); }
void MultiplayerModule::showLeaderboard() { send("showLeaderboard", ""); }
void MultiplayerModule::showAchievements() { send("showAchievements", ""); }
void MultiplayerModule::randomEnemy() { send("randomEnemy", ""); }
void MultiplayerModule::resetRandomEnemyFlag() { send("resetRandomEnemyFlag", ""); }
void MultiplayerModule::disconnectMp() { send("disconnectMp", ""); }

void MultiplayerModule::connectMp(bool openInvitations) {
    send("connectMp", std::string("{\"openInvitations\":") + (openInvitations ? "true" : "false") + "}");
}

void MultiplayerModule::startMatch(const std::string& invitationId) {
    send("startWithInvitation", "{\"invitationId\":\"" + escapeJsonString(invitationId) + "\"}");
}

void MultiplayerModule::sendMessage(const std::string& msg, const std::string& data) {
    send("sendMessage", "{\"msg\":\"" + escapeJsonString(msg) + "\", \"data\":\"" + escapeJsonString(data) + "\"}");
}

// The number goes out as quoted text, so level 12 is sent as "12". The blank before the saved text
// is inside the quotes and therefore part of the value the host gets.
void MultiplayerModule::openSnapshots(int level, const std::string& dataToSave) {
    send("openSnapshots", "{\"level\":\"" + std::to_string(level) + "\", \"dataToSave\":\" " +
                              escapeJsonString(dataToSave) + "\"}");
}

void MultiplayerModule::uploadAchievement(const std::string& achievementId, int value) {
    send("uploadAchievement", "{\"achievement\":\"" + escapeJsonString(achievementId) + "\", \"value\":\" " +
                                  std::to_string(value) + "\"}");
}

void MultiplayerModule::uploadScore(int score, const std::string& leaderboardType) {
    send("uploadScore", "{\"score\":\"" + std::to_string(score) + "\",  \"leaderboardtype\":\"" +
                            escapeJsonString(leaderboardType) + "\"}");
}

void MultiplayerModule::checkNewInvitation() {
    if (!_newInvitation) return;
    engine::Scene* scene = runningScene();
    if (LobbyTarget* lobby = asLobby(scene)) {
        if (_openInvitations > 0) lobby->triggerMPNotification(_invitationName, _invitationIcon);
        if (HubTarget* hub = lobby->getDuelHub()) hub->updateInvitations(_openInvitations);
        _newInvitation = false;
    } else if (MatchTarget* game = asMatch(scene)) {
        game->updateInvitations(_openInvitations);
        _newInvitation = false;
    }
}

// The names must match the host's exactly, and an unknown event is ignored without a warning.
// "getPlayerIcon" is both the command and the name of its answer.
void MultiplayerModule::onPlatformEvent(const std::string& event, const std::string& data) {
    if (event == "onReceivedLoginState") {
        _onLoginState(event, data);
    } else if (event == "onReceivedMpConnectionState") {
        _onConnectionState(event, data);
    } else if (event == "onReceivedInvitationCount") {
        _onInvitationCount(event, data);
    } else if (event == "onReceivedNewInvitation") {
        _onNewInvitation(event, data);
    } else if (event == "onReceivedMessage") {
        _onMessage(event, data);
    } else if (event == "onLoadedSnapshot") {
        _onLoadedSnapshot(event, data);
    } else if (event == "getPlayerIcon") {
        _onPlayerIcon(event, data);
    }
}

void MultiplayerModule::_onLoginState(const std::string& event, const std::string& data) {
    HostEventData json(MODULE_KEY, event, data);
    std::string state;
    if (!json.getString("state", state)) return;
    _connected = state == kSuccessState;
    if (_connected) {
        Storage::write(PLAY_SERVICES_KEY, true);
        requestPlayerIcon();
    }
    engine::Scene* scene = runningScene();
    if (asLobby(scene)) {
        if (HubTarget* hub = lobbyHub(scene)) hub->setPlayServicesState(_connected);
    } else if (MatchTarget* game = asMatch(scene)) {
        game->setPlayServicesState(_connected);
    } else if (HubTarget* hub = shopHub(scene)) {
        hub->setPlayServicesState(_connected);
    }
}

void MultiplayerModule::_onConnectionState(const std::string& event, const std::string& data) {
    HostEventData json(MODULE_KEY, event, data);
    std::string state;
    if (!json.getString("state", state)) return;
    const bool success = state == kSuccessState;
    // The icon URLs matter only for a match that starts.
    std::string self;
    std::string opponent;
    if (success && (!json.getString("self", self) || !json.getString("opponent", opponent))) return;
    engine::Scene* scene = runningScene();
    if (asLobby(scene)) {
        if (success) {
            if (HubTarget* hub = lobbyHub(scene)) hub->startMultiplayerMatch(self, opponent);
        }
    } else if (MatchTarget* game = asMatch(scene)) {
        if (success) {
            game->setIconUrls(self, opponent);
            game->setRestart(true);
        }
    } else if (HubTarget* hub = shopHub(scene)) {
        if (success) hub->startMultiplayerMatch(self, opponent);
    }
}

void MultiplayerModule::_onInvitationCount(const std::string& event, const std::string& data) {
    HostEventData json(MODULE_KEY, event, data);
    int count = 0;
    if (!json.getInt("count", count)) return;
    // Compare before storing, or the difference is lost: going from 0 to 2 sets the flag, and so
    // does going from 2 to 1. Nothing is shown here; that waits for checkNewInvitation.
    _newInvitation = count != _openInvitations;
    _openInvitations = count;
}

void MultiplayerModule::_onNewInvitation(const std::string& event, const std::string& data) {
    HostEventData json(MODULE_KEY, event, data);
    std::string id;
    std::string icon;
    std::string name;
    if (!json.getString("id", id) || !json.getString("icon", icon) || !json.getString("name", name)) return;
    _invitationId = id;
    _invitationIcon = icon;
    _invitationName = name;
    engine::Scene* scene = runningScene();
    if (asLobby(scene)) {
        if (HubTarget* hub = lobbyHub(scene)) hub->updateInvitationInfo();
    } else if (HubTarget* hub = shopHub(scene)) {
        hub->updateInvitationInfo();
    }
    checkNewInvitation();
}

void MultiplayerModule::_onMessage(const std::string& event, const std::string& data) {
    HostEventData json(MODULE_KEY, event, data);
    std::string msg;
    std::string payload;
    if (!json.getOptionalString("msg", msg) || !json.getOptionalString("data", payload)) return;
    if (msg.empty()) return;
    if (MatchTarget* game = asMatch(runningScene())) game->getResponse(msg, payload);
}

void MultiplayerModule::_onLoadedSnapshot(const std::string& event, const std::string& data) {
    HostEventData json(MODULE_KEY, event, data);
    std::string snapshot;
    if (!json.getString("data", snapshot)) return;
    if (HubTarget* hub = lobbyHub(runningScene())) {
        hub->setSavegameData(snapshot);
        hub->triggerSavegameWarning();
    }
}

void MultiplayerModule::_onPlayerIcon(const std::string& event, const std::string& data) {
    HostEventData json(MODULE_KEY, event, data);
    std::string url;
    if (!json.getString("iconurl", url)) return;
    _playerIconUrl = url;
}

// Clears the fields held in memory only; the stored play_services value and the registered
// callback remain.
void MultiplayerModule::reset() {
    _connected = false;
    _playerIconUrl.clear();
    _invitationId.clear();
    _invitationIcon.clear();
    _invitationName.clear();
    _openInvitations = 0;
    _newInvitation = false;
}

}  // namespace vn
