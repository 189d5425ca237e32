#pragma once
// Breaks text into lines and places its glyphs, from FreeType metrics only.
//
// Coordinates of a layout: x from the left edge of the text block, y upwards
// from the block's top edge (so baselines are negative). Every line takes
// lineHeight; the font's ascender-to-descender box sits centred in it.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class FontFace;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

struct TextLayoutOptions {
    /// Lines wrap to stay within this width (pixels); 0 = no wrapping.
    float maxLineWidth = 0.f;
    /// Baseline-to-baseline distance; 0 = the font's own line height.
    float lineHeight = 0.f;
    TextHAlignment hAlignment = TextHAlignment::LEFT;
    /// Width lines are aligned within; 0 = the widest line.
    float alignWidth = 0.f;
};

struct PlacedGlyph {
    char32_t codePoint = 0;
    float x = 0.f;         // pen position
    float baseline = 0.f;  // y of the baseline (negative, see above)
};

struct TextLine {
    size_t firstGlyph = 0;
    size_t glyphCount = 0;
    float width = 0.f;  // from the pen start to the farther of pen end and ink end
    float x = 0.f;      // left edge after alignment
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  // blanks are left out; they only move the pen
    std::vector<TextLine> lines;
    float width = 0.f;   // widest line
    float height = 0.f;  // lines × lineHeight
    float lineHeight = 0.f;
};

/// Lays out UTF-32 text: "\n" starts a line; with a maximum width, lines break
/// at blanks (the blanks at a break are dropped) and a word wider than the
/// maximum breaks between characters. Empty text has no lines.
TextLayout layoutText(FontFace& font, const std::u32string& text, const TextLayoutOptions& options);

/// True for the characters a line may break at (space and tab; not U+00A0).
bool isBreakingBlank(char32_t c);

}  // namespace engine
