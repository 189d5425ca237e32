/*
 * Reads atlas text into pages and regions, then answers lookups by region name and page size.
 * parse() goes line by line: a blank line ends a page, a line without a colon names a page or
 * region, and a key with a value describes the one opened last. Loading textures is a separate
 * step that works on the pages parse() produced. A page without a size line takes its size from
 * its texture, so loadTextures() must run before such a size is asked for. Parsing again discards
 * pages, textures and regions, so earlier indices no longer hold.
 */
#include "engine/skeleton/SkeletonAtlas.h"

#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {

namespace {

// Carriage returns count as blanks because std::getline cuts only at the newline; in a file with
// CRLF endings an empty line would otherwise not look empty.
std::string trim(const std::string& s) {
    size_t b = 0;
    size_t e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

/// Comma-separated integers; false when the count differs or a field is not a number.
bool parseInts(const std::string& value, int* out, size_t count) {
    std::stringstream ss(value);
    std::string field;
    size_t n = 0;
    while (std::getline(ss, field, ',')) {
        // Refuses a surplus field before it could be written past the end of out.
        if (n == count) return false;
        const std::string t = trim(field);
        char* end = nullptr;
        const long v = std::strtol(t.c_str(), &end, 10);
        // The whole field must be consumed: "12a" stops at the 'a' and fails. Fields before a bad
        // one are already in out, so callers use the values only on success.
        if (t.empty() || *end != '\0') return false;
        out[n++] = int(v);
    }
    return n == count;
}

}  // namespace

bool SkeletonAtlas::parse(const std::string& text, const std::string& folder, const std::string& source) {
    _pages.clear();
    _regions.clear();
    _regionByName.clear();

    std::stringstream in(text);
    std::string raw;
    // Starts true so that the first name is taken as a page even without a blank line before it.
    bool expectPage = true;
    int lineNumber = 0;
    AtlasRegion* region = nullptr;
    while (std::getline(in, raw)) {
        ++lineNumber;
        const std::string line = trim(raw);
        if (line.empty()) {
            expectPage = true;
            region = nullptr;
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (expectPage || _pages.empty()) {
                AtlasPage page;
                page.name = line;
                // With folder "avatar/BABY", the line "Baby.png" gives "avatar/BABY/Baby.png".
                page.path = folder.empty() ? line : folder + "/" + line;
                _pages.push_back(std::move(page));
                expectPage = false;
                region = nullptr;
            } else {
                AtlasRegion r;
                r.name = line;
                r.page = int(_pages.size()) - 1;
                _regions.push_back(std::move(r));
                // push_back may move the vector's elements, so the pointer is taken again after
                // each one; the previous pointer must not be used past this point.
                region = &_regions.back();
            }
            continue;
        }
        const std::string key = trim(line.substr(0, colon));
        const std::string value = trim(line.substr(colon + 1));
        int v[4] = {0, 0, 0, 0};
        bool ok = true;
        // With no region open, the key belongs to the page. After "Baby.png", "size: 512,256",
        // "head", "size: 30,40", the page is 512×256 and the region 30×40.
        if (!region) {
            if (_pages.empty()) {
                ok = false;
            } else if (key == "size") {
                // Zero is refused because a stored 0 means that the size is missing.
                ok = parseInts(value, v, 2) && v[0] > 0 && v[1] > 0;
                if (ok) {
                    _pages.back().width = v[0];
                    _pages.back().height = v[1];
                }
            }
            // format, filter, repeat, pma, scale: the texture cache decides these.
        } else if (key == "rotate") {
            // Only unrotated and quarter-turn regions can be represented; another angle, such as
            // 180, is logged and the flag keeps its value.
            if (value == "true" || value == "90") region->rotate = true;
            else if (value == "false" || value == "0") region->rotate = false;
            else ok = false;
        } else if (key == "xy") {
            ok = parseInts(value, v, 2);
            if (ok) region->x = v[0], region->y = v[1];
        } else if (key == "size") {
            ok = parseInts(value, v, 2) && v[0] >= 0 && v[1] >= 0;
            if (ok) region->width = v[0], region->height = v[1];
        } else if (key == "bounds") {
            // Combines "xy" and "size": "2,4,30,40" is position (2, 4) and size 30×40. Nothing is
            // stored unless all four numbers are accepted.
            ok = parseInts(value, v, 4) && v[2] >= 0 && v[3] >= 0;
            if (ok) region->x = v[0], region->y = v[1], region->width = v[2], region->height = v[3];
        } else if (key == "orig") {
            ok = parseInts(value, v, 2) && v[0] >= 0 && v[1] >= 0;
            if (ok) region->originalWidth = v[0], region->originalHeight = v[1];
        } else if (key == "offset") {
            ok = parseInts(value, v, 2);
            if (ok) region->offsetX = v[0], region->offsetY = v[1];
        } else if (key == "offsets") {
            // Combines "offset" and "orig", with the offset first and the original size after it.
            ok = parseInts(value, v, 4) && v[2] >= 0 && v[3] >= 0;
            if (ok) {
                region->offsetX = v[0], region->offsetY = v[1];
                region->originalWidth = v[2], region->originalHeight = v[3];
            }
        }
        // index, split, pad: nine-slice and sequence data a region attachment does not use.
        if (!ok) VQ_WARN("Skeleton atlas '%s' line %d: cannot read '%s'; skipped.", source.c_str(), lineNumber, line.c_str());
    }

    for (size_t i = 0; i < _regions.size(); ++i) {
        AtlasRegion& r = _regions[i];
        // Done after reading because the lines of a region may come in any order. A 30×40 region
        // without an original size was not stripped, so its original size becomes 30×40 too.
        if (r.originalWidth == 0 && r.originalHeight == 0) {
            r.originalWidth = r.width;
            r.originalHeight = r.height;
        }
        // emplace() keeps an existing entry, so a later duplicate stays in _regions but is
        // reachable only by index.
        if (!_regionByName.emplace(r.name, int(i)).second)
            VQ_WARN("Skeleton atlas '%s': region '%s' appears twice; the first one is used.", source.c_str(),
                    r.name.c_str());
    }
    if (_pages.empty()) {
        VQ_WARN("Skeleton atlas '%s' has no pages.", source.c_str());
        return false;
    }
    return true;
}

void SkeletonAtlas::loadTextures() {
    for (AtlasPage& page : _pages) {
        // Pages that already hold a texture are skipped, so calling this again is harmless.
        if (!page.texture) page.texture = TextureCache::getInstance().addImage(page.path);
    }
}

int SkeletonAtlas::findRegion(const std::string& name) const {
    const auto it = _regionByName.find(name);
    return it == _regionByName.end() ? -1 : it->second;
}

float SkeletonAtlas::getPageWidth(int page) const {
    if (page < 0 || page >= int(_pages.size())) return 1.f;
    const AtlasPage& p = _pages[size_t(page)];
    // The size line wins over the texture because region rectangles are measured in its units: x =
    // 128 on a 512-wide page is a quarter across, even if the image loaded is 256 wide.
    if (p.width > 0) return float(p.width);
    if (p.texture && p.texture->getPixelsWide() > 0) return float(p.texture->getPixelsWide());
    return 1.f;
}

float SkeletonAtlas::getPageHeight(int page) const {
    if (page < 0 || page >= int(_pages.size())) return 1.f;
    const AtlasPage& p = _pages[size_t(page)];
    if (p.height > 0) return float(p.height);
    if (p.texture && p.texture->getPixelsHigh() > 0) return float(p.texture->getPixelsHigh());
    // As with the width, the result is at least 1 even for a bad page index, so callers can divide
    // by it.
    return 1.f;
}

}  // namespace engine
