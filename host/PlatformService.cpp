/*
 * Turns the game's "platform" commands into desktop effects: events, notices, files in the
 * writable directory and a started xdg-open. commands() declares the fields of each method and
 * handle() reads them by the same names, so the two have to change together. Notifications pass
 * through the store: pushNotification fills it and tick() empties it of those that are due.
 * Install, page and share records live in files alone, which are looked at afresh on each command.
 */
#include "host/PlatformService.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <thread>

#include <rapidjson/document.h>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/io/FileUtils.h"
#include "host/HostFiles.h"
#include "host/JsonText.h"

// POSIX leaves this declaration to the program. It has to stand outside the namespace to name the
// C library's variable, and it hands the opener this process's environment.
extern char** environ;

namespace vqhost {

namespace {
constexpr const char* kModule = "platform";
constexpr const char* kOnline = "connected";
constexpr const char* kOffline = "offline";
constexpr const char* kUrlOpener = "xdg-open";
// Shares are numbered; far more than any player makes, small enough to stop a runaway loop.
constexpr int kMaxShares = 100000;
// The record of opened pages stops growing here (a line a page the game opened).
constexpr size_t kMaxUrlRecordBytes = 1024 * 1024;

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}
}  // namespace

// The store loads its file right here, so the context must already know its writable path when the
// service is built.
PlatformService::PlatformService(HostContext& context)
    : _context(context), _notifications(context.writablePath() + NotificationStore::FILE_NAME) {}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<CommandSchema>& PlatformService::commands() const {
    static const std::vector<CommandSchema> schemas = {
        {"isConnected", {}},
        {"initTuneTracking", {{"userId", FieldType::Text}, {"isExistingUser", FieldType::FlagText}}},
        {"openUrl", {{"url", FieldType::Text}}},
        {"showMessage", {{"message", FieldType::Text}}},
        {"showPopupMessage", {{"title", FieldType::Text}, {"message", FieldType::Text}}},
        {"share", {{"text", FieldType::Text}}},
        {"pushNotification",
         {{"message", FieldType::Text}, {"interval", FieldType::NumberText}, {"notification_tag", FieldType::NumberText}}},
        {"cancelNotification", {{"notification_tag", FieldType::NumberText}}},
    };
    return schemas;
}

// The one refusal is a negative interval; all other paths return "", an unknown method name
// included.
std::string PlatformService::handle(const std::string& method, const ParsedCommand& command) {
    if (method == "isConnected") {
        // The answer comes from the config alone; no network is probed.
        _context.sendEvent(kModule, "connectionState",
                           JsonText().add("connected", _context.config().offline ? kOffline : kOnline).str(),
                           _context.config().latencySeconds);
    } else if (method == "initTuneTracking") {
        _trackInstall(command);
    } else if (method == "openUrl") {
        _openUrl(command.text("url"));
    } else if (method == "showMessage") {
        _context.showNotice("", command.text("message"));
    } else if (method == "showPopupMessage") {
        _context.showNotice(command.text("title"), command.text("message"));
    } else if (method == "share") {
        _share(command.text("text"));
    } else if (method == "pushNotification") {
        const long long interval = command.number("interval");
        // Zero is allowed and makes the notification due at the next tick.
        if (interval < 0) return "negative interval";
        const long long tag = command.number("notification_tag");
        // Stored as an absolute time, so it stays right across a restart: an interval of 60 at
        // wall time 1000 becomes due at 1060.
        _notifications.schedule(tag, command.text("message"), engine::Clock::wallTime() + static_cast<double>(interval));
        _context.note(kModule, method, "notification " + std::to_string(tag) + " in " + std::to_string(interval) + " s");
    } else if (method == "cancelNotification") {
        const long long tag = command.number("notification_tag");
        const int removed = _notifications.cancel(tag);
        _context.note(kModule, method,
                      "notification " + std::to_string(tag) + (removed > 0 ? " cancelled" : " was not scheduled"));
    }
    return "";
}

void PlatformService::tick(double wallTime) {
    // takeDue has already removed these from the store and let go of its lock, so each is shown
    // once and the notes are made without holding it.
    for (const NotificationStore::Notification& n : _notifications.takeDue(wallTime)) {
        _context.note(kModule, "notification", "shown: " + n.message);
    }
}

bool PlatformService::isOpenableUrl(const std::string& url) {
    std::string rest;
    if (startsWithNoCase(url, "https://")) rest = url.substr(8);
    else if (startsWithNoCase(url, "http://")) rest = url.substr(7);
    else return false;
    if (rest.empty() || rest[0] == '/') return false;
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Compared as unsigned, so bytes from 0x80 up pass; as signed chars they would be negative
        // and count as blanks.
        if (byte <= ' ' || byte == 0x7f) return false;
    }
    return true;
}

