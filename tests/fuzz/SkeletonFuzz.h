#pragma once
// The two skeleton targets share how a parsed skeleton is put through its
// paces: every animation on a track, looped and queued, updated through a
// second and a half in uneven steps, posed and turned into world transforms,
// and a node made of it drawn by the null renderer.

#include <string>

namespace vqfuzz {

/// Parses the pair (pages are not loaded) and plays it.
void playSkeleton(const std::string& json, const std::string& atlas);

/// The text of a baked pack file ("" when it is missing).
std::string packFile(const std::string& name);

}  // namespace vqfuzz
