// The roads into and out of the lobby played by the built program, headless,
// as CI and the demos run it: a first start through the tutorial into its
// first game, then a second start on the same save straight into the lobby,
// its dialogs and a round from its play button. Each screen is saved as a
// picture in <build>/test-screenshots/lobby_playthrough/shots/ for looking at.
// The whole loop through the result screen is played in lobby_loop_test.cpp.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct RunResult {
    int status = -1;
    std::string errors;
};

std::pair<uint32_t, uint32_t> pngSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!in || !std::equal(signature, signature + 8, header)) return {0, 0};
    auto be32 = [&](int at) {
        return (uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) | (uint32_t(header[at + 2]) << 8) |
               uint32_t(header[at + 3]);
    };
    return {be32(16), be32(20)};
}

class LobbyPlaythroughTest : public ::testing::Test {
protected:
    void SetUp() override {
        _binary = fs::path(VQ_BINARY_DIR) / "varnokquiz";
        ASSERT_TRUE(fs::exists(_binary)) << "build the varnokquiz target first: " << _binary;
        _dir = fs::path(VQ_BINARY_DIR) / "test-screenshots" / "lobby_playthrough";
        fs::remove_all(_dir);
        fs::create_directories(_dir);
    }

    RunResult play(const std::string& script) {
        const fs::path source = fs::path(VQ_SOURCE_DIR) / "tests" / "lobby" / "scripts" / script;
        const fs::path err = _dir / (script + ".stderr.txt");
        const std::string command = "cd '" + _dir.string() + "' && '" + _binary.string() + "' --headless --fast" +
                                    " --seed 7 --assets '" + std::string(VQ_ASSET_DIR) + "' --writable '" +
                                    (_dir / "data").string() + "' --script '" + source.string() + "' > '" +
                                    (_dir / (script + ".stdout.txt")).string() + "' 2> '" + err.string() + "'";
        const int raw = std::system(command.c_str());
        RunResult run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        run.errors = text.str();
        return run;
    }

    void expectShots(std::initializer_list<const char*> names) {
        for (const char* name : names)
            EXPECT_EQ(pngSize(_dir / "shots" / name), std::make_pair(720u, 1280u)) << name;
    }

    fs::path _binary;
    fs::path _dir;
};

TEST_F(LobbyPlaythroughTest, FirstStartThroughTheTutorialSecondStartIntoTheLobbyAndARound) {
    const RunResult first = play("lobby_first_start.script");
    ASSERT_EQ(first.status, 0) << first.errors;
    expectShots({"first_01_start.png", "first_02_tutorial.png", "first_03_round.png"});

    const RunResult second = play("lobby_second_start.script");
    ASSERT_EQ(second.status, 0) << second.errors;
    expectShots({"second_01_lobby.png", "second_02_noshop.png", "second_03_leave.png", "second_04_berry.png",
                 "second_05_round.png"});
}

}  // namespace
