#pragma once
// The host's "ads" module on a desktop. "init" records the ad ids and the
// banner list (each entry {"id": text, "format": whole number}) and is the
// signal that the game's modules listen: the host sends no event before it.
// "playVideo" simulates a rewarded video by config video_outcome:
//   complete    -> "started" after the latency, "completed" after video_duration more
//   end         -> "started", then "ended" (the player closed it early)
//   unavailable -> "unavailable" after the latency
//   never       -> nothing at all (the game gives the request up itself)

#include "host/HostService.h"

namespace vqhost {

class AdsService : public HostService {
public:
    static constexpr const char* VIDEO_EVENT = "onReceivedVideoState";

    explicit AdsService(HostContext& context) : _context(context) {}

    const char* moduleKey() const override { return "ads"; }
    const std::vector<CommandSchema>& commands() const override;
    std::string handle(const std::string& method, const ParsedCommand& command) override;

    bool isInitialised() const { return _initialised; }
    const std::string& adUnitId() const { return _adUnitId; }
    const std::string& videoAdId() const { return _videoAdId; }
    /// "id:format" of each banner, in the order the game sent them.
    const std::vector<std::string>& banners() const { return _banners; }

private:
    void _sendState(const char* state, double delay);

    HostContext& _context;
    bool _initialised = false;
    std::string _adUnitId;
    std::string _videoAdId;
    std::vector<std::string> _banners;
};

}  // namespace vqhost
