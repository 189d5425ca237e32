// The desktop host's own files and its command parser. Every input is put
// under the name of every file the host reads ("host.conf", the notification
// store, the install record, the game-services files, the snapshot); then a
// host starts on them and runs the commands that read each, and the same
// input, split into module, method and data at its first two line breaks, is
// handed to the host as a command from the game.

#include <filesystem>

#include "engine/io/FileUtils.h"
#include "host/DesktopHost.h"
#include "host/LocalGameServices.h"
#include "host/NotificationStore.h"
#include "host/PlatformService.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/engine/EngineHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::testing::EngineHarness& harness = vqfuzz::engineHarness();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string folder = vqfuzz::writableDir() + "host/";
    const std::string text = vqfuzz::text(data, size);
    // What an earlier input left (shares, records) goes first.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    files->createDirectory(folder + "snapshots");
    for (const char* name : {vqhost::HostConfig::FILE_NAME, vqhost::NotificationStore::FILE_NAME,
                             vqhost::PlatformService::INSTALL_FILE, vqhost::LocalGameServices::LEADERBOARD_FILE,
                             vqhost::LocalGameServices::ACHIEVEMENT_FILE, vqhost::LocalGameServices::SNAPSHOT_FILE}) {
        files->writeStringToFile(text, folder + name);
    }
    files->removeFile(folder + vqhost::HostJournal::FILE_NAME);

    vqhost::HostConfig config;
    config.applyText(text);
    vqhost::DesktopHost::Options options = vqhost::DesktopHost::optionsFromConfig(folder, {});
    options.answerMode = vqhost::DesktopHost::AnswerMode::EngineClock;
    options.printToConsole = false;
    options.config.snapshotMode = vqhost::HostConfig::SnapshotMode::Load;
    // A "services=redis://…" line would have every input dial out; the files are what is read here.
    options.config.services = "local";
    vqhost::DesktopHost host(options, [](const std::string&, const std::string&, const std::string&) {});
    host.handleCommand("ads", "init", R"({"adUnitId":"a","bannerList":[],"videoAdId":"v"})");
    host.handleCommand("platform", "initTuneTracking", R"({"userId":"7","isExistingUser":"true"})");
    host.handleCommand("mp", "uploadScore", R"({"score":"12","leaderboardtype":"1"})");
    host.handleCommand("mp", "uploadAchievement", R"({"achievement":"ach_1","value":"3"})");
    host.handleCommand("mp", "showLeaderboard", "");
    host.handleCommand("mp", "openSnapshots", R"({"level":"2","dataToSave":" 1|"})");

    const auto [module, rest] = vqfuzz::splitAt(text, '\n');
    const auto [method, commandData] = vqfuzz::splitAt(rest, '\n');
    host.handleCommand(module, method, commandData);
    // Answers on the engine's clock; the notifications' tick runs with them.
    harness.advance(0.5);
    return 0;
}
