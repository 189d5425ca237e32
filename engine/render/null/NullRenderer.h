#pragma once
// A renderer that draws nothing: it collects a frame's commands, sorts them
// like the GL renderer (stable by global z, groups drawn as one unit at their
// place) and counts the batches it would issue. Tests inspect the sorted
// commands of the last frame.
//
// Batching: neighbouring triangle commands with the same texture, program
// state and blend function share one draw call, up to MAX_BATCH_VERTICES
// vertices; a custom command ends the batch. Custom functions are not run
// unless setRunCustomCommands(true) (they usually talk to GL).

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    static constexpr size_t MAX_BATCH_VERTICES = 65535;

    struct Command {
        enum class Kind { Triangles, Custom };
        Kind kind = Kind::Triangles;
        float globalZ = 0.f;
        Texture2D* texture = nullptr;
        ProgramState* programState = nullptr;
        BlendFunc blend;
        std::vector<Vertex> vertices;
        std::vector<uint16_t> indices;
        std::function<void()> custom;
    };

    NullRenderer();
    ~NullRenderer() override;

    void beginFrame() override;
    void endFrame() override;
    void addTriangles(const TrianglesCommand& command) override;
    void addCustom(float globalZ, std::function<void()> fn) override;
    void pushGroup(float globalZ) override;
    void popGroup() override;
    const FrameStats& getLastFrameStats() const override { return _stats; }

    /// The last finished frame's commands in drawing order.
    const std::vector<Command>& getLastFrameCommands() const { return _lastFrame; }
    void setRunCustomCommands(bool run) { _runCustom = run; }
    int getFrameCount() const { return _frames; }

private:
    struct Entry;
    struct Group;
    void _flatten(Group& group, std::vector<Command>& out);

    std::vector<std::unique_ptr<Group>> _groupStack;
    std::unique_ptr<Group> _root;
    std::vector<Command> _lastFrame;
    FrameStats _stats;
    bool _runCustom = false;
    int _frames = 0;
};

}  // namespace engine