// Carries firstSeen and the report count over from the old record and writes everything else anew.
// The first report stores the current time and a count of 1; a stored count of 4 becomes 5.
void PlatformService::_trackInstall(const ParsedCommand& command) {
    const std::string path = _context.writablePath() + INSTALL_FILE;
    // These starting values stand whenever the file is missing, damaged or lacks a usable field.
    // Each field is checked by itself, so a bad count does not lose a good firstSeen.
    double firstSeen = engine::Clock::wallTime();
    long long reports = 0;
    std::string previous;
    if (readHostFile(path, kMaxSmallHostFileBytes, previous) && !previous.empty()) {
        rapidjson::Document document;
        // Iterative, so a file nested thousands deep cannot run the stack out.
        document.Parse<rapidjson::kParseIterativeFlag>(previous.c_str());
        if (!document.HasParseError() && document.IsObject()) {
            if (document.HasMember("firstSeen") && document["firstSeen"].IsNumber()) {
                firstSeen = document["firstSeen"].GetDouble();
            }
            if (document.HasMember("reports") && document["reports"].IsInt64()) reports = document["reports"].GetInt64();
        } else {
            VQ_WARN("Install record '%s' is damaged; starting it again.", path.c_str());
        }
    }
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    const std::string userId = command.text("userId");
    writer.StartObject();
    writer.Key("userId");
    writer.String(userId.c_str(), static_cast<rapidjson::SizeType>(userId.size()));
    writer.Key("isExistingUser");
    writer.Bool(command.flag("isExistingUser"));
    writer.Key("firstSeen");
    writer.Double(firstSeen);
    writer.Key("lastReport");
    writer.Double(engine::Clock::wallTime());
    writer.Key("reports");
    writer.Int64(reports + 1);
    writer.EndObject();
    engine::FileUtils::getInstance()->writeStringToFile(buffer.GetString(), path);
    _context.note(kModule, "initTuneTracking",
                  std::string(command.flag("isExistingUser") ? "existing" : "new") + " user " + userId);
}

void PlatformService::_openUrl(const std::string& url) {
    // Comes before the checks, so pages that are refused or not opened are recorded as well.
    _recordUrl(url);
    if (!isOpenableUrl(url)) {
        _context.note(kModule, "openUrl", "not opened (only http and https pages open): " + url);
        return;
    }
    // Both the window and the setting are needed; without either the page is only recorded.
    if (!_context.isWindowed() || !_context.config().openUrls) {
        _context.note(kModule, "openUrl", "recorded: " + url);
        return;
    }
    // No shell: the URL is one argument of the opener, whatever it holds.
    std::string argument = url;
    // The spawn call takes non-const pointers and a list ended by nullptr, hence the cast and the
    // writable copy of the URL. The first entry is the program's own name by convention.
    char* argv[] = {const_cast<char*>(kUrlOpener), argument.data(), nullptr};
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno; zero means the opener was started.
    if (posix_spawnp(&pid, kUrlOpener, nullptr, nullptr, argv, environ) != 0) {
        _context.note(kModule, "openUrl", "xdg-open could not be started for: " + url);
        return;
    }
    // A finished child stays a zombie until someone waits for it. The detached thread does that
    // without holding up the command, and copies pid because the local is gone by then.
    std::thread([pid]() {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    _context.note(kModule, "openUrl", "opened: " + url);
}

void PlatformService::_recordUrl(const std::string& url) {
    const std::string path = _context.writablePath() + URL_FILE;
    size_t size = 0;
    const int fd = openHostFileForAppend(path, size);
    // Past this point each path must run down to the close at the end; a return added in between
    // would leak the descriptor.
    if (fd < 0) return;
    const std::string line = url + '\n';
    // Counts the new line and its line break: at 1048570 bytes a 5-byte URL just fits the cap of
    // 1048576, while a 10-byte one is left out.
    if (size + line.size() > kMaxUrlRecordBytes) {
        VQ_WARN("The record of opened pages '%s' is full; the page is not added.", path.c_str());
    } else if (!writeAllToHostFile(fd, line)) {
        VQ_WARN("The record of opened pages '%s' cannot be written.", path.c_str());
    }
    ::close(fd);
}

void PlatformService::_share(const std::string& text) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = _context.writablePath() + SHARE_FOLDER + "/";
    if (!files->createDirectory(folder)) {
        _context.note(kModule, "share", "the shares folder cannot be made");
        return;
    }
    // Counts from 1 on each share and takes the first free number, so with share_1 and share_3
    // present the next is share_2. Only the .txt names are tested.
    int number = 1;
    while (number < kMaxShares && files->isFileExist(folder + "share_" + std::to_string(number) + ".txt")) ++number;
    const std::string base = folder + "share_" + std::to_string(number);
    // The text goes first because its name is what marks the number as taken; the picture then
    // uses the same number.
    if (!files->writeStringToFile(text, base + ".txt")) {
        _context.note(kModule, "share", "the share cannot be written");
        return;
    }
    std::string what = "text in " + base + ".txt";
    std::string picture;
    // A picture is optional: without one the share still counts, and the note says so.
    if (readHostFile(_context.writablePath() + SHARE_IMAGE, kMaxPictureHostFileBytes, picture)) {
        if (files->writeStringToFile(picture, base + ".png")) what += ", picture in " + base + ".png";
    } else {
        what += ", no share picture";
    }
    _context.note(kModule, "share", what);
}

}  // namespace vqhost
