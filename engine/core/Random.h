#pragma once
// The engine's shared random generator (32-bit Mersenne twister) and the C
// library's lrand48/rand, all seeded from one seed so a run can be replayed.
// Main thread only.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static constexpr uint32_t DEFAULT_SEED = 5489u;

    /// Seeds the shared engine, srand48 and srand.
    static void seed(uint32_t value);
    static uint32_t getSeed();
    static std::mt19937& engine();
    /// Uniform in [min, max], both inclusive (swapped when min > max).
    static int randomInt(int min, int max);
    /// Uniform in [0, 1).
    static float random01();
};

}  // namespace engine
