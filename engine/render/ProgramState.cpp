/*
 * Holds a fragment shader's source, its uniform values and the name of a GL program that is handed
 * in through setGLProgram(). Nothing is compiled here. Each object joins a shared list when
 * constructed and leaves it when destroyed, which lets invalidateAll() reach every live one. The
 * list has no lock, so create and destroy states on one thread.
 */
#include "engine/render/ProgramState.h"

#include <algorithm>
#include <vector>

#include <GLES2/gl2.h>

#include "engine/base/Log.h"
#include "engine/render/gl/GLContextGeneration.h"

namespace engine {

namespace {
// Live program states, so a rebuilt context can reach all of them.
std::vector<ProgramState*>& registry() {
    static std::vector<ProgramState*> states;
    return states;
}
}  // namespace

ProgramState::ProgramState() { registry().push_back(this); }

ProgramState::~ProgramState() {
    auto& states = registry();
    states.erase(std::remove(states.begin(), states.end(), this), states.end());
    // A program from an older context is not deleted, since its number may now name another
    // object. A failed state never deletes its program name either.
    if (_glProgram != 0 && !_failed && _glGeneration == gl::currentGeneration()) glDeleteProgram(_glProgram);
}

ProgramState* ProgramState::create(const std::string& fragmentSource) {
    auto* state = new (std::nothrow) ProgramState();
    if (state && state->init(fragmentSource)) {
        state->autorelease();
        return state;
    }
    delete state;
    return nullptr;
}

bool ProgramState::init(const std::string& fragmentSource) {
    VQ_FAIL_COND_V_MSG(fragmentSource.empty(), false, "A program state needs a fragment shader.");
    _fragmentSource = fragmentSource;
    return true;
}

void ProgramState::setUniform(const std::string& name, float value) {
    Uniform u;
    u.components = 1;
    u.values[0] = value;
    // Replaces the whole entry, so a name may change from one type to another.
    _uniforms[name] = u;
}

void ProgramState::setUniform(const std::string& name, const Vec2& value) {
    Uniform u;
    u.components = 2;
    u.values[0] = value.x;
    u.values[1] = value.y;
    _uniforms[name] = u;
}

void ProgramState::setUniform(const std::string& name, const Color4F& value) {
    Uniform u;
    u.components = 4;
    u.values[0] = value.r;
    u.values[1] = value.g;
    u.values[2] = value.b;
    u.values[3] = value.a;
    _uniforms[name] = u;
}

// Takes the values as given; a previous program is not deleted here, so call invalidateGL() first
// if one is held.
void ProgramState::setGLProgram(uint32_t program, uint64_t generation, bool failed) {
    _glProgram = program;
    _glGeneration = generation;
    _failed = failed;
}

void ProgramState::invalidateGL() {
    if (_glProgram != 0 && !_failed && _glGeneration == gl::currentGeneration()) glDeleteProgram(_glProgram);
    _glProgram = 0;
    _glGeneration = 0;
    // Clearing the failure lets the shader be tried again.
    _failed = false;
}

void ProgramState::invalidateAll() {
    for (ProgramState* state : registry()) state->invalidateGL();
}

}  // namespace engine
