/*
 * Keeps a picture's pixels and creates its GL objects only when drawing asks for them. The
 * creators and updateWithRGBA store premultiplied pixels and mark the texture dirty; getGLName
 * later uploads them, and getGLFramebuffer builds on that name for render targets. Each GL name
 * belongs to the context generation stored beside it, and a name from another generation must be
 * neither used nor deleted. After a context change the content comes from the kept pixels or is
 * decoded again from the path, while a render target starts empty.
 */
#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include "engine/base/Log.h"
#include "engine/render/Image.h"
#include "engine/render/gl/GLContextGeneration.h"

namespace engine {

// Works in place and returns true when every pixel has alpha 255, which is also the answer for an
// empty buffer. Running it twice on the same pixels would darken them twice.
bool Texture2D::premultiplyAlpha(std::vector<uint8_t>& px) {
    bool opaque = true;
    for (size_t i = 0; i + 3 < px.size(); i += 4) {
        const unsigned a = px[i + 3];
        if (a == 255) continue;
        opaque = false;
        // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
        for (size_t c = 0; c < 3; ++c) px[i + c] = uint8_t((unsigned(px[i + c]) * a + 127u) / 255u);
    }
    return opaque;
}

Texture2D* Texture2D::createWithImage(const Image* image) {
    VQ_FAIL_COND_V_MSG(!image || image->getWidth() <= 0 || image->getHeight() <= 0, nullptr,
                       "Cannot make a texture from an empty image.");
    return createWithRGBA(image->getPixels().data(), image->getWidth(), image->getHeight(), false);
}

// Copies the pixels, so the caller keeps its buffer. The pointer must cover width × height × 4
// bytes, a length that cannot be checked here.
Texture2D* Texture2D::createWithRGBA(const uint8_t* rgba, int width, int height, bool premultiplied) {
    VQ_FAIL_COND_V_MSG(width <= 0 || height <= 0 || !rgba, nullptr, "Texture size %dx%d or pixels invalid.",
                       width, height);
    Texture2D* t = createAutoreleased<Texture2D>(width, height);
    if (t) t->_setPixels(rgba, width, height, premultiplied);
    return t;
}

// Takes the buffer over without copying it, and can therefore check its length. The opaque
// argument counts only when premultiplied is true.
Texture2D* Texture2D::createWithPixels(std::vector<uint8_t> rgba, int width, int height, bool premultiplied,
                                       bool opaque) {
    VQ_FAIL_COND_V_MSG(width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4, nullptr,
                       "Texture size %dx%d does not match its %zu bytes of pixels.", width, height, rgba.size());
    Texture2D* t = createAutoreleased<Texture2D>(width, height);
    if (t) t->_takePixels(std::move(rgba), width, height, premultiplied, opaque);
    return t;
}

// Stores no pixels; the GL storage is allocated on the first getGLName call.
Texture2D* Texture2D::createRenderTarget(int width, int height) {
    VQ_FAIL_COND_V_MSG(width <= 0 || height <= 0, nullptr, "Render target size %dx%d invalid.", width, height);
    Texture2D* t = createAutoreleased<Texture2D>(width, height);
    if (t) t->_renderTarget = true;
    return t;
}

bool Texture2D::init(int width, int height) {
    _width = width;
    _height = height;
    return width > 0 && height > 0;
}

Texture2D::~Texture2D() { _releaseGL(); }

void Texture2D::_setPixels(const uint8_t* rgba, int width, int height, bool premultiplied) {
    _takePixels(std::vector<uint8_t>(rgba, rgba + size_t(width) * size_t(height) * 4), width, height, premultiplied);
}

void Texture2D::_takePixels(std::vector<uint8_t> rgba, int width, int height, bool premultiplied, bool opaque) {
    _width = width;
    _height = height;
    _pixels = std::move(rgba);
    // Straight pixels are scanned anyway while being multiplied, so their opacity is measured.
    // Premultiplied ones are not scanned, and the caller's word is taken.
    _opaque = premultiplied ? opaque : premultiplyAlpha(_pixels);
    _hasCpuPixels = true;
    _glDirty = true;
}

// The new size may differ from the old one. Nothing is uploaded here: the next getGLName call
// refills the same GL name, so holders of this texture see the new picture.
void Texture2D::updateWithRGBA(const uint8_t* rgba, int width, int height, bool premultiplied) {
    VQ_FAIL_COND_MSG(width <= 0 || height <= 0 || !rgba, "Texture update %dx%d invalid.", width, height);
    VQ_FAIL_COND_MSG(_renderTarget, "A render target's pixels come from drawing, not from a buffer.");
    _setPixels(rgba, width, height, premultiplied);
}

void Texture2D::setAntiAliased(bool linear) {
    _linear = linear;
    // A live name is changed at once and stays bound afterwards. Otherwise the stored flag is
    // enough, because getGLName applies it when it creates the texture.
    if (_glName != 0 && _glGeneration == gl::currentGeneration()) {
        glBindTexture(GL_TEXTURE_2D, _glName);
        const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    }
}

void Texture2D::_releaseGL() {
    // Generation 0 stands for no context, so two zeros must not count as a match.
    const bool live = _glGeneration != 0 && _glGeneration == gl::currentGeneration();
    if (live) {
        if (_glFramebuffer) glDeleteFramebuffers(1, &_glFramebuffer);
        if (_glDepthStencil) glDeleteRenderbuffers(1, &_glDepthStencil);
        if (_glName) glDeleteTextures(1, &_glName);
    }
    // Cleared whether or not the objects were deleted, so a stale number can never be taken for an
    // object of the next context.
    _glName = _glFramebuffer = _glDepthStencil = 0;
    _glGeneration = 0;
    _glDirty = true;
}

void Texture2D::invalidateGL() {
    // Names of a context that is still current are freed; those of a lost one are only forgotten.
    _releaseGL();
    // Pixels dropped after an upload are fetched again now. Render targets are left out because
    // they have no source to read from.
    if (!_hasCpuPixels && !_renderTarget) _reloadFromPath();
}

bool Texture2D::_reloadFromPath() {
    if (_path.empty()) return false;
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    // The size must be unchanged, since the texture keeps its _width and _height across a rebuild.
    // A file replaced by one of another size counts as a failure.
    if (!Image::decodeFile(_path, w, h, pixels) || w != _width || h != _height) {
        VQ_WARN("Picture '%s' could not be read again after the renderer was rebuilt.", _path.c_str());
        return false;
    }
    // Decoded files have straight alpha, so the pixels must be premultiplied again.
    _takePixels(std::move(pixels), w, h, false);
    return true;
}

// Returns a name valid in the current context, uploading first when needed, or 0 without a context
// or pixels. An upload leaves the texture bound to the active unit, so callers should not count on
// the earlier binding.
uint32_t Texture2D::getGLName() {
    const uint64_t gen = gl::currentGeneration();
    if (gen == 0) return 0;
    if (_glGeneration != gen) {
        // Names of another context are not ours to delete any more.
        if (_glGeneration != 0) invalidateGL();
        _glGeneration = gen;
        _glDirty = true;
    }
    if (_glName != 0 && !_glDirty) return _glName;
    // If the file cannot be read, the texture stays dirty and without a name, so the next call
    // tries the file again.
    if (!_renderTarget && !_hasCpuPixels) {
        if (_glName != 0) return _glName;
        if (!_reloadFromPath()) return 0;
    }
    if (_glName == 0) glGenTextures(1, &_glName);
    glBindTexture(GL_TEXTURE_2D, _glName);
    const GLint filter = _linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    // OpenGL ES 2.0 samples textures whose sides are not powers of two only with clamped edges and
    // no mipmaps; other settings would draw them black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (_renderTarget) {
        // A null pointer reserves the storage without filling it; getGLFramebuffer clears it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    } else {
        // GL's first row is the bottom one; texture coordinates account for it
        // (v = 0 is the picture's top row), so the rows go up as they are.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE, _pixels.data());
        // A picture with a path can be decoded again, so its copy in memory is released: 2048 ×
        // 1732 pixels free about 14 MB. Without a path this copy is the only source for a rebuild
        // and must stay.
        if (!_path.empty()) {
            _pixels.clear();
            _pixels.shrink_to_fit();
            _hasCpuPixels = false;
        }
    }
    _glDirty = false;
    return _glName;
}

