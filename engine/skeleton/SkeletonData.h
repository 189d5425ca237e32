#pragma once
// Skeleton files: what our runtime reads.
//
// A skeleton named "avatar/BABY/Baby" is the pair "avatar/BABY/Baby.json" and
// "avatar/BABY/Baby.atlas"; atlas pages are found next to the atlas file.
//
// JSON (Spine-style; any other key is ignored):
//   {"skeleton": {"width": W, "height": H},          // layout size of the whole figure
//    "bones": [                                      // parents before children
//      {"name": "root"},
//      {"name": "body", "parent": "root", "x": 0, "y": 10, "rotation": 0,
//       "scaleX": 1, "scaleY": 1, "length": 50}],
//    "slots": [                                      // array order = draw order (first is at the back)
//      {"name": "body", "bone": "body", "attachment": "body", "color": "ffffffff"}],
//    "skins": [{"name": "default", "attachments": {
//      "body": {                                     // slot name
//        "body": {"x": 0, "y": 0, "rotation": 0, "scaleX": 1, "scaleY": 1,
//                 "width": 100, "height": 120, "path": "body"}}}}],
//    "animations": {"Idle": {
//      "bones": {"body": {
//        "rotate":    [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 5, "curve": "stepped"}],
//        "translate": [{"time": 0, "x": 0, "y": 0}],
//        "scale":     [{"time": 0, "x": 1, "y": 1}]}},
//      "slots": {"eye": {"attachment": [{"time": 0, "name": "eye_open"}, {"time": 0.1, "name": null}]}}}}}
//
// - Units: pixels and seconds; +y is up; rotations are degrees counter-clockwise.
// - Missing numbers take the usual defaults: x, y, rotation, time 0; scales 1;
//   colour "ffffffff" (rrggbbaa). A slot's "attachment" may be left out or null (empty).
// - Skins: only the "default" skin is read. The older object form
//   "skins": {"default": {slot: {attachment: {...}}}} is accepted too. Only region
//   attachments are drawn (a "type" other than "region" is skipped with a warning).
//   The atlas region is the attachment's "path", else its "name", else its key.
//   width/height are the size the picture is drawn at; x, y, rotation, scale place
//   its centre in the bone's space.
// - Timelines: bone rotate (added to the bone's rotation; angles interpolate as
//   written, so 0 -> 360 is one full turn), translate (added to the bone's position)
//   and scale (multiplies the bone's scale); slot attachment (a name, or null for
//   empty). Keys interpolate linearly to the next key unless "curve": "stepped";
//   bezier curves play linear. Keys before the first key leave the setup value.
//   An attachment key takes effect when the play head enters it, so an attachment
//   set from code stays until the animation's next key for that slot.
// - An animation lasts until its last key (of any timeline, including ones we do
//   not play, such as colour or events).
//
// Atlas (libgdx text format, several pages allowed, pages separated by an empty line):
//   Baby.png
//   size: 512,512
//   format: RGBA8888
//   filter: Linear,Linear
//   repeat: none
//   body
//     rotate: false
//     xy: 2, 2
//     size: 100, 120
//     orig: 100, 120
//     offset: 0, 0
//     index: -1
// xy is the top-left corner of the packed picture in the page; "rotate: true"
// means it is stored turned by 90 degrees counter-clockwise; orig/offset describe
// stripped whitespace (offset from the lower-left corner of the original).
//
// A missing or malformed JSON file gives an empty skeleton (no bones, size 0×0)
// that draws nothing; the error is logged. Broken pieces (a slot on an unknown
// bone, a timeline of an unknown bone) are skipped with a warning.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/skeleton/SkeletonAtlas.h"

