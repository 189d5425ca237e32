/*
 * Feeds small frames to the null renderer and checks what it records: the sorted command list, the
 * draw call count and whether custom commands run. Quads carry an id in their first vertex, so a
 * test can read the order back after endFrame. Commands go in between beginFrame and endFrame, and
 * the results belong to the last finished frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/null/NullRenderer.h"

namespace engine {
namespace {

/// Fake texture identities: the null renderer only compares pointers.
Texture2D* texture(int n) { return reinterpret_cast<Texture2D*>(static_cast<uintptr_t>(0x1000 * n)); }

/// Adds a quad whose first vertex's x encodes an id, to follow it through sorting.
void addQuad(NullRenderer& r, float id, float z, Texture2D* tex, size_t vertices = 4) {
    // The vector dies with this call, yet ids reads the vertices after the frame, so the renderer
    // has to keep its own copy. At least one vertex is needed to hold the id.
    std::vector<Vertex> v(vertices);
    v[0].position = Vec2(id, 0);
    TrianglesCommand cmd;
    cmd.texture = tex;
    cmd.vertices = v.data();
    cmd.vertexCount = v.size();
    cmd.globalZ = z;
    r.addTriangles(cmd);
}

std::vector<float> ids(const NullRenderer& r) {
    std::vector<float> out;
    for (const auto& c : r.getLastFrameCommands()) {
        // Custom commands have no vertices to read, so they show as -1, which no quad uses as its
        // id.
        out.push_back(c.kind == NullRenderer::Command::Kind::Custom ? -1.f : c.vertices[0].position.x);
    }
    return out;
}

TEST(NullRendererTest, SortsByGlobalZKeepingTreeOrderAndGroupsAsUnits) {
    NullRenderer r;
    r.beginFrame();
    addQuad(r, 1, 0, texture(1));
    addQuad(r, 2, 5, texture(1));
    r.pushGroup(1);
    addQuad(r, 3, 9, texture(1));  // sorted inside its group only
    addQuad(r, 4, -9, texture(1));
    r.popGroup();
    addQuad(r, 5, 0, texture(1));
    r.addCustom(-1, [] {});
    r.endFrame();
    // The outer order is custom at -1, quads 1 and 5 at 0, the group at 1, quad 2 at 5. Quad 3's z
    // of 9 counts inside the group only, so it still precedes quad 2.
    EXPECT_EQ(ids(r), (std::vector<float>{-1, 1, 5, 4, 3, 2}));
}

TEST(NullRendererTest, CountsOneDrawCallPerBatch) {
    struct Case {
        const char* what;
        std::vector<int> textures;  // 0 = custom command
        int drawCalls;
    };
    // In the third row the custom command breaks the batch but adds no draw call itself, hence 2
    // and not 3.
    const Case cases[] = {
        {"shared texture batches", {1, 1, 1}, 1},
        {"a texture change splits", {1, 2, 1}, 3},
        {"a custom command splits", {1, 0, 1}, 2},
        {"nothing drawn", {}, 0},
    };
    for (const Case& c : cases) {
        NullRenderer r;
        r.beginFrame();
        for (int t : c.textures) {
            if (t == 0) {
                r.addCustom(0, [] {});
            } else {
                addQuad(r, 0, 0, texture(t));
            }
        }
        r.endFrame();
        EXPECT_EQ(r.getLastFrameStats().drawCalls, c.drawCalls) << c.what;
    }

    NullRenderer big;
    big.beginFrame();
    // This quad fills the buffer exactly, so the next four vertices can't join it though the
    // texture is the same.
    addQuad(big, 0, 0, texture(1), NullRenderer::MAX_BATCH_VERTICES);
    addQuad(big, 0, 0, texture(1), 4);
    big.endFrame();
    EXPECT_EQ(big.getLastFrameStats().drawCalls, 2) << "a full vertex buffer starts a new batch";
    EXPECT_EQ(big.getLastFrameStats().vertices, static_cast<int>(NullRenderer::MAX_BATCH_VERTICES) + 4);
    EXPECT_EQ(big.getLastFrameStats().commands, 2);
}

TEST(NullRendererTest, CustomCommandsRunOnlyWhenAsked) {
    NullRenderer r;
    int runs = 0;
    r.beginFrame();
    r.addCustom(0, [&] { ++runs; });
    r.endFrame();
    EXPECT_EQ(runs, 0);
    r.setRunCustomCommands(true);
    r.beginFrame();
    r.addCustom(0, [&] { ++runs; });
    r.endFrame();
    // The count is 1 and not 2: the command from the first frame isn't run later.
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace engine
