#pragma once
// One TrueType/OpenType font file opened at one pixel size, through FreeType.
//
// Sizes are in frame pixels (a font size of 40 gives an em of 40 pixels) and
// may be fractional. Metrics are read on the CPU, so layout works the same
// with the GL renderer, offscreen or with the null renderer.
//
// Faces are shared: FontFace::get() returns the cached face for a font file
// and size; the file's bytes are read once (through the asset search rules)
// and shared by every size of it. The cache keeps faces for the life of the process (the
// game uses one font at a few dozen sizes); clearCache() drops them for tests.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

/// Metrics of one glyph in pixels; y grows upwards from the baseline.
struct GlyphMetrics {
    uint32_t glyphIndex = 0;  // 0: the font has no glyph for the code point
    float advance = 0.f;      // pen advance to the next glyph
    float bearingX = 0.f;     // left edge of the ink relative to the pen
    float bearingY = 0.f;     // top edge of the ink above the baseline
    float width = 0.f;        // ink size
    float height = 0.f;
};

/// An 8-bit coverage bitmap of a glyph (or of its outline ring).
struct GlyphBitmap {
    int width = 0;
    int height = 0;
    int left = 0;  // pixels from the pen to the bitmap's left column
    int top = 0;   // pixels from the baseline up to the bitmap's top row
    std::vector<uint8_t> coverage;  // rows top to bottom, width bytes each
};

class FontFace : public Ref {
public:
    /// The shared face of a font file at a pixel size, or null (a warning) when
    /// the file is missing or not a font. The path goes through the asset root.
    /// A file that failed is remembered: later requests return null at once,
    /// without looking for it or warning again.
    static FontFace* get(const std::string& fontFile, float pixelSize);
    /// Forgets every cached face (faces still referenced elsewhere live on) and
    /// every remembered failure.
    static void clearCache();

    ~FontFace() override;

    const std::string& getPath() const { return _path; }
    float getPixelSize() const { return _pixelSize; }

    /// Distance from the baseline up to the highest ink of the font (positive).
    float getAscender() const { return _ascender; }
    /// Distance from the baseline down to the lowest ink (negative).
    float getDescender() const { return _descender; }
    /// The font's own baseline-to-baseline distance.
    float getLineHeight() const { return _lineHeight; }

    bool hasGlyph(char32_t codePoint) const;
    /// Metrics of a code point; a missing glyph gives the font's fallback glyph.
    const GlyphMetrics& getGlyph(char32_t codePoint);
    /// Horizontal kerning between two glyph indices (0 when the font has none).
    float getKerning(uint32_t leftGlyph, uint32_t rightGlyph) const;
    /// Coverage of the glyph; with outlineSize > 0, the glyph grown by a stroke
    /// of that many pixels (the outline ring drawn under the glyph). Cached.
    const GlyphBitmap& getBitmap(char32_t codePoint, float outlineSize = 0.f);

private:
    FontFace() = default;
    /// unreadable: set when the file itself is no usable font (whatever the size).
    bool init(const std::string& fontFile, std::shared_ptr<const std::vector<uint8_t>> bytes, float pixelSize,
              bool& unreadable);
    GlyphBitmap renderBitmap(uint32_t glyphIndex, float outlineSize) const;

    std::string _path;
    float _pixelSize = 0.f;
    float _ascender = 0.f;
    float _descender = 0.f;
    float _lineHeight = 0.f;
    bool _hasKerning = false;
    std::shared_ptr<const std::vector<uint8_t>> _bytes;  // FreeType reads the face from here
    void* _face = nullptr;  // FT_Face; kept opaque so users need no FreeType headers
    std::map<char32_t, GlyphMetrics> _glyphs;
    std::map<std::pair<char32_t, int>, GlyphBitmap> _bitmaps;  // key: code point, outline in 1/64 px
};

}  // namespace engine
