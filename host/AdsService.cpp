/*
 * Turns the two ads commands into stored settings and timed video events. The host checks a
 * command against the schemas from commands() before it calls handle(), which therefore reads the
 * members without testing their types again. handle() returns the reason for a refusal, or an
 * empty text on success. Video states go through _sendState to the host context, which takes care
 * of the delay.
 */
#include "host/AdsService.h"

#include "host/JsonText.h"

namespace vqhost {

namespace {
constexpr const char* kModule = "ads";
}  // namespace

const std::vector<CommandSchema>& AdsService::commands() const {
    static const std::vector<CommandSchema> schemas = {
        {"init", {{"adUnitId", FieldType::Text}, {"bannerList", FieldType::List}, {"videoAdId", FieldType::Text}}},
        {"playVideo", {{"withSound", FieldType::Flag}}},
    };
    return schemas;
}

std::string AdsService::handle(const std::string& method, const ParsedCommand& command) {
    if (method == "init") {
        std::vector<std::string> banners;
        for (const auto& entry : command.member("bannerList")->GetArray()) {
            // Exactly two members with both names present also rules out extra keys.
            if (!entry.IsObject() || entry.MemberCount() != 2 || !entry.HasMember("id") || !entry["id"].IsString() ||
                !entry.HasMember("format") || !entry["format"].IsInt()) {
                return "a banner entry is not {\"id\": text, \"format\": number}";
            }
            banners.push_back(std::string(entry["id"].GetString()) + ":" + std::to_string(entry["format"].GetInt()));
        }
        // Stored only once the whole list has passed, so a refused init leaves the earlier ids and
        // banners untouched.
        _banners = std::move(banners);
        _adUnitId = command.text("adUnitId");
        _videoAdId = command.text("videoAdId");
        _initialised = true;
        _context.note(kModule, method, std::to_string(_banners.size()) + " banners");
        return "";
    }
    if (method == "playVideo") {
        const HostConfig& config = _context.config();
        const double start = config.latencySeconds;
        // Both delays count from the command: a latency of 0.5 and a duration of 3 give events at
        // 0.5 and 3.5 s.
        const double end = start + config.videoDurationSeconds;
        switch (config.videoOutcome) {
            case HostConfig::VideoOutcome::Complete:
                _sendState("started", start);
                _sendState("completed", end);
                break;
            case HostConfig::VideoOutcome::End:
                _sendState("started", start);
                _sendState("ended", end);
                break;
            case HostConfig::VideoOutcome::Unavailable:
                _sendState("unavailable", start);
                break;
            case HostConfig::VideoOutcome::Never:
                _context.note(kModule, method, "the video never answers");
                break;
        }
    }
    return "";
}

void AdsService::_sendState(const char* state, double delay) {
    _context.sendEvent(kModule, VIDEO_EVENT, JsonText().add("state", state).str(), delay);
}

}  // namespace vqhost
