/*
 * Draws text as a single textured quad. A change of text, font, box, spacing or outline width runs
 * _updateLayout at once, which places the glyphs, sets the content size and marks the picture
 * stale; a change of colour only marks it. _renderTexture builds the picture when getTextTexture
 * or draw next asks, so several changes in a row cost one rendering. _font is the face asked for
 * and _shownFont the one laid out, perhaps smaller to fit the box; rendering must use the latter,
 * because the positions in _layout belong to it.
 */
#include "engine/nodes/Label.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/font/FontFace.h"
#include "engine/render/font/Utf8.h"

namespace engine {

namespace {

// Without a font the label still takes room: an average glyph is about half an
// em wide and a line about 1.25 em high in rounded sans fonts like the game's.
constexpr float kEstimatedAdvanceEm = 0.5f;
constexpr float kEstimatedLineHeightEm = 1.25f;
// Beyond this the label is surely a mistake; it draws nothing rather than
// asking the GPU for an impossible texture.
constexpr int kMaxTextureSide = 4096;
constexpr float kNarrowestWrap = 1.f;

// Two triangles over corners in the order bottom left, bottom right, top left, top right, as draw
// fills them; they share the edge between corners 1 and 2.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};

// Multiplies two values of 0 to 255 and scales back to that range. The 127 rounds to nearest: 100
// * 130 is 13000, which plain division by 255 would make 50, while 13127 / 255 gives 51.
uint8_t scale255(int value, int factor) { return static_cast<uint8_t>((value * factor + 127) / 255); }

/// Maximum of coverage masks drawn into one picture-sized mask.
void stamp(std::vector<uint8_t>& mask, int maskWidth, int maskHeight, const GlyphBitmap& bitmap, int left,
           int top) {
    for (int row = 0; row < bitmap.height; ++row) {
        const int y = top + row;
        if (y < 0 || y >= maskHeight) continue;
        for (int col = 0; col < bitmap.width; ++col) {
            const int x = left + col;
            if (x < 0 || x >= maskWidth) continue;
            uint8_t& dst = mask[static_cast<size_t>(y) * maskWidth + x];
            // The maximum, not the sum: where two glyphs overlap with coverage 200 and 90 the
            // pixel stays 200, and the byte cannot overflow.
            dst = std::max(dst, bitmap.coverage[static_cast<size_t>(row) * bitmap.width + col]);
        }
    }
}

}  // namespace

Label* Label::create() {
    Label* label = new (std::nothrow) Label();
    if (label && label->init()) {
        // Handed over autoreleased, so a caller that wants to keep the label needs a reference of
        // its own.
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label* Label::create(const std::string& text, const std::string& fontFile, float fontSize) {
    return createWithTTF(text, fontFile, fontSize);
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = new (std::nothrow) Label();
    if (label && label->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment)) {
        label->autorelease();
        return label;
    }
    delete label;
    return nullptr;
}

Label::Label() = default;

Label::~Label() {
    // Raw pointers, each holding one reference. _font and _shownFont often name the same face,
    // which was then retained twice, so both releases are due.
    if (_texture) _texture->release();
    if (_font) _font->release();
    if (_shownFont) _shownFont->release();
}

bool Label::init() {
    if (!Node::init()) return false;
    // Labels place themselves by their centre unless told otherwise.
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!init()) return false;
    // The fields are set directly rather than through their setters, so that layout runs once,
    // from setFont.
    _text = text;
    _codePoints = utf8ToUtf32(text);
    _dimensions = Size(std::max(0.f, dimensions.width), std::max(0.f, dimensions.height));
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    setFont(fontFile, fontSize);
    return true;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    _codePoints = utf8ToUtf32(text);
    _updateLayout();
}

void Label::setFont(const std::string& fontFile, float fontSize) {
    VQ_FAIL_COND_MSG(!(fontSize > 0.f), "Label font size must be positive (got %g).", static_cast<double>(fontSize));
    // The shortcut needs a loaded face: after a failed load _font is null, and asking for the same
    // file and size tries again.
    if (_font && fontFile == _fontFile && fontSize == _fontSize) return;
    _fontFile = fontFile;
    _fontSize = fontSize;
    FontFace* face = fontFile.empty() ? nullptr : FontFace::get(fontFile, fontSize);
    if (face) face->retain();
    if (_font) _font->release();
    _font = face;
    _updateLayout();
}

void Label::setFontSize(float fontSize) { setFont(_fontFile, fontSize); }

void Label::setShrinkToFit(bool shrink) {
    if (shrink == _shrinkToFit) return;
    _shrinkToFit = shrink;
    _updateLayout();
}

void Label::_setShownFont(FontFace* face, float size) {
    // Retained before the old face is released, so that setting the same face again cannot drop
    // its last reference in between.
    if (face) face->retain();
    if (_shownFont) _shownFont->release();
    _shownFont = face;
    _shownFontSize = size;
}

Size Label::_layoutIn(FontFace& face, float lineHeight) {
    const float pad = _outlineSize;
    // The outline takes its width from both sides: a box 100 wide with an outline of 3 leaves 94
    // for the text.
    const float innerBoxWidth = _dimensions.width > 0.f ? std::max(0.f, _dimensions.width - 2.f * pad) : 0.f;
    TextLayoutOptions options;
    // A box width takes precedence; _maxLineWidth counts only for a label without one.
    options.maxLineWidth = innerBoxWidth > 0.f ? innerBoxWidth : _maxLineWidth;
    // A box no wider than its outline still wraps: one letter a line.
    if (_dimensions.width > 0.f && innerBoxWidth <= 0.f) options.maxLineWidth = kNarrowestWrap;
    options.lineHeight = lineHeight;
    options.hAlignment = _hAlignment;
    options.alignWidth = innerBoxWidth;
    _layout = layoutText(face, _codePoints, options);
    _lineCount = static_cast<int>(_layout.lines.size());
    // Adds the outline's room back: a layout of 94 x 20 with an outline of 3 is reported as 100 x
    // 26.
    return _lineCount > 0 ? Size(_layout.width + 2.f * pad, _layout.height + 2.f * pad) : Size::ZERO;
}

void Label::setDimensions(float width, float height) {
    const Size dimensions(std::max(0.f, width), std::max(0.f, height));
    if (dimensions == _dimensions) return;
    _dimensions = dimensions;
    _updateLayout();
}

void Label::setMaxLineWidth(float width) {
    width = std::max(0.f, width);
    if (width == _maxLineWidth) return;
    _maxLineWidth = width;
    _updateLayout();
}

void Label::setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == _hAlignment && vAlignment == _vAlignment) return;
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    _updateLayout();
}

