#pragma once
// One fragment-shader program state built from a shader file in the assets
// (the level-up scene's growth flash, "shaders/white.frag"), over the engine's
// standard position-texture-colour vertex shader. Put it on a sprite with
// Sprite::setProgramState(effect->getGLProgramState()).
//
// When the platform recreates the renderer (the app returns from the
// background), the custom event "event_renderer_recreated" makes the effect
// let go of its GL program; the next draw builds it again from the same
// source, with the uniform values it had.
//
// A missing or empty shader file is logged and the effect falls back to a
// plain textured shader, so whoever puts it on a node still draws.

#include <string>

#include "engine/base/Ref.h"

namespace engine {
class EventListenerCustom;
class ProgramState;
}  // namespace engine

class ShaderEffect : public engine::Ref {
public:
    /// Uniform of the whiteness blend (float, 0 = the picture, 1 = white).
    static constexpr const char* kWhitenessUniform = "u_white";
    /// Fixed priority of the renderer-recreated listener.
    static constexpr int kRecreatedListenerPriority = -1;

    /// Null only when out of memory.
    static ShaderEffect* create(const std::string& fragmentFile);
    virtual bool init(const std::string& fragmentFile);
    ~ShaderEffect() override;

    /// The state to put on a node (owned by the effect; retain it to keep it longer).
    engine::ProgramState* getGLProgramState() const { return _programState.get(); }
    const std::string& getFragmentSource() const { return _fragmentSource; }
    /// False when the file was missing and the plain fallback shader is used.
    bool isUsingFileSource() const { return _fromFile; }

    /// Sets "u_white", clamped to [0, 1] (NaN counts as 0).
    void setWhiteness(float whiteness);
    float getWhiteness() const { return _whiteness; }

protected:
    VQ_CREATABLE;
    ShaderEffect();

private:
    void _onRendererRecreated();

    engine::RefPtr<engine::ProgramState> _programState;
    std::string _fragmentSource;
    bool _fromFile = false;
    float _whiteness = 0.f;
    engine::RefPtr<engine::EventListenerCustom> _recreatedListener;
};
