// The built program, run as a subprocess the way CI and the demos run it.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct ProcessResult {
    int status = -1;
    std::string errors;  // stderr
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        _binary = fs::path(VQ_BINARY_DIR) / "varnokquiz";
        ASSERT_TRUE(fs::exists(_binary)) << "build the varnokquiz target first: " << _binary;
        _dir = fs::temp_directory_path() / ("vq_program_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    ProcessResult run(const std::string& arguments) {
        const fs::path err = _dir / "stderr.txt";
        const std::string command = "cd '" + _dir.string() + "' && '" + _binary.string() + "' --writable '" +
                                    (_dir / "data").string() + "' " + arguments + " > /dev/null 2> '" +
                                    err.string() + "'";
        const int raw = std::system(command.c_str());
        ProcessResult result;
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        result.errors = text.str();
        return result;
    }

    void writeScript(const std::string& name, const std::string& text) {
        std::ofstream(_dir / name) << text;
    }

    fs::path _binary;
    fs::path _dir;
};

/// Width and height from a PNG's header; zero when it is not a PNG.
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

TEST_F(ProgramTest, HeadlessRunWritesAScreenshotOfTheFrame) {
    const ProcessResult r = run("--headless --fast --frames 10 --screenshot out/last.png");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(pngSize(_dir / "out" / "last.png"), std::make_pair(720u, 1280u)) << r.errors;
    EXPECT_TRUE(fs::is_directory(_dir / "data"));

    const ProcessResult small = run("--headless --fast --frames 2 --size 360x640 --screenshot small.png");
    EXPECT_EQ(small.status, 0) << small.errors;
    EXPECT_EQ(pngSize(_dir / "small.png"), std::make_pair(360u, 640u));
}

TEST_F(ProgramTest, AScriptPlaysThroughTheDemo) {
    // The sample script shipped with the program, so it stays in step with the demo.
    const ProcessResult r = run("--demo --headless --fast --script '" + std::string(VQ_SOURCE_DIR) + "/app/scripts/demo.script'");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(pngSize(_dir / "shots" / "after.png"), std::make_pair(720u, 1280u));
    std::ifstream dump(_dir / "tree.json");
    std::stringstream json;
    json << dump.rdbuf();
    EXPECT_NE(json.str().find("\"Getippt: 2\""), std::string::npos);
}

TEST_F(ProgramTest, TheGameStartsAtTheStartScreenAndPlayLeadsToTheTutorial) {
    writeScript("start.script",
                "wait 1.2\n"
                "expect-scene StartScene\n"
                "expect-text Spielen\n"
                "tap realbutton\n"
                "wait 0.1\n"
                "expect-scene TutorialStart\n");
    const ProcessResult r = run("--headless --fast --script start.script");
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(fs::exists(_dir / "data" / "varnokQuiz.gamedata")) << "the first start writes the profile";
}

TEST_F(ProgramTest, FailuresEndWithStatusOneAndNameTheLine) {
    writeScript("wrong.script", "wait 0.1\nexpect-scene Lobby\nquit\n");
    const ProcessResult wrong = run("--demo --headless --fast --script wrong.script");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.errors.find("wrong.script:line 2: 'expect-scene Lobby': the running scene is DemoScene"),
              std::string::npos)
        << wrong.errors;

    writeScript("broken.script", "wait 0.1\n\nhop 3\n");
    const ProcessResult broken = run("--headless --fast --script broken.script");
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.errors.find("broken.script:line 3: 'hop 3': unknown command"), std::string::npos)
        << broken.errors;

    writeScript("long.script", "wait 10\n");
    const ProcessResult cut = run("--headless --fast --frames 5 --script long.script");
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.errors.find("long.script: stopped before its end"), std::string::npos) << cut.errors;

    const ProcessResult usage = run("--headless --frames none");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.errors.find("--frames"), std::string::npos);
}

}  // namespace
