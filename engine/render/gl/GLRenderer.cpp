/*
 * Collects draw commands during a frame and replays them through OpenGL ES 2, joining neighbours
 * that share texture, program and blend into one draw call. Commands are copied into a queue whose
 * groups are sorted by z when drawn; `_drawGroup` fills a batch and `_flushBatch` sends it. Since
 * the batch is drawn late, code that changes GL state, such as clipping or a change of target, has
 * to flush it first. Offscreen passes stack their own queues and are drawn as they end, while the
 * frame's queue waits for endFrame. GL names are tied to a context generation, so names from a
 * lost context are forgotten instead of deleted.
 */
#include "engine/render/gl/GLRenderer.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <bit>
#include <cstddef>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/render/Image.h"
#include "engine/render/ProgramState.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/gl/GLContextGeneration.h"

namespace engine {

namespace {

// Each clipping layer owns one bit of the stencil buffer, and the masks used here span 8 bits.
constexpr int kMaxClipLayers = 8;
// All programs get the same attribute locations, so the vertex set-up does not depend on which
// program is in use.
constexpr GLuint kAttribPosition = 0;
constexpr GLuint kAttribColor = 1;
constexpr GLuint kAttribTexCoord = 2;

// Custom fragment shaders are linked with this vertex shader too, so they receive their inputs
// under the names v_color and v_texCoord.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

const char* const kStandardFragment = R"(
precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Mask pass of a clipping node with an alpha threshold: transparent parts of
// a sprite stencil must not count as inside.
const char* const kAlphaTestFragment = R"(
precision mediump float;
varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_color;
    if (c.a <= u_alphaThreshold) discard;
    gl_FragColor = c;
}
)";

GLenum glFactor(BlendFunc::Factor f) {
    switch (f) {
        case BlendFunc::ZERO: return GL_ZERO;
        case BlendFunc::ONE: return GL_ONE;
        case BlendFunc::SRC_ALPHA: return GL_SRC_ALPHA;
        case BlendFunc::ONE_MINUS_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFunc::DST_ALPHA: return GL_DST_ALPHA;
        case BlendFunc::ONE_MINUS_DST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    }
    // Reached only by a value outside the enum; the switch handles each named factor.
    return GL_ONE;
}

