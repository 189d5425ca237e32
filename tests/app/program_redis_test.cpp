// The built program on the redis game services: --services and --player reach
// the desktop host, a player who logged in before logs in again at start, and
// the program leaves its presence behind it when it ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "host/RedisConnection.h"
#include "host/RedisKeys.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RedisServer.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program once against a Redis server started for this test, then judges the run by
// its exit status, its journal file and the keys left on the server. The save and the script must
// be written before the run, since the program reads them from the folder. The server object lives
// to the end of the test, so its keys can still be read after the program has exited.
TEST(ProgramRedisTest, AReturningPlayerLogsInThroughRedisUnderTheNameGiven) {
    ASSERT_FALSE(app::testing::programBinary().empty()) << "build the varnokquiz target first";
    vqhost::testing::RedisServer server;
    ASSERT_TRUE(server.running()) << server.error();
    const fs::path dir = fs::temp_directory_path() / ("vq_program_redis_" + std::to_string(::getpid()));
    // A folder left by an earlier process with the same id would bring its own journal and key
    // file, and the checks below could pass on those.
    fs::remove_all(dir);
    app::testing::ProgramRun run(dir);
    run.setLeakCheck(false);
    engine::ValueMap save = e2e::returningPlayerSave();
    save["play_services"] = engine::Value(1);
    ASSERT_TRUE(app::testing::writeSave(run.writableDir(), save));
    ASSERT_TRUE(app::testing::writeTextFile(dir / "start.script", "wait 2\nexpect-scene StartScene\nquit\n"));

    const app::testing::ProgramResult r =
        run.play(dir / "start.script", {"--services", server.url("prog"), "--player", "Jörg", "--invite", "Anna"});
    EXPECT_EQ(r.status, 0) << r.stderrText;
    const std::string journal = app::testing::readTextFile(run.writableDir() / "host_journal.jsonl");
    EXPECT_NE(journal.find("players meet through Redis at " + server.url("prog")), std::string::npos) << journal;
    EXPECT_NE(journal.find("logged in as Jörg"), std::string::npos) << journal;

    std::string error;
    // The test opens a connection of its own after the run is over, so it sees what the program
    // left behind and not a state during play.
    auto redis = vqhost::redis::RedisConnection::open(server.host(), server.port(), {}, error);
    ASSERT_TRUE(redis) << error;
    const vqhost::redis::RedisKeys keys("prog");
    const std::string id = vqhost::redis::playerIdOf("Jörg");
    EXPECT_EQ(redis->command({"HGET", keys.player(id), "name"}).text(), "Jörg");
    // EXISTS answers with the number of keys found, so 0 means the presence is gone, while the
    // player's name read above is still stored.
    EXPECT_EQ(redis->command({"EXISTS", keys.presence(id)}).integer(), 0) << "the presence leaves with the program";
    EXPECT_TRUE(fs::exists(run.writableDir() / "game_services_key"));
    fs::remove_all(dir);
}

}  // namespace
