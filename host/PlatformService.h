#pragma once
// The host's "platform" module on a desktop:
//   isConnected        -> "connectionState" {"connected": "connected" | "offline"} (config offline)
//   initTuneTracking   -> the install record "install_tracking.json" (first sight, launches, last report)
//   openUrl            -> recorded in "opened_urls.txt"; opened with xdg-open only for http/https,
//                         only when the program runs windowed and config open_urls is set
//   showMessage, showPopupMessage -> printed and offered to the program's notice callback
//   share              -> "shares/share_N.txt" and a copy of "snap_image.png" as "shares/share_N.png"
//   pushNotification, cancelNotification -> NotificationStore; due ones are printed by tick()

#include <memory>

#include "host/HostService.h"
#include "host/NotificationStore.h"

namespace vqhost {

class PlatformService : public HostService {
public:
    static constexpr const char* INSTALL_FILE = "install_tracking.json";
    static constexpr const char* URL_FILE = "opened_urls.txt";
    static constexpr const char* SHARE_FOLDER = "shares";
    static constexpr const char* SHARE_IMAGE = "snap_image.png";

    explicit PlatformService(HostContext& context);

    const char* moduleKey() const override { return "platform"; }
    const std::vector<CommandSchema>& commands() const override;
    std::string handle(const std::string& method, const ParsedCommand& command) override;
    void tick(double wallTime) override;

    NotificationStore& notifications() { return _notifications; }

    /// http:// or https:// (any case) followed by a host, no blanks or control bytes.
    static bool isOpenableUrl(const std::string& url);

private:
    void _trackInstall(const ParsedCommand& command);
    void _openUrl(const std::string& url);
    /// Appends the page to URL_FILE (never through a link, up to a cap).
    void _recordUrl(const std::string& url);
    void _share(const std::string& text);

    HostContext& _context;
    NotificationStore _notifications;
};

}  // namespace vqhost