std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the terminator and may be 0 when there is no log, so at least
    // one byte is reserved; the resize below cuts the string at its terminator.
    std::string log(size_t(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
    log.resize(std::char_traits<char>::length(log.c_str()));
    return log;
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(size_t(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
    log.resize(std::char_traits<char>::length(log.c_str()));
    return log;
}

// Returns 0 and fills error on failure, with the shader already deleted, so the caller has nothing
// to clean up for it.
GLuint compileShader(GLenum type, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = shaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

/// 0 and the compiler's or linker's message on failure.
GLuint linkProgram(const std::string& fragmentSource, std::string& error) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, kVertexShader, error);
    if (!vs) return 0;
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Locations take effect at link time, so they have to be bound before glLinkProgram.
    glBindAttribLocation(program, kAttribPosition, "a_position");
    glBindAttribLocation(program, kAttribColor, "a_color");
    glBindAttribLocation(program, kAttribTexCoord, "a_texCoord");
    glLinkProgram(program);
    // GL keeps attached shaders until the program itself is deleted; dropping them here means only
    // the program id has to be tracked.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = programLog(program);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

/// Custom shaders may leave out the float precision GL ES insists on.
std::string withPrecision(const std::string& source) {
    // A source that mentions precision is passed on unchanged, so a shader's own choice is kept.
    if (source.find("precision") != std::string::npos) return source;
    return "precision mediump float;\n" + source;
}

}  // namespace

// --- command storage -----------------------------------------------------------

struct GLRenderer::Item {
    enum class Kind : uint8_t { Triangles, Custom, Group };
    Kind kind;
    float z;
    // Position in the queue's triangles, customs or groups, depending on kind.
    uint32_t index;
};

// A group is one item in its parent: its z places it among its siblings, and the z values inside
// it order only its own items.
struct GLRenderer::Group {
    std::vector<Item> items;
    // Lets `_drawQueue` sort the top group early, to look for covered items, without `_drawGroup`
    // sorting it again.
    bool sorted = false;
};

// Uniform locations stay -1 when the shader lacks the uniform; GL silently ignores a value set at
// -1.
struct GLRenderer::Program {
    GLuint id = 0;
    GLint projection = -1;
    GLint texture = -1;
    GLint alphaThreshold = -1;

    void locate() {
        projection = glGetUniformLocation(id, "u_projection");
        texture = glGetUniformLocation(id, "u_texture");
        alphaThreshold = glGetUniformLocation(id, "u_alphaThreshold");
    }
};

// Holds one pass's commands in flat arrays that refer to each other by index, since pointers would
// break when a vector grows. Group 0 is the root and exists at all times.
struct GLRenderer::Queue {
    struct Triangles {
        // Plain pointers that hold no reference: texture and program state must stay alive until
        // the queue has been drawn.
        Texture2D* texture;
        ProgramState* programState;
        BlendFunc blend;
        // Ranges in the queue's shared arrays. The stored indices still count from the command's
        // own first vertex; `_drawGroup` shifts them when batching.
        uint32_t vertexOffset, vertexCount, indexOffset, indexCount;
    };
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<Triangles> triangles;
    std::vector<std::function<void()>> customs;
    std::vector<Group> groups{1};
    // Stack of the groups being filled; new items go to the last one, and group 0 stays at the
    // bottom.
    std::vector<uint32_t> open{0};

    void add(Item::Kind kind, float z, uint32_t index) { groups[open.back()].items.push_back({kind, z, index}); }
    // Returns the queue to a single empty root group. The flat arrays keep their memory, so the
    // next frame can fill them with fewer allocations.
    void clear() {
        vertices.clear();
        indices.clear();
        triangles.clear();
        customs.clear();
        groups.resize(1);
        groups[0].items.clear();
        groups[0].sorted = false;
        open.assign(1, 0);
    }
};


// --- set-up ------------------------------------------------------------------

GLRenderer::GLRenderer() { _queues.push_back(std::make_unique<Queue>()); }

GLRenderer::~GLRenderer() { shutdown(); }

// Needs a current GL context. It can be called again, as it first lets go of what an earlier call
// made. The generation starts before any GL object is created, so textures may use GL from then
// on, and it is ended again if the shaders fail.
bool GLRenderer::init(const Size& frameSize, const Size& drawableSize) {
    shutdown();
    _generation = gl::beginGeneration();
    if (!_buildStandardPrograms()) {
        gl::endGeneration();
        _generation = 0;
        return false;
    }
    glGenBuffers(1, &_vbo);
    glGenBuffers(1, &_ibo);
    _initialized = true;
    setFrameSize(frameSize, drawableSize);
    _ensureRecreatedListener();
    VQ_LOG("GL renderer: %s on %s, frame %dx%d.", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
           reinterpret_cast<const char*>(glGetString(GL_RENDERER)), int(_frameSize.width),
           int(_frameSize.height));
    return true;
}

bool GLRenderer::_buildStandardPrograms() {
    std::string error;
    GLuint standard = linkProgram(kStandardFragment, error);
    if (!standard) {
        VQ_ERROR("Standard shader failed: %s", error.c_str());
        // The standard program is the fallback for custom and alpha-test shaders alike, so without
        // it init gives up.
        return false;
    }
    _standard = std::make_unique<Program>();
    _standard->id = standard;
    _standard->locate();
    return true;
}

const GLRenderer::Program* GLRenderer::_alphaTestProgram() {
    // Built when a mask first needs it: most screens have none, and start-up waits for every shader built.
    if (!_alphaTest) {
        // The object is kept even when linking fails, with id 0, so the failure is logged once and
        // not retried at each mask.
        _alphaTest = std::make_unique<Program>();
        std::string error;
        _alphaTest->id = linkProgram(kAlphaTestFragment, error);
        if (_alphaTest->id) {
            _alphaTest->locate();
        } else {
            VQ_ERROR("Alpha-test shader failed; masks ignore their alpha threshold: %s", error.c_str());
        }
    }
    return _alphaTest->id ? _alphaTest.get() : _standard.get();
}

void GLRenderer::shutdown() {
    // Names are deleted only while their own context is current; in another context the same
    // numbers could belong to different objects.
    if (_generation != 0 && _generation == gl::currentGeneration()) {
        if (_standard) glDeleteProgram(_standard->id);
        if (_alphaTest) glDeleteProgram(_alphaTest->id);
        if (_vbo) glDeleteBuffers(1, &_vbo);
        if (_ibo) glDeleteBuffers(1, &_ibo);
        if (_white) glDeleteTextures(1, &_white);
        // Released before the generation ends, because the texture deletes its GL objects only
        // while their generation is the current one.
        _frameTarget.reset();
        gl::endGeneration();
    }
    // Needed when the block above was skipped; after it, this does nothing.
    _frameTarget.reset();
    _standard.reset();
    _alphaTest.reset();
    _vbo = _ibo = _white = 0;
    _generation = 0;
    _initialized = false;
}

// When the window's drawable differs from the frame, the frame is drawn into a target of its own
// size and stretched afterwards: a 1280×720 frame on a 1920×1080 drawable goes through a 1280×720
// target. Equal sizes draw straight to the window. A drawable with a zero side counts as equal to
// the frame.
void GLRenderer::setFrameSize(const Size& frameSize, const Size& drawableSize) {
    _frameSize = frameSize;
    _drawableSize = (drawableSize.width > 0.f && drawableSize.height > 0.f) ? drawableSize : frameSize;
    if (_drawableSize == _frameSize) {
        _frameTarget.reset();
    } else if (!_frameTarget || _frameTarget->getContentSize() != _frameSize) {
        _frameTarget = Texture2D::createRenderTarget(int(_frameSize.width), int(_frameSize.height));
    }
}

void GLRenderer::_ensureRecreatedListener() {
    // beginFrame comes through here each frame, so the listener is registered again if the
    // dispatcher has dropped it in the meantime.
    if (_recreatedListener && _recreatedListener->isRegistered()) return;
    // Captures nothing of this renderer, so it stays harmless if the director outlives it.
    _recreatedListener = Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_RENDERER_RECREATED, [](EventCustom*) {
            ProgramState::invalidateAll();
            TextureCache::getInstance().invalidateAll();
        });
}

void GLRenderer::notifyContextRecreated() {
    const Size frame = _frameSize;
    const Size drawable = _drawableSize;
    // The old names belong to the lost context: forget them without deleting.
    gl::endGeneration();
    // With the generation at 0, the shutdown inside init skips its deletes, and the frame target
    // dropped below finds no current context to delete in.
    _generation = 0;
    _standard.reset();
    _alphaTest.reset();
    _vbo = _ibo = _white = 0;
    _frameTarget.reset();
    init(frame, drawable);
    // Sent after init, so listeners that upload again already work with the new generation.
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(Director::EVENT_RENDERER_RECREATED);
}

// Stands in for a missing texture: sampling white leaves the vertex colour as it is, so untextured
// triangles can use the same shader.
uint32_t GLRenderer::_whiteTexture() {
    if (_white == 0) {
        const uint8_t white[4] = {255, 255, 255, 255};
        glGenTextures(1, &_white);
        glBindTexture(GL_TEXTURE_2D, _white);
        // GL's default minifying filter expects mipmaps; without this the texture would be
        // incomplete and not sample as white.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    }
    return _white;
}

// --- collecting ----------------------------------------------------------------

void GLRenderer::beginFrame() {
    _ensureRecreatedListener();
    // Queue 0 belongs to the frame; queues of offscreen passes left over from before are thrown
    // away undrawn.
    _queues.resize(1);
    _passes.clear();
    _queue().clear();
    // Counting happens in `_building`, and endFrame copies it to `_stats`, so readers see figures
    // of a finished frame.
    _building = FrameStats{};
}

// Copies vertices and indices, so the caller's arrays may change or go once this returns. Empty
// commands are dropped silently, and refused ones are not counted.
void GLRenderer::addTriangles(const TrianglesCommand& command) {
    if (!command.vertices || command.vertexCount == 0 || !command.indices || command.indexCount == 0) return;
    // A command is not split between batches, so it has to fit into one on its own.
    VQ_FAIL_COND_MSG(command.vertexCount > MAX_BATCH_VERTICES, "A command of %zu vertices is too large.",
                     command.vertexCount);
    Queue& q = _queue();
    // The offsets are the array sizes before this command's data is appended, so this must come
    // before the inserts below.
    Queue::Triangles t{command.texture,
                       command.programState,
                       command.blend,
                       uint32_t(q.vertices.size()),
                       uint32_t(command.vertexCount),
                       uint32_t(q.indices.size()),
                       uint32_t(command.indexCount)};
    uint16_t highest = 0;
    for (size_t i = 0; i < command.indexCount; ++i) highest = std::max(highest, command.indices[i]);
    // An index past the vertices would make GL read outside the batch.
    VQ_FAIL_COND_MSG(highest >= command.vertexCount, "Triangles index %u beyond their %zu vertices; not drawn.",
                     unsigned(highest), command.vertexCount);
    ++_building.commands;
    if (_outsideFrame(command)) {
        ++_building.culled;
        return;
    }
    q.vertices.insert(q.vertices.end(), command.vertices, command.vertices + command.vertexCount);
    q.indices.insert(q.indices.end(), command.indices, command.indices + command.indexCount);
    // The item is given the index that the push on the next line will fill.
    q.add(Item::Kind::Triangles, command.globalZ, uint32_t(q.triangles.size()));
    q.triangles.push_back(t);
}

bool GLRenderer::_outsideFrame(const TrianglesCommand& command) const {
    // Only the frame's own queue is in frame pixels (offscreen passes have their
    // target's), and a custom program may move its vertices in the shader.
    if (_queues.size() != 1 || command.programState) return false;
    float minX = command.vertices[0].position.x, maxX = minX;
    float minY = command.vertices[0].position.y, maxY = minY;
    for (size_t i = 1; i < command.vertexCount; ++i) {
        const Vec2& p = command.vertices[i].position;
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Touching an edge counts as outside: a quad from x = -50 to x = 0 covers no pixel of the
    // frame. The box around all vertices is tested, so a slanted shape near a corner may be kept
    // though it is not visible.
    return maxX <= 0.f || maxY <= 0.f || minX >= _frameSize.width || minY >= _frameSize.height;
}

// The function runs later, when its place in the z order comes up while the queue is drawn, so
// whatever it captures must live until then.
void GLRenderer::addCustom(float globalZ, std::function<void()> fn) {
    if (!fn) return;
    Queue& q = _queue();
    q.add(Item::Kind::Custom, globalZ, uint32_t(q.customs.size()));
    q.customs.push_back(std::move(fn));
    ++_building.commands;
}

void GLRenderer::pushGroup(float globalZ) {
    Queue& q = _queue();
    // The new group's index is taken before it exists; its item goes into the group that is open
    // now, and only then does the new group become the open one.
    const auto index = uint32_t(q.groups.size());
    q.add(Item::Kind::Group, globalZ, index);
    q.groups.emplace_back();
    q.open.push_back(index);
}

void GLRenderer::popGroup() {
    Queue& q = _queue();
    // The root group must stay on the stack, because adding an item reads the top of it.
    VQ_FAIL_COND_MSG(q.open.size() <= 1, "popGroup without a matching pushGroup.");
    q.open.pop_back();
}

// --- drawing -------------------------------------------------------------------

void GLRenderer::_applyTarget(uint32_t framebuffer, int width, int height) {
    // Remembered so that an offscreen pass can return to whatever was bound before it.
    _currentFramebuffer = framebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    // Column-major orthographic matrix with the origin at the bottom left. With a width of 800, x
    // = 0 maps to -1, x = 400 to 0 and x = 800 to 1; y works the same way with the height.
    _projection = {2.f / float(width), 0.f, 0.f, 0.f, 0.f, 2.f / float(height), 0.f, 0.f,
                   0.f, 0.f, -1.f, 0.f, -1.f, -1.f, 0.f, 1.f};
}

void GLRenderer::endFrame() {
    // Without GL the commands are thrown away, but their counts are still published, so statistics
    // work without a context.
    if (!_initialized) {
        _queue().clear();
        _stats = _building;
        return;
    }
    // Offscreen passes left open by a caller are closed so the frame stays whole.
    while (_queues.size() > 1) endOffscreen();

    // Framebuffer 0 is the window itself.
    const uint32_t target = _frameTarget ? _frameTarget->getGLFramebuffer() : 0;
    _applyTarget(target, int(_frameSize.width), int(_frameSize.height));
    // Custom commands may have left GL in any state. Scissor, colour mask and stencil mask also
    // limit glClear, so they are reset before it.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xff);
    const Color4F& c = _clearColor;
    // The target holds premultiplied colour, so the clear colour is converted: (1, 0.5, 0, 0.5)
    // becomes (0.5, 0.25, 0, 0.5).
    glClearColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    _drawQueue(_queue(), true);
    if (_frameTarget) _presentFrameTarget();
    // Taken after drawing, because draw calls and vertices are counted as batches are flushed. The
    // stretch to the window is not among them.
    _stats = _building;
}

// Copies the finished frame onto the window, scaled to the drawable. It sets up its own GL state
// and bypasses the batch, which `_drawQueue` has already emptied.
void GLRenderer::_presentFrameTarget() {
    const GLuint texture = _frameTarget->getGLName();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    _currentFramebuffer = 0;
    glViewport(0, 0, GLsizei(_drawableSize.width), GLsizei(_drawableSize.height));
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A quad over the whole clip space; the target's first row is its bottom one.
    const Vertex quad[4] = {{Vec2(-1.f, -1.f), Color4B::WHITE, Vec2(0.f, 0.f)},
                            {Vec2(1.f, -1.f), Color4B::WHITE, Vec2(1.f, 0.f)},
                            {Vec2(-1.f, 1.f), Color4B::WHITE, Vec2(0.f, 1.f)},
                            {Vec2(1.f, 1.f), Color4B::WHITE, Vec2(1.f, 1.f)}};
    // The quad is given in clip space already, so the projection must leave it unchanged.
    const std::array<float, 16> identity = {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f,
                                            0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f};
    glUseProgram(_standard->id);
    glUniformMatrix4fv(_standard->projection, 1, GL_FALSE, identity.data());
    glUniform1i(_standard->texture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The frame replaces the window's content; with blending on, its alpha would mix it with the
    // black below. `_flushBatch` turns blending on again by itself.
    glDisable(GL_BLEND);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
    glEnableVertexAttribArray(kAttribPosition);
    glEnableVertexAttribArray(kAttribColor);
    glEnableVertexAttribArray(kAttribTexCoord);
    glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    // GL_TRUE scales the colour bytes from 0-255 to 0-1 for the shader.
    glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, texCoord)));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

// Draws one pass from start to end and leaves clipping off and the queue empty. Clip layers are
// cleared first, so a pass starts unclipped; endOffscreen saves the surrounding layers before
// calling this.
void GLRenderer::_drawQueue(Queue& queue, bool frame) {
    _clipLayers.clear();
    _writingMask = false;
    Group& top = queue.groups[0];
    size_t first = 0;
    if (frame) {
        // Sorting comes first, since the index found next is a position in drawing order.
        _sortGroup(top);
        first = _firstUncovered(queue, top);
        _building.culled += int(first);
    }
    _drawGroup(queue, top, first);
    // The last batch is still waiting when the group is done; it has to be drawn before the state
    // below is reset.
    _flushBatch();
    if (!_clipLayers.empty()) {
        VQ_WARN("%zu clipping mask(s) left open at the end of a pass.", _clipLayers.size());
        _clipLayers.clear();
    }
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    _writingMask = false;
    queue.clear();
}

// Searches from the topmost item down for one that hides the whole frame, and returns where
// drawing can start. With items 0 to 5 and a cover at 3, items 0 to 2 are skipped if they are all
// plain triangles; otherwise the answer is 0. Expects the group to be sorted.
size_t GLRenderer::_firstUncovered(const Queue& queue, const Group& top) const {
    const std::vector<Item>& items = top.items;
    for (size_t i = items.size(); i-- > 0;) {
        if (!_coversFrame(queue, items[i])) continue;
        // Clipping and custom drawing before the cover set state that what follows may
        // rely on, so only plain triangles are ever left out.
        const bool plain = std::all_of(items.begin(), items.begin() + std::ptrdiff_t(i),
                                       [](const Item& item) { return item.kind == Item::Kind::Triangles; });
        return plain ? i : 0;
    }
    return 0;
}

// Answers true only when it is certain that nothing below shows through; a wrong true would leave
// holes, while a wrong false merely costs drawing time.
bool GLRenderer::_coversFrame(const Queue& queue, const Item& item) const {
    if (item.kind != Item::Kind::Triangles) return false;
    const Queue::Triangles& t = queue.triangles[item.index];
    // Opaque texels under an opaque vertex colour replace the target with either alpha blend.
    const bool replaces = (t.blend.src == BlendFunc::ONE || t.blend.src == BlendFunc::SRC_ALPHA) &&
                          (t.blend.dst == BlendFunc::ONE_MINUS_SRC_ALPHA || t.blend.dst == BlendFunc::ZERO);
    // A custom program may discard or fade pixels, and a texture not known to be opaque may let
    // the background through. The counts limit the test to a simple quad.
    if (t.programState || !t.texture || !t.texture->isOpaque() || !replaces || t.vertexCount != 4 ||
        t.indexCount != 6) {
        return false;
    }
    const Vertex* v = queue.vertices.data() + t.vertexOffset;
    float minX = v[0].position.x, maxX = minX, minY = v[0].position.y, maxY = minY;
    for (int i = 0; i < 4; ++i) {
        // One translucent corner is enough to let the background show through part of the quad.
        if (v[i].color.a != 255) return false;
        minX = std::min(minX, v[i].position.x);
        maxX = std::max(maxX, v[i].position.x);
        minY = std::min(minY, v[i].position.y);
        maxY = std::max(maxY, v[i].position.y);
    }
    // The quad may reach past the frame but not stop short of it: a left edge at 1 would leave a
    // column uncovered.
    if (minX > 0.f || minY > 0.f || maxX < _frameSize.width || maxY < _frameSize.height) return false;
    // The four vertices must be the four corners of that rectangle (a turned or
    // sheared quad is not), numbered 0-3 by which of its sides they lie on...
    int corner[4];
    int seen = 0;
    for (int i = 0; i < 4; ++i) {
        const bool right = v[i].position.x == maxX;
        const bool top = v[i].position.y == maxY;
        // Each vertex must sit on a vertical and a horizontal side. Exact comparison works because
        // the limits were copied from these same coordinates.
        if ((!right && v[i].position.x != minX) || (!top && v[i].position.y != minY)) return false;
        // Bit 0 is right and bit 1 is top: bottom left is 0, bottom right 1, top left 2 and top
        // right 3.
        corner[i] = (right ? 1 : 0) | (top ? 2 : 0);
        seen |= 1 << corner[i];
    }
    // Each corner sets its own bit, so a corner used twice leaves another missing and the value
    // below 0xf.
    if (seen != 0xf) return false;
    // ...and its two triangles must leave out opposite corners, splitting it along a diagonal.
    const uint16_t* index = queue.indices.data() + t.indexOffset;
    int leftOut[2];
    for (int k = 0; k < 2; ++k) {
        int used = 0;
        // A triangle on corners 0, 1 and 2 gives binary 0111; the one bit missing from 1111 names
        // the corner it leaves out, here 3.
        for (int j = 0; j < 3; ++j) used |= 1 << corner[index[3 * k + j]];
        // Fewer than three different corners means a triangle without area.
        if (std::popcount(unsigned(used)) != 3) return false;
        leftOut[k] = std::countr_zero(unsigned(~used & 0xf));
    }
    // Opposite corners differ in both bits, so 0 and 3 or 1 and 2 give 3. Triangles 0-1-2 and
    // 1-2-3 leave out 3 and 0 and fill the rectangle; the same triangle twice gives 0 and is
    // rejected.
    return (leftOut[0] ^ leftOut[1]) == 3;
}

void GLRenderer::_sortGroup(Group& group) {
    // The sort must be stable: items with equal z keep the order they were added in, which decides
    // what lies on top.
    std::stable_sort(group.items.begin(), group.items.end(),
                     [](const Item& a, const Item& b) { return a.z < b.z; });
    group.sorted = true;
}

// Walks the items in z order, gathering triangles into the open batch. Entering or leaving a group
// does not flush, so neighbours on both sides of a group border can still share a draw call.
void GLRenderer::_drawGroup(Queue& queue, Group& group, size_t first) {
    if (!group.sorted) _sortGroup(group);
    for (size_t i = first; i < group.items.size(); ++i) {
        const Item& item = group.items[i];
        switch (item.kind) {
            case Item::Kind::Triangles: {
                const Queue::Triangles& t = queue.triangles[item.index];
                // Joining is possible only with the batch opened last, as reaching further back
                // would change the drawing order.
                const bool joins = _batchOpen && t.texture == _batchTexture && t.programState == _batchProgram &&
                                   t.blend == _batchBlend &&
                                   _batchVertices.size() + t.vertexCount <= MAX_BATCH_VERTICES;
                if (!joins) {
                    _flushBatch();
                    _batchOpen = true;
                    _batchTexture = t.texture;
                    _batchProgram = t.programState;
                    _batchBlend = t.blend;
                }
                // Indices are shifted by the vertices already in the batch: behind 4 vertices, 0,
                // 1, 2 become 4, 5, 6. The size check above keeps the sum within the batch limit.
                const auto base = uint16_t(_batchVertices.size());
                _batchVertices.insert(_batchVertices.end(), queue.vertices.begin() + t.vertexOffset,
                                      queue.vertices.begin() + t.vertexOffset + t.vertexCount);
                const uint16_t* src = queue.indices.data() + t.indexOffset;
                for (uint32_t i = 0; i < t.indexCount; ++i) _batchIndices.push_back(uint16_t(base + src[i]));
                break;
            }
            case Item::Kind::Custom:
                // What was collected so far lies below the custom drawing and must reach GL before
                // the function runs.
                _flushBatch();
                queue.customs[item.index]();
                break;
            case Item::Kind::Group:
                _drawGroup(queue, queue.groups[item.index]);
                break;
        }
    }
}

// Picks the program for a batch, compiling a custom one on first use in this context. The result
// may be the shared `_custom` object, which the next call overwrites, so it should not be kept.
const GLRenderer::Program* GLRenderer::_programFor(ProgramState* state) {
    if (!state) return _standard.get();
    if (state->getGLGeneration() != _generation) {
        std::string error;
        const GLuint id = linkProgram(withPrecision(state->getFragmentSource()), error);
        if (!id) {
            VQ_ERROR("Custom shader failed, drawing with the standard shader instead: %s", error.c_str());
            // The failure is stored with the current generation, so the shader is not compiled
            // again for each batch but gets another try after a context rebuild.
            state->setGLProgram(0, _generation, true);
        } else {
            state->setGLProgram(id, _generation, false);
        }
    }
    if (state->hasFailed() || state->getGLProgram() == 0) return _standard.get();
    if (!_custom) _custom = std::make_unique<Program>();
    _custom->id = state->getGLProgram();
    // `_custom` is reused for different programs, and uniform locations differ between them, so
    // they are looked up each time.
    _custom->locate();
    return _custom.get();
}

// Sends the collected triangles as one draw call with the current projection and clipping. Does
// nothing when no batch is open, so it can be called before any state change.
void GLRenderer::_flushBatch() {
    if (!_batchOpen) return;
    _batchOpen = false;
    if (_batchIndices.empty()) {
        _batchVertices.clear();
        return;
    }
    // Only the innermost mask being written is tested. A threshold of 1 or more turns the test
    // off, and the whole geometry then counts as inside.
    const bool alphaTest = _writingMask && !_clipLayers.empty() && _clipLayers.back().alphaThreshold < 1.f;
    const Program* program = alphaTest ? _alphaTestProgram() : _programFor(_batchProgram);
    glUseProgram(program->id);
    glUniformMatrix4fv(program->projection, 1, GL_FALSE, _projection.data());
    glUniform1i(program->texture, 0);
    if (alphaTest) glUniform1f(program->alphaThreshold, _clipLayers.back().alphaThreshold);
    // Custom uniforms are sent only when the custom program is really in use, not when the
    // standard or alpha-test program has taken its place.
    if (_batchProgram && program != _standard.get() && !alphaTest) {
        for (const auto& [name, u] : _batchProgram->getUniforms()) {
            const GLint loc = glGetUniformLocation(program->id, name.c_str());
            // The shader has no such active uniform; compilers drop unused ones, so this is no
            // error.
            if (loc < 0) continue;
            switch (u.components) {
                case 1: glUniform1f(loc, u.values[0]); break;
                case 2: glUniform2f(loc, u.values[0], u.values[1]); break;
                default: glUniform4f(loc, u.values[0], u.values[1], u.values[2], u.values[3]); break;
            }
        }
    }
    GLuint texture = _batchTexture ? _batchTexture->getGLName() : 0;
    // Covers batches without a texture and textures that could not be uploaded.
    if (texture == 0) texture = _whiteTexture();
    glActiveTexture(GL_TEXTURE0);
    // Bound after getGLName and `_whiteTexture`, since creating a texture there changes the
    // binding.
    glBindTexture(GL_TEXTURE_2D, texture);

    glEnable(GL_BLEND);
    // Coverage alpha is always accumulated the premultiplied way, so targets
    // hold correct alpha whatever the colour blend was.
    glBlendFuncSeparate(glFactor(_batchBlend.src), glFactor(_batchBlend.dst), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_batchVertices.size() * sizeof(Vertex)), _batchVertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(_batchIndices.size() * sizeof(uint16_t)),
                 _batchIndices.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(kAttribPosition);
    glEnableVertexAttribArray(kAttribColor);
    glEnableVertexAttribArray(kAttribTexCoord);
    // The pointer call ties the attribute to the buffer bound at that moment, so `_vbo` must be
    // bound first; the last argument is a byte offset into it.
    glVertexAttribPointer(kAttribPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, position)));
    glVertexAttribPointer(kAttribColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, color)));
    glVertexAttribPointer(kAttribTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, texCoord)));
    glDrawElements(GL_TRIANGLES, GLsizei(_batchIndices.size()), GL_UNSIGNED_SHORT, nullptr);

    ++_building.drawCalls;
    _building.vertices += int(_batchVertices.size());
    _batchVertices.clear();
    _batchIndices.clear();
}

