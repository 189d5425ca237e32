/*
 * Splits text at line feeds, wraps each paragraph to the width limit, then walks every line again
 * to place its glyphs. Wrapping yields views into the caller's text rather than copies. Measuring
 * and placing advance the pen by the same rule, kerning then advance with no left neighbour at the
 * line start, so the two must be changed together or widths and positions drift apart. Alignment
 * comes last, as it may depend on the widest line.
 */
#include "engine/render/font/TextLayout.h"

#include <algorithm>

#include "engine/render/font/FontFace.h"

namespace engine {

namespace {

using Span = std::u32string_view;

/// Width of a run: pen advance, or the ink's right edge where that reaches farther.
float measure(FontFace& font, Span run) {
    float pen = 0.f;
    float extent = 0.f;
    uint32_t previous = 0;
    for (char32_t c : run) {
        const GlyphMetrics& g = font.getGlyph(c);
        pen += font.getKerning(previous, g.glyphIndex);
        // Ink can reach past the advance: with the pen at 10, bearing 1, width 12 and advance 11,
        // the ink ends at 23 but the pen at 21, so the run measures 23.
        if (g.width > 0.f) extent = std::max(extent, pen + g.bearingX + g.width);
        pen += g.advance;
        previous = g.glyphIndex;
    }
    return std::max(pen, extent);
}

size_t trimmedEnd(Span run) {
    size_t end = run.size();
    while (end > 0 && isBreakingBlank(run[end - 1])) --end;
    return end;
}

/// Splits one paragraph (no line feeds) into lines no wider than maxWidth.
void wrapParagraph(FontFace& font, Span paragraph, float maxWidth, std::vector<Span>& lines) {
    if (maxWidth <= 0.f) {
        lines.push_back(paragraph);
        return;
    }
    size_t start = 0;
    while (true) {
        const Span rest = paragraph.substr(start);
        size_t end = 0;       // the line is rest[0, end)
        size_t nextStart = rest.size();
        bool broke = false;
        for (size_t i = 0; i < rest.size(); ++i) {
            if (isBreakingBlank(rest[i])) continue;  // blanks never overflow a line on their own
            // The whole prefix is measured again each time, so kerning and overhanging ink count
            // towards the limit.
            if (measure(font, rest.substr(0, i + 1)) <= maxWidth) continue;
            // rest[i] does not fit: break at the last blank before it, else before it.
            // A line keeps at least one visible character, so wrapping always advances.
            size_t blank = i;
            while (blank > 0 && !isBreakingBlank(rest[blank - 1])) --blank;
            // If "ab cd" fits only up to "ab c", the scan stops at d with blank = 3; the line ends
            // at 2, without the blank, and the next starts at c. A run of leading blanks alone is
            // not accepted as a line.
            if (blank > 0 && trimmedEnd(rest.substr(0, blank)) > 0) {
                end = trimmedEnd(rest.substr(0, blank));
                nextStart = blank;
            } else if (trimmedEnd(rest.substr(0, i)) > 0) {
                // No usable blank, so the word itself is split: "abcd" with room for three gives
                // "abc" and then "d".
                end = i;
                nextStart = i;
            } else {
                // This is the line's first visible character and is too wide by itself. It is
                // kept, and the next visible character that does not fit causes the break.
                continue;
            }
            broke = true;
            break;
        }
        if (!broke) {
            lines.push_back(rest);
            return;
        }
        lines.push_back(rest.substr(0, end));
        start += nextStart;
        while (start < paragraph.size() && isBreakingBlank(paragraph[start])) ++start;
        if (start >= paragraph.size()) return;
    }
}

}  // namespace

bool isBreakingBlank(char32_t c) { return c == U' ' || c == U'\t'; }

TextLayout layoutText(FontFace& font, const std::u32string& text, const TextLayoutOptions& options) {
    TextLayout layout;
    layout.lineHeight = options.lineHeight > 0.f ? options.lineHeight : font.getLineHeight();
    if (text.empty()) return layout;

    std::vector<Span> lineSpans;
    const Span all(text);
    size_t paragraphStart = 0;
    while (true) {
        // Empty paragraphs still produce a line, so "a\n" gives two lines, the second without
        // glyphs. A carriage return before the feed is removed.
        const size_t feed = all.find(U'\n', paragraphStart);
        Span paragraph = all.substr(paragraphStart, feed == Span::npos ? Span::npos : feed - paragraphStart);
        if (!paragraph.empty() && paragraph.back() == U'\r') paragraph.remove_suffix(1);
        wrapParagraph(font, paragraph, options.maxLineWidth, lineSpans);
        if (feed == Span::npos) break;
        paragraphStart = feed + 1;
    }

    const float inkBox = font.getAscender() - font.getDescender();
    // Half of the spare height goes above the ascender. With line height 50, ascender 30 and
    // descender -10, the baseline lies 35 below the line's top, so the second line's baseline is
    // -85.
    const float baselineInLine = (layout.lineHeight - inkBox) * 0.5f + font.getAscender();
    for (size_t i = 0; i < lineSpans.size(); ++i) {
        const Span span = lineSpans[i];
        TextLine line;
        line.firstGlyph = layout.glyphs.size();
        line.width = measure(font, span);
        const float baseline = -(static_cast<float>(i) * layout.lineHeight + baselineInLine);
        float pen = 0.f;
        uint32_t previous = 0;
        for (char32_t c : span) {
            const GlyphMetrics& g = font.getGlyph(c);
            pen += font.getKerning(previous, g.glyphIndex);
            if (!isBreakingBlank(c)) layout.glyphs.push_back({c, pen, baseline});
            pen += g.advance;
            previous = g.glyphIndex;
        }
        line.glyphCount = layout.glyphs.size() - line.firstGlyph;
        layout.width = std::max(layout.width, line.width);
        layout.lines.push_back(line);
    }
    layout.height = static_cast<float>(layout.lines.size()) * layout.lineHeight;

    const float alignWidth = options.alignWidth > 0.f ? options.alignWidth : layout.width;
    const float share = options.hAlignment == TextHAlignment::CENTER  ? 0.5f
                        : options.hAlignment == TextHAlignment::RIGHT ? 1.f
                                                                      : 0.f;
    for (TextLine& line : layout.lines) {
        line.x = (alignWidth - line.width) * share;
        for (size_t g = 0; g < line.glyphCount; ++g) layout.glyphs[line.firstGlyph + g].x += line.x;
    }
    return layout;
}

}  // namespace engine
