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

#include "app/ProgramOptions.h"

namespace engine {
class Application;
}

namespace app {

using ApplicationFactory = std::function<std::unique_ptr<engine::Application>()>;

/// Runs the program; returns the process exit status (0 ok, 1 failure: a
/// failed script, a script that does not parse, a start that failed).
int runProgram(const ProgramOptions& options, const ApplicationFactory& factory);

/// Parses the command line, prints help or errors, runs the program.
int programMain(int argc, const char* const* argv, const ApplicationFactory& factory);

}  // namespace app
