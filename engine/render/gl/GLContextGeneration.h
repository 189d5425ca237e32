#pragma once
// Which GL context GL object names belong to. Every context the GL renderer
// makes gets a new generation; 0 means no GL context is current, so textures
// and programs keep their CPU side and touch no GL function.

#include <cstdint>

namespace engine::gl {

uint64_t currentGeneration();
/// Called by the renderer when its context becomes current (a fresh generation) or goes away (0).
uint64_t beginGeneration();
void endGeneration();

}  // namespace engine::gl
