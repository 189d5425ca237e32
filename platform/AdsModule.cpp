/*
 * Keeps track of one open video request and turns the host's reports into engine events. playVideo
 * raises _busy and starts a timer before it sends the command; a state report or the timer then
 * ends the request, and both results go out through _dispatchVideoEvent. Flag and timer work as a
 * pair, so code that closes a request from outside has to clear both, as reset does. init has to
 * run first, because it registers the callback through which the reports arrive.
 */
#include "platform/AdsModule.h"

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "foundation/EventData.h"
#include "foundation/Settings.h"
#include "platform/HostEventData.h"
#include "platform/JsonEscape.h"
#include "platform/PlatformBridge.h"

namespace vn {

namespace {
constexpr const char* kTopBannerId = "ersterBanner";
constexpr const char* kPopupBannerId = "popup_banner";
constexpr const char* kUnavailableEvent = "onVideoUnavailable";

// The give-up timer belongs to the process, not to a scene that may be gone
// when it fires; this address is its scheduler target.
const char kGiveUpTarget = 0;

// Maps a host state to the game's event name: "completed" gives "onCompletedVideo". An unknown
// state gives an empty name, which is still dispatched and still closes the request.
std::string videoEventName(const std::string& state) {
    if (state == "started") return "onStartedVideo";
    if (state == "ended") return "onEndedVideo";
    if (state == "unavailable") return kUnavailableEvent;
    if (state == "completed") return "onCompletedVideo";
    return "";
}

engine::Scheduler* scheduler() {
    return engine::Director::getInstance()->getScheduler();
}
}  // namespace

AdsModule::Initializer AdsModule::gameInitializer() {
    Initializer initializer;
    initializer.bannerList = {{kTopBannerId, BANNER_FORMAT_TOP}, {kPopupBannerId, BANNER_FORMAT_POPUP}};
    initializer.adUnitId = Settings::getAdUnitId();
    initializer.videoAdId = Settings::getVideoAppId();
    return initializer;
}

void AdsModule::init(const Initializer& initializer) {
    PlatformBridge::registerPlatformEventCallback(MODULE_KEY, &AdsModule::onPlatformEvent);
    std::string banners = "[";
    // The comma goes before each entry but the first, so an empty list stays "[]" and the game's
    // own list becomes [{"id":"ersterBanner","format":1},{"id":"popup_banner","format":2}].
    for (size_t i = 0; i < initializer.bannerList.size(); ++i) {
        if (i > 0) banners += ",";
        banners += "{\"id\":\"" + escapeJsonString(initializer.bannerList[i].first) +
                   "\",\"format\":" + std::to_string(static_cast<int>(initializer.bannerList[i].second)) + "}";
    }
    banners += "]";
    PlatformBridge::executeOnPlatform(MODULE_KEY, "init",
                                      "{\"adUnitId\":\"" + escapeJsonString(initializer.adUnitId) +
                                          "\",\"bannerList\":" + banners + ",\"videoAdId\":\"" +
                                          escapeJsonString(initializer.videoAdId) + "\"}");
}

bool AdsModule::isBusy() {
    // The give-up timer runs exactly while a request is open; without it (the
    // engine was restarted under the module) no request can still be answered.
    return _busy && scheduler()->isScheduled(VIDEO_GIVE_UP_KEY, &kGiveUpTarget);
}

void AdsModule::playVideo(bool withSound) {
    if (isBusy()) return;
    _busy = true;
    // Interval and repeat count are zero and the wait is the delay argument. isBusy and
    // _cancelGiveUp find the timer by this same target and key.
    scheduler()->schedule([](float) { _giveUpVideo(); }, &kGiveUpTarget, nullptr, 0.f, 0, VIDEO_GIVE_UP_SECONDS,
                          false, VIDEO_GIVE_UP_KEY);
    PlatformBridge::executeOnPlatform(MODULE_KEY, "playVideo",
                                      std::string("{\"withSound\":") + (withSound ? "true" : "false") + "}");
}

void AdsModule::onPlatformEvent(const std::string& event, const std::string& data) {
    if (event != "onReceivedVideoState") return;
    HostEventData json(MODULE_KEY, event, data);
    std::string state;
    // A report without a readable state leaves the request open, and the timer keeps running to
    // end it.
    if (!json.getString("state", state)) return;
    // Listeners run while the request still counts as open, so a playVideo call from inside one
    // does nothing. If the request were closed first, the two lines below would cancel the one
    // such a listener had just opened.
    _dispatchVideoEvent(videoEventName(state));
    _cancelGiveUp();
    _busy = false;
}

void AdsModule::reset() {
    _cancelGiveUp();
    _busy = false;
}

void AdsModule::_dispatchVideoEvent(const std::string& name) {
    // The event lives on this stack frame, so a listener must copy what it wants to keep.
    EventData eventData(name, "{}");
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(ADS_EVENT, &eventData);
}

void AdsModule::_giveUpVideo() {
    if (!_busy) return;
    VQ_WARN("No answer to the video request after %.0f s; treating the video as unavailable.",
            static_cast<double>(VIDEO_GIVE_UP_SECONDS));
    _dispatchVideoEvent(kUnavailableEvent);
    _busy = false;
}

void AdsModule::_cancelGiveUp() {
    scheduler()->unschedule(VIDEO_GIVE_UP_KEY, &kGiveUpTarget);
}

}  // namespace vn
