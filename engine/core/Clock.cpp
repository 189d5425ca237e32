/*
 * Serves frame and wall time from the system clocks, or from two stored numbers while a
 * process-wide flag is on, so callers need not know which mode runs.
 */
#include "engine/core/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>

namespace engine {
namespace {

std::atomic<bool> g_virtual{false};
std::atomic<double> g_virtualFrameTime{0.0};
std::atomic<double> g_virtualWallTime{Clock::DEFAULT_VIRTUAL_WALL_TIME};

}  // namespace

double Clock::frameTime() {
    if (g_virtual.load()) return g_virtualFrameTime.load();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double Clock::wallTime() {
    if (g_virtual.load()) return g_virtualWallTime.load();
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

int64_t Clock::wallTimeSeconds() {
    // floor also rounds down before 1970: -0.5 gives -1, where a plain cast would give 0.
    return static_cast<int64_t>(std::floor(wallTime()));
}

void Clock::useVirtualTime(double wallTime) {
    g_virtualFrameTime.store(0.0);
    g_virtualWallTime.store(wallTime);
    // Set last, so a thread that sees the switch from real time also finds the new times stored.
    g_virtual.store(true);
}

void Clock::useRealTime() {
    g_virtual.store(false);
}

bool Clock::isVirtual() {
    return g_virtual.load();
}

void Clock::advance(double dt) {
    // Written as !(dt > 0.0) so that NaN is ignored too.
    if (!g_virtual.load() || !(dt > 0.0)) return;
    // Only the main thread advances; readers on other threads see either value.
    g_virtualFrameTime.store(g_virtualFrameTime.load() + dt);
    g_virtualWallTime.store(g_virtualWallTime.load() + dt);
}

void Clock::setWallTime(double seconds) {
    if (!g_virtual.load()) return;
    g_virtualWallTime.store(seconds);
}

}  // namespace engine
