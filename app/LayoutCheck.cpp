#include "app/LayoutCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/core/Node.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "foundation/Button.h"
#include "foundation/DialogBase.h"
#include "foundation/Speechbubble.h"

namespace app::layout {

namespace {

using engine::Affine;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

// --- what the screens mean to look that way ----------------------------------
// One line per state that looks wrong to the check but is what the screen is
// meant to show, with the reason. Scene, path and other are patterns: '*'
// stands for any run of characters, '|' separates alternatives; an empty
// other matches anything.
struct Allowance {
    Fault fault;
    const char* scene;
    const char* path;
    const char* other;
    const char* reason;
};

constexpr const char* kBottomBar = "_navi/_bottomBG/*|_navi/_gameNode/*|_navi/_shopNode/*|_navi/_settingsButton/*";

constexpr Allowance kAllowed[] = {
    {Fault::Covered, "*", "*/_scroller/*|_scrollLayer/*", kBottomBar,
     "The lists of the shop, the quests and the achievements are longer than the space between the bars: their "
     "lower rows wait under the bottom bar until the player scrolls them up."},
    {Fault::Covered, "*", "*", "*.png*/sprite",
     "Coins and nuts of a payout fly over the screen to the bars (Utils::getBezierMoney names each piece after its "
     "picture); they pass over labels on the way."},
    {Fault::Overlap, "Lobby|Shop", "*categoryView/infoLabel*", "*categoryView/infoLabel*",
     "The board's rating words start at random places around its middle and fly into their plates; on the way "
     "they may cross each other."},
};

// --- the tiles and panels labels belong to -------------------------------------
// Which box a label belongs to is found walking up from it: a button (its
// touch zone), a dialog (its frame picture), a speech bubble (its picture), a
// node of a type named here, a picture holding the label, or a picture
// container (a node whose child "sprite" is the picture the label sits on, as
// Utils::createNodeWithSprite makes them), whichever comes first. A type
// named here is the box of the labels below it: the content rectangle of the
// named descendant (a path of names), or its own when "". An overlay sits
// over the screen on purpose (a bubble, a panel): what its picture hides is
// behind it, not covered by it.
struct BoxKind {
    const char* type;
    const char* picture;
    bool overlay;
};

constexpr BoxKind kBoxes[] = {
    {"AnswerBox", "", false},
    // The share card's preview is shown over the lobby or the shop, bars included.
    {"QuizShare", "_preview", true},
    // The lobby's panels slide in over the lobby.
    {"AchievementView", "_scroller", true},
    {"QuestView", "_scroller", true},
};

// The frames' borders, tails and lips, which text must keep off: insets
// (left, top, right, bottom) in picture pixels, as the bake draws them (a
// nine-slice keeps its corners at picture size).
struct FrameBorder {
    const char* picture;
    float left, top, right, bottom;
};

constexpr FrameBorder kFrameBorders[] = {
    {"ui/BG_Bubble.png", 4.f, 4.f, 4.f, 18.f},
    {"ui/BG_Dialog.png", 6.f, 6.f, 6.f, 14.f},
};

// How much of a glyph counts as ink, and how many pixels make a finding.
constexpr float kInk = 0.5f;
constexpr float kSolidInk = 0.9f;
constexpr float kCovering = 0.5f;
constexpr int kMinPixels = 3;
constexpr int kMinCoveredPixels = 12;
/// A layer at least this opaque over the whole frame puts what is drawn before it behind.
constexpr float kScreenCoverAlpha = 0.3f;
/// Text closer to its surroundings than this contrast ratio (1 to 21; 3 is the
/// usual least for large text) is hard to read.
constexpr float kMinContrast = 3.f;
/// The text's pixels in the picture may differ this much (per channel) from its colour.
constexpr int kDrawnTolerance = 60;
/// Glyphs lower than this (pixels) have too few solid pixels to compare with
/// the picture: there the rasteriser's rounding outweighs the text's colour.
constexpr float kMinComparedHeight = 9.f;

// --- drawing without a GPU ------------------------------------------------------

struct Piece {
    engine::Texture2D* texture = nullptr;
    std::vector<engine::Vertex> vertices;
    std::vector<uint16_t> indices;
    Rect bounds;
};

/// Takes the triangles a node's draw() emits instead of drawing them.
class Capture : public engine::Renderer {
public:
    void beginFrame() override {}
    void endFrame() override {}
    void addTriangles(const engine::TrianglesCommand& command) override {
        if (command.vertexCount == 0 || command.indexCount == 0) return;
        Piece piece;
        piece.texture = command.texture;
        piece.vertices.assign(command.vertices, command.vertices + command.vertexCount);
        piece.indices.assign(command.indices, command.indices + command.indexCount);
        float minX = piece.vertices[0].position.x, maxX = minX;
        float minY = piece.vertices[0].position.y, maxY = minY;
        for (const engine::Vertex& v : piece.vertices) {
            minX = std::min(minX, v.position.x);
            maxX = std::max(maxX, v.position.x);
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
        }
        piece.bounds = Rect(minX, minY, maxX - minX, maxY - minY);
        _pieces.push_back(std::move(piece));
    }
    void addCustom(float, std::function<void()>) override {}
    void pushGroup(float) override {}
    void popGroup() override {}
    const engine::FrameStats& getLastFrameStats() const override { return _stats; }

