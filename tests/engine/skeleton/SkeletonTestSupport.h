#pragma once
// The fixture skeleton of tests/fixtures/skeleton: bones root and arm; slots
// body (page a), arm and eye (page b) in that draw order; animations "wave"
// (1 s: arm turns 0 -> 90 degrees and moves by (10, -4); eye open, closed at
// 0.25, empty at 0.5, open at 0.75) and "jump" (0.8 s: root stepped up by 20 at
// 0.4; root scale to (2, 0.5)).

#include <string>

namespace engine::testing {

inline std::string skeletonFixturePath(const std::string& file) {
    return std::string(VQ_SOURCE_DIR) + "/tests/fixtures/skeleton/" + file;
}

inline std::string skeletonFixtureBase() { return skeletonFixturePath("Fixture"); }

}  // namespace engine::testing
