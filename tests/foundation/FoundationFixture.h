#pragma once
// A temporary writable directory, the virtual clock, a fixed random seed, the
// game globals the profile needs, and a record of every log line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"

class FoundationFixture : public ::testing::Test {
protected:
    static constexpr int64_t kStartTime = 1767225600;  // 2026-01-01 00:00:00 UTC
    static constexpr const char* kStoreName = "varnokQuiz";

    void SetUp() override {
        char pattern[] = "/tmp/vq_foundation_XXXXXX";
        const char* made = mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        _dir = made;
        engine::FileUtils::getInstance()->setWritablePath(_dir);
        engine::Clock::useVirtualTime(static_cast<double>(kStartTime));
        engine::Random::seed(engine::Random::DEFAULT_SEED);
        engine::setLogToStderr(false);
        _previousSink = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            _log.emplace_back(level, line);
        });
        fillLevelTable();
        GAME_TIME_PER_ENERGY = kTimePerEnergy;
        // The catalogue record lives for the process, as in the game.
        if (!SHOP) SHOP = ShopConfig::create();
        Settings::reset();
        Storage::init(kStoreName);
    }

    void TearDown() override {
        engine::setLogSink(_previousSink);
        engine::setLogToStderr(true);
        engine::Clock::useRealTime();
        engine::FileUtils::getInstance()->reset();
        std::error_code ignored;
        std::filesystem::remove_all(_dir, ignored);
    }

    std::string savePath() const { return _dir + "/" + kStoreName + Storage::kFileExtension; }

    /// Number of logged lines at warning level or above.
    int problemCount() const {
        int n = 0;
        for (const auto& [level, line] : _log)
            if (level >= engine::LogLevel::Warning) ++n;
        return n;
    }

    std::string _dir;
    std::vector<std::pair<engine::LogLevel, std::string>> _log;
    engine::LogSink _previousSink;
};