    std::vector<Piece> take() { return std::exchange(_pieces, {}); }

private:
    std::vector<Piece> _pieces;
    engine::FrameStats _stats;
};

/// The alpha of a picture file, read once per run (drawn textures drop their CPU pixels).
struct AlphaMap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> alpha;
};

const AlphaMap* alphaOfFile(const std::string& path) {
    static std::unordered_map<std::string, std::unique_ptr<AlphaMap>> cache;
    auto it = cache.find(path);
    if (it == cache.end()) {
        std::unique_ptr<AlphaMap> map;
        engine::RefPtr<engine::Image> image(engine::Image::createWithFile(path));
        if (image && image->getWidth() > 0 && image->getHeight() > 0) {
            map = std::make_unique<AlphaMap>();
            map->width = image->getWidth();
            map->height = image->getHeight();
            const std::vector<uint8_t>& px = image->getPixels();
            map->alpha.resize(px.size() / 4);
            for (size_t i = 0; i < map->alpha.size(); ++i) map->alpha[i] = px[i * 4 + 3];
        }
        it = cache.emplace(path, std::move(map)).first;
    }
    return it->second.get();
}

/// Alpha (0..1) of a texture at texture coordinates (v = 0 the top row).
float textureAlpha(engine::Texture2D* texture, const Vec2& uv) {
    if (!texture) return 1.f;
    const int w = texture->getPixelsWide();
    const int h = texture->getPixelsHigh();
    if (w <= 0 || h <= 0) return 0.f;
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(w)), 0, w - 1);
    const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(h)), 0, h - 1);
    if (const std::vector<uint8_t>* px = texture->getCpuPixels(); px && px->size() >= size_t(w) * h * 4) {
        return (*px)[(size_t(y) * w + x) * 4 + 3] / 255.f;
    }
    if (texture->isRenderTarget() || texture->getPath().empty()) return 1.f;
    const AlphaMap* map = alphaOfFile(texture->getPath());
    if (!map || map->width != w || map->height != h) return 1.f;
    return map->alpha[size_t(y) * w + x] / 255.f;
}

/// Premultiplied colour of a texture at texture coordinates, for labels (they keep their pixels).
std::array<float, 4> textureColour(engine::Texture2D* texture, const Vec2& uv) {
    std::array<float, 4> c{1.f, 1.f, 1.f, 1.f};
    if (!texture) return c;
    const int w = texture->getPixelsWide();
    const int h = texture->getPixelsHigh();
    const std::vector<uint8_t>* px = texture->getCpuPixels();
    if (w <= 0 || h <= 0 || !px || px->size() < size_t(w) * h * 4) return c;
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(w)), 0, w - 1);
    const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(h)), 0, h - 1);
    const uint8_t* p = &(*px)[(size_t(y) * w + x) * 4];
    for (int i = 0; i < 4; ++i) c[size_t(i)] = p[i] / 255.f;
    return c;
}

struct Hit {
    float alpha = 0.f;
    Vec2 uv;
    std::array<float, 4> colour{};  // the vertex colour, 0..1
};

/// Where p falls in the piece's triangles (the first one holding it).
std::optional<Hit> locate(const Piece& piece, const Vec2& p) {
    if (!piece.bounds.containsPoint(p)) return std::nullopt;
    for (size_t i = 0; i + 2 < piece.indices.size(); i += 3) {
        const engine::Vertex& a = piece.vertices[piece.indices[i]];
        const engine::Vertex& b = piece.vertices[piece.indices[i + 1]];
        const engine::Vertex& c = piece.vertices[piece.indices[i + 2]];
        const Vec2 v0 = b.position - a.position, v1 = c.position - a.position, v2 = p - a.position;
        const float den = v0.x * v1.y - v1.x * v0.y;
        if (std::abs(den) < 1e-6f) continue;
        const float s = (v2.x * v1.y - v1.x * v2.y) / den;
        const float t = (v0.x * v2.y - v2.x * v0.y) / den;
        constexpr float kEdge = -1e-4f;
        if (s < kEdge || t < kEdge || s + t > 1.f - kEdge) continue;
        const float r = 1.f - s - t;
        Hit hit;
        hit.uv = a.texCoord * r + b.texCoord * s + c.texCoord * t;
        const auto channel = [&](uint8_t ca, uint8_t cb, uint8_t cc) {
            return (float(ca) * r + float(cb) * s + float(cc) * t) / 255.f;
        };
        hit.colour = {channel(a.color.r, b.color.r, c.color.r), channel(a.color.g, b.color.g, c.color.g),
                      channel(a.color.b, b.color.b, c.color.b), channel(a.color.a, b.color.a, c.color.a)};
        hit.alpha = hit.colour[3];
        return hit;
    }
    return std::nullopt;
}

