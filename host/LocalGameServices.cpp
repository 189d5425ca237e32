/*
 * Carries out game-services commands for a single player: handle() picks a branch by method name
 * and answers through the host context, as an event after the configured latency or as a note.
 * Scores and achievements share one path, in which a JSON object file is read whole, changed in
 * memory and written back whole. Snapshots go through a record of their own, and the config
 * decides whether a command saves or loads it. Login and search are plain flags in memory, so a
 * new object starts with both false.
 */
#include "host/LocalGameServices.h"

#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "host/HostFiles.h"
#include "host/JsonText.h"

namespace vqhost {

namespace {
constexpr const char* kModule = GameServicesBackend::MODULE_KEY;
constexpr const char* kSuccess = "success";
constexpr const char* kFailed = "failed";
constexpr const char* kNobody = "cancelled";
constexpr const char* kSnapshotFolder = "snapshots";

// Drops the success flag of the read: callers judge by the text alone and take an empty string for
// "nothing stored".
std::string readFile(const std::string& path) {
    std::string content;
    readHostFile(path, kMaxRecordHostFileBytes, content);
    return content;
}

/// A JSON object file, or an empty object when it is missing or damaged (logged).
void readObjectFile(const std::string& path, rapidjson::Document& document) {
    const std::string text = readFile(path);
    // Set before the first early return, so callers may use FindMember and AddMember whatever the
    // file held; a fresh Document is null, and those calls need an object.
    document.SetObject();
    if (text.empty()) return;
    rapidjson::Document parsed;
    // Iterative, so a file nested thousands deep cannot run the stack out.
    parsed.Parse<rapidjson::kParseIterativeFlag>(text.c_str());
    if (parsed.HasParseError() || !parsed.IsObject()) {
        VQ_WARN("Game-services file '%s' is damaged; starting it again.", path.c_str());
        return;
    }
    // Swaps the allocators along with the values, so the parsed strings stay alive when the local
    // document goes.
    document.Swap(parsed);
}

std::string writeJson(const rapidjson::Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

}  // namespace

// Refuses nothing: each branch returns "", as does a method name that matches none, and file
// trouble shows up in notes or the log instead.
std::string LocalGameServices::handle(const std::string& method, const ParsedCommand& command) {
    const double latency = _context.config().latencySeconds;
    if (method == "login") {
        // Set before the answer, which reads this flag. A login while the config says it fails
        // also turns an earlier success back to false.
        _loggedIn = _context.config().loginSucceeds;
        _answerLoginState(latency);
        if (_loggedIn) _context.sendEvent(kModule, "onReceivedInvitationCount", JsonText().add("count", 0LL).str(), latency);
    } else if (method == "requestLoginState") {
        _answerLoginState(latency);
    } else if (method == "getPlayerIcon") {
        const std::string url = playerIconUrl(_context);
        // Without an icon URL no event goes out, yet the command counts as accepted, since ""
        // means no refusal.
        if (url.empty()) return "";
        _context.sendEvent(kModule, "getPlayerIcon", JsonText().add("iconurl", url).str(), latency);
    } else if (method == "showLeaderboard") {
        _printFile(method.c_str(), LEADERBOARD_FILE);
    } else if (method == "showAchievements") {
        _printFile(method.c_str(), ACHIEVEMENT_FILE);
    } else if (method == "uploadScore") {
        _recordBest(LEADERBOARD_FILE, command.text("leaderboardtype"), command.number("score"));
    } else if (method == "uploadAchievement") {
        _recordBest(ACHIEVEMENT_FILE, command.text("achievement"), command.number("value"));
    } else if (method == "connectMp" || method == "startWithInvitation") {
        _context.note(kModule, method, "nobody else plays on this machine");
        _context.sendEvent(kModule, "onReceivedMpConnectionState",
                           JsonText().add("state", kNobody).add("self", "").add("opponent", "").str(), latency);
    } else if (method == "randomEnemy") {
        // Stays true until resetRandomEnemyFlag; connecting or disconnecting does not touch it.
        _searching = true;
        _context.note(kModule, method, "searching; nobody will be found");
    } else if (method == "resetRandomEnemyFlag") {
        _searching = false;
        _context.note(kModule, method, "search dropped");
    } else if (method == "sendMessage") {
        _context.note(kModule, method, "no opponent to receive it");
    } else if (method == "disconnectMp") {
        _context.note(kModule, method, "no match to leave");
    } else if (method == "openSnapshots") {
        _openSnapshots(command);
    }
    return "";
}

// Reports the result of the last login, so a requestLoginState before any login answers "failed".
void LocalGameServices::_answerLoginState(double delay) {
    _context.sendEvent(kModule, "onReceivedLoginState", JsonText().add("state", _loggedIn ? kSuccess : kFailed).str(),
                       delay);
}

// With 120 stored, a new 90 or 120 only makes a note and leaves the file alone, while 150 replaces
// it. Other keys in the file are carried over by the rewrite.
void LocalGameServices::_recordBest(const char* file, const std::string& key, long long value) {
    const std::string path = _context.writablePath() + file;
    rapidjson::Document document;
    readObjectFile(path, document);
    auto it = document.FindMember(key.c_str());
    // A stored value that is not a 64-bit integer, such as a string, fails the type test and is
    // overwritten by the new one.
    if (it != document.MemberEnd() && it->value.IsInt64() && it->value.GetInt64() >= value) {
        _context.note(kModule, file, key + " stays at " + std::to_string(it->value.GetInt64()));
        return;
    }
    if (it != document.MemberEnd()) {
        it->value.SetInt64(value);
    } else {
        // Built with the allocator, the name is a copy owned by the document and does not depend
        // on the caller's key.
        rapidjson::Value name(key.c_str(), static_cast<rapidjson::SizeType>(key.size()), document.GetAllocator());
        document.AddMember(name, rapidjson::Value(static_cast<int64_t>(value)), document.GetAllocator());
    }
    engine::FileUtils::getInstance()->writeStringToFile(writeJson(document), path);
    _context.note(kModule, file, key + " = " + std::to_string(value));
}

// Notes the raw text without parsing it, so a damaged file is printed as it stands.
void LocalGameServices::_printFile(const char* method, const char* file) {
    const std::string text = readFile(_context.writablePath() + file);
    _context.note(kModule, method, text.empty() ? "nothing recorded yet" : text);
}

// In load mode the fields of the command go unused; only the stored record counts.
void LocalGameServices::_openSnapshots(const ParsedCommand& command) {
    const std::string path = _context.writablePath() + SNAPSHOT_FILE;
    if (_context.config().snapshotMode == HostConfig::SnapshotMode::Load) {
        const std::string record = readFile(path);
        std::string text;
        if (!saveTextOfRecord(record, text)) {
            // Only a record with some content is logged as damaged; when nothing is stored the
            // note below is enough. The game gets no event in either case.
            if (!record.empty()) VQ_WARN("Game-services file '%s' is damaged; no snapshot to load.", path.c_str());
            _context.note(kModule, "openSnapshots", "no snapshot stored to load");
            return;
        }
        _context.sendEvent(kModule, "onLoadedSnapshot", JsonText().add("data", text).str(),
                           _context.config().latencySeconds);
        return;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Has to come before the write, because the snapshot file lies inside this folder. Its own
    // result is not looked at; a failed write is noted below.
    files->createDirectory(_context.writablePath() + kSnapshotFolder);
    if (!files->writeStringToFile(snapshotRecord(command.number("level"), saveTextOf(command)), path)) {
        _context.note(kModule, "openSnapshots", "the snapshot cannot be written");
        return;
    }
    _context.note(kModule, "openSnapshots", "snapshot of level " + std::to_string(command.number("level")) + " saved");
}

}  // namespace vqhost
