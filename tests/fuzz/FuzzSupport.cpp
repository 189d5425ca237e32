#include "tests/fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "tests/support/engine/EngineHarness.h"

namespace vqfuzz {

namespace {

constexpr const char* kMemoryFolder = "/dev/shm";

struct Process {
    std::string writable;
    /// Kept for the whole run, so never destroyed; its own folder goes at exit with ours.
    std::unique_ptr<engine::testing::EngineHarness> engine;
    std::vector<std::string> foldersToRemove;
};

Process& process() {
    static Process* state = new Process();
    return *state;
}

std::string assetRoot() {
    if (const char* root = std::getenv("VQ_ASSET_ROOT"); root && *root) return root;
    return VQ_ASSET_DIR;
}

void removeFolders() {
    std::error_code ec;
    for (const std::string& folder : process().foldersToRemove) std::filesystem::remove_all(folder, ec);
}

}  // namespace

void prepare() {
    Process& state = process();
    if (!state.writable.empty()) return;
    const char* show = std::getenv("VQ_FUZZ_LOG");
    if (show && std::string(show) == "1") {
        engine::setLogLevel(engine::LogLevel::Debug);
    } else {
        engine::setLogToStderr(false);
        engine::setLogLevel(engine::LogLevel::Error);
    }
    // In memory where there is a tmpfs: the store flushes every write to disk, which would
    // make a run wait on the disk instead of reading inputs.
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory(kMemoryFolder, ec) ? kMemoryFolder : std::filesystem::temp_directory_path();
    std::string pattern = (base / "vq-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::fprintf(stderr, "fuzz: cannot make a temporary folder\n");
        std::abort();
    }
    state.writable = pattern + "/";
    std::atexit(removeFolders);
    removeAtExit(state.writable);
    engine::FileUtils::getInstance()->setSearchRoot(assetRoot());
    engine::FileUtils::getInstance()->setWritablePath(state.writable);
}

engine::testing::EngineHarness& engineHarness() {
    prepare();
    Process& state = process();
    if (!state.engine) {
        state.engine = std::make_unique<engine::testing::EngineHarness>();
        removeAtExit(state.engine->writablePath());
        // The harness made a folder of its own; the targets keep to theirs.
        engine::FileUtils::getInstance()->setSearchRoot(assetRoot());
        engine::FileUtils::getInstance()->setWritablePath(state.writable);
    }
    return *state.engine;
}

void removeAtExit(const std::string& folder) { process().foldersToRemove.push_back(folder); }

const std::string& writableDir() {
    prepare();
    return process().writable;
}

std::string text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

std::pair<std::string, std::string> splitAt(const std::string& text, char separator) {
    const size_t at = text.find(separator);
    if (at == std::string::npos) return {text, ""};
    return {text.substr(0, at), text.substr(at + 1)};
}

void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz: property failed: %s\n", what);
    std::abort();
}

}  // namespace vqfuzz