/// Drawn alpha of a piece at p (texture alpha × vertex alpha).
float pieceAlpha(const Piece& piece, const Vec2& p) {
    const std::optional<Hit> hit = locate(piece, p);
    if (!hit) return 0.f;
    return hit->alpha * textureAlpha(piece.texture, hit->uv);
}

/// A clipping node's mask: the stencil's triangles, nested in the clip above.
struct Clip {
    int parent = -1;
    bool inverted = false;
    float threshold = 1.f;
    std::vector<Piece> stencil;
};

/// One node's own drawing.
struct Drawing {
    Node* node = nullptr;
    engine::Label* label = nullptr;
    std::string path;
    int clip = -1;
    std::vector<Piece> pieces;
    Rect bounds;
    /// The picture of a bubble, dialog or overlay panel.
    bool overlay = false;
};

struct Group {
    struct Item {
        float z = 0.f;
        int drawing = -1;
        int group = -1;
    };
    std::vector<Item> items;
};

std::string segmentOf(const Node* node, size_t index) {
    if (!node->getName().empty()) return node->getName();
    return node->getTypeName() + "#" + std::to_string(index);
}

Rect unite(const Rect& a, const Rect& b) {
    const float minX = std::min(a.getMinX(), b.getMinX()), minY = std::min(a.getMinY(), b.getMinY());
    const float maxX = std::max(a.getMaxX(), b.getMaxX()), maxY = std::max(a.getMaxY(), b.getMaxY());
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Rect worldBox(const Affine& toWorld, const Rect& local) {
    return toWorld.applyToRect(local);
}

bool isOverlayPicture(const Node* node);

/// The scene drawn into pieces, in the frame's order.
class Frame {
public:
    explicit Frame(Node* scene) {
        _groups.emplace_back();
        if (scene && scene->isVisible()) {
            scene->sortAllChildren();
            const Affine t = scene->getNodeToParentTransform();
            _drawOwn(scene, t, 0, -1, "");
            const std::vector<Node*> children = scene->getChildren();
            for (size_t i = 0; i < children.size(); ++i) _visit(children[i], t, 0, -1, segmentOf(children[i], i));
        }
        _flatten(0);
    }

    const std::vector<Drawing>& drawings() const { return _drawings; }
    /// Indices into drawings(), first drawn first.
    const std::vector<int>& order() const { return _order; }

    /// Whether p shows through every clipping mask of the clip chain.
    bool showsThrough(int clip, const Vec2& p) const {
        for (int c = clip; c >= 0; c = _clips[size_t(c)].parent) {
            const Clip& mask = _clips[size_t(c)];
            bool inside = false;
            for (const Piece& piece : mask.stencil) {
                const std::optional<Hit> hit = locate(piece, p);
                if (!hit) continue;
                if (mask.threshold >= 1.f || hit->alpha * textureAlpha(piece.texture, hit->uv) > mask.threshold) {
                    inside = true;
                    break;
                }
            }
            if (inside == mask.inverted) return false;
        }
        return true;
    }

    /// Drawn alpha of a drawing at p, its clipping included.
    float alphaAt(const Drawing& d, const Vec2& p) const {
        if (!d.bounds.containsPoint(p)) return 0.f;
        float alpha = 0.f;
        for (const Piece& piece : d.pieces) {
            const float a = pieceAlpha(piece, p);
            alpha = alpha + a * (1.f - alpha);
        }
        if (alpha <= 0.f || !showsThrough(d.clip, p)) return 0.f;
        return alpha;
    }

private:
    void _visit(Node* node, const Affine& parent, int group, int clip, const std::string& path) {
        if (!node->isVisible()) return;
        const Affine t = parent * node->getNodeToParentTransform();
        node->sortAllChildren();
        auto* clipping = dynamic_cast<engine::ClippingNode*>(node);
        if (clipping && clipping->getStencil()) {
            // The clipping node's content is one unit at its global z, as the renderer draws it.
            Clip mask;
            mask.parent = clip;
            mask.inverted = clipping->isInverted();
            mask.threshold = clipping->getAlphaThreshold();
            clipping->getStencil()->visit(_capture, t, 0);
            mask.stencil = _capture.take();
            _clips.push_back(std::move(mask));
            clip = static_cast<int>(_clips.size()) - 1;
            _groups.emplace_back();
            const int inner = static_cast<int>(_groups.size()) - 1;
            _groups[size_t(group)].items.push_back({node->getGlobalZOrder(), -1, inner});
            group = inner;
        }
        const std::vector<Node*> children = node->getChildren();
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) {
            _visit(children[i], t, group, clip, path + "/" + segmentOf(children[i], i));
        }
        _drawOwn(node, t, group, clip, path);
        for (; i < children.size(); ++i) _visit(children[i], t, group, clip, path + "/" + segmentOf(children[i], i));
    }

    void _drawOwn(Node* node, const Affine& t, int group, int clip, const std::string& path) {
        node->draw(_capture, t, 0);
        std::vector<Piece> pieces = _capture.take();
        if (pieces.empty()) return;
        Drawing d;
        d.node = node;
        d.label = dynamic_cast<engine::Label*>(node);
        d.path = path;
        d.clip = clip;
        d.overlay = isOverlayPicture(node);
        d.bounds = pieces.front().bounds;
        for (const Piece& piece : pieces) d.bounds = unite(d.bounds, piece.bounds);
        d.pieces = std::move(pieces);
        _drawings.push_back(std::move(d));
        _groups[size_t(group)].items.push_back({node->getGlobalZOrder(), static_cast<int>(_drawings.size()) - 1, -1});
    }

    void _flatten(int group) {
        std::vector<Group::Item> items = _groups[size_t(group)].items;
        std::stable_sort(items.begin(), items.end(), [](const Group::Item& a, const Group::Item& b) { return a.z < b.z; });
        for (const Group::Item& item : items) {
            if (item.drawing >= 0) _order.push_back(item.drawing);
            if (item.group >= 0) _flatten(item.group);
        }
    }

    Capture _capture;
    std::vector<Drawing> _drawings;
    std::vector<Clip> _clips;
    std::vector<Group> _groups;
    std::vector<int> _order;
};