void Label::setLineHeight(float lineHeight) {
    // Zero, which negative values also become, stands for the font's own line height;
    // getLineHeight resolves it.
    lineHeight = std::max(0.f, lineHeight);
    if (lineHeight == _lineHeight) return;
    _lineHeight = lineHeight;
    _updateLayout();
}

float Label::getLineHeight() const { return _lineHeight > 0.f ? _lineHeight : getDefaultLineHeight(); }

float Label::getDefaultLineHeight() const {
    // Follows the font asked for, even while a smaller one is shown to fit the box. Without a face
    // it is estimated: size 20 gives 25.
    return _font ? _font->getLineHeight() : _fontSize * kEstimatedLineHeightEm;
}

void Label::setTextColor(const Color4B& color) {
    if (color == _textColor) return;
    _textColor = color;
    _textureDirty = true;
}

void Label::enableOutline(const Color4B& color, float outlineSize) {
    VQ_FAIL_COND_MSG(!(outlineSize > 0.f), "Outline size must be positive (got %g).", static_cast<double>(outlineSize));
    _outlineColor = color;
    // With the same width the glyph positions stand and only the colour can differ, so the picture
    // is redrawn without a new layout.
    if (outlineSize == _outlineSize) {
        _textureDirty = true;
        return;
    }
    _outlineSize = outlineSize;
    _updateLayout();
}

void Label::disableOutline() {
    if (_outlineSize == 0.f) return;
    _outlineSize = 0.f;
    _updateLayout();
}

