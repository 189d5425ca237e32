#pragma once
// The desktop program: command line, files, view and renderer, the launch
// layer, the frame loop, scripted play and the exit screenshot.
//
// The launch layer comes from a factory so the game plugs in its own
// engine::Application subclass; the program makes the view and the renderer
// first and hands them to the director, so applicationDidFinishLaunching
// finds a view already set (getOpenGLView()) and only builds its first scene.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ProgramOptions.h"

namespace engine {
class Application;
}

namespace app {

/// Makes the launch layer; it sees the options (seed, services, writable folder...).
using ApplicationFactory = std::function<std::unique_ptr<engine::Application>(const ProgramOptions&)>;
/// The pictures of the first screen, decoded on worker threads while the view
/// opens; those the first frame did not use are let go after it.
using FirstPictures = std::function<std::vector<std::string>(const ProgramOptions&)>;

/// Runs the program; returns the process exit status: 0 ok; 1 a failed start,
/// a script that does not parse, fails a check or stops before its end (the
/// window closed, the frame limit reached).
int runProgram(const ProgramOptions& options, const ApplicationFactory& factory,
               const FirstPictures& firstPictures = {});

/// Parses the command line, prints help or errors (status 2), runs the program.
int programMain(int argc, const char* const* argv, const ApplicationFactory& factory,
                const FirstPictures& firstPictures = {});

}  // namespace app
