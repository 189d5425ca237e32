/*
 * Numbers GL contexts from an atomic counter that only grows, so an ended context's number is not
 * handed out again.
 */
#include "engine/render/gl/GLContextGeneration.h"

#include <atomic>

namespace engine::gl {

namespace {
std::atomic<uint64_t> g_current{0};
std::atomic<uint64_t> g_last{0};
}  // namespace

uint64_t currentGeneration() { return g_current.load(); }

uint64_t beginGeneration() {
    const uint64_t gen = ++g_last;
    g_current = gen;
    return gen;
}

void endGeneration() { g_current = 0; }

}  // namespace engine::gl
