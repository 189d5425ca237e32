/*
 * Collects coloured triangles in node space and turns them into renderer commands. Each drawing
 * call opens a shape with _beginShape(), appends vertices and triangles, and closes it with
 * _endShape(); until then _open counts what was added. All shapes share one vertex and one index
 * array, and a shape's indices count from its own first vertex. draw() then transforms the shapes,
 * premultiplies their colours and packs them into batches in _world and _worldIndices, in the
 * order they were added.
 */
#include "engine/nodes/DrawNode.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"

namespace engine {

namespace {
// With this many vertices the highest index is 65534, so every index fits into 16 bits.
constexpr size_t kMaxShapeVertices = 65535;
// A sharp corner's miter is capped at this many half widths.
constexpr float kMiterLimit = 4.f;

// Rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128. The clamp keeps out-of-range colours
// from wrapping in the cast.
uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// A zero-length vector stays zero instead of being divided by zero.
Vec2 normalized(const Vec2& v) {
    const float len = v.length();
    return len > 0.f ? v / len : Vec2::ZERO;
}
}  // namespace

DrawNode* DrawNode::create() {
    auto* node = new (std::nothrow) DrawNode();
    if (node && node->init()) return static_cast<DrawNode*>(node->autorelease());
    delete node;
    return nullptr;
}

bool DrawNode::_beginShape(size_t vertexCount) {
    VQ_FAIL_COND_V_MSG(vertexCount > kMaxShapeVertices, false, "DrawNode shape of %zu vertices is too large.",
                       vertexCount);
    // The current array sizes become the shape's first positions, so nothing else may be appended
    // to the arrays before _endShape().
    _open = {uint32_t(_vertices.size()), 0, uint32_t(_indices.size()), 0};
    return true;
}

void DrawNode::_addVertex(const Vec2& p, const Color4F& c) {
    _vertices.push_back({p, Color4B(toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)), Vec2::ZERO});
    ++_open.vertexCount;
}

void DrawNode::_addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    // The narrowing loses nothing as long as a caller adds no more vertices than it announced to
    // _beginShape().
    _indices.push_back(uint16_t(a));
    _indices.push_back(uint16_t(b));
    _indices.push_back(uint16_t(c));
    _open.indexCount += 3;
}

void DrawNode::_endShape() {
    if (_open.vertexCount > 0 && _open.indexCount > 0) _shapes.push_back(_open);
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    const Vec2 pts[4] = {origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)};
    drawSolidPoly(pts, 4, color);
}

void DrawNode::drawSolidPoly(const Vec2* points, size_t count, const Color4F& color) {
    drawPolygon(points, count, color, 0.f, color);
}

void DrawNode::drawPolygon(const Vec2* points, size_t count, const Color4F& fillColor, float borderWidth,
                           const Color4F& borderColor) {
    VQ_FAIL_COND_MSG(!points || count < 3, "A polygon needs at least three points.");
    const bool border = borderWidth > 0.f;
    // A border needs two more vertices per corner: a bordered quad takes 4 + 8 = 12.
    if (!_beginShape(count + (border ? 2 * count : 0))) return;
    for (size_t i = 0; i < count; ++i) _addVertex(points[i], fillColor);
    // Fan around the first point: five points give the triangles 0-1-2, 0-2-3 and 0-3-4.
    for (size_t i = 1; i + 1 < count; ++i) _addTriangle(0, uint32_t(i), uint32_t(i + 1));
    if (border) {
        // Each corner gets an inner and an outer point on the miter of its two edges.
        const float half = borderWidth * 0.5f;
        const auto base = uint32_t(count);
        for (size_t i = 0; i < count; ++i) {
            const Vec2& prev = points[(i + count - 1) % count];
            const Vec2& cur = points[i];
            const Vec2& next = points[(i + 1) % count];
            const Vec2 d1 = normalized(cur - prev);
            const Vec2 d2 = normalized(next - cur);
            const Vec2 n1(d1.y, -d1.x);
            const Vec2 n2(d2.y, -d2.x);
            Vec2 miter = normalized(n1 + n2);
            // The normals cancel out where an edge doubles straight back on itself; the first
            // edge's normal then stands in for the miter.
            if (miter == Vec2::ZERO) miter = n1;
            // Dividing by the cosine keeps the border equally wide at the corners. For a right
            // angle and a half width of 1 the cosine is 0.707, so the offset is 1.414 long, which
            // is 1 along each axis of an upright square. The lower bound of 0.25 keeps the offset
            // within four half widths.
            const float cosHalf = std::max(miter.dot(n1), 1.f / kMiterLimit);
            const Vec2 offset = miter * (half / cosHalf);
            _addVertex(cur - offset, borderColor);
            _addVertex(cur + offset, borderColor);
        }
        for (size_t i = 0; i < count; ++i) {
            const uint32_t a = base + uint32_t(2 * i);
            // The modulo joins the last corner to the first: for a quad, i = 3 gives a = 10 and b
            // = 4.
            const uint32_t b = base + uint32_t(2 * ((i + 1) % count));
            _addTriangle(a, a + 1, b);
            _addTriangle(b, a + 1, b + 1);
        }
    }
    _endShape();
}