// --- boxes ----------------------------------------------------------------------

struct Box {
    std::string path;
    Affine toWorld;
    Rect local;
};

Node* descendant(Node* node, const std::string& path) {
    size_t start = 0;
    while (node && start <= path.size()) {
        const size_t slash = path.find('/', start);
        node = node->getChildByName(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return node;
}

bool isPicture(const Node* node) {
    return dynamic_cast<const engine::Sprite*>(node) || dynamic_cast<const engine::Scale9Sprite*>(node) ||
           dynamic_cast<const engine::LayerColor*>(node);
}

const BoxKind* boxKindOf(const Node* node) {
    for (const BoxKind& kind : kBoxes) {
        if (node->getTypeName() == kind.type) return &kind;
    }
    return nullptr;
}

/// The picture whose content rectangle is the box of what lies below node
/// (below, not: the box node itself when a picture), or null. child: the
/// child of node on the way down to the label.
Node* boxPictureOf(Node* node, const Node* child) {
    if (auto* dialog = dynamic_cast<DialogBase*>(node)) return dialog->getBackgroundSprite();
    if (auto* bubble = dynamic_cast<Speechbubble*>(node)) return bubble->getBackground();
    if (const BoxKind* kind = boxKindOf(node)) return *kind->picture ? descendant(node, kind->picture) : node;
    if (isPicture(node)) return node;
    Node* sprite = node->getChildByName("sprite");
    if (sprite && sprite != child && isPicture(sprite)) return sprite;
    return nullptr;
}

/// Whether a drawn node is the picture of a bubble, a dialog or an overlay panel.
bool isOverlayPicture(const Node* node) {
    for (const Node* n = node->getParent(); n; n = n->getParent()) {
        if (auto* dialog = dynamic_cast<const DialogBase*>(n)) return dialog->getBackgroundSprite() == node;
        if (auto* bubble = dynamic_cast<const Speechbubble*>(n)) return bubble->getBackground() == node;
        if (const BoxKind* kind = boxKindOf(n)) {
            if (!kind->overlay || !*kind->picture) return false;
            const Node* picture = descendant(const_cast<Node*>(n), kind->picture);
            for (const Node* m = node; m && m != n; m = m->getParent()) {
                if (m == picture) return true;
            }
            return false;
        }
    }
    return false;
}

const FrameBorder* borderOf(const Node* picture) {
    engine::Texture2D* texture = nullptr;
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(picture)) texture = sprite->getTexture();
    if (auto* slices = dynamic_cast<const engine::Scale9Sprite*>(picture)) texture = slices->getTexture();
    if (!texture) return nullptr;
    for (const FrameBorder& border : kFrameBorders) {
        if (texture->getPath() == border.picture) return &border;
    }
    return nullptr;
}

/// The box a label belongs to: the nearest ancestor that is or holds one.
std::optional<Box> boxOf(const Drawing& label) {
    std::string path = label.path;
    const Node* child = label.node;
    for (Node* n = label.node->getParent(); n && n->getParent(); child = n, n = n->getParent()) {
        const size_t slash = path.rfind('/');
        path = slash == std::string::npos ? std::string() : path.substr(0, slash);
        Box box;
        box.path = path;
        if (auto* button = dynamic_cast<Button*>(n)) {
            // What a finger can hit: the content's size around the button's origin.
            const Size size = button->getContentSize();
            if (size.width <= 0.f || size.height <= 0.f) continue;
            box.toWorld = button->getNodeToWorldTransform();
            box.local = Rect(-size.width / 2.f, -size.height / 2.f, size.width, size.height);
            return box;
        }
        Node* picture = boxPictureOf(n, child);
        if (!picture) continue;
        const Size size = picture->getContentSize();
        if (size.width <= 0.f || size.height <= 0.f) continue;
        if (picture != n) box.path += "/" + picture->getName();
        box.toWorld = picture->getNodeToWorldTransform();
        box.local = Rect(Vec2::ZERO, size);
        if (const FrameBorder* border = borderOf(picture)) {
            box.local = Rect(border->left, border->bottom, std::max(0.f, size.width - border->left - border->right),
                             std::max(0.f, size.height - border->top - border->bottom));
        }
        return box;
    }
    return std::nullopt;
}

// --- colours ----------------------------------------------------------------------

float linear(float c) {
    return c <= 0.03928f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float luminance(const std::array<float, 3>& c) {
    return 0.2126f * linear(c[0]) + 0.7152f * linear(c[1]) + 0.0722f * linear(c[2]);
}

float contrast(const std::array<float, 3>& a, const std::array<float, 3>& b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::array<float, 3> median(std::vector<std::array<float, 3>>& colours) {
    std::array<float, 3> m{};
    if (colours.empty()) return m;
    for (int ch = 0; ch < 3; ++ch) {
        std::vector<float> values;
        values.reserve(colours.size());
        for (const auto& c : colours) values.push_back(c[size_t(ch)]);
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        m[size_t(ch)] = values[values.size() / 2];
    }
    return m;
}

std::array<float, 3> pictureColour(const engine::Image& picture, const Vec2& p) {
    const uint32_t px = picture.getPixel(static_cast<int>(p.x), picture.getHeight() - 1 - static_cast<int>(p.y));
    return {((px >> 24) & 0xff) / 255.f, ((px >> 16) & 0xff) / 255.f, ((px >> 8) & 0xff) / 255.f};
}

// --- matching the allow-list --------------------------------------------------------

bool globMatch(const char* pattern, const char* patternEnd, const char* text) {
    if (pattern == patternEnd) return *text == '\0';
    if (*pattern == '*') {
        for (const char* t = text;; ++t) {
            if (globMatch(pattern + 1, patternEnd, t)) return true;
            if (*t == '\0') return false;
        }
    }
    return *pattern == *text && globMatch(pattern + 1, patternEnd, text + 1);
}

/// Whether text matches one of the '|'-separated patterns.
bool matches(const char* patterns, const std::string& text) {
    for (const char* start = patterns;;) {
        const char* end = start;
        while (*end && *end != '|') ++end;
        if (globMatch(start, end, text.c_str())) return true;
        if (!*end) return false;
        start = end + 1;
    }
}

bool allowed(const Finding& f) {
    for (const Allowance& a : kAllowed) {
        if (a.fault != f.fault) continue;
        if (!matches(a.scene, f.scene) || !matches(a.path, f.path)) continue;
        if (*a.other && !matches(a.other, f.otherPath)) continue;
        return true;
    }
    return false;
}

std::string describeRect(const Rect& r) {
    char text[96];
    std::snprintf(text, sizeof text, "[%.0f,%.0f %.0fx%.0f]", static_cast<double>(r.origin.x),
                  static_cast<double>(r.origin.y), static_cast<double>(r.size.width),
                  static_cast<double>(r.size.height));
    return text;
}

std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// --- the check --------------------------------------------------------------------

/// A label's drawn glyph pixels that are on screen, and the box of all its
/// drawn glyphs (off the frame included).
struct Glyphs {
    std::vector<Vec2> points;
    std::vector<float> alpha;
    int offFrame = 0;
    Rect box;
};

Glyphs glyphsOf(const Frame& frame, const Drawing& label, const Size& size) {
    Glyphs g;
    const Rect& b = label.bounds;
    const int x0 = static_cast<int>(std::floor(b.getMinX())), x1 = static_cast<int>(std::ceil(b.getMaxX()));
    const int y0 = static_cast<int>(std::floor(b.getMinY())), y1 = static_cast<int>(std::ceil(b.getMaxY()));
    bool any = false;
    float minX = 0.f, minY = 0.f, maxX = 0.f, maxY = 0.f;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const float a = frame.alphaAt(label, p);
            if (a < kInk) continue;
            minX = any ? std::min(minX, p.x) : p.x;
            maxX = any ? std::max(maxX, p.x) : p.x;
            minY = any ? std::min(minY, p.y) : p.y;
            maxY = any ? std::max(maxY, p.y) : p.y;
            any = true;
            if (p.x < 0.f || p.y < 0.f || p.x > size.width || p.y > size.height) {
                ++g.offFrame;
                continue;
            }
            g.points.push_back(p);
            g.alpha.push_back(a);
        }
    }
    if (any) g.box = Rect(minX - 0.5f, minY - 0.5f, maxX - minX + 1.f, maxY - minY + 1.f);
    return g;
}

class Checker {
public:
    Checker(Node* scene, const Size& size, const engine::Image* picture)
        : _frame(scene), _size(size), _picture(picture), _scene(scene ? scene->getTypeName() : "(no scene)") {}

    std::vector<Finding> run() {
        const std::vector<int>& order = _frame.order();
        const std::vector<Drawing>& drawings = _frame.drawings();
        // What is drawn before the last layer over the whole frame is behind it.
        size_t first = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (_coversScreen(drawings[size_t(order[i])])) first = i + 1;
        }
        _missingPictures(first > 0 ? first - 1 : 0);

        std::vector<size_t> labels;
        std::vector<Glyphs> glyphs(order.size());
        for (size_t i = first; i < order.size(); ++i) {
            const Drawing& d = drawings[size_t(order[i])];
            if (!d.label || d.label->getString().empty()) continue;
            glyphs[i] = glyphsOf(_frame, d, _size);
            if (glyphs[i].points.empty()) continue;  // not on screen
            labels.push_back(i);
        }
        for (size_t li = 0; li < labels.size(); ++li) {
            const size_t i = labels[li];
            const Drawing& label = drawings[size_t(order[i])];
            const Glyphs& g = glyphs[i];
            // Walking what is drawn after the label: each glyph pixel belongs
            // to the first thing drawn over it, a picture that covers it (an
            // overlay's picture puts it behind, without a finding) or a label
            // that crosses it.
            std::vector<bool> hidden(g.points.size(), false);
            for (size_t j = i + 1; j < order.size(); ++j) {
                const Drawing& other = drawings[size_t(order[j])];
                if (!other.bounds.intersectsRect(g.box)) continue;
                int count = 0;
                float minX = 0.f, minY = 0.f, maxX = 0.f, maxY = 0.f;
                for (size_t k = 0; k < g.points.size(); ++k) {
                    if (hidden[k]) continue;
                    if (_frame.alphaAt(other, g.points[k]) < kCovering) continue;
                    const Vec2& p = g.points[k];
                    minX = count ? std::min(minX, p.x) : p.x;
                    maxX = count ? std::max(maxX, p.x) : p.x;
                    minY = count ? std::min(minY, p.y) : p.y;
                    maxY = count ? std::max(maxY, p.y) : p.y;
                    ++count;
                    hidden[k] = true;
                }
                if (count == 0 || other.overlay) continue;
                const Rect where(minX - 0.5f, minY - 0.5f, maxX - minX + 1.f, maxY - minY + 1.f);
                if (other.label) {
                    if (count >= kMinPixels) {
                        _add(Fault::Overlap, label, g.box, other.path, other.label->getString(), glyphs[j].box,
                             float(count));
                    }
                } else if (count >= kMinCoveredPixels) {
                    _add(Fault::Covered, label, g.box, other.path, "", where, float(count));
                }
            }
            // A label all of whose glyphs on screen are hidden is not seen.
            if (std::find(hidden.begin(), hidden.end(), false) == hidden.end()) continue;
            if (g.offFrame >= kMinPixels) {
                _add(Fault::OffFrame, label, g.box, "frame", "", Rect(Vec2::ZERO, _size), float(g.offFrame));
            }
            _outOfBox(label, g);
            if (_picture) _legibility(label, g, hidden);
        }
        return std::move(_findings);
    }

private:
    bool _coversScreen(const Drawing& d) const {
        if (d.label || d.clip >= 0) return false;
        const Rect& b = d.bounds;
        if (b.getMinX() > 0.5f || b.getMinY() > 0.5f || b.getMaxX() < _size.width - 0.5f ||
            b.getMaxY() < _size.height - 0.5f) {
            return false;
        }
        // Opaque enough at the frame's corners and middle.
        for (const Vec2& p : {Vec2(1.f, 1.f), Vec2(_size.width - 1.f, 1.f), Vec2(1.f, _size.height - 1.f),
                              Vec2(_size.width - 1.f, _size.height - 1.f), Vec2(_size.width / 2.f, _size.height / 2.f)}) {
            if (_frame.alphaAt(d, p) < kScreenCoverAlpha) return false;
        }
        return true;
    }

    void _missingPictures(size_t from) {
        engine::Texture2D* standIn = engine::TextureCache::getInstance().getPlaceholderTexture();
        const Rect screen(Vec2::ZERO, _size);
        for (size_t i = from; i < _frame.order().size(); ++i) {
            const Drawing& d = _frame.drawings()[size_t(_frame.order()[i])];
            if (!d.bounds.intersectsRect(screen)) continue;
            for (const Piece& piece : d.pieces) {
                if (piece.texture != standIn) continue;
                _add(Fault::MissingPicture, d, d.bounds, "", "", Rect(), 0.f);
                break;
            }
        }
    }

    void _outOfBox(const Drawing& label, const Glyphs& g) {
        const std::optional<Box> box = boxOf(label);
        if (!box) return;
        const Affine toBox = box->toWorld.inverse();
        constexpr float kSlack = 1.f;
        const Rect inside(box->local.origin.x - kSlack, box->local.origin.y - kSlack,
                          box->local.size.width + 2.f * kSlack, box->local.size.height + 2.f * kSlack);
        int outside = 0;
        for (const Vec2& p : g.points) {
            if (!inside.containsPoint(toBox.apply(p))) ++outside;
        }
        if (outside >= kMinPixels) {
            _add(Fault::OutOfBox, label, g.box, box->path, "", worldBox(box->toWorld, box->local), float(outside));
        }
    }

    void _legibility(const Drawing& label, const Glyphs& g, const std::vector<bool>& hidden) {
        const engine::Label& l = *label.label;
        const uint8_t opacity = l.getDisplayedOpacity();
        if (opacity < 128) return;  // fading: not meant to be read yet
        if (g.box.size.height < kMinComparedHeight) return;
        std::vector<std::array<float, 3>> drawn, expected, around;
        for (size_t k = 0; k < g.points.size(); ++k) {
            if (hidden[k] || g.alpha[k] < kSolidInk) continue;
            const Vec2& p = g.points[k];
            drawn.push_back(pictureColour(*_picture, p));
            for (const Piece& piece : label.pieces) {
                const std::optional<Hit> hit = locate(piece, p);
                if (!hit) continue;
                const std::array<float, 4> tex = textureColour(piece.texture, hit->uv);
                // Premultiplied glyph colour tinted by the vertex colour (premultiplied too).
                const float a = std::max(tex[3], 1e-3f);
                expected.push_back({tex[0] / a * hit->colour[0] / std::max(hit->colour[3], 1e-3f),
                                    tex[1] / a * hit->colour[1] / std::max(hit->colour[3], 1e-3f),
                                    tex[2] / a * hit->colour[2] / std::max(hit->colour[3], 1e-3f)});
                break;
            }
        }
        if (drawn.size() < size_t(kMinPixels) || expected.empty()) return;
        // Around the glyphs: the pixels of the text's box the glyphs leave free.
        constexpr int kMargin = 3;
        const Rect& b = g.box;
        for (int y = int(b.getMinY()) - kMargin; y < int(b.getMaxY()) + kMargin; ++y) {
            for (int x = int(b.getMinX()) - kMargin; x < int(b.getMaxX()) + kMargin; ++x) {
                const Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
                if (p.x < 0.f || p.y < 0.f || p.x >= _size.width || p.y >= _size.height) continue;
                if (_frame.alphaAt(label, p) > 0.02f) continue;
                around.push_back(pictureColour(*_picture, p));
            }
        }
        if (around.empty()) return;
        const std::array<float, 3> seen = median(drawn);
        const std::array<float, 3> meant = median(expected);
        const std::array<float, 3> background = median(around);
        const float alpha = opacity / 255.f;
        std::array<float, 3> blended{};
        for (int c = 0; c < 3; ++c) blended[size_t(c)] = meant[size_t(c)] * alpha + background[size_t(c)] * (1.f - alpha);
        float worst = 0.f;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(blended[size_t(c)] - seen[size_t(c)]) * 255.f);
        const Rect surround(b.origin.x - kMargin, b.origin.y - kMargin, b.size.width + 2 * kMargin,
                            b.size.height + 2 * kMargin);
        if (worst > float(kDrawnTolerance)) {
            _add(Fault::Illegible, label, g.box, "picture", "the text is not drawn there", surround, worst);
            return;
        }
        // The fill against what is around it, or against its own outline when it has one.
        const engine::Color4B& fill = l.getTextColor();
        const engine::Color3B& tint = l.getDisplayedColor();
        const auto tinted = [&tint](const engine::Color4B& c) {
            return std::array<float, 3>{c.r / 255.f * tint.r / 255.f, c.g / 255.f * tint.g / 255.f,
                                        c.b / 255.f * tint.b / 255.f};
        };
        float ratio = contrast(tinted(fill), background);
        constexpr float kSeparatingOutline = 1.5f;
        if (l.getOutlineSize() >= kSeparatingOutline && l.getOutlineColor().a > 200) {
            ratio = std::max(ratio, contrast(tinted(fill), tinted(l.getOutlineColor())));
        }
        if (ratio < kMinContrast) _add(Fault::Illegible, label, g.box, "background", "", surround, ratio);
    }

    void _add(Fault fault, const Drawing& d, const Rect& box, const std::string& otherPath,
              const std::string& otherText, const Rect& otherBox, float amount) {
        Finding f;
        f.fault = fault;
        f.scene = _scene;
        f.path = d.path;
        f.text = d.label ? d.label->getString() : std::string();
        f.box = box;
        f.otherPath = otherPath;
        f.otherText = otherText;
        f.otherBox = otherBox;
        f.amount = amount;
        if (!allowed(f)) _findings.push_back(std::move(f));
    }

    Frame _frame;
    Size _size;
    const engine::Image* _picture;
    std::string _scene;
    std::vector<Finding> _findings;
};

}  // namespace

