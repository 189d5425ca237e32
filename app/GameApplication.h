#pragma once
// The game as the program runs it: the game's launch layer (AppDelegate) with
// the desktop's sound output and the desktop host answering the game's host
// commands. The host lives exactly as long as the launch layer.

#include <memory>
#include <string>
#include <vector>

#include "app/ProgramOptions.h"
#include "engine/platform/Application.h"

namespace app {

std::unique_ptr<engine::Application> createGameApplication(const ProgramOptions& options);

/// The game, or the engine's node demo with --demo.
std::unique_ptr<engine::Application> createApplication(const ProgramOptions& options);

/// What the game's first screen shows (none for the demo).
std::vector<std::string> firstScreenPictures(const ProgramOptions& options);

}  // namespace app
