// The program's command line.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ProgramOptions.h"

namespace {

using app::ProgramOptions;

// Checks how command-line words become a ProgramOptions value, and how that value feeds the host
// settings. The parse helper puts a program name in front of the given words, so that index 0 is
// filled as in a real argv, and takes the count and the pointer from the same vector once it has
// grown. The tests send it an empty line, a long line of options and a table of refused lines. The
// last test leaves the parser aside and works through environment variables and the default
// folders.
bool parse(std::vector<const char*> args, ProgramOptions& options, std::string& error) {
    args.insert(args.begin(), "varnokquiz");
    return app::parseProgramOptions(static_cast<int>(args.size()), args.data(), options, error);
}

TEST(ProgramOptions, DefaultsAreAPhoneInAWindow) {
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(parse({}, options, error));
    EXPECT_EQ(options.frameWidth, 720);
    EXPECT_EQ(options.frameHeight, 1280);
    EXPECT_FLOAT_EQ(options.dpi, 320.f);
    EXPECT_FALSE(options.headless);
    EXPECT_FALSE(options.fast);
    // The seed is an optional, so "not given" stays distinct from a seed of 0.
    EXPECT_FALSE(options.seed.has_value());
    EXPECT_EQ(options.frames, 0u);
    EXPECT_EQ(options.services, "") << "host.conf decides, else local";
    // Options left at their defaults add no host setting, not even a key with an empty value.
    EXPECT_TRUE(app::hostSettings(options).empty());
}

TEST(ProgramOptions, EveryOptionIsRead) {
    ProgramOptions options;
    std::string error;
    // The seed 4294967295 is the largest 32-bit unsigned value. The table of refused lines below
    // holds 4294967296, one more, so the two tests fix the limit from both sides.
    ASSERT_TRUE(parse({"--size", "480x800", "--dpi", "240", "--headless", "--writable", "/tmp/w", "--assets", "/tmp/a",
                       "--seed", "4294967295", "--frames", "10", "--fast", "--screenshot", "s.png", "--script",
                       "p.script", "--services", "redis://127.0.0.1:6390/duel", "--player", "Jörg", "--invite", "Anna",
                       "--verbose"},
                      options, error))
        << error;
    EXPECT_EQ(options.frameWidth, 480);
    EXPECT_EQ(options.frameHeight, 800);
    EXPECT_FLOAT_EQ(options.dpi, 240.f);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.writableDir, "/tmp/w");
    EXPECT_EQ(options.assetDir, "/tmp/a");
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_EQ(options.frames, 10u);
    EXPECT_TRUE(options.fast);
    EXPECT_EQ(options.screenshotFile, "s.png");
    EXPECT_EQ(options.scriptFile, "p.script");
    EXPECT_EQ(options.services, "redis://127.0.0.1:6390/duel");
    EXPECT_EQ(options.player, "Jörg");
    EXPECT_EQ(options.invite, "Anna");
    EXPECT_TRUE(options.verbose);
    // Whole vectors are compared, so the order and the number of the settings count as well as
    // their text.
    EXPECT_EQ(app::hostSettings(options),
              (std::vector<std::string>{"services=redis://127.0.0.1:6390/duel", "player=Jörg", "invite=Anna"}));
}

TEST(ProgramOptions, BadValuesAreRefusedWithTheOptionNamed) {
    // The option comes first in each row, because args[0] is the text the error has to contain. A
    // row of one word is either an option whose value is missing or an option the parser does not
    // know.
    const std::vector<std::vector<const char*>> cases = {
        {"--size", "720"},     {"--size", "0x1280"},  {"--size", "720x-5"},   {"--size", "99999x10"},
        {"--dpi", "5"},        {"--dpi", "abc"},      {"--seed", "-1"},       {"--seed", "4294967296"},
        {"--frames", "0"},     {"--frames", "ten"},   {"--services", "ftp://x"}, {"--script"},
        {"--services", "redis://h:99999"}, {"--player", ""}, {"--player", " Anna"}, {"--invite", "a\nb"},
        {"--bogus"},           {"--writable", ""},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        // Options and error are new for each row, so a message left by one row cannot satisfy the
        // check of the next.
        ProgramOptions options;
        std::string error;
        EXPECT_FALSE(parse(args, options, error));
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

TEST(ProgramOptions, TheDataFolderFollowsTheDesktopConvention) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    const std::string savedXdg = oldXdg ? oldXdg : "";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(app::defaultWritableDir(), "/srv/data/varnokquiz");
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(app::defaultWritableDir(), std::string(std::getenv("HOME")) + "/.local/share/varnokquiz");
    // When the variable was absent at the start, the unsetenv above has already put that state
    // back.
    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);

    // The test program lives in the build folder, next to the baked assets.
    EXPECT_EQ(std::filesystem::path(app::defaultAssetDir()),
              std::filesystem::canonical(VQ_BINARY_DIR) / "assets");
}

}  // namespace