namespace engine {

struct BoneData {
    std::string name;
    int parent = -1;  // index into bones, always smaller than this bone's own index
    float x = 0.f, y = 0.f;
    float rotation = 0.f;  // degrees, counter-clockwise
    float scaleX = 1.f, scaleY = 1.f;
    float length = 0.f;
};

struct SlotData {
    std::string name;
    int bone = 0;
    int attachment = -1;  // default attachment: index into attachments, −1 = empty
    Color4B color = Color4B::WHITE;
};

struct RegionAttachmentData {
    std::string name;
    int slot = 0;
    float x = 0.f, y = 0.f, rotation = 0.f, scaleX = 1.f, scaleY = 1.f;
    float width = 0.f, height = 0.f;
    int region = -1;  // atlas region, −1 when the atlas lacks it (draws nothing)
    int page = -1;
    /// Quad corners in the bone's space: bottom-left, bottom-right, top-left, top-right.
    Vec2 corners[4];
    /// Texture coordinates of the same corners (v = 0 is the page's top row).
    Vec2 uvs[4];
};

struct RotateKey {
    float time = 0.f;
    float angle = 0.f;
    bool stepped = false;
};

struct PairKey {
    float time = 0.f;
    float x = 0.f, y = 0.f;
    bool stepped = false;
};

struct AttachmentKey {
    float time = 0.f;
    int attachment = -1;  // −1 = empty
};

struct BoneTimeline {
    int bone = 0;
    std::vector<RotateKey> rotate;
    std::vector<PairKey> translate;
    std::vector<PairKey> scale;
};

struct AttachmentTimeline {
    int slot = 0;
    std::vector<AttachmentKey> keys;
};

struct AnimationData {
    std::string name;
    float duration = 0.f;
    std::vector<BoneTimeline> bones;
    std::vector<AttachmentTimeline> attachments;
};

/// Immutable skeleton data shared by every node showing the same file pair.
class SkeletonData : public Ref {
public:
    /// The data of a file pair, parsed on first use and shared while anyone holds it.
    /// Never null: a missing or malformed JSON file gives an empty skeleton (logged).
    static RefPtr<SkeletonData> loadFiles(const std::string& jsonPath, const std::string& atlasPath);
    /// Uncached, from text (tests and tools). atlasFolder resolves page files; pass
    /// loadTextures false to skip loading the pages.
    static RefPtr<SkeletonData> loadText(const std::string& jsonText, const std::string& atlasText,
                                         const std::string& atlasFolder, const std::string& source,
                                         bool loadTextures = true);
    /// Number of file pairs currently cached (alive).
    static size_t getCachedCount();
    /// The picture files of an atlas file's pages, as loadFiles would load them
    /// (for preloading; empty when the atlas is missing or has no pages).
    static std::vector<std::string> readAtlasPages(const std::string& atlasPath);

    ~SkeletonData() override;

    /// False for the empty fallback of a missing or malformed file.
    bool isValid() const { return _valid; }
    /// The JSON file (or the source name given to loadText), for log lines.
    const std::string& getSourceName() const { return _source; }
    /// The "skeleton" width and height, unscaled; 0×0 when missing.
    const Size& getSize() const { return _size; }

    const std::vector<BoneData>& getBones() const { return _bones; }
    const std::vector<SlotData>& getSlots() const { return _slots; }
    const std::vector<RegionAttachmentData>& getAttachments() const { return _attachments; }
    const std::vector<AnimationData>& getAnimations() const { return _animations; }
    const SkeletonAtlas& getAtlas() const { return _atlas; }

    int findBone(const std::string& name) const;
    int findSlot(const std::string& name) const;
    /// The attachment of this name in the slot's default skin, or −1.
    int findAttachment(int slot, const std::string& name) const;
    const AnimationData* findAnimation(const std::string& name) const;

private:
    SkeletonData() = default;
    bool _parseJson(const std::string& text);
    void _buildAttachmentGeometry();

    std::string _source;   // for logs
    std::string _cacheKey; // empty when not cached
    bool _valid = false;
    Size _size;
    std::vector<BoneData> _bones;
    std::vector<SlotData> _slots;
    std::vector<RegionAttachmentData> _attachments;
    std::vector<std::unordered_map<std::string, int>> _attachmentsBySlot;
    std::vector<AnimationData> _animations;
    SkeletonAtlas _atlas;

    friend class SkeletonJsonReader;
};

}  // namespace engine
