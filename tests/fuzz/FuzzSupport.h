#pragma once
// What the fuzz targets share. A target is one file tests/fuzz/fuzz_NAME.cpp
// with libFuzzer's entry point, one line in tests/fuzz/targets.txt naming its
// seeds, and nothing else:
//
//   #include "tests/fuzz/FuzzSupport.h"
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//       vqfuzz::prepare();
//       Script::parse(vqfuzz::text(data, size));
//       return 0;
//   }
//
// A target reads one input the way the game reads that kind of outside input,
// and stops (abort, sanitizer report) where the game would do something
// unsafe or where a property the game relies on fails (vqfuzz::check).

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace engine::testing {
class EngineHarness;
}

namespace vqfuzz {

/// Once per process: the game's log goes quiet (VQ_FUZZ_LOG=1 prints all of it), the
/// asset root is the baked pack (VQ_ASSET_ROOT, else the build's) and a
/// temporary writable folder is made (removed at exit). Cheap after the first call.
void prepare();

/// The engine on the virtual clock with a null view and renderer, made on the
/// first call and kept for the whole run (its writable folder is the one above).
engine::testing::EngineHarness& engineHarness();

/// Removes a folder when the run ends (a harness kept for the whole run never removes its own).
void removeAtExit(const std::string& folder);

/// The temporary writable folder (ends with '/').
const std::string& writableDir();

/// The input as text (NUL bytes included).
std::string text(const uint8_t* data, size_t size);

/// The text before the first separator, and the text after it ("" when there is none).
std::pair<std::string, std::string> splitAt(const std::string& text, char separator);

/// Stops the run with what failed when a property does not hold.
void check(bool holds, const char* what);

}  // namespace vqfuzz
