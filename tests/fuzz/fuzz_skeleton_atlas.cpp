// A skeleton's atlas, with the JSON of the baby avatar: the atlas reader, then
// the skeleton's attachments resolved against it, played, posed and drawn.

#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/SkeletonFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::prepare();
    static const std::string json = vqfuzz::packFile("avatar/BABY/Baby.json");
    vqfuzz::playSkeleton(json, vqfuzz::text(data, size));
    return 0;
}
