#include "platform/PlatformModule.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "platform/HostEventData.h"
#include "platform/HostEventTargets.h"
#include "platform/JsonEscape.h"
#include "platform/PlatformBridge.h"

namespace vn {

namespace {
constexpr const char* kOnlineText = "connected";

void send(const char* method, const std::string& data) {
    PlatformBridge::executeOnPlatform(PlatformModule::MODULE_KEY, method, data);
}

engine::Scene* runningScene() {
    return engine::Director::getInstance()->getRunningScene();
}
}  // namespace

// Must run before the first command that expects an answer, because the host's answers reach
// onPlatformEvent through this registration.
void PlatformModule::init() {
    PlatformBridge::registerPlatformEventCallback(MODULE_KEY, &PlatformModule::onPlatformEvent);
}

void PlatformModule::isConnected() {
    send("isConnected", "");
}

// The flag travels as quoted text, "true" or "false", not as a JSON boolean.
void PlatformModule::initTuneTracking(const std::string& userId, bool isExistingUser) {
    send("initTuneTracking", "{\"userId\":\"" + escapeJsonString(userId) + "\", \"isExistingUser\":\"" +
                                 (isExistingUser ? "true" : "false") + "\"}");
}

void PlatformModule::openUrl(const std::string& url) {
    send("openUrl", "{\"url\":\"" + escapeJsonString(url) + "\"}");
}

void PlatformModule::showMessage(const std::string& text) {
    send("showMessage", "{\"message\":\"" + escapeJsonString(text) + "\"}");
}

void PlatformModule::share(const std::string& text) {
    send("share", "{\"text\":\"" + escapeJsonString(text) + "\"}");
}

// Numbers are quoted too: interval 60 with tag 3 gives "interval":"60" and "notification_tag":"3".
// cancelNotification must write the tag in the same form.
void PlatformModule::pushNotification(const std::string& message, int intervalSeconds, int tag) {
    send("pushNotification", "{\"message\":\"" + escapeJsonString(message) + "\", \"interval\":\"" +
                                 std::to_string(intervalSeconds) + "\", \"notification_tag\":\"" +
                                 std::to_string(tag) + "\"}");
}

void PlatformModule::cancelNotification(int tag) {
    send("cancelNotification", "{\"notification_tag\":\"" + std::to_string(tag) + "\"}");
}

void PlatformModule::showPopupMessage(const std::string& title, const std::string& message) {
    send("showPopupMessage",
         "{\"title\":\"" + escapeJsonString(title) + "\", \"message\":\"" + escapeJsonString(message) + "\"}");
}

void PlatformModule::onPlatformEvent(const std::string& event, const std::string& data) {
    if (event == "onRated") {
        HostEventData json(MODULE_KEY, event, data);
        int rating = 0;
        if (!json.getInt("rating", rating)) return;
        if (auto* game = dynamic_cast<RatingTarget*>(runningScene())) game->saveRating(rating);
    } else if (event == "connectionState") {
        HostEventData json(MODULE_KEY, event, data);
        std::string connected;
        if (!json.getString("connected", connected)) return;
        // The shop's hub needs it as much as the lobby's: without it, its login tile never logs in.
        engine::Scene* scene = runningScene();
        HubTarget* hub = nullptr;
        if (auto* lobby = dynamic_cast<LobbyTarget*>(scene)) hub = lobby->getDuelHub();
        else if (auto* shop = dynamic_cast<ShopTarget*>(scene)) hub = shop->getDuelHub();
        if (hub) hub->setNetworkState(connected == kOnlineText);
    }
}

}  // namespace vn
