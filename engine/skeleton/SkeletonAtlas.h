#pragma once
// The texture atlas of a skeleton: the common libgdx text format, one or more
// pages per file. See SkeletonData.h for the format note.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/render/Texture2D.h"

namespace engine {


struct AtlasPage {
    std::string name;  // file name as written in the atlas ("Baby.png")
    std::string path;  // resolved against the atlas folder ("avatar/BABY/Baby.png")
    int width = 0;     // from "size:"; 0 when the line is missing (the texture's size is used)
    int height = 0;
    RefPtr<Texture2D> texture;  // null until loadTextures()
};

struct AtlasRegion {
    std::string name;
    int page = 0;
    /// Packed rectangle in page pixels, top-left origin (y down), as stored in the page:
    /// for a rotated region the stored rectangle is height × width.
    int x = 0, y = 0;
    /// Size of the packed picture before rotation.
    int width = 0, height = 0;
    /// Size of the picture before whitespace was stripped, and where the packed part
    /// sits inside it (from its lower-left corner).
    int originalWidth = 0, originalHeight = 0;
    int offsetX = 0, offsetY = 0;
    /// Stored turned by 90 degrees counter-clockwise.
    bool rotate = false;
};

class SkeletonAtlas {
public:
    /// Parses atlas text; pages are resolved against folder ("" = as written).
    /// Lines it does not understand are logged and skipped. source names the file in logs.
    bool parse(const std::string& text, const std::string& folder, const std::string& source);

    /// Loads every page through the texture cache (a missing page shows the placeholder).
    void loadTextures();

    const std::vector<AtlasPage>& getPages() const { return _pages; }
    const std::vector<AtlasRegion>& getRegions() const { return _regions; }
    /// Region index by name, or −1.
    int findRegion(const std::string& name) const;

    /// Width and height of a page in pixels: the "size:" line, else the texture, else 1.
    float getPageWidth(int page) const;
    float getPageHeight(int page) const;

private:
    std::vector<AtlasPage> _pages;
    std::vector<AtlasRegion> _regions;
    std::unordered_map<std::string, int> _regionByName;
};

}  // namespace engine
