/*
 * Opens fonts through FreeType and turns code points into metrics, kerning and coverage bitmaps.
 * `FontFace::get` looks up a face by file and size, borrows the file's bytes from another cached
 * size if there is one, and otherwise reads them. Each face then fills its own glyph and bitmap
 * maps on demand, with getBitmap going through getGlyph for the glyph index. The library, the face
 * cache and the list of failed files are process-wide and take no lock, so calls belong on one
 * thread.
 */
#include "engine/render/font/FontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>

#include "engine/base/Log.h"
#include "engine/render/AssetData.h"

namespace engine {

namespace {

// FreeType's 26.6 fixed-point numbers count 1/64 pixel: a value of 96 is 1.5 pixels.
constexpr float kFixed26_6 = 64.f;

float fromFixed(FT_Pos value) { return static_cast<float>(value) / kFixed26_6; }

// The lambda runs once, on the first call; a failed start leaves null for good, and FontFace::init
// then refuses each face.
FT_Library library() {
    // One library for the process; FreeType calls stay on the main thread.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            VQ_ERROR("FreeType could not be initialised; labels will draw nothing.");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}

using CacheKey = std::pair<std::string, long>;

std::map<CacheKey, RefPtr<FontFace>>& cache() {
    static std::map<CacheKey, RefPtr<FontFace>> faces;
    return faces;
}

/// Font files that are missing or no font: every label asks again, and the
/// answer will not change until the asset root does.
std::set<std::string>& failedFiles() {
    static std::set<std::string> files;
    return files;
}

FT_Face asFace(void* face) { return static_cast<FT_Face>(face); }

// The coverage is zeroed at full size first, so a bitmap that is not 8-bit grey comes out blank
// but with valid dimensions.
void copyBitmap(const FT_Bitmap& bitmap, int left, int top, GlyphBitmap& out) {
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.left = left;
    out.top = top;
    out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || !bitmap.buffer) return;
    for (int row = 0; row < out.height; ++row) {
        // Rows are pitch bytes apart in FreeType's buffer, which may be more than the width, so
        // they are copied one by one into tightly packed rows.
        const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
        std::memcpy(out.coverage.data() + static_cast<size_t>(row) * out.width, src, out.width);
    }
}

}  // namespace

FontFace* FontFace::get(const std::string& fontFile, float pixelSize) {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    VQ_FAIL_COND_V_MSG(!(pixelSize > 0.f), nullptr, "Font size %g of '%s' must be positive.",
                       static_cast<double>(pixelSize), fontFile.c_str());
    // Sizes are compared in 1/64 pixel: 12.5 and 12.504 both round to 800 and share one face.
    const CacheKey key{fontFile, std::lround(pixelSize * kFixed26_6)};
    auto& faces = cache();
    auto it = faces.find(key);
    if (it != faces.end()) return it->second.get();
    if (failedFiles().count(fontFile) != 0) return nullptr;

    std::shared_ptr<const std::vector<uint8_t>> bytes;
    // Any cached size of the same file can lend its bytes; the shared pointer keeps them alive
    // even if that face goes first.
    for (const auto& [otherKey, other] : faces) {
        if (otherKey.first == fontFile) {
            bytes = other->_bytes;
            break;
        }
    }
    if (!bytes) {
        auto loaded = std::make_shared<std::vector<uint8_t>>();
        if (!readAssetBytes(fontFile, *loaded)) {
            VQ_WARN("Font '%s' is missing; its labels draw nothing.", fontFile.c_str());
            failedFiles().insert(fontFile);
            return nullptr;
        }
        bytes = std::move(loaded);
    }

    FontFace* face = new (std::nothrow) FontFace();
    bool unreadable = false;
    if (!face || !face->init(fontFile, std::move(bytes), pixelSize, unreadable)) {
        // A file FreeType cannot read fails at every size; a size it refuses may be a one-off.
        if (unreadable) failedFiles().insert(fontFile);
        // Nobody else has seen this face yet, so it is deleted directly; the destructor closes the
        // FreeType face if init got that far.
        delete face;
        return nullptr;
    }
    faces.emplace(key, face);
    face->release();  // the cache's RefPtr holds the only reference
    return face;
}

void FontFace::clearCache() {
    cache().clear();
    failedFiles().clear();
}

FontFace::~FontFace() {
    // The destructor body runs before members are destroyed, so the FreeType face is closed while
    // `_bytes` still exists.
    if (_face) FT_Done_Face(asFace(_face));
}

bool FontFace::init(const std::string& fontFile, std::shared_ptr<const std::vector<uint8_t>> bytes,
                    float pixelSize, bool& unreadable) {
    FT_Library lib = library();
    // The file is not to blame here, so unreadable stays false and the path is not remembered as
    // failed.
    if (!lib) return false;
    // FreeType does not copy a memory font, so the bytes are stored in the member before the face
    // is opened on them and must outlive it.
    _bytes = std::move(bytes);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(lib, _bytes->data(), static_cast<FT_Long>(_bytes->size()), 0, &face) != 0) {
        VQ_WARN("Font '%s' is not a font FreeType can read; its labels draw nothing.", fontFile.c_str());
        unreadable = true;
        return false;
    }
    // Stored before the remaining checks, so that a later failure still closes it through the
    // destructor.
    _face = face;
    if (!FT_IS_SCALABLE(face)) {
        VQ_WARN("Font '%s' has no outlines; only scalable fonts are supported.", fontFile.c_str());
        unreadable = true;
        return false;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // 72 dpi makes one point one pixel, so the char size is the pixel size.
    const FT_F26Dot6 charSize = static_cast<FT_F26Dot6>(std::lround(pixelSize * kFixed26_6));
    if (FT_Set_Char_Size(face, 0, charSize, 72, 72) != 0) {
        VQ_WARN("Font '%s' cannot be sized to %g px.", fontFile.c_str(), static_cast<double>(pixelSize));
        // unreadable is left false: the same file may work at another size, so get() keeps trying
        // it.
        return false;
    }
    _path = fontFile;
    _pixelSize = pixelSize;
    const FT_Size_Metrics& m = face->size->metrics;
    _ascender = fromFixed(m.ascender);
    _descender = fromFixed(m.descender);
    _lineHeight = fromFixed(m.height);
    // A font without a usable line height gets its full vertical extent; the descender is
    // negative, so 30 and -10 give 40.
    if (_lineHeight <= 0.f) _lineHeight = _ascender - _descender;
    _hasKerning = FT_HAS_KERNING(face);
    return true;
}

bool FontFace::hasGlyph(char32_t codePoint) const {
    return FT_Get_Char_Index(asFace(_face), codePoint) != 0;
}

// The returned reference stays valid while the face lives, because std::map does not move its
// entries. A glyph that fails to load is cached too, with zero metrics, and is not tried again.
const GlyphMetrics& FontFace::getGlyph(char32_t codePoint) {
    auto it = _glyphs.find(codePoint);
    if (it != _glyphs.end()) return it->second;
    GlyphMetrics g;
    FT_Face face = asFace(_face);
    g.glyphIndex = FT_Get_Char_Index(face, codePoint);
    // Unhinted metrics keep widths proportional to the size, so layout scales smoothly.
    if (FT_Load_Glyph(face, g.glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
        const FT_Glyph_Metrics& gm = face->glyph->metrics;
        g.advance = fromFixed(face->glyph->advance.x);
        g.bearingX = fromFixed(gm.horiBearingX);
        g.bearingY = fromFixed(gm.horiBearingY);
        g.width = fromFixed(gm.width);
        g.height = fromFixed(gm.height);
    }
    return _glyphs.emplace(codePoint, g).first->second;
}

// Takes glyph indices from GlyphMetrics, not code points. Index 0 stands for a missing glyph,
// which has no kerning.
float FontFace::getKerning(uint32_t leftGlyph, uint32_t rightGlyph) const {
    if (!_hasKerning || leftGlyph == 0 || rightGlyph == 0) return 0.f;
    FT_Vector delta{0, 0};
    // Unfitted kerning is not rounded to whole pixels, in keeping with the unhinted advances it is
    // added to.
    if (FT_Get_Kerning(asFace(_face), leftGlyph, rightGlyph, FT_KERNING_UNFITTED, &delta) != 0) return 0.f;
    return fromFixed(delta.x);
}

const GlyphBitmap& FontFace::getBitmap(char32_t codePoint, float outlineSize) {
    // The outline is rounded to 1/64 pixel so that it can serve as an exact key: 1.5 becomes 96,
    // and a negative size counts as 0.
    const int outline64 = static_cast<int>(std::lround(std::max(0.f, outlineSize) * kFixed26_6));
    const auto key = std::make_pair(codePoint, outline64);
    auto it = _bitmaps.find(key);
    if (it != _bitmaps.end()) return it->second;
    const uint32_t index = getGlyph(codePoint).glyphIndex;
    // Rendering uses the rounded size from the key, so the cached bitmap does not depend on which
    // caller came first.
    return _bitmaps.emplace(key, renderBitmap(index, outline64 / kFixed26_6)).first->second;
}

GlyphBitmap FontFace::renderBitmap(uint32_t glyphIndex, float outlineSize) const {
    GlyphBitmap out;
    FT_Face face = asFace(_face);
    if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) return out;

    FT_Glyph glyph = nullptr;
    // This takes a copy out of the face's glyph slot, which the next load overwrites; from here on
    // the copy must be freed.
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return out;
    if (outlineSize > 0.f && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(library(), &stroker) == 0) {
            // The stroker takes a radius, so an outline of 2 pixels is passed as 128 and grows the
            // shape by 2 pixels on each side.
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(std::lround(outlineSize * kFixed26_6)),
                           FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            // The outside border plus the glyph itself: a filled, grown shape.
            FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
            FT_Stroker_Done(stroker);
        }
    }
    // On success the outline glyph is destroyed and the pointer replaced by the bitmap glyph; on
    // failure it still names the outline. Either way one FT_Done_Glyph below frees what is left.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
        copyBitmap(bitmapGlyph->bitmap, bitmapGlyph->left, bitmapGlyph->top, out);
    }
    FT_Done_Glyph(glyph);
    return out;
}

}  // namespace engine
