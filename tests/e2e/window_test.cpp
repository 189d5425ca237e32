// The program in a real window: an X server of the test's own, real X mouse
// and key events through the start screen into the lobby, and a picture of
// the window itself that shows the lobby, not a blank frame.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <unordered_map>

#include "engine/render/Image.h"
#include "foundation/AppDelegate.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/support/XServer.h"

namespace e2e {
namespace {

using app::testing::XPicture;
using app::testing::XServer;
using app::testing::XWindow;
using Clock = std::chrono::steady_clock;

/// Generous: the machine running the tests may be busy with other builds.
constexpr auto kStepLimit = std::chrono::seconds(120);
/// "Spielen" sits at this share of the frame's height from its bottom, in the middle.
constexpr float kPlayButtonYShare = 0.175f;

/// Waits until the file is there; false when the program ended first or the time ran out.
bool waitForFile(const fs::path& path, const std::atomic<bool>& programEnded) {
    const auto deadline = Clock::now() + kStepLimit;
    std::error_code ec;
    while (!fs::exists(path, ec)) {
        if (programEnded || Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

TEST_F(PlayThroughTest, ARealWindowTakesTheMouseIntoTheLobbyAndShowsIt) {
    XServer x;
    ASSERT_TRUE(x.start()) << x.error();
    ProgramRun run = prepare("window.script");
    run.setWindowed(x.display());
    ASSERT_TRUE(app::testing::writeSave(run.writableDir(), returningPlayerSave()));

    // The finger: the X mouse and keyboard, worked from this thread while the program runs.
    std::atomic<bool> programEnded = false;
    std::string fingerFailure;
    XWindow window;
    XPicture picture;
    std::thread finger([&] {
        if (!waitForFile(run.folder() / "start.png", programEnded)) {
            fingerFailure = "the start screen never showed";
            return;
        }
        const std::optional<XWindow> found = x.findWindow(AppDelegate::kViewName, 30.0);
        if (!found) {
            fingerFailure = "no window of the program on " + x.display();
            return;
        }
        window = *found;
        // Window pixels count from the top-left; the window is the frame scaled.
        const int buttonX = window.width / 2;
        const int buttonY = int(float(window.height) * (1.f - kPlayButtonYShare));
        if (!x.click(window, buttonX, buttonY)) {
            fingerFailure = "xdotool could not click the window";
            return;
        }
        if (!waitForFile(run.folder() / "lobby.png", programEnded)) {
            fingerFailure = "the click on \"Spielen\" did not lead into the lobby";
            return;
        }
        if (!x.capture(window, picture)) fingerFailure = "xwd took no picture of the window";
        if (!x.key(window, "Escape")) fingerFailure = "xdotool could not press Escape";
    });
    const ProgramResult result = play(run, "window.script");
    programEnded = true;
    finger.join();
    ASSERT_TRUE(fingerFailure.empty()) << fingerFailure << "\n" << result.stderrText;

    // The window's own picture, beside the program's shots, for a person to look at.
    ASSERT_EQ(picture.width, window.width);
    ASSERT_EQ(picture.height, window.height);
    EXPECT_TRUE(engine::Image::savePNG(picture.rgba.data(), picture.width, picture.height,
                                       (run.folder() / "window.png").string()));
    // Not blank: the lobby has many colours, and none of them fills most of the window.
    std::unordered_map<uint32_t, size_t> colours;
    for (size_t i = 0; i < picture.rgba.size(); i += 4) {
        const uint8_t* p = &picture.rgba[i];
        ++colours[engine::Image::rgba(p[0], p[1], p[2], 255)];
    }
    size_t commonest = 0;
    for (const auto& [colour, count] : colours) commonest = std::max(commonest, count);
    const size_t pixels = size_t(picture.width) * size_t(picture.height);
    EXPECT_GT(colours.size(), 500u);
    EXPECT_LT(commonest, pixels / 2);
}

}  // namespace
}  // namespace e2e
