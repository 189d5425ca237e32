# The fuzz targets (VQ_FUZZ, clang only). tests/fuzz/targets.txt names each
# target and its seeds, one line a target; its source is
# tests/fuzz/fuzz_<name>.cpp. Every target is built with libFuzzer and the
# sanitizers of the build, and is one test: its seeds, then a few seconds of
# fuzzing (VQ_FUZZ_SECONDS) from a fixed seed, through tests/fuzz/run.
set(VQ_FUZZ_SECONDS 4 CACHE STRING "Seconds each fuzz target runs in the tests")

file(STRINGS ${CMAKE_SOURCE_DIR}/tests/fuzz/targets.txt VQ_FUZZ_LINES REGEX "^[a-z]")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/targets.txt)
# Everything in tests/fuzz but the targets themselves is shared by them.
file(GLOB VQ_FUZZ_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
list(FILTER VQ_FUZZ_SUPPORT_SOURCES EXCLUDE REGEX "/fuzz_[^/]*\\.cpp$")
vq_add_library(vqfuzzsupport ${VQ_FUZZ_SUPPORT_SOURCES})
target_link_libraries(vqfuzzsupport PUBLIC vqtestsupport vqapp PRIVATE vq_warnings)

add_custom_target(fuzz_targets)
foreach(line ${VQ_FUZZ_LINES})
  string(REGEX MATCH "^[a-z_0-9]+" name "${line}")
  add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_${name}.cpp)
  target_link_libraries(fuzz_${name} PRIVATE vqfuzzsupport vq_warnings)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzz_targets fuzz_${name})
  add_test(NAME fuzz.${name}
    COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/run --build ${CMAKE_BINARY_DIR} --assets ${VQ_ASSET_DIR}
            --seconds ${VQ_FUZZ_SECONDS} --ci ${name})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS fuzz
    ENVIRONMENT "VQ_ASSET_ROOT=${VQ_ASSET_DIR};SDL_AUDIODRIVER=dummy")
endforeach()