const char* faultName(Fault fault) {
    switch (fault) {
    case Fault::OffFrame: return "off-frame";
    case Fault::OutOfBox: return "out-of-box";
    case Fault::Overlap: return "overlap";
    case Fault::Covered: return "covered";
    case Fault::MissingPicture: return "missing-picture";
    case Fault::Illegible: return "illegible";
    }
    return "?";
}

std::string Finding::describe() const {
    std::string out = scene + ": " + faultName(fault) + ": " + (path.empty() ? "(scene)" : path);
    if (!text.empty()) out += " " + quoted(text);
    out += " " + describeRect(box);
    char amountText[48];
    switch (fault) {
    case Fault::OffFrame:
        std::snprintf(amountText, sizeof amountText, "%.0f glyph pixels", static_cast<double>(amount));
        out += std::string(" leaves the frame ") + describeRect(otherBox) + " by " + amountText;
        break;
    case Fault::OutOfBox:
        std::snprintf(amountText, sizeof amountText, "%.0f glyph pixels", static_cast<double>(amount));
        out += " leaves its box " + otherPath + " " + describeRect(otherBox) + " by " + amountText;
        break;
    case Fault::Overlap:
        std::snprintf(amountText, sizeof amountText, "%.0f glyph pixels", static_cast<double>(amount));
        out += " overlaps " + otherPath + " " + quoted(otherText) + " " + describeRect(otherBox) + " in " + amountText;
        break;
    case Fault::Covered:
        std::snprintf(amountText, sizeof amountText, "%.0f glyph pixels", static_cast<double>(amount));
        out += " is covered by " + otherPath + " at " + describeRect(otherBox) + ", " + amountText;
        break;
    case Fault::MissingPicture:
        out += " shows the stand-in for a missing picture";
        break;
    case Fault::Illegible:
        if (otherText.empty()) {
            std::snprintf(amountText, sizeof amountText, "%.2f", static_cast<double>(amount));
            out += std::string(" stands too little apart from its surroundings ") + describeRect(otherBox) +
                   ": contrast " + amountText;
        } else {
            std::snprintf(amountText, sizeof amountText, "%.0f", static_cast<double>(amount));
            out += std::string(": ") + otherText + " (colour off by " + amountText + ")";
        }
        break;
    }
    return out;
}

std::vector<Finding> check(Node* scene, const Size& frame, const engine::Image* picture) {
    if (picture && (picture->getWidth() != static_cast<int>(frame.width) ||
                    picture->getHeight() != static_cast<int>(frame.height))) {
        picture = nullptr;
    }
    return Checker(scene, frame, picture).run();
}

std::string describe(const std::vector<Finding>& findings) {
    std::string out;
    for (const Finding& f : findings) out += f.describe() + "\n";
    return out;
}

}  // namespace app::layout
