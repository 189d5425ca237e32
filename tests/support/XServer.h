#pragma once
// An X server of a test's own (Xvfb, on a display number it picks itself,
// listening on no network port) and the X tools that work a window there as a
// person would: xdotool moves and clicks the mouse and presses keys through
// the XTEST extension, so the program gets real X input events; xwd takes a
// picture of a window. scripts/setup installs all three.
//
//   app::testing::XServer x;
//   ASSERT_TRUE(x.start()) << x.error();
//   run.setWindowed(x.display());           // the program opens its window there
//   const std::optional<XWindow> window = x.findWindow("VarnokQuiz", 60.0);
//   x.click(*window, 100, 200);
//   XPicture picture;
//   x.capture(*window, picture);
//
// The methods touch no engine state, so a test may call them from a thread of
// its own while the program runs.

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app::testing {

struct XWindow {
    std::string id;
    int width = 0;
    int height = 0;
};

/// A window's content: RGBA8, top row first.
struct XPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    /// Starts Xvfb with one screen of width × height pixels at 24 bits; false
    /// (and error()) when it cannot.
    bool start(int width = 1280, int height = 1024);
    /// Stops the server by its process id (the destructor does too).
    void stop();

    /// ":N", for DISPLAY.
    const std::string& display() const { return _display; }
    const std::string& error() const { return _error; }

    /// The first visible window whose title contains title, and its size;
    /// looked for until it shows, at most seconds.
    std::optional<XWindow> findWindow(const std::string& title, double seconds) const;
    /// Moves the mouse to (x, y) of the window (pixels from its top-left corner)
    /// and clicks the left button.
    bool click(const XWindow& window, int x, int y) const;
    /// Presses and releases a key (an X key name: "Escape") in the window.
    bool key(const XWindow& window, const std::string& name) const;
    /// What the window shows; false when xwd fails or its picture cannot be read.
    bool capture(const XWindow& window, XPicture& picture) const;

private:
    /// Runs an X tool on this display; its standard output, nullopt when it fails.
    std::optional<std::string> _tool(const std::vector<std::string>& argv) const;

    pid_t _pid = -1;
    std::string _display;
    std::string _error;
};

/// Reads a picture in X window dump form (what xwd writes: a 24- or 32-bit
/// true-colour Z pixmap); false when the bytes are not one.
bool readXwd(const std::vector<uint8_t>& bytes, XPicture& picture);

}  // namespace app::testing
