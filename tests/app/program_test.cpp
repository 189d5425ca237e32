// The built program, run as a subprocess the way CI and the demos run it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/ProgramRun.h"

namespace {

namespace fs = std::filesystem;
using app::testing::ProgramResult;
using app::testing::ProgramRun;
using app::testing::pngSize;

// Starts the built program as a separate process and judges it from outside, by its exit status,
// its error text and the files it leaves. The fixture gives each test a folder of its own, into
// which scripts are written and from which screenshots, journals and saves are read back.
// ProgramRun carries out a run in that folder, with plain options through run or with a script
// through play. Across these tests status 0 means success, 1 a script that failed or was cut
// short, and 2 a command line that was refused.
class ProgramTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a missing binary is reported once
    // with its cause and not as a row of failed runs.
    void SetUp() override {
        ASSERT_FALSE(app::testing::programBinary().empty()) << "build the varnokquiz target first";
        // The process id keeps test processes that run side by side apart, and the test name does
        // the same for tests within one process.
        _dir = fs::temp_directory_path() / ("vq_program_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(_dir);
    }
    void TearDown() override { fs::remove_all(_dir); }

    // The fatal assertion needs a function that returns void, so the helper hands nothing back to
    // its caller.
    void writeScript(const std::string& name, const std::string& text) {
        ASSERT_TRUE(app::testing::writeTextFile(_dir / name, text));
    }

    fs::path _dir;
};

TEST_F(ProgramTest, HeadlessRunWritesAScreenshotOfTheFrame) {
    const ProgramRun program(_dir);
    // The screenshot path is relative and resolves inside _dir. The test does not create "out", so
    // the program has to make the folder itself.
    const ProgramResult r = program.run({"--frames", "10", "--screenshot", "out/last.png"});
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(pngSize(_dir / "out" / "last.png"), std::make_pair(720u, 1280u)) << r.stderrText;
    EXPECT_TRUE(fs::is_directory(_dir / "data"));

    // The same folder serves a second run with another size. The image must follow --size, 360 by
    // 640 here, where the run above gave the default 720 by 1280.
    const ProgramResult small = program.run({"--frames", "2", "--size", "360x640", "--screenshot", "small.png"});
    EXPECT_EQ(small.status, 0) << small.stderrText;
    EXPECT_EQ(pngSize(_dir / "small.png"), std::make_pair(360u, 640u));
}

TEST_F(ProgramTest, WithoutADisplayTheProgramSaysItRunsHeadless) {
    ProgramRun program(_dir);
    // The run asks for a window but gets no display to open it on. The program must say so and
    // carry on, so the status below is still 0.
    program.setWindowed("");
    const ProgramResult r = program.run({"--frames", "5", "--screenshot", "last.png"});
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_NE(r.stderrText.find("No display to open a window on (DISPLAY is not set); running headless instead"),
              std::string::npos)
        << r.stderrText;
    EXPECT_EQ(pngSize(_dir / "last.png"), std::make_pair(720u, 1280u)) << "it still draws, offscreen";
}

TEST_F(ProgramTest, AScriptPlaysThroughTheDemo) {
    // The sample script shipped with the program, so it stays in step with the demo.
    const ProgramResult r =
        ProgramRun(_dir).play(fs::path(VQ_SOURCE_DIR) / "app" / "scripts" / "demo.script", {"--demo"});
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_EQ(pngSize(_dir / "shots" / "after.png"), std::make_pair(720u, 1280u));
    // The quotes belong to the searched text, so the label has to read exactly "Getippt: 2"; a
    // label such as "Getippt: 20" would not match.
    EXPECT_NE(app::testing::readTextFile(_dir / "tree.json").find("\"Getippt: 2\""), std::string::npos);
}

TEST_F(ProgramTest, TheGameStartsAtTheStartScreenAndPlayLeadsToTheTutorial) {
    // The first wait gives the start scene time to come up before it is checked. The short wait
    // after the tap lets the scene change happen before the last line looks for it.
    writeScript("start.script",
                "wait 1.2\n"
                "expect-scene StartScene\n"
                "expect-text Spielen\n"
                "tap realbutton\n"
                "wait 0.1\n"
                "expect-scene TutorialStart\n");
    const ProgramResult r = ProgramRun(_dir).play(_dir / "start.script");
    EXPECT_EQ(r.status, 0) << r.stderrText;
    EXPECT_TRUE(fs::exists(_dir / "data" / "varnokQuiz.gamedata")) << "the first start writes the profile";
}

TEST_F(ProgramTest, ScriptedHostEventsTakeTheHostsRoadAndStoreChecksReadTheLiveStore) {
    writeScript("host.script",
                "wait 1.2\n"
                "expect-store booster5050 3\n"
                "host-event platform connectionState {\"state\": \n"
                "wait 0.1\n"
                "expect-store booster5050 4\n");
    const ProgramResult r = ProgramRun(_dir).play(_dir / "host.script");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.stderrText.find("line 5: 'expect-store booster5050 4': store key 'booster5050' is '3', expected '4'"),
              std::string::npos)
        << r.stderrText;
    // Journaled as the host's own event, and refused by the game as broken JSON.
    const std::string journal = app::testing::readTextFile(_dir / "data" / "host_journal.jsonl");
    EXPECT_NE(journal.find("\"kind\":\"event\",\"module\":\"platform\",\"name\":\"connectionState\""),
              std::string::npos)
        << journal;
    EXPECT_NE(r.stderrText.find("connectionState dropped"), std::string::npos) << r.stderrText;
}

