/*
 * Records a frame's draw commands in a tree of groups, then flattens it into a sorted list and
 * counts the draw calls that list would need. Commands go into the innermost open group, or into
 * _root when none is open. endFrame() closes leftover groups, sorts, moves the commands into
 * _lastFrame and derives the statistics from that order. The list and the statistics stay readable
 * until the next endFrame().
 */
#include "engine/render/null/NullRenderer.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace engine {

// A queue entry is a command or a nested group; groups sort as one unit.
struct NullRenderer::Entry {
    float globalZ = 0.f;
    std::unique_ptr<Command> command;
    std::unique_ptr<Group> group;
};

struct NullRenderer::Group {
    float globalZ = 0.f;
    std::vector<Entry> entries;
};

NullRenderer::NullRenderer() = default;
// Defined here because Entry and Group are complete types only in this file, and destroying their
// unique_ptrs needs that.
NullRenderer::~NullRenderer() = default;

void NullRenderer::beginFrame() {
    // Anything recorded since the last endFrame() is discarded, including groups still open.
    _groupStack.clear();
    _root = std::make_unique<Group>();
}

void NullRenderer::addTriangles(const TrianglesCommand& command) {
    // Adding without a beginFrame() starts a frame by itself.
    if (!_root) beginFrame();
    if (command.vertexCount == 0 || !command.vertices) return;
    auto cmd = std::make_unique<Command>();
    cmd->kind = Command::Kind::Triangles;
    cmd->globalZ = command.globalZ;
    cmd->texture = command.texture;
    cmd->programState = command.programState;
    cmd->blend = command.blend;
    // Vertices and indices are copied, so the caller may reuse its arrays at once. The texture and
    // program state are kept as bare pointers.
    cmd->vertices.assign(command.vertices, command.vertices + command.vertexCount);
    if (command.indices) cmd->indices.assign(command.indices, command.indices + command.indexCount);
    Group& target = _groupStack.empty() ? *_root : *_groupStack.back();
    target.entries.push_back(Entry{command.globalZ, std::move(cmd), nullptr});
}

void NullRenderer::addCustom(float globalZ, std::function<void()> fn) {
    if (!_root) beginFrame();
    auto cmd = std::make_unique<Command>();
    cmd->kind = Command::Kind::Custom;
    cmd->globalZ = globalZ;
    cmd->custom = std::move(fn);
    Group& target = _groupStack.empty() ? *_root : *_groupStack.back();
    target.entries.push_back(Entry{globalZ, std::move(cmd), nullptr});
}

// The group waits on the stack and joins its parent only in popGroup(); until then new commands go
// into it.
void NullRenderer::pushGroup(float globalZ) {
    if (!_root) beginFrame();
    auto group = std::make_unique<Group>();
    group->globalZ = globalZ;
    _groupStack.push_back(std::move(group));
}

void NullRenderer::popGroup() {
    VQ_FAIL_COND_MSG(_groupStack.empty(), "NullRenderer::popGroup without pushGroup.");
    std::unique_ptr<Group> group = std::move(_groupStack.back());
    _groupStack.pop_back();
    const float z = group->globalZ;
    Group& target = _groupStack.empty() ? *_root : *_groupStack.back();
    target.entries.push_back(Entry{z, nullptr, std::move(group)});
}

void NullRenderer::_flatten(Group& group, std::vector<Command>& out) {
    // Global z is compared only among siblings. A command with z 10 inside a group with z 1 is
    // drawn before a root command with z 5. The sort is stable, so equal z keeps the order of
    // adding.
    std::stable_sort(group.entries.begin(), group.entries.end(),
                     [](const Entry& l, const Entry& r) { return l.globalZ < r.globalZ; });
    for (Entry& entry : group.entries) {
        if (entry.command) {
            out.push_back(std::move(*entry.command));
        } else if (entry.group) {
            _flatten(*entry.group, out);
        }
    }
}

void NullRenderer::endFrame() {
    if (!_root) beginFrame();
    if (!_groupStack.empty()) {
        VQ_ERROR("NullRenderer: %zu render group(s) left open at the end of the frame.", _groupStack.size());
        while (!_groupStack.empty()) popGroup();
    }
    _lastFrame.clear();
    _flatten(*_root, _lastFrame);
    // The commands have been moved out, so the tree is spent. A custom function that adds commands
    // below starts a new root and leaves the list being walked alone.
    _root.reset();

    FrameStats stats;
    const Command* batch = nullptr;
    size_t batchVertices = 0;
    for (const Command& cmd : _lastFrame) {
        if (cmd.kind == Command::Kind::Custom) {
            batch = nullptr;
            if (_runCustom && cmd.custom) cmd.custom();
            continue;
        }
        ++stats.commands;
        stats.vertices += static_cast<int>(cmd.vertices.size());
        // Compares with the command that opened the batch. Three matching commands of 40000, 20000
        // and 10000 vertices make two draw calls, because 70000 exceeds the limit. A single
        // command above the limit still counts as one call.
        const bool joins = batch && batch->texture == cmd.texture && batch->programState == cmd.programState &&
                           batch->blend == cmd.blend && batchVertices + cmd.vertices.size() <= MAX_BATCH_VERTICES;
        if (joins) {
            batchVertices += cmd.vertices.size();
        } else {
            ++stats.drawCalls;
            batch = &cmd;
            batchVertices = cmd.vertices.size();
        }
    }
    _stats = stats;
    ++_frames;
}

}  // namespace engine
