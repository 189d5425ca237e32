#pragma once
// A text node in a TrueType/OpenType font, laid out with FreeType metrics.
//
//   auto* title = Label::createWithTTF("Wähle eine Kategorie", "fonts/gamefont.otf", 48.f,
//                                      Size(600.f, 0.f), TextHAlignment::CENTER);
//
// Content size: the real size of the text (widest line × lines × line height,
// grown by the outline on every side), or the box size on the axes where
// dimensions are set (0 = that axis follows the text). Text wraps at blanks to
// the box width (or to the maximum line width when no box width is set); a
// word wider than that breaks between characters; "\n" always starts a line.
// Inside a box the text block is aligned horizontally and vertically; text
// taller than the box overflows it (it is not clipped), unless the label
// shrinks to fit (setShrinkToFit): then it is laid out and drawn in a smaller
// font, in whole-pixel steps down to half its size, until it fits the box.
//
// Colour: glyphs are drawn in the text colour (default white, alpha included)
// over the outline colour; the node's displayed colour and opacity tint both.
//
// Anchor: the middle by default, like every label of the game.
//
// A missing font file is a warning: the label keeps an estimated size from the
// font size and draws nothing. Layout happens immediately on every change;
// the glyph picture (the ink's bounds only) is rendered into one texture per
// label on the next draw. Faces are cached by font file name and size (see
// FontFace), so a changed asset root needs FontFace::clearCache().

#include <cstdint>
#include <string>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/font/TextLayout.h"

namespace engine {

class FontFace;
class Texture2D;

class Label : public Node {
public:
    /// An empty label without a font; set one with setFont().
    static Label* create();
    static Label* create(const std::string& text, const std::string& fontFile, float fontSize);
    /// dimensions: box size in pixels, 0 on an axis = follow the text.
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);

    bool init() override;
    bool initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                     const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);
    ~Label() override;

    std::string getTypeName() const override { return "Label"; }
    /// The text, for tree dumps.
    std::string getDescription() const override { return _text; }

    // --- text and font ------------------------------------------------------
    /// UTF-8; malformed bytes show as the replacement character.
    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    /// Font file (through the asset root) and size in pixels (> 0).
    void setFont(const std::string& fontFile, float fontSize);
    void setFontSize(float fontSize);
    const std::string& getFontFile() const { return _fontFile; }
    float getFontSize() const { return _fontSize; }
    /// False when the font file could not be loaded (the label draws nothing).
    bool isFontLoaded() const { return _font != nullptr; }

    // --- box and wrapping ---------------------------------------------------
    void setDimensions(float width, float height);
    void setDimensions(const Size& dimensions) { setDimensions(dimensions.width, dimensions.height); }
    const Size& getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    void setHeight(float height) { setDimensions(_dimensions.width, height); }
    /// Wrap width when no box width is set; 0 (default) = no wrapping.
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return _maxLineWidth; }

    /// Default false. With a box height set, text taller than the box is laid
    /// out in the largest whole-pixel font size (down to half the font size)
    /// that fits; getFontSize() stays the size asked for.
    void setShrinkToFit(bool shrink);
    bool isShrinkToFit() const { return _shrinkToFit; }
    /// The font size the text is laid out and drawn in (below getFontSize() only while shrunk).
    float getShownFontSize() const { return _shownFontSize; }

    void setAlignment(TextHAlignment hAlignment);
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }

    /// Baseline-to-baseline distance in pixels; 0 restores the font's own.
    void setLineHeight(float lineHeight);
    /// The line height in use (the font's own unless set).
    float getLineHeight() const;
    /// The font's own line height (an estimate from the size without a font).
    float getDefaultLineHeight() const;

    /// Lines after wrapping (0 for empty text).
    int getLineCount() const { return _lineCount; }
    int getStringNumLines() const { return _lineCount; }

    // --- colour and outline -------------------------------------------------
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    /// An outline of outlineSize pixels (> 0) around every glyph.
    void enableOutline(const Color4B& color, float outlineSize = 1.f);
    void disableOutline();
    float getOutlineSize() const { return _outlineSize; }
    const Color4B& getOutlineColor() const { return _outlineColor; }

    // --- drawing ------------------------------------------------------------
    void draw(Renderer& renderer, const Affine& transform, uint32_t flags) override;
    /// The glyph picture, rendered now if needed; null when there is nothing
    /// to draw (empty text, blanks only, no font). Its rectangle in node space,
    /// the bounds of the ink, is getTextureRect().
    Texture2D* getTextTexture();
    const Rect& getTextureRect() const { return _textureRect; }
    /// The layout; glyph and line positions are relative to the text block's top-left.
    const TextLayout& getLayout() const { return _layout; }
    /// The text block (widest line × lines × line height) in node space, after alignment.
    Rect getTextBlockRect() const;

protected:
    Label();

private:
    void _updateLayout();
    /// Lays the text out in face; returns its size with the outline (zero for no lines).
    Size _layoutIn(FontFace& face, float lineHeight);
    void _setShownFont(FontFace* face, float size);
    void _renderTexture();

    std::string _text;
    std::u32string _codePoints;
    std::string _fontFile;
    float _fontSize = 0.f;
    FontFace* _font = nullptr;       // retained; shared through the font cache
    FontFace* _shownFont = nullptr;  // retained; _font unless shrunk to fit
    float _shownFontSize = 0.f;
    bool _shrinkToFit = false;

    Size _dimensions;
    float _maxLineWidth = 0.f;
    float _lineHeight = 0.f;  // 0: the font's
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;

    Color4B _textColor = Color4B::WHITE;
    Color4B _outlineColor = Color4B::BLACK;
    float _outlineSize = 0.f;

    TextLayout _layout;
    Vec2 _blockOrigin;  // node-space top-left of the text block
    int _lineCount = 0;

    Texture2D* _texture = nullptr;  // retained
    Rect _textureRect;
    bool _textureDirty = true;
    Vertex _quad[4];
};

}  // namespace engine
