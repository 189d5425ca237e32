// The settings file of the asset pack: read over the defaults, then every
// value asked for as the game asks for it.

#include "foundation/Settings.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::prepare();
    Settings::reset();
    Settings::loadFromText(vqfuzz::text(data, size));
    Settings::getLegalPageUrl("/privacy");
    vqfuzz::check(Settings::getSaveDigestConstant().size() == Settings::kSaveDigestConstantLength,
                  "the save digest constant keeps its length");
    for (const std::string* value : {&Settings::getLegalPagesHost(), &Settings::getMobileWebHost(),
                                     &Settings::getStorePageUrl(), &Settings::getFeedbackFormUrl(),
                                     &Settings::getAdUnitId(), &Settings::getVideoAppId(),
                                     &Settings::getCampaignHashtag(), &Settings::getAppsPageUrl()}) {
        vqfuzz::check(!value->empty(), "a setting never reads empty");
    }
    return 0;
}