// --- stencil clipping ----------------------------------------------------------

void GLRenderer::beginClipMask(bool inverted, float alphaThreshold) {
    // Without GL no layers are recorded, and the two matching calls below return early as well.
    if (!_initialized) return;
    // Triangles collected before the mask must be drawn under the old clipping state.
    _flushBatch();
    const int layer = int(_clipLayers.size());
    // Pushed even beyond the limit, so that each endClip still finds its own layer to remove.
    _clipLayers.push_back({inverted, alphaThreshold});
    if (layer >= kMaxClipLayers) {
        VQ_WARN("More than %d nested clipping nodes; the inner ones do not clip.", kMaxClipLayers);
        // The mask still must not show.
        glStencilMask(0);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        _writingMask = true;
        return;
    }
    // Layer 0 uses bit 1, layer 1 bit 2, layer 2 bit 4, and so on up to 128.
    const GLuint bit = 1u << layer;
    glEnable(GL_STENCIL_TEST);
    // Only this layer's bit is reset: outer masks stay intact.
    glStencilMask(bit);
    // A normal layer starts at 0 and the mask sets its bit; an inverted one starts at 1 and the
    // mask clears it. Content therefore tests for a set bit in both cases. The stencil mask
    // confines the 0xff to this layer's bit.
    glClearStencil(inverted ? 0xff : 0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // The test fails for each fragment on purpose, and the operation for a failed test writes the
    // reference value. Fragments the alpha-test shader discards write nothing, so they stay
    // outside the mask.
    glStencilFunc(GL_NEVER, inverted ? 0 : bit, bit);
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    _writingMask = true;
}

// Ends the mask drawing and limits what follows to pixels inside all open layers. endClip and
// endOffscreen also use it to bring the clipping of the remaining layers back.
void GLRenderer::beginClipContent() {
    if (!_initialized) return;
    _flushBatch();
    _writingMask = false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const int layers = std::min(int(_clipLayers.size()), kMaxClipLayers);
    if (layers == 0) return;
    // One bit per open layer: two layers give binary 11, and a pixel passes only with both bits
    // set. Layers beyond the limit add no bit.
    const GLuint all = (1u << layers) - 1u;
    // Content must not write to the stencil, or it would alter the masks it is tested against.
    glStencilMask(0);
    glStencilFunc(GL_EQUAL, all, all);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void GLRenderer::endClip() {
    if (!_initialized) return;
    // The clipped content still in the batch has to be drawn before its layer goes.
    _flushBatch();
    if (_clipLayers.empty()) return;
    _clipLayers.pop_back();
    _writingMask = false;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (_clipLayers.empty()) {
        glStencilMask(0xff);
        glDisable(GL_STENCIL_TEST);
    } else {
        // The outer layers' bits were not touched by the inner mask, so restoring the test for
        // them is enough.
        beginClipContent();
    }
}

// --- offscreen targets -----------------------------------------------------------

bool GLRenderer::beginOffscreen(Texture2D* target, bool clear, const Color4F& clearColor) {
    if (!_initialized) return false;
    VQ_FAIL_COND_V_MSG(!target || !target->isRenderTarget(), false, "Offscreen drawing needs a render target.");
    // Commands are collected in a queue of their own, so their z values do not mix with those of
    // the surrounding pass.
    _queues.push_back(std::make_unique<Queue>());
    // The target is held by a plain pointer and must stay alive until the matching endOffscreen.
    _passes.push_back({target, clear, clearColor});
    return true;
}

// Closes the innermost pass and draws it at once. Its queue is taken off the stack first, so
// nested passes end in reverse order of their start.
void GLRenderer::endOffscreen() {
    VQ_FAIL_COND_MSG(_queues.size() <= 1 || _passes.empty(), "endOffscreen without beginOffscreen.");
    std::unique_ptr<Queue> queue = std::move(_queues.back());
    _queues.pop_back();
    OffscreenPass pass = _passes.back();
    _passes.pop_back();

    const GLuint framebuffer = pass.target->getGLFramebuffer();
    // Without a framebuffer the pass is dropped together with its commands; nothing has been
    // changed yet that would need restoring.
    if (framebuffer == 0) return;

    // Drawn right away, so the content is there for a read-back; the state of
    // whatever was being drawn around it is put back afterwards.
    const uint32_t previousFramebuffer = _currentFramebuffer;
    const std::array<float, 16> previousProjection = _projection;
    // A copy is needed because `_drawQueue` clears the layers for its own pass.
    const std::vector<ClipLayer> previousLayers = _clipLayers;
    const bool previousMask = _writingMask;
    // An open batch belongs to the surrounding target and must be drawn before another framebuffer
    // is bound.
    _flushBatch();

    _applyTarget(framebuffer, pass.target->getPixelsWide(), pass.target->getPixelsHigh());
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xff);
    glClearStencil(0);
    // Depth and stencil are cleared in either case, as clipping needs a fresh stencil; colour is
    // kept unless asked for, so a pass can add to earlier content.
    GLbitfield bits = GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;
    if (pass.clear) {
        const Color4F& c = pass.clearColor;
        glClearColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    glClear(bits);
    // false, because the search for a covering picture compares with the frame's size, not the
    // target's.
    _drawQueue(*queue, false);

    _currentFramebuffer = previousFramebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, previousFramebuffer);
    const bool toFrameTarget = _frameTarget && previousFramebuffer == _frameTarget->getGLFramebuffer();
    const bool toFrame = previousFramebuffer == 0 || toFrameTarget;
    if (toFrame) {
        glViewport(0, 0, GLsizei(_frameSize.width), GLsizei(_frameSize.height));
    } else {
        glViewport(0, 0, GLsizei(2.f / previousProjection[0]), GLsizei(2.f / previousProjection[5]));
    }
    _projection = previousProjection;
    _clipLayers = previousLayers;
    _writingMask = previousMask;
    if (!_clipLayers.empty()) {
        glEnable(GL_STENCIL_TEST);
        if (_writingMask) {
            glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        } else {
            // Rebuilds the stencil test from the restored layers; the batch is closed by now, so
            // the flush inside does nothing.
            beginClipContent();
        }
    }
}

namespace {
bool readFramebuffer(GLuint framebuffer, int width, int height, std::vector<uint8_t>& rgba) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // GL writes straight into this memory, so it must have its full size first: 4 bytes a pixel,
    // 16 for a 2×2 target.
    rgba.assign(size_t(width) * size_t(height) * 4, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The caller's framebuffer is bound again, so reading back does not disturb drawing that
    // continues.
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return glGetError() == GL_NO_ERROR;
}

Image* toStraightImage(std::vector<uint8_t>& rgba, int width, int height) {
    Image* image = Image::createWithRGBA(rgba.data(), width, height);
    if (!image) return nullptr;
    // GL hands rows bottom first, premultiplied.
    image->flipVertically();
    image->unpremultiply();
    return image;
}
}  // namespace

// Gives straight RGBA with the top row first, unlike the premultiplied, bottom-first data in GL.
// Rely on rgba only when this returns true. An offscreen pass must have ended before its drawing
// shows up here.
bool GLRenderer::readTargetPixels(Texture2D* target, std::vector<uint8_t>& rgba) {
    if (!_initialized || !target || !target->isRenderTarget()) return false;
    const GLuint framebuffer = target->getGLFramebuffer();
    if (framebuffer == 0) return false;
    const int w = target->getPixelsWide();
    const int h = target->getPixelsHigh();
    if (!readFramebuffer(framebuffer, w, h, rgba)) return false;
    RefPtr<Image> image = toStraightImage(rgba, w, h);
    if (!image) return false;
    rgba = image->getPixels();
    return true;
}

// Reads the frame target if there is one, so the picture has the frame's size whatever the
// drawable's. Commands reach GL in endFrame, so before that call this does not show the frame
// being collected.
Image* GLRenderer::readFramePixels() {
    if (!_initialized) return nullptr;
    const GLuint framebuffer = _frameTarget ? _frameTarget->getGLFramebuffer() : 0;
    const int w = int(_frameSize.width);
    const int h = int(_frameSize.height);
    std::vector<uint8_t> rgba;
    if (!readFramebuffer(framebuffer, w, h, rgba)) {
        VQ_WARN("Reading the frame back failed.");
        return nullptr;
    }
    return toStraightImage(rgba, w, h);
}

bool GLRenderer::saveScreenshot(const std::string& path) {
    RefPtr<Image> image = readFramePixels();
    if (!image) {
        VQ_WARN("No screenshot for '%s': nothing drawn with GL.", path.c_str());
        return false;
    }
    return image->saveToFile(path);
}

}  // namespace engine
