#pragma once
// The host's advertising behind the module key "ads": one set-up command at
// start with the ad ids and the game's banners, and the rewarded video. The
// video's outcome comes back from the host and goes to the game as the engine
// custom event "ads", whose user data is an EventData (foundation/EventData.h)
// named "onStartedVideo", "onEndedVideo", "onVideoUnavailable",
// "onCompletedVideo", or "" for a state the game does not know (listeners
// ignore it). The EventData lives for the one synchronous dispatch.
//
// At most one video request is open. Every video state report closes it (a
// start report included), and a request the host never answers is given up
// after VIDEO_GIVE_UP_SECONDS: "onVideoUnavailable" is dispatched then.
//
// Static members only; main thread.

#include <string>
#include <utility>
#include <vector>

namespace vn {

class AdsModule {
public:
    static constexpr const char* MODULE_KEY = "ads";
    /// Name of the engine custom event that carries video results.
    static constexpr const char* ADS_EVENT = "ads";
    static constexpr float VIDEO_GIVE_UP_SECONDS = 60.f;
    /// Key of the give-up timer on the director's scheduler.
    static constexpr const char* VIDEO_GIVE_UP_KEY = "adsVideoGiveUp";

    /// Banner formats the game uses; what they look like is the host's choice.
    enum BannerFormat : int { BANNER_FORMAT_TOP = 1, BANNER_FORMAT_POPUP = 2 };

    struct Initializer {
        /// (banner id, format), sent in this order.
        std::vector<std::pair<std::string, BannerFormat>> bannerList;
        /// Ad network's ad-unit id for banners.
        std::string adUnitId;
        /// Video network's application id.
        std::string videoAdId;
    };

    AdsModule() = delete;

    /// The game's own set-up: banners ("ersterBanner", 1) and ("popup_banner", 2),
    /// and the two ids from the settings (Settings::getAdUnitId, getVideoAppId).
    static Initializer gameInitializer();

    /// Registers the event callback under "ads" (replacing an earlier one),
    /// then sends "init" {"adUnitId":"…","bannerList":[{"id":"…","format":N},…],"videoAdId":"…"}.
    static void init(const Initializer& initializer);

    /// Asks for a rewarded video: "playVideo" {"withSound":true|false}. The
    /// argument means "with sound": callers pass !Storage bool "sound_muted".
    /// Does nothing while a request is open.
    static void playVideo(bool withSound);
    /// A request is open: sent, not answered, not given up.
    static bool isBusy();

    /// The event callback (public so tests can drive it without the bridge).
    static void onPlatformEvent(const std::string& event, const std::string& data);

    /// Back to the state at process start, give-up timer cancelled (tests).
    static void reset();

private:
    static void _dispatchVideoEvent(const std::string& name);
    static void _giveUpVideo();
    static void _cancelGiveUp();

    static inline bool _busy = false;
};

}  // namespace vn
