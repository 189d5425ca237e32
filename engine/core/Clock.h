#pragma once
// The one clock: frame time (monotonic seconds, arbitrary origin) and wall
// time (seconds since 1970, UTC). Game code asks Clock::wallTimeSeconds()
// wherever it would call time().
//
// Virtual mode (tests, the program's --fast mode): both times stand still
// until advance(dt) moves them together; setWallTime jumps the wall time
// only. All functions are thread-safe.

#include <cstdint>

namespace engine {

class Clock {
public:
    /// 2026-01-01 00:00:00 UTC, the wall time virtual mode starts at by default.
    static constexpr double DEFAULT_VIRTUAL_WALL_TIME = 1767225600.0;

    static double frameTime();
    static double wallTime();
    static int64_t wallTimeSeconds();

    /// Switches to virtual mode: frame time 0, wall time as given.
    static void useVirtualTime(double wallTime = DEFAULT_VIRTUAL_WALL_TIME);
    /// Back to the system clocks.
    static void useRealTime();
    static bool isVirtual();
    /// Virtual mode only (ignored otherwise): moves frame and wall time by dt >= 0.
    static void advance(double dt);
    /// Virtual mode only: sets the wall time.
    static void setWallTime(double seconds);
};

}  // namespace engine
