/*
 * Supplies what game-services backends share: the table of commands they accept, the player's icon
 * and the stored form of a snapshot. playerIconUrl has drawIcon make the picture when it is
 * absent, then turns its path into a URL with fileUrl. For snapshots, saveTextOf takes the text
 * out of a command, snapshotRecord wraps it in JSON and saveTextOfRecord gets it back, so the last
 * two must agree on the "data" key. The helpers are static and keep nothing between calls but the
 * icon file.
 */
#include "host/GameServicesBackend.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <rapidjson/document.h>

#include "engine/core/Clock.h"
#include "engine/io/FileUtils.h"
#include "engine/render/Image.h"
#include "host/JsonText.h"

namespace vqhost {

namespace {
// The icon: a chestnut disc with a lighter face on a pale ring, like a squirrel seen from afar.
constexpr uint8_t kRing[4] = {250, 236, 208, 255};
constexpr uint8_t kFur[4] = {176, 92, 40, 255};
constexpr uint8_t kFace[4] = {238, 190, 140, 255};
// Shares of the icon's side, not pixels: at size 96 the fur reaches 44.16 pixels from the centre,
// the face has a radius of 24.96 and sits 7.68 lower.
constexpr float kFurRadiusShare = 0.46f;
constexpr float kFaceRadiusShare = 0.26f;
constexpr float kFaceDropShare = 0.08f;

bool drawIcon(const std::string& path) {
    constexpr int size = GameServicesBackend::ICON_SIZE;
    std::vector<uint8_t> pixels(static_cast<size_t>(size) * size * 4);
    // For an even size the centre falls between two pixels (47.5 for 96), which keeps the disc
    // symmetric.
    const float centre = (size - 1) / 2.f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = x - centre;
            const float dy = y - centre;
            const float faceDy = dy - kFaceDropShare * size;
            const uint8_t* colour = kRing;
            // The face is tested first because it lies wholly inside the fur (24.96 + 7.68 =
            // 32.64, below 44.16); the other way round the fur would cover it.
            if (std::sqrt(dx * dx + faceDy * faceDy) < kFaceRadiusShare * size) colour = kFace;
            else if (std::sqrt(dx * dx + dy * dy) < kFurRadiusShare * size) colour = kFur;
            std::copy(colour, colour + 4, pixels.begin() + (static_cast<size_t>(y) * size + x) * 4);
        }
    }
    return engine::Image::savePNG(pixels.data(), size, size, path);
}
}  // namespace

const std::vector<CommandSchema>& GameServicesBackend::commands() const {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<CommandSchema> schemas = {
        {"login", {}},
        {"requestLoginState", {}},
        {"getPlayerIcon", {}},
        {"showLeaderboard", {}},
        {"showAchievements", {}},
        {"randomEnemy", {}},
        {"resetRandomEnemyFlag", {}},
        {"disconnectMp", {}},
        {"connectMp", {{"openInvitations", FieldType::Flag}}},
        {"startWithInvitation", {{"invitationId", FieldType::Text}}},
        {"sendMessage", {{"msg", FieldType::Text}, {"data", FieldType::Text}}},
        {"openSnapshots", {{"level", FieldType::NumberText}, {"dataToSave", FieldType::Text}}},
        {"uploadAchievement", {{"achievement", FieldType::Text}, {"value", FieldType::NumberText}}},
        {"uploadScore", {{"score", FieldType::NumberText}, {"leaderboardtype", FieldType::Text}}},
    };
    return schemas;
}

std::string GameServicesBackend::fileUrl(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // When no absolute path can be had, the given one is used as it stands. The normalising folds
    // "." and ".." in the text alone, without looking at the disk.
    const std::string full = error ? path : absolute.lexically_normal().string();
    std::string url = "file://";
    for (const char c : full) {
        // isalnum is undefined for negative values, which a plain char holding a UTF-8 byte can
        // be.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '/' || c == '.' || c == '_' || c == '~' || c == '-') {
            url.push_back(c);
        } else {
            // Room for exactly three characters and the closing NUL: a space becomes %20.
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02X", byte);
            url += escaped;
        }
    }
    return url;
}

std::string GameServicesBackend::playerIconUrl(HostContext& context) {
    const std::string path = context.writablePath() + ICON_FILE;
    // A file already under that name is served as it is, so a changed drawing shows only once the
    // old file is gone.
    if (!engine::FileUtils::getInstance()->isFileExist(path) && !drawIcon(path)) {
        context.note(MODULE_KEY, "getPlayerIcon", "the player icon cannot be written");
        return "";
    }
    return fileUrl(path);
}

std::string GameServicesBackend::saveTextOf(const ParsedCommand& command) {
    std::string data = command.text("dataToSave");
    const size_t first = data.find_first_not_of(' ');
    // Only leading spaces go: "  ab " becomes "ab ". A text of nothing but spaces, or an empty
    // one, ends up empty.
    data.erase(0, first == std::string::npos ? data.size() : first);
    return data;
}

std::string GameServicesBackend::snapshotRecord(long long level, const std::string& saveText) {
    return JsonText()
        .add("level", level)
        .add("data", saveText)
        .add("savedAt", static_cast<long long>(engine::Clock::wallTimeSeconds()))
        .str();
}

bool GameServicesBackend::saveTextOfRecord(const std::string& record, std::string& saveText) {
    rapidjson::Document stored;
    // Iterative, so a record nested thousands deep cannot run the stack out.
    stored.Parse<rapidjson::kParseIterativeFlag>(record.data(), record.size());
    // The order matters: members may be looked up only in an object, and "data" may be indexed
    // only once it is known to exist. On false, saveText is left untouched.
    if (stored.HasParseError() || !stored.IsObject() || !stored.HasMember("data") || !stored["data"].IsString()) {
        return false;
    }
    // By its length: a NUL inside the stored text must not cut it short.
    saveText.assign(stored["data"].GetString(), stored["data"].GetStringLength());
    return true;
}

}  // namespace vqhost
