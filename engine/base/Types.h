/*
 * Plain value types with public fields, no heap memory and mostly constexpr operations, so they
 * can be copied freely and used in constants. Rect is built from a Vec2 origin and a Size, and
 * Affine maps Vec2 points. Colours come as bytes (Color3B, Color4B) or floats (Color4F), with
 * conversions that run from the smaller type to the larger. Nothing here validates or clamps its
 * input.
 */
#pragma once
// Small value types shared by the whole engine: points, sizes, rectangles,
// colours and the 2D affine transform used by the node tree.

#include <cmath>
#include <cstdint>

namespace engine {

// Serves as both a point and an offset; the default is the origin.
struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact comparison without a tolerance, so results that reach the same point by different
    // calculations may differ. Size and Rect compare the same way.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    constexpr float dot(const Vec2& o) const { return x * o.x + y * o.y; }

    // Declared const here and defined constexpr after the class, because a type is still
    // incomplete inside its own body and cannot have a constexpr member of itself. Size, Rect and
    // the colours follow the same pattern.
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
    static const Vec2 ANCHOR_TOP_LEFT;
    static const Vec2 ANCHOR_BOTTOM_RIGHT;
    static const Vec2 ANCHOR_TOP_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_LEFT;
    static const Vec2 ANCHOR_MIDDLE_RIGHT;
    static const Vec2 ANCHOR_MIDDLE_TOP;
    static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

// Lets the scalar stand on the left, as in 2.f * v; the member operator covers v * 2.f.
inline constexpr Vec2 operator*(float s, const Vec2& v) { return {v.x * s, v.y * s}; }

inline constexpr Vec2 Vec2::ZERO{0.f, 0.f};
// Anchors are fractions of a box, with y growing upwards from BOTTOM at 0 to TOP at 1. On a box of
// 200 by 100, ANCHOR_TOP_LEFT {0, 1} marks the point (0, 100).
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE{0.5f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_LEFT{0.f, 0.f};
inline constexpr Vec2 Vec2::ANCHOR_TOP_LEFT{0.f, 1.f};
inline constexpr Vec2 Vec2::ANCHOR_BOTTOM_RIGHT{1.f, 0.f};
inline constexpr Vec2 Vec2::ANCHOR_TOP_RIGHT{1.f, 1.f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_LEFT{0.f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_RIGHT{1.f, 0.5f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_TOP{0.5f, 1.f};
inline constexpr Vec2 Vec2::ANCHOR_MIDDLE_BOTTOM{0.5f, 0.f};

// Negative values are accepted as they are; Rect's edge methods expect none.
struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}

    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }

    static const Size ZERO;
};
inline constexpr Size Size::ZERO{0.f, 0.f};

// origin is the corner with the smallest x and y as long as the size is not negative. With a
// negative width getMaxX() falls below getMinX(), and containsPoint() is then false for every
// point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    // For a rectangle at x = 10 with width 100 the middle is 60 and the maximum 110.
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }

    /// Inclusive on every edge.
    constexpr bool containsPoint(const Vec2& p) const {
        // Two rectangles that share an edge both contain the points on it, so a hit test over
        // adjacent ones can match twice. A rectangle of zero size still contains its origin.
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& r) const {
        // Looks for a gap on either axis and negates the result. The comparisons are strict, so
        // touching counts as intersecting: x ranges 0 to 10 and 10 to 15 meet, since 10 < 10 is
        // false.
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }

    static const Rect ZERO;
};
inline constexpr Rect Rect::ZERO{0.f, 0.f, 0.f, 0.f};

// Defaults to white, not black.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE;
    static const Color3B BLACK;
    static const Color3B GRAY;
    static const Color3B RED;
    static const Color3B GREEN;
    static const Color3B BLUE;
    static const Color3B YELLOW;
};
inline constexpr Color3B Color3B::WHITE{255, 255, 255};
inline constexpr Color3B Color3B::BLACK{0, 0, 0};
inline constexpr Color3B Color3B::GRAY{166, 166, 166};
inline constexpr Color3B Color3B::RED{255, 0, 0};
inline constexpr Color3B Color3B::GREEN{0, 255, 0};
inline constexpr Color3B Color3B::BLUE{0, 0, 255};
inline constexpr Color3B Color3B::YELLOW{255, 255, 0};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Implicit, so a Color3B can be passed where a Color4B is expected; it becomes fully opaque
    // unless an alpha is given.
    constexpr Color4B(const Color3B& c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }

    static const Color4B WHITE;
    static const Color4B BLACK;
    static const Color4B TRANSPARENT_BLACK;
};
inline constexpr Color4B Color4B::WHITE{255, 255, 255, 255};
inline constexpr Color4B Color4B::BLACK{0, 0, 0, 255};
inline constexpr Color4B Color4B::TRANSPARENT_BLACK{0, 0, 0, 0};

// Channels nominally run from 0 to 1, but values outside that range are kept.
struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Dividing by 255 maps the byte range exactly onto 0 to 1: 255 gives 1 and 51 gives 0.2. Being
    // explicit, the change of scale has to be written out by the caller.
    constexpr explicit Color4F(const Color4B& c)
        : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
};

/// 2D affine transform: [a c tx; b d ty; 0 0 1]. Points are column vectors.
struct Affine {
    // The defaults form the identity, which identity() and the fallback in inverse() rely on. In
    // brace initialisation the order is by column: a, b, then c, d, then the translation.
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static constexpr Affine identity() { return {}; }
    static constexpr Affine translation(float x, float y) { return {1.f, 0.f, 0.f, 1.f, x, y}; }

    // Example: {2, 0, 0, 2, 5, 0} takes (3, 4) to (2 * 3 + 5, 2 * 4) = (11, 8).
    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    /// this * o: applies o first, then this.
    constexpr Affine operator*(const Affine& o) const {
        // The order matters. With T moving x by 10 and S scaling by 2, T * S takes x = 1 to 2 and
        // then 12, while S * T takes it to 11 and then 22. The last two values are o's translation
        // passed through this transform.
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine inverse() const {
        const float det = a * d - b * c;
        // A transform that flattens the plane, such as a scale of 0 on one axis, has no inverse;
        // the identity is returned, and the caller cannot tell it from a real result.
        if (det == 0.f) return {};
        const float id = 1.f / det;
        // Inverts the 2x2 part and runs the negated translation through it. For a scale of 2 with
        // tx = 10, det is 4 and the result has scale 0.5 and tx = -20 * 0.25 = -5, so 12 goes back
        // to 1.
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    /// Axis-aligned bounds of a rectangle after the transform.
    Rect applyToRect(const Rect& r) const;
};

}  // namespace engine
