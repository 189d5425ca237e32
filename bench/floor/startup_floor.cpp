// The floor of the start-up figure: the least a program can do to put a
// textured picture on screen the way the game does. SDL's offscreen video
// driver, a GLES 2 context with the game's attributes (RGBA 8, depth 24,
// stencil 8) at the game's frame (720 × 1280), one shader, one 256 × 256
// texture made in memory, one quad, glFinish. It links nothing but SDL2 and
// GLESv2 and prints its time from main() to the finished frame in the words
// `varnokquiz --verbose` uses, so bench/scripts/startup.sh reads both alike.
//
//   build/bench_startup_floor

#include <SDL2/SDL.h>

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Stopwatch = std::chrono::steady_clock;

constexpr int kFrameWidth = 720;
constexpr int kFrameHeight = 1280;
constexpr int kTextureSide = 256;

// Positions go through unchanged, so the quad below is given directly in clip space, from -1 to 1
// across the frame.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position, 0.0, 1.0);
    v_texCoord = a_texCoord;
}
)";

// The precision line is required: GLSL ES has no default float precision in fragment shaders, and
// the varying would not compile without it.
const char* const kFragmentShader = R"(
precision mediump float;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

// Returns 0 on failure, which is never the name of a valid shader, so main can test both results
// together. Needs a current GL context.
GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    return ok == GL_TRUE ? shader : 0;
}

int fail(const char* what) {
    std::fprintf(stderr, "startup_floor: %s: %s\n", what, SDL_GetError());
    return 1;
}

}  // namespace

int main() {
    // Taken before anything else, so the figure includes SDL's start and the creation of window
    // and context.
    const Stopwatch::time_point started = Stopwatch::now();

    // Must come before SDL_Init, which picks the video driver.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return fail("SDL video");
    // SDL reads these attributes when it creates the window and the context; set afterwards they
    // would not affect them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kFrameWidth,
                                          kFrameHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!window) return fail("window");
    // Also makes the context current on this thread, which the GL calls below rely on.
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) return fail("GL ES 2 context");

    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertexShader);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vertex || !fragment) return fail("shader");
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Locations take effect at link time, so they are bound before glLinkProgram. 0 and 1 must
    // match the glVertexAttribPointer calls below.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_texCoord");
    glLinkProgram(program);
    glUseProgram(program);

    std::vector<unsigned char> pixels(size_t(kTextureSide) * kTextureSide * 4);
    for (int y = 0; y < kTextureSide; ++y) {
        for (int x = 0; x < kTextureSide; ++x) {
            // Four bytes a pixel, row by row: x = 3, y = 2 starts at byte (2 * 256 + 3) * 4 =
            // 2060.
            unsigned char* p = &pixels[(size_t(y) * kTextureSide + size_t(x)) * 4];
            // Red and green are gradients; with a side of 256 the coordinates run from 0 to 255
            // and just fit a byte.
            p[0] = static_cast<unsigned char>(x);
            p[1] = static_cast<unsigned char>(y);
            // A checkerboard of 32-pixel cells in blue: x = 40, y = 10 gives 1 + 0, odd, so 255; x
            // = 40, y = 40 gives 1 + 1, even, so 0.
            p[2] = static_cast<unsigned char>(((x / 32 + y / 32) % 2) * 255);
            p[3] = 255;
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps. Only level 0 is uploaded, so without this line
    // the texture would be incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kTextureSide, kTextureSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());

    // Four corners in strip order make two triangles, 576 × 640 pixels in this frame. v is 0 at
    // the top edge, so the first row of pixels appears there.
    const GLfloat quad[] = {
        // x, y, u, v
        -0.8f, -0.5f, 0.f, 1.f, 0.8f, -0.5f, 1.f, 1.f, -0.8f, 0.5f, 0.f, 0.f, 0.8f, 0.5f, 1.f, 0.f,
    };
    glViewport(0, 0, kFrameWidth, kFrameHeight);
    glClearColor(0.2f, 0.3f, 0.4f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // No buffer is bound, so GL reads from quad itself, which must live until the draw call. The
    // stride is 16 bytes, and u, v start two floats in.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), quad);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(GLfloat), quad + 2);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    SDL_GL_SwapWindow(window);
    // Waits until the drawing is really done; GL may otherwise still have work queued when the
    // clock is read.
    glFinish();
    const double ms = std::chrono::duration<double, std::milli>(Stopwatch::now() - started).count();
    std::fprintf(stderr, "startup_floor: first frame (quad) drawn %.1f ms after start\n", ms);

    // Teardown comes after the time is taken and does not count; the context goes before its
    // window.
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
