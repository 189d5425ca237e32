// A play script (--script FILE): every line read into a command or an error
// naming its line.

#include "app/Script.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::prepare();
    const app::Script script = app::Script::parse(vqfuzz::text(data, size));
    for (const app::ScriptError& error : script.errors) {
        vqfuzz::check(error.line > 0 && !error.reason.empty(), "an error names its line and why");
    }
    return 0;
}