void DrawNode::drawDot(const Vec2& center, float radius, const Color4F& color) {
    VQ_FAIL_COND_MSG(radius <= 0.f, "A dot needs a positive radius.");
    if (!_beginShape(DOT_SEGMENTS + 1)) return;
    _addVertex(center, color);
    constexpr float kTwoPi = 6.28318530718f;
    for (int i = 0; i < DOT_SEGMENTS; ++i) {
        const float a = kTwoPi * float(i) / float(DOT_SEGMENTS);
        _addVertex(center + Vec2(std::cos(a), std::sin(a)) * radius, color);
    }
    // The last triangle closes the circle: i = 31 gives 0-32-1.
    for (uint32_t i = 0; i < DOT_SEGMENTS; ++i) _addTriangle(0, 1 + i, 1 + (i + 1) % DOT_SEGMENTS);
    _endShape();
}

void DrawNode::clear() {
    _vertices.clear();
    _indices.clear();
    _shapes.clear();
}

void DrawNode::draw(Renderer& renderer, const Affine& transform, uint32_t /*flags*/) {
    if (_shapes.empty()) return;
    const float opacity = float(_displayedOpacity) / 255.f;
    auto emit = [&]() {
        if (_world.empty()) return;
        TrianglesCommand cmd;
        cmd.blend = BlendFunc::ALPHA_PREMULTIPLIED;
        cmd.vertices = _world.data();
        cmd.vertexCount = _world.size();
        cmd.indices = _worldIndices.data();
        cmd.indexCount = _worldIndices.size();
        cmd.globalZ = _globalZOrder;
        renderer.addTriangles(cmd);
        _world.clear();
        _worldIndices.clear();
    };
    // Shapes are packed into as few commands as 16-bit indices allow.
    for (const Shape& shape : _shapes) {
        // Flushes first if this shape would not fit: after 40000 vertices a shape of 30000 starts
        // a new batch. One shape alone always fits because of the check in _beginShape().
        if (_world.size() + shape.vertexCount > kMaxShapeVertices) emit();
        const auto base = uint16_t(_world.size());
        for (uint32_t i = 0; i < shape.vertexCount; ++i) {
            const Vertex& v = _vertices[shape.firstVertex + i];
            // Colour alpha and node opacity multiply: 128 and 128 give about 0.252, so a full red
            // channel is stored as 64, and so is alpha.
            const float a = float(v.color.a) / 255.f * opacity;
            auto pm = [a](uint8_t c) { return uint8_t(float(c) * a + 0.5f); };
            _world.push_back({transform.apply(v.position),
                              Color4B(pm(v.color.r), pm(v.color.g), pm(v.color.b), uint8_t(a * 255.f + 0.5f)),
                              Vec2::ZERO});
        }
        // Moves the indices from the shape to the batch: in a shape placed after 4 vertices, index
        // 2 becomes 6.
        for (uint32_t i = 0; i < shape.indexCount; ++i)
            _worldIndices.push_back(uint16_t(base + _indices[shape.firstIndex + i]));
    }
    // Sends the last batch, which the loop leaves pending.
    emit();
}

}  // namespace engine
