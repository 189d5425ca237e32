// A skeleton's JSON, with the atlas of the baby avatar: the reader, then the
// skeleton played, posed and drawn.

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SkeletonFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::prepare();
    static const std::string atlas = vqfuzz::packFile("avatar/BABY/Baby.atlas");
    vqfuzz::playSkeleton(vqfuzz::text(data, size), atlas);
    return 0;
}