TEST_F(ProgramTest, FailuresEndWithStatusOneAndNameTheLine) {
    const ProgramRun program(_dir);
    writeScript("wrong.script", "wait 0.1\nexpect-scene Lobby\nquit\n");
    const ProgramResult wrong = program.play(_dir / "wrong.script", {"--demo"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.stderrText.find("wrong.script:line 2: 'expect-scene Lobby': the running scene is DemoScene"),
              std::string::npos)
        << wrong.stderrText;

    writeScript("broken.script", "wait 0.1\n\nhop 3\n");
    const ProgramResult broken = program.play(_dir / "broken.script");
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.stderrText.find("broken.script:line 3: 'hop 3': unknown command"), std::string::npos)
        << broken.stderrText;

    // Five frames are far fewer than a wait of ten seconds needs. A script cut off by the frame
    // limit counts as failed even though none of its checks did.
    writeScript("long.script", "wait 10\n");
    const ProgramResult cut = program.play(_dir / "long.script", {"--frames", "5"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.stderrText.find("long.script: stopped before its end"), std::string::npos) << cut.stderrText;

    const ProgramResult usage = program.run({"--frames", "none"});
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.stderrText.find("--frames"), std::string::npos);
}

TEST_F(ProgramTest, ARelativeDataFolderIsTakenFromTheCurrentFolder) {
    // The standard run passes an absolute --writable; a second one, later on
    // the line, wins. The program runs in _dir, so "rel" is _dir/rel.
    ASSERT_TRUE(app::testing::writeSave(_dir / "rel", {{"coins", engine::Value(4321)}, {"maxEnergy", engine::Value(5)}}));
    // The expected 4321 is in the save written to _dir/rel, so the check holds only if the program
    // loaded its data from that folder.
    writeScript("coins.script", "wait 1.2\nexpect-store coins 4321\nquit\n");
    const ProgramRun program(_dir);
    // With a test folder named X this gives "../X/sub/../rel": up, back into X, through "sub" and
    // out again, ending at X/rel. "sub" does not exist and must not be created, so the dots have
    // to be resolved in the text of the path, not by walking it on disk.
    const std::string upAndBack = "../" + _dir.filename().string() + "/sub/../rel";
    for (const std::string& folder : {std::string("rel"), std::string("./rel/"), upAndBack}) {
        SCOPED_TRACE(folder);
        const ProgramResult r = program.play(_dir / "coins.script", {"--writable", folder});
        EXPECT_EQ(r.status, 0) << r.stderrText;
        EXPECT_TRUE(fs::exists(_dir / "rel" / "host_journal.jsonl"));
        // Reading the save again after the run shows that the program kept the coins in this
        // folder and did not replace them with a fresh profile.
        EXPECT_EQ(app::testing::saveInt(app::testing::readSave(_dir / "rel"), "coins"), 4321);
    }
    // If the relative name were applied once to the current folder and again from inside the data
    // folder, the data would land in rel/rel.
    EXPECT_FALSE(fs::exists(_dir / "rel" / "rel")) << "the folder was taken twice";
    EXPECT_FALSE(fs::exists(_dir / "sub"));

    // An empty folder name is a mistake, not the player's real folder.
    const ProgramResult empty = program.run({"--frames", "2", "--writable", ""});
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.stderrText.find("--writable needs a folder"), std::string::npos) << empty.stderrText;
}

}  // namespace
