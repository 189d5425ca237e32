#pragma once
// General host functions behind the module key "platform": web pages, short
// notices and dialogs, sharing, local notifications, install tracking and the
// online check. Every command is fire-and-forget; its data is JSON text with
// every string value escaped (escapeJsonString), so ordinary values go out
// byte for byte as the host expects them.
//
// Two host events come back:
//   "onRated" {"rating": whole number or decimal text} -> the running round's
//                                            saveRating (a RatingTarget: GameBase)
//   "connectionState" {"connected": text} -> the duel hub of the running lobby
//                                            (a LobbyTarget) or shop (a
//                                            ShopTarget), online when the text
//                                            is "connected"
// The scenes are found by a type test against HostEventTargets.h.
// Bad event data is logged and dropped. Static members only; main thread.

#include <string>

namespace vn {

class PlatformModule {
public:
    static constexpr const char* MODULE_KEY = "platform";

    PlatformModule() = delete;

    /// Registers the event callback under "platform" (replacing an earlier one). Sends nothing.
    static void init();

    /// "isConnected", empty data; answered by "connectionState".
    static void isConnected();
    /// "initTuneTracking" {"userId":"<id>", "isExistingUser":"true|false"}.
    static void initTuneTracking(const std::string& userId, bool isExistingUser);
    /// "openUrl" {"url":"<url>"}: the page opens outside the game.
    static void openUrl(const std::string& url);
    /// "showMessage" {"message":"<text>"}: a short notice.
    static void showMessage(const std::string& text);
    /// "share" {"text":"<text>"}: the share sheet with "snap_image.png" of the writable directory.
    static void share(const std::string& text);
    /// "pushNotification" {"message":"<m>", "interval":"<seconds>", "notification_tag":"<tag>"}.
    static void pushNotification(const std::string& message, int intervalSeconds, int tag);
    /// "cancelNotification" {"notification_tag":"<tag>"}.
    static void cancelNotification(int tag);
    /// "showPopupMessage" {"title":"<title>", "message":"<message>"}: a dialog.
    static void showPopupMessage(const std::string& title, const std::string& message);

    /// The event callback (public so tests can drive it without the bridge).
    static void onPlatformEvent(const std::string& event, const std::string& data);
};

}  // namespace vn
