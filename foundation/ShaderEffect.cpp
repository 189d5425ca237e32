/*
 * Builds a program state from a fragment shader file and keeps its whiteness uniform in step with
 * a stored value. The source text and the whiteness are kept here as well, because the state must
 * survive the loss of the graphics context. If the file gives no text, a built-in shader that only
 * draws the texture takes its place.
 */
#include "foundation/ShaderEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/io/FileUtils.h"
#include "engine/render/ProgramState.h"

namespace {

// Draws the picture as it is: the stand-in when the effect's own shader is missing.
constexpr const char* kPlainFragmentSource = R"(#ifdef GL_ES
precision mediump float;
#endif
varying vec2 v_texCoord;
varying vec4 v_color;
uniform sampler2D u_texture;
void main()
{
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

}  // namespace

ShaderEffect* ShaderEffect::create(const std::string& fragmentFile) {
    return engine::createAutoreleased<ShaderEffect>(fragmentFile);
}

// Registered before init runs; the destructor removes it even if init fails. The callback holds a
// bare this, so that removal is required.
ShaderEffect::ShaderEffect() {
    auto* listener = engine::EventListenerCustom::create(engine::Director::EVENT_RENDERER_RECREATED,
                                                         [this](engine::EventCustom*) { _onRendererRecreated(); });
    if (!listener) return;
    _recreatedListener = listener;
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(
        listener, kRecreatedListenerPriority);
}

ShaderEffect::~ShaderEffect() {
    if (_recreatedListener)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(_recreatedListener.get());
}

bool ShaderEffect::init(const std::string& fragmentFile) {
    _fragmentSource = engine::FileUtils::getInstance()->getStringFromFile(fragmentFile);
    _fromFile = !_fragmentSource.empty();
    // The plain source declares no whiteness uniform, so with it setWhiteness does not change the
    // picture.
    if (!_fromFile) {
        VQ_WARN("ShaderEffect: no shader text in '%s'; drawing with the plain shader.", fragmentFile.c_str());
        _fragmentSource = kPlainFragmentSource;
    }
    _programState = engine::ProgramState::create(_fragmentSource);
    if (!_programState) return false;
    _programState->setUniform(kWhitenessUniform, _whiteness);
    return true;
}

void ShaderEffect::setWhiteness(float whiteness) {
    // NaN is handled apart because clamp would return it unchanged. A value of 1.7 becomes 1, and
    // NaN becomes 0.
    _whiteness = std::isnan(whiteness) ? 0.f : std::clamp(whiteness, 0.f, 1.f);
    if (_programState) _programState->setUniform(kWhitenessUniform, _whiteness);
}

void ShaderEffect::_onRendererRecreated() {
    // The event can arrive when init has made no state.
    if (!_programState) return;
    // The program belongs to the lost context: build it again from the same
    // source on the next draw, with the same uniform values.
    _programState->invalidateGL();
    _programState->setUniform(kWhitenessUniform, _whiteness);
}
