/*
 * Keeps one generator for the whole process, built on first use, and draws integers and floats
 * from it. Both kinds of draw advance the same sequence, so a replay needs the same calls in the
 * same order.
 */
#include "engine/core/Random.h"

#include <cstdlib>
#include <utility>

namespace engine {
namespace {

struct RandomState {
    uint32_t seed = Random::DEFAULT_SEED;
    std::mt19937 engine{Random::DEFAULT_SEED};
};

RandomState& state() {
    static RandomState s;
    return s;
}

}  // namespace

void Random::seed(uint32_t value) {
    state().seed = value;
    state().engine.seed(value);
    srand48(static_cast<long>(value));
    std::srand(value);
}

uint32_t Random::getSeed() {
    return state().seed;
}

std::mt19937& Random::engine() {
    return state().engine;
}

int Random::randomInt(int min, int max) {
    // The distribution requires its lower bound not to exceed the upper.
    if (min > max) std::swap(min, max);
    std::uniform_int_distribution<int> distribution(min, max);
    return distribution(engine());
}

float Random::random01() {
    // 24 random bits map exactly onto the floats in [0, 1).
    constexpr float kScale = 1.f / 16777216.f;
    // The shift leaves 0 to 16777215, so the largest result is 16777215 / 16777216, just below 1.
    return static_cast<float>(engine()() >> 8) * kScale;
}

}  // namespace engine
