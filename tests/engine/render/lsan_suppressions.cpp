// Mesa's software rasteriser and SDL's video driver keep a few allocations
// for the life of the process; they are not the engine's leaks.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libLLVM\n"
           "leak:libSDL2\n"
           "leak:libglapi\n";
}
