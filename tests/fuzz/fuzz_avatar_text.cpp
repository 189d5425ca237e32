// The other player's avatar text of a duel, as it comes (base64) and decoded:
// the reader, and the avatar built from it (a bad text shows the plain adult).

#include "foundation/Avatar.h"
#include "foundation/Globals.h"
#include "foundation/ShopConfig.h"
#include "foundation/Utils.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/engine/EngineHarness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::engineHarness();
    if (!SHOP) SHOP = ShopConfig::create();
    const std::string received = vqfuzz::text(data, size);
    for (const std::string& text : {received, Utils::b64Decode(received)}) {
        Avatar::Look look;
        if (Avatar::parseAvatarString(text, look)) {
            vqfuzz::check(look.stage >= Avatar::STAGE_BABY && look.stage <= Avatar::STAGE_ADULT,
                          "a read stage is a stage");
            for (const auto& [id, kind] : {std::pair{look.hat, "hat"}, {look.face, "face"}, {look.body, "body"},
                                           {look.other, "other"}}) {
                vqfuzz::check(id == -1 || Avatar::isItemOfKind(id, kind), "a read item is a catalogue item of its kind");
            }
        }
        vqfuzz::check(Avatar::createAvatarFromString(text) != nullptr, "an avatar is always built");
    }
    // A frame, so the autorelease pool lets the avatar go again.
    vqfuzz::engineHarness().frames(1);
    return 0;
}