uint32_t Texture2D::getGLFramebuffer() {
    VQ_FAIL_COND_V_MSG(!_renderTarget, 0, "Only render targets have a frame buffer.");
    // Must run before the cached frame buffer is tested: after a context change this call resets
    // _glFramebuffer, which would otherwise be returned as a stale name.
    const uint32_t tex = getGLName();
    if (tex == 0) return 0;
    if (_glFramebuffer != 0) return _glFramebuffer;

    // This can be called while another target is being drawn, so both bindings are saved and put
    // back below.
    GLint previousFbo = 0, previousRbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previousRbo);
    glGenFramebuffers(1, &_glFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, _glFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
    glGenRenderbuffers(1, &_glDepthStencil);
    glBindRenderbuffer(GL_RENDERBUFFER, _glDepthStencil);
    // Clipping inside a render texture needs a stencil buffer.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, _width, _height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _glDepthStencil);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _glDepthStencil);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Without packed depth-stencil, a stencil-only buffer still lets masks work.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, _width, _height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _glDepthStencil);
    }
    // Asked again because the fallback above may have completed the buffer.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) {
        // A new target starts transparent, whatever the driver left in the memory.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilMask(0xff);
        glClearColor(0.f, 0.f, 0.f, 0.f);
        glClearStencil(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFbo));
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previousRbo));
    // Both names go back to 0 on failure, so the caller gets 0 and a later call starts over.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        VQ_ERROR("Render target %dx%d: frame buffer incomplete (0x%x).", _width, _height, unsigned(status));
        glDeleteFramebuffers(1, &_glFramebuffer);
        glDeleteRenderbuffers(1, &_glDepthStencil);
        _glFramebuffer = _glDepthStencil = 0;
    }
    return _glFramebuffer;
}

}  // namespace engine
