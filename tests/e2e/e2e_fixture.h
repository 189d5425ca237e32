#pragma once
// Whole play-throughs of the built program: each test plays one script from
// tests/e2e/scripts/ headless on virtual time, in its own folder
// <build>/test-screenshots/e2e/<script name>/ (the screenshots the script
// takes land in its "shots/" folder, the program's output beside them), and
// then looks at what the run left: its exit status, stderr without a
// missing-asset, error or sanitizer line, the save file.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "engine/base/Value.h"
#include "tests/support/ProgramRun.h"

namespace e2e {

namespace fs = std::filesystem;
using app::testing::ProgramResult;
using app::testing::ProgramRun;

/// The frame every play-through runs at (the program's default).
constexpr uint32_t kFrameWidth = 720;
constexpr uint32_t kFrameHeight = 1280;
/// Virtual wall time of the program's first frame (the engine clock's default).
constexpr int kStartWallTime = 1767225600;

/// The save of a player who has played the first round (what first_start.script
/// leaves), to start other journeys from without playing it again.
inline engine::ValueMap returningPlayerSave() {
    return {
        {"ach_answers", 5}, {"ach_answers_0", 5}, {"ach_points", 22}, {"ach_streak", 5}, {"ach_streak_0", 5},
        {"ads_count", 2}, {"background", 0}, {"booster5050", 3}, {"boosterTime", 2}, {"coins", 23},
        {"comm_energy_low", 0}, {"comm_energy_medium_high", 0}, {"comm_energy_medium_low", 0},
        {"comm_good_game", 1}, {"cp_right_0", 5}, {"energy", 10}, {"first_game_done", 1}, {"force", 1},
        {"gc_0_50", 1}, {"gc_tut_0_0_index", 1}, {"install_id", 163870808}, {"last_energy", kStartWallTime},
        {"leader_level", 1}, {"levelUp", 0}, {"maxEnergy", 10}, {"music_muted", 0}, {"naviBack", 0},
        {"play_services", 0}, {"quest_0_0", 5}, {"quest_first_back", 1}, {"quest_ignore_tut", 0},
        {"rating_count", 2}, {"shop_buyable_check", 0}, {"showbooster", 1}, {"sound_muted", 0},
        {"tune_existing_user", 1}, {"tutorial", 1}, {"tutorial_app_0", 1}, {"tutorial_combo", 1}, {"xp", 22},
    };
}

class PlayThroughTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(app::testing::programBinary().empty()) << "build the varnokquiz target first";
    }

    /// A fresh folder for the run named after the script.
    ProgramRun prepare(const std::string& script) {
        const std::string run = fs::path(script).stem().string();
        ProgramRun program(app::testing::freshScreenshotFolder("e2e/" + run));
        program.setLeakCheck(false);
        return program;
    }

    /// Plays the script in the run's folder and checks that it ended cleanly.
    ProgramResult play(const ProgramRun& run, const std::string& script) {
        const ProgramResult result = run.play(app::testing::sourceScript("e2e", script));
        EXPECT_EQ(result.status, 0) << script << ":\n" << result.stderrText;
        EXPECT_EQ(result.problemLines().size(), 0u) << script << ":\n" << result.describeProblems();
        return result;
    }

    static void expectShots(const ProgramRun& run, std::initializer_list<const char*> names) {
        for (const char* name : names) {
            EXPECT_EQ(app::testing::pngSize(run.folder() / "shots" / name), std::make_pair(kFrameWidth, kFrameHeight))
                << name;
        }
    }

    static int saved(const ProgramRun& run, const std::string& key) {
        return app::testing::saveInt(app::testing::readSave(run.writableDir()), key);
    }

    /// The host's journal of the run, one JSON object a line.
    static std::string journal(const ProgramRun& run) {
        return app::testing::readTextFile(run.writableDir() / "host_journal.jsonl");
    }
};

}  // namespace e2e