void Label::_updateLayout() {
    _textureDirty = true;
    const float pad = _outlineSize;

    Size text;
    if (_font) {
        _setShownFont(_font, _fontSize);
        text = _layoutIn(*_font, _lineHeight);
        // Shrinking looks at the height alone and needs a box with one. Width is dealt with by
        // wrapping, which each smaller size does afresh.
        if (_shrinkToFit && _dimensions.height > 0.f && text.height > _dimensions.height) {
            // Whole-pixel sizes keep the font cache small.
            for (float size = std::floor(_fontSize) - 1.f; size >= std::ceil(0.5f * _fontSize) && size > 0.f;
                 size -= 1.f) {
                FontFace* smaller = FontFace::get(_fontFile, size);
                if (!smaller) break;
                _setShownFont(smaller, size);
                // A line height set by the caller shrinks in proportion: 30 at size 20 becomes 24
                // at size 16. An unset 0 stays 0.
                text = _layoutIn(*smaller, _lineHeight * size / _fontSize);
                if (text.height <= _dimensions.height) break;
            }
        }
    } else {
        // With no face shown, _renderTexture gives no picture: the label takes up room but draws
        // nothing.
        _setShownFont(nullptr, _fontSize);
        _layout = TextLayout();
        _layout.lineHeight = getLineHeight();
        _lineCount = 0;
        float widest = 0.f;
        size_t lineLength = 0;
        // Runs one step past the end to close the last line, which has no newline after it. At
        // size 20, two letters, a newline and one letter give a width of 2 * 20 * 0.5 = 20 and two
        // lines.
        for (size_t i = 0; i <= _codePoints.size(); ++i) {
            if (i == _codePoints.size() || _codePoints[i] == U'\n') {
                if (!_codePoints.empty()) ++_lineCount;
                widest = std::max(widest, static_cast<float>(lineLength) * _fontSize * kEstimatedAdvanceEm);
                lineLength = 0;
            } else {
                ++lineLength;
            }
        }
        if (_lineCount > 0) text = Size(widest, static_cast<float>(_lineCount) * _layout.lineHeight);
    }

    // Each side is decided by itself: a box with only a width still takes its height from the
    // text.
    const Size content(_dimensions.width > 0.f ? _dimensions.width : text.width,
                       _dimensions.height > 0.f ? _dimensions.height : text.height);
    // The block's left edge: inside a box the layout already aligned each line
    // within the inner width; without a box the block is exactly as wide as the text.
    const float blockHeight = _layout.height;
    // The y of the block's upper edge, with y running upwards. For a box 100 high, an outline of 2
    // and a block of 40, top alignment gives 98, CENTER 2 + (96 + 40) / 2 = 70 and BOTTOM 42.
    float top = content.height - pad;
    if (_dimensions.height > 0.f) {
        const float inner = content.height - 2.f * pad;
        if (_vAlignment == TextVAlignment::CENTER) top = pad + (inner + blockHeight) * 0.5f;
        if (_vAlignment == TextVAlignment::BOTTOM) top = pad + blockHeight;
    }
    _blockOrigin = Vec2(pad, top);
    setContentSize(content);
}

void Label::_renderTexture() {
    // Cleared before the early returns, so a label with no ink or too large a picture is not
    // worked through again on every draw.
    _textureDirty = false;
    _textureRect = Rect::ZERO;
    if (!_shownFont || _layout.glyphs.empty()) {
        if (_texture) {
            _texture->release();
            _texture = nullptr;
        }
        return;
    }

    // Integer pen and baseline positions keep glyphs crisp and the picture stable.
    struct Placement {
        // These pointers are kept while the loop below fetches more glyphs, so the references
        // getBitmap returns must stay valid across further calls.
        const GlyphBitmap* fill;
        const GlyphBitmap* ring;
        int x;
        int baseline;
    };
    std::vector<Placement> placements;
    placements.reserve(_layout.glyphs.size());
    // The picture holds the ink only: a short text in a big box stays a small texture.
    float minX = 0.f, minY = 0.f, maxX = 0.f, maxY = 0.f;
    bool anyInk = false;
    for (const PlacedGlyph& g : _layout.glyphs) {
        Placement p;
        p.fill = &_shownFont->getBitmap(g.codePoint);
        p.ring = _outlineSize > 0.f ? &_shownFont->getBitmap(g.codePoint, _outlineSize) : nullptr;
        p.x = static_cast<int>(std::lround(_blockOrigin.x + g.x));
        p.baseline = static_cast<int>(std::lround(_blockOrigin.y + g.baseline));
        // With an outline the ring's bitmap sets the bounds; those of the fill alone could cut the
        // outline off.
        const GlyphBitmap& outer = p.ring ? *p.ring : *p.fill;
        // Glyphs without ink, such as a space, must not widen the picture.
        if (outer.width > 0 && outer.height > 0) {
            const float left = static_cast<float>(p.x + outer.left);
            const float top = static_cast<float>(p.baseline + outer.top);
            // The first glyph with ink sets the bounds outright. Comparing with the initial zeros
            // would stretch the picture to the node's origin.
            minX = anyInk ? std::min(minX, left) : left;
            maxX = anyInk ? std::max(maxX, left + outer.width) : left + outer.width;
            maxY = anyInk ? std::max(maxY, top) : top;
            minY = anyInk ? std::min(minY, top - outer.height) : top - outer.height;
            anyInk = true;
        }
        placements.push_back(p);
    }
    const int left = static_cast<int>(std::floor(minX));
    const int bottom = static_cast<int>(std::floor(minY));
    const int right = static_cast<int>(std::ceil(maxX));
    const int top = static_cast<int>(std::ceil(maxY));
    const int width = right - left;
    const int height = top - bottom;
    if (!anyInk || width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
        if (width > kMaxTextureSide || height > kMaxTextureSide) {
            VQ_WARN("Label text '%.40s' needs a %dx%d picture; it is not drawn.", _text.c_str(), width, height);
        }
        // The old picture goes as well, or the label would go on showing its previous text.
        if (_texture) {
            _texture->release();
            _texture = nullptr;
        }
        return;
    }

    const size_t pixelCount = static_cast<size_t>(width) * height;
    std::vector<uint8_t> fill(pixelCount, 0);
    // Left empty without an outline; the blending loop tests for that before reading it.
    std::vector<uint8_t> ring(_outlineSize > 0.f ? pixelCount : 0, 0);
    for (const Placement& p : placements) {
        // Rows run top to bottom in the picture, y runs upwards in the node.
        stamp(fill, width, height, *p.fill, p.x + p.fill->left - left, top - (p.baseline + p.fill->top));
        if (p.ring) stamp(ring, width, height, *p.ring, p.x + p.ring->left - left, top - (p.baseline + p.ring->top));
    }

    // Premultiplied text colour over premultiplied outline colour.
    std::vector<uint8_t> rgba(pixelCount * 4, 0);
    for (size_t i = 0; i < pixelCount; ++i) {
        const int textAlpha = scale255(fill[i], _textColor.a);
        int r = scale255(_textColor.r, textAlpha);
        int g = scale255(_textColor.g, textAlpha);
        int b = scale255(_textColor.b, textAlpha);
        int a = textAlpha;
        if (!ring.empty() && ring[i] > 0) {
            // The outline gets only what the text leaves: over a text alpha of 200, a solid opaque
            // outline adds 55, for 255 in all.
            const int ringAlpha = scale255(scale255(ring[i], _outlineColor.a), 255 - textAlpha);
            r += scale255(_outlineColor.r, ringAlpha);
            g += scale255(_outlineColor.g, ringAlpha);
            b += scale255(_outlineColor.b, ringAlpha);
            a += ringAlpha;
        }
        uint8_t* px = &rgba[i * 4];
        px[0] = static_cast<uint8_t>(std::min(r, 255));
        px[1] = static_cast<uint8_t>(std::min(g, 255));
        px[2] = static_cast<uint8_t>(std::min(b, 255));
        px[3] = static_cast<uint8_t>(std::min(a, 255));
    }

    if (_texture) {
        _texture->updateWithRGBA(rgba.data(), width, height, true);
    } else {
        _texture = Texture2D::createWithRGBA(rgba.data(), width, height, true);
        // The label takes its own reference when it creates the texture; the update above reuses
        // the one it already holds.
        if (_texture) _texture->retain();
    }
    // In node space, one pixel to a unit, around the ink rather than the content box; draw takes
    // its corners from here.
    _textureRect = Rect(static_cast<float>(left), static_cast<float>(bottom), static_cast<float>(width),
                        static_cast<float>(height));
}

