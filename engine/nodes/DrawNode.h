#pragma once
// Shapes in node space: rectangles, polygons, dots. Each call adds to what is
// already there until clear(). Colours have straight alpha; the node's
// displayed opacity multiplies them. Polygons are filled as a fan, so they
// should be convex (every shape the game draws is).
//
// A draw node is the usual stencil of a ClippingNode.

#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"

namespace engine {

class DrawNode : public Node {
public:
    /// Segments of a full circle for drawDot.
    static constexpr int DOT_SEGMENTS = 32;

    static DrawNode* create();
    std::string getTypeName() const override { return "DrawNode"; }

    /// Axis-aligned rectangle between two opposite corners.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    void drawSolidPoly(const Vec2* points, size_t count, const Color4F& color);
    void drawSolidPoly(const std::vector<Vec2>& points, const Color4F& color) {
        drawSolidPoly(points.data(), points.size(), color);
    }
    /// Filled polygon with a border of borderWidth centred on its edges (0: no border).
    void drawPolygon(const Vec2* points, size_t count, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor);
    void drawPolygon(const std::vector<Vec2>& points, const Color4F& fillColor, float borderWidth,
                     const Color4F& borderColor) {
        drawPolygon(points.data(), points.size(), fillColor, borderWidth, borderColor);
    }
    /// A filled circle.
    void drawDot(const Vec2& center, float radius, const Color4F& color);
    void clear();

    bool isEmpty() const { return _shapes.empty(); }
    size_t getVertexCount() const { return _vertices.size(); }

    void draw(Renderer& renderer, const Affine& transform, uint32_t flags) override;

protected:
    DrawNode() = default;

private:
    struct Shape {
        uint32_t firstVertex, vertexCount, firstIndex, indexCount;
    };
    /// Starts a shape of vertexCount vertices; false (logged) when it is too large.
    bool _beginShape(size_t vertexCount);
    void _addVertex(const Vec2& p, const Color4F& color);
    void _addTriangle(uint32_t a, uint32_t b, uint32_t c);
    void _endShape();

    std::vector<Vertex> _vertices;   // node space, colour straight
    std::vector<uint16_t> _indices;  // relative to the shape's first vertex
    std::vector<Shape> _shapes;
    Shape _open{};
    std::vector<Vertex> _world;
    std::vector<uint16_t> _worldIndices;
};

}  // namespace engine
