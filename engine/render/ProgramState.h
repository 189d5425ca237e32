#pragma once
// A custom fragment shader over the standard position-texture-colour vertex
// shader, with its uniform values.
//
// The fragment shader receives `varying vec4 v_color;` (vertex colour,
// premultiplied), `varying vec2 v_texCoord;` and `uniform sampler2D u_texture;`.
// Uniforms set here are float, vec2 or vec4; unknown names are ignored by GL.
//
// The program is compiled by the GL renderer on first use. A shader that fails
// to compile or link logs the compiler's message once and draws with the
// standard shader instead. On the custom event "event_renderer_recreated"
// (Director::EVENT_RENDERER_RECREATED) the GL objects are forgotten and rebuilt
// on the next draw.

#include <cstdint>
#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class ProgramState : public Ref {
public:
    static ProgramState* create(const std::string& fragmentSource);
    bool init(const std::string& fragmentSource);
    ~ProgramState() override;

    const std::string& getFragmentSource() const { return _fragmentSource; }

    void setUniform(const std::string& name, float value);
    void setUniform(const std::string& name, const Vec2& value);
    void setUniform(const std::string& name, const Color4F& value);

    struct Uniform {
        int components = 1;
        float values[4] = {0.f, 0.f, 0.f, 0.f};
    };
    const std::map<std::string, Uniform>& getUniforms() const { return _uniforms; }

    // --- GL backend side ----------------------------------------------------
    /// 0 while not built (or when it failed: see hasFailed()).
    uint32_t getGLProgram() const { return _glProgram; }
    uint64_t getGLGeneration() const { return _glGeneration; }
    bool hasFailed() const { return _failed; }
    void setGLProgram(uint32_t program, uint64_t generation, bool failed);
    /// Lets go of the GL program (deleted only while its context is current) so the next draw rebuilds it.
    void invalidateGL();
    /// Forgets the GL programs of every live program state.
    static void invalidateAll();

    /// Use create().
    ProgramState();

private:
    std::string _fragmentSource;
    std::map<std::string, Uniform> _uniforms;
    uint32_t _glProgram = 0;
    uint64_t _glGeneration = 0;
    bool _failed = false;
};

}  // namespace engine