Rect Label::getTextBlockRect() const {
    // The widest line starts furthest left; its aligned x is the block's edge.
    float left = 0.f;
    for (size_t i = 0; i < _layout.lines.size(); ++i) {
        left = i == 0 ? _layout.lines[i].x : std::min(left, _layout.lines[i].x);
    }
    // _blockOrigin is the upper left corner, so the rectangle's lower edge lies one block height
    // beneath it.
    return Rect(_blockOrigin.x + left, _blockOrigin.y - _layout.height, _layout.width, _layout.height);
}

// Null when there is nothing to draw. The reference stays with the label, and a later rendering
// may release the texture.
Texture2D* Label::getTextTexture() {
    if (_textureDirty) _renderTexture();
    return _texture;
}

void Label::draw(Renderer& renderer, const Affine& transform, uint32_t /*flags*/) {
    Texture2D* texture = getTextTexture();
    if (!texture) return;
    const uint8_t opacity = _displayedOpacity;
    // The picture is premultiplied, so the tint must be too: white at opacity 128 becomes 128 in
    // all four channels, which fades colour and alpha together.
    const Color4B tint(scale255(_displayedColor.r, opacity), scale255(_displayedColor.g, opacity),
                       scale255(_displayedColor.b, opacity), opacity);
    const Rect& r = _textureRect;
    // Picture rows run top to bottom: texture v = 0 is the top edge.
    const Vec2 corners[4] = {{r.getMinX(), r.getMinY()}, {r.getMaxX(), r.getMinY()},
                             {r.getMinX(), r.getMaxY()}, {r.getMaxX(), r.getMaxY()}};
    const Vec2 uvs[4] = {{0.f, 1.f}, {1.f, 1.f}, {0.f, 0.f}, {1.f, 0.f}};
    for (int i = 0; i < 4; ++i) _quad[i] = Vertex{transform.apply(corners[i]), tint, uvs[i]};

    TrianglesCommand command;
    command.texture = texture;
    command.blend = BlendFunc::ALPHA_PREMULTIPLIED;
    // The command carries pointers, so the vertices sit in the member _quad and the indices in a
    // constant, both of which outlast this call.
    command.vertices = _quad;
    command.vertexCount = 4;
    command.indices = kQuadIndices;
    command.indexCount = 6;
    command.globalZ = _globalZOrder;
    renderer.addTriangles(command);
}

}  // namespace engine
