// One ordinary store write with a profile of 300 keys: digest over the sorted
// entries, property-list serialisation and the atomic replace of the save
// file (temporary file, flush to disk, rename). Target: under 2 ms.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"
#include "foundation/Storage.h"

namespace {

constexpr int kKeys = 300;

void BM_StorageWrite300Keys(benchmark::State& state) {
    char pattern[] = "/tmp/vq_bench_storage_XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        state.SkipWithError("cannot create a temporary folder");
        return;
    }
    engine::FileUtils::getInstance()->setWritablePath(dir);
    Storage::init("varnokQuiz");
    // Keys shaped like the game's: per-item and per-question counters.
    for (int i = 0; i < kKeys; ++i) Storage::writeToCacheOnly("gc_0_" + std::to_string(i), i * 7);
    Storage::write("coins", 0);

    int coins = 0;
    for (auto _ : state) {
        if (!Storage::write("coins", ++coins)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.counters["keys"] = static_cast<double>(Storage::size());

    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_StorageWrite300Keys)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
