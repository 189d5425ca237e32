/*
 * Turns skeleton JSON and atlas text into a SkeletonData whose bones, slots, attachments and
 * animations refer to each other by index, then computes each drawable attachment's corners and
 * texture coordinates. loadFiles() consults a cache shared by the process, reads both files and
 * passes the text to loadText(), which parses the atlas, runs the JSON reader and builds the
 * geometry last. Unusable JSON yields an empty object instead of null, while smaller faults are
 * logged and skipped. The cache does not own its entries: an object removes itself when it is
 * destroyed.
 */
#include "engine/skeleton/SkeletonData.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

namespace engine {

namespace {

using JsonValue = rapidjson::Value;

// The pointers are not retained, so an entry lasts only while somebody else holds the data.
// Nothing here locks; loading and releasing data belong on one thread.
std::unordered_map<std::string, SkeletonData*>& cache() {
    static std::unordered_map<std::string, SkeletonData*> entries;
    return entries;
}

// A value of the wrong type counts as missing and gives the fallback, so optional numbers need no
// checks at the call sites.
float number(const JsonValue& object, const char* key, float fallback) {
    if (!object.IsObject()) return fallback;
    const auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsNumber()) return fallback;
    const double v = it->value.GetDouble();
    return std::isfinite(v) ? float(v) : fallback;
}

// rapidjson's FindMember requires an object, so the check lets callers pass any value. The pointer
// leads into the document and is valid only while that lives; whatever outlasts reading must be
// copied.
const JsonValue* member(const JsonValue& object, const char* key) {
    if (!object.IsObject()) return nullptr;
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

/// The string value, or null when missing or not a string.
const char* string(const JsonValue& object, const char* key) {
    const JsonValue* v = member(object, key);
    return v && v->IsString() ? v->GetString() : nullptr;
}

// A curve given as an array or a number is not a string and reads as not stepped.
bool isStepped(const JsonValue& key) {
    const char* curve = string(key, "curve");
    return curve && std::string(curve) == "stepped";
}

// Writes out only on success, so the caller's default survives a bad string. "ff800040" gives 255,
// 128, 0, 64; the six-digit "ff8000" keeps alpha at 255.
bool parseColor(const std::string& hex, Color4B& out) {
    if (hex.size() != 8 && hex.size() != 6) return false;
    uint8_t c[4] = {255, 255, 255, 255};
    for (size_t i = 0; i < hex.size() / 2; ++i) {
        // Both digits are checked first because strtol would accept a sign or a space, and would
        // stop quietly at a bad digit.
        const std::string part = hex.substr(i * 2, 2);
        if (!std::isxdigit(static_cast<unsigned char>(part[0])) || !std::isxdigit(static_cast<unsigned char>(part[1])))
            return false;
        c[i] = uint8_t(std::strtol(part.c_str(), nullptr, 16));
    }
    out = Color4B(c[0], c[1], c[2], c[3]);
    return true;
}

/// Keys sit at most a handful of levels below an animation (deform timelines are
/// the deepest); anything deeper is not a key and is not searched.
constexpr int kMaxKeyDepth = 12;

/// Latest "time" of any key anywhere below v (every timeline counts for the length).
float latestKeyTime(const JsonValue& v, int depth = 0) {
    // Arrays and objects each use up one level of depth. Example: with rotate keys at 0 and 0.5
    // and an event key at 1.2, the animation lasts 1.2 seconds, although events are not read into
    // it.
    float latest = 0.f;
    if (depth > kMaxKeyDepth) return latest;
    if (v.IsArray()) {
        for (const auto& item : v.GetArray()) latest = std::max(latest, latestKeyTime(item, depth + 1));
    } else if (v.IsObject()) {
        latest = number(v, "time", 0.f);
        for (const auto& m : v.GetObject()) {
            if (m.value.IsArray() || m.value.IsObject()) latest = std::max(latest, latestKeyTime(m.value, depth + 1));
        }
    }
    return latest;
}

// Stable, so keys with equal times stay in file order.
template <class Key>
void sortKeys(std::vector<Key>& keys) {
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// "avatar/BABY/Baby.atlas" gives "avatar/BABY"; a path without a slash gives an empty folder.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

/// Reads the JSON subset described in SkeletonData.h into a SkeletonData.
class SkeletonJsonReader {
public:
    // Good for one read: _slotDefaults is filled along the way and not cleared.
    explicit SkeletonJsonReader(SkeletonData& data) : _d(data) {}

    // Returns false for text that does not parse, a root that is not an object, or a bad bone
    // list. Everything else is optional or skipped with a warning. On false the target may be
    // partly filled, and the caller has to discard it.
    bool read(const std::string& text) {
        rapidjson::Document doc;
        // Iterative: a hostile file cannot exhaust the stack with deep nesting.
        doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
        if (doc.HasParseError()) {
            VQ_ERROR("Skeleton '%s' is not valid JSON (%s at offset %zu); showing nothing.", _d._source.c_str(),
                     rapidjson::GetParseError_En(doc.GetParseError()), doc.GetErrorOffset());
            return false;
        }
        if (!doc.IsObject()) {
            VQ_ERROR("Skeleton '%s' is not a JSON object; showing nothing.", _d._source.c_str());
            return false;
        }
        if (const JsonValue* skeleton = member(doc, "skeleton")) {
            _d._size = Size(std::max(0.f, number(*skeleton, "width", 0.f)), std::max(0.f, number(*skeleton, "height", 0.f)));
        }
        // Each step looks names up in what the earlier ones stored: slots need bones, skins need
        // slots, and slot defaults and animations need the attachments from the skins. Changing
        // the order would turn valid names into unknown ones.
        if (!_readBones(doc)) return false;
        _readSlots(doc);
        _readSkins(doc);
        _resolveSlotDefaults();
        _readAnimations(doc);
        return true;
    }

private:
    bool _readBones(const JsonValue& doc) {
        const JsonValue* bones = member(doc, "bones");
        if (!bones || !bones->IsArray()) {
            VQ_ERROR("Skeleton '%s' has no \"bones\" array; showing nothing.", _d._source.c_str());
            return false;
        }
        for (const auto& b : bones->GetArray()) {
            const char* name = string(b, "name");
            if (!name) {
                VQ_ERROR("Skeleton '%s': a bone has no name; showing nothing.", _d._source.c_str());
                return false;
            }
            BoneData bone;
            bone.name = name;
            if (_d.findBone(bone.name) >= 0) {
                VQ_ERROR("Skeleton '%s': bone '%s' appears twice; showing nothing.", _d._source.c_str(), name);
                return false;
            }
            // Only bones already stored can be found, so a parent's index is lower than its
            // child's and neither cycles nor self-parenting can occur. One forward pass over the
            // bones therefore meets every parent before its children.
            if (const char* parent = string(b, "parent")) {
                bone.parent = _d.findBone(parent);
                if (bone.parent < 0) {
                    VQ_ERROR("Skeleton '%s': bone '%s' names parent '%s', which is not listed before it; showing nothing.",
                             _d._source.c_str(), name, parent);
                    return false;
                }
            }
            bone.x = number(b, "x", 0.f);
            bone.y = number(b, "y", 0.f);
            bone.rotation = number(b, "rotation", 0.f);
            bone.scaleX = number(b, "scaleX", 1.f);
            bone.scaleY = number(b, "scaleY", 1.f);
            bone.length = number(b, "length", 0.f);
            _d._bones.push_back(std::move(bone));
        }
        return true;
    }

    void _readSlots(const JsonValue& doc) {
        const JsonValue* slots = member(doc, "slots");
        if (!slots) return;
        if (!slots->IsArray()) {
            VQ_WARN("Skeleton '%s': \"slots\" is not an array; no slots.", _d._source.c_str());
            return;
        }
        for (const auto& s : slots->GetArray()) {
            const char* name = string(s, "name");
            const char* boneName = string(s, "bone");
            const int bone = boneName ? _d.findBone(boneName) : -1;
            if (!name || bone < 0) {
                VQ_WARN("Skeleton '%s': slot '%s' has no name or an unknown bone; skipped.", _d._source.c_str(),
                        name ? name : "?");
                continue;
            }
            // Skipped slots leave no gap: indices count the accepted slots in file order, which is
            // why later steps go through findSlot() and not through the position in the file.
            if (_d.findSlot(name) >= 0) {
                VQ_WARN("Skeleton '%s': slot '%s' appears twice; the first one is used.", _d._source.c_str(), name);
                continue;
            }
            SlotData slot;
            slot.name = name;
            slot.bone = bone;
            if (const char* color = string(s, "color")) {
                // On failure parseColor() leaves the slot's initial colour in place.
                if (!parseColor(color, slot.color))
                    VQ_WARN("Skeleton '%s': slot '%s' has colour '%s', expected rrggbbaa; white is used.",
                            _d._source.c_str(), name, color);
            }
            const char* attachment = string(s, "attachment");
            // Attachments are not known yet, so the name is parked until _resolveSlotDefaults().
            // It is pushed together with the slot, after the last skip, so both lists share the
            // same indices.
            _slotDefaults.push_back(attachment ? attachment : "");
            _d._slots.push_back(std::move(slot));
        }
        // One name table per slot, needed before the skins are read because they index it
        // directly. If there is no slot list it stays empty, and no slot can be found to index it
        // with.
        _d._attachmentsBySlot.resize(_d._slots.size());
    }

    void _readSkins(const JsonValue& doc) {
        const JsonValue* skins = member(doc, "skins");
        if (!skins) return;
        const JsonValue* chosen = nullptr;
        // Two layouts are accepted: an array of skins, each with a name and an "attachments"
        // object, or an object that maps skin names straight to their slots. In the array form a
        // later "default" replaces an earlier one, and a "default" without "attachments" falls
        // through to the first skin.
        if (skins->IsArray()) {
            for (const auto& skin : skins->GetArray()) {
                const char* name = string(skin, "name");
                if (name && std::string(name) == "default") chosen = member(skin, "attachments");
            }
            if (!chosen && !skins->Empty()) {
                VQ_WARN("Skeleton '%s' has no \"default\" skin; the first skin is used.", _d._source.c_str());
                chosen = member((*skins)[0], "attachments");
            }
        } else if (skins->IsObject()) {
            chosen = member(*skins, "default");
            if (!chosen && skins->MemberCount() > 0) {
                VQ_WARN("Skeleton '%s' has no \"default\" skin; the first skin is used.", _d._source.c_str());
                chosen = &skins->MemberBegin()->value;
            }
        }
        if (!chosen || !chosen->IsObject()) return;

        int skippedTypes = 0;
        for (const auto& slotEntry : chosen->GetObject()) {
            const std::string slotName = slotEntry.name.GetString();
            const int slot = _d.findSlot(slotName);
            if (slot < 0 || !slotEntry.value.IsObject()) {
                VQ_WARN("Skeleton '%s': skin names unknown slot '%s'; skipped.", _d._source.c_str(), slotName.c_str());
                continue;
            }
            for (const auto& a : slotEntry.value.GetObject()) {
                const char* type = string(a.value, "type");
                // A missing type means region. Other kinds are only counted, so the log gets one
                // line for all of them.
                if (!a.value.IsObject() || (type && std::string(type) != "region")) {
                    ++skippedTypes;
                    continue;
                }
                RegionAttachmentData att;
                att.name = a.name.GetString();
                att.slot = slot;
                att.x = number(a.value, "x", 0.f);
                att.y = number(a.value, "y", 0.f);
                att.rotation = number(a.value, "rotation", 0.f);
                att.scaleX = number(a.value, "scaleX", 1.f);
                att.scaleY = number(a.value, "scaleY", 1.f);
                att.width = number(a.value, "width", 0.f);
                att.height = number(a.value, "height", 0.f);
                const char* path = string(a.value, "path");
                const char* realName = string(a.value, "name");
                // The region is looked up by path, else by the inner name, else by the
                // attachment's own key. Example: key "eye" with name "eye_open" and no path uses
                // region "eye_open", while slots and animations still call it "eye".
                const std::string regionName = path ? path : (realName ? realName : att.name);
                att.region = _d._atlas.findRegion(regionName);
                // The attachment is stored even without a region, so its name still resolves; the
                // geometry step passes over it.
                if (att.region < 0) {
                    VQ_WARN("Skeleton '%s': attachment '%s' of slot '%s' needs region '%s', which the atlas lacks.",
                            _d._source.c_str(), att.name.c_str(), slotName.c_str(), regionName.c_str());
                }
                // The current size is the index the attachment is about to get, so this must
                // precede the push, which also moves the name away. emplace keeps the first entry
                // if a name repeats within the slot.
                _d._attachmentsBySlot[size_t(slot)].emplace(att.name, int(_d._attachments.size()));
                _d._attachments.push_back(std::move(att));
            }
        }
        if (skippedTypes > 0)
            VQ_WARN("Skeleton '%s': %d attachments are not regions and are not drawn.", _d._source.c_str(), skippedTypes);
    }

    // Runs after the skins, when findAttachment() can answer. A slot with no starting name is left
    // as it was built.
    void _resolveSlotDefaults() {
        for (size_t i = 0; i < _d._slots.size(); ++i) {
            const std::string& name = _slotDefaults[i];
            if (name.empty()) continue;
            _d._slots[i].attachment = _d.findAttachment(int(i), name);
            if (_d._slots[i].attachment < 0)
                VQ_WARN("Skeleton '%s': slot '%s' starts with attachment '%s', which its skin lacks; it starts empty.",
                        _d._source.c_str(), _d._slots[i].name.c_str(), name.c_str());
        }
    }

    void _readAnimations(const JsonValue& doc) {
        const JsonValue* animations = member(doc, "animations");
        if (!animations || !animations->IsObject()) return;
        for (const auto& entry : animations->GetObject()) {
            AnimationData anim;
            anim.name = entry.name.GetString();
            // Taken from the raw JSON, so timelines that are not read below still lengthen the
            // animation.
            anim.duration = latestKeyTime(entry.value);
            if (const JsonValue* bones = member(entry.value, "bones"); bones && bones->IsObject()) {
                for (const auto& b : bones->GetObject()) _readBoneTimeline(anim, b.name.GetString(), b.value);
            }
            if (const JsonValue* slots = member(entry.value, "slots"); slots && slots->IsObject()) {
                for (const auto& s : slots->GetObject()) _readSlotTimeline(anim, s.name.GetString(), s.value);
            }
            // Repeated names are all stored, but findAnimation() returns the first.
            _d._animations.push_back(std::move(anim));
        }
    }

    void _readBoneTimeline(AnimationData& anim, const std::string& boneName, const JsonValue& v) {
        const int bone = _d.findBone(boneName);
        if (bone < 0) {
            VQ_WARN("Skeleton '%s': animation '%s' moves unknown bone '%s'; skipped.", _d._source.c_str(),
                    anim.name.c_str(), boneName.c_str());
            return;
        }
        BoneTimeline timeline;
        timeline.bone = bone;
        if (const JsonValue* keys = member(v, "rotate"); keys && keys->IsArray()) {
            for (const auto& k : keys->GetArray()) {
                // Accepts the key's rotation under "angle" or, failing that, under "value".
                const float angle = number(k, "angle", number(k, "value", 0.f));
                timeline.rotate.push_back({number(k, "time", 0.f), angle, isStepped(k)});
            }
        }
        // The fallback is the neutral value of the timeline, so a scale key with only x = 2
        // becomes (2, 1) and a translate key with only x = 2 becomes (2, 0).
        auto readPairs = [](const JsonValue* keys, float fallback, std::vector<PairKey>& out) {
            if (!keys || !keys->IsArray()) return;
            for (const auto& k : keys->GetArray())
                out.push_back({number(k, "time", 0.f), number(k, "x", fallback), number(k, "y", fallback), isStepped(k)});
        };
        readPairs(member(v, "translate"), 0.f, timeline.translate);
        readPairs(member(v, "scale"), 1.f, timeline.scale);
        // Key times ascend from here on, whatever order the file had.
        sortKeys(timeline.rotate);
        sortKeys(timeline.translate);
        sortKeys(timeline.scale);
        // A stored bone timeline has at least one key in one of its three lists; the other two may
        // be empty, so each must be checked before use.
        if (!timeline.rotate.empty() || !timeline.translate.empty() || !timeline.scale.empty())
            anim.bones.push_back(std::move(timeline));
    }

    void _readSlotTimeline(AnimationData& anim, const std::string& slotName, const JsonValue& v) {
        const int slot = _d.findSlot(slotName);
        if (slot < 0) {
            VQ_WARN("Skeleton '%s': animation '%s' changes unknown slot '%s'; skipped.", _d._source.c_str(),
                    anim.name.c_str(), slotName.c_str());
            return;
        }
        // Of a slot's timelines only attachment changes are read; the others are passed over
        // without a log line.
        const JsonValue* keys = member(v, "attachment");
        if (!keys || !keys->IsArray()) return;
        AttachmentTimeline timeline;
        timeline.slot = slot;
        for (const auto& k : keys->GetArray()) {
            AttachmentKey key;
            key.time = number(k, "time", 0.f);
            if (const char* name = string(k, "name")) {
                key.attachment = _d.findAttachment(slot, name);
                // An unknown name is reported, but its key is still stored with -1, so the picture
                // shown before it does not stay past this time.
                if (key.attachment < 0)
                    VQ_WARN("Skeleton '%s': animation '%s' shows unknown attachment '%s' in slot '%s'; it shows nothing there.",
                            _d._source.c_str(), anim.name.c_str(), name, slotName.c_str());
            }
            timeline.keys.push_back(key);
        }
        sortKeys(timeline.keys);
        // Stored attachment timelines therefore hold at least one key.
        if (!timeline.keys.empty()) anim.attachments.push_back(std::move(timeline));
    }

    SkeletonData& _d;
    // Starting attachment name per slot, in step with _d._slots; empty where the slot names none.
    std::vector<std::string> _slotDefaults;
};

// Hands out the same object for the same pair of paths for as long as someone holds it. The result
// is not null even if both files are missing.
RefPtr<SkeletonData> SkeletonData::loadFiles(const std::string& jsonPath, const std::string& atlasPath) {
    // The line break keeps pairs apart that would otherwise join to the same text, such as "a" +
    // "bc" and "ab" + "c".
    const std::string key = jsonPath + '\n' + atlasPath;
    if (auto it = cache().find(key); it != cache().end()) return RefPtr<SkeletonData>(it->second);

    FileUtils* files = FileUtils::getInstance();
    const std::string jsonText = files->getStringFromFile(jsonPath);
    const std::string atlasText = files->getStringFromFile(atlasPath);
    // A missing file and an empty one look the same here. Without JSON the result is an empty
    // skeleton; without an atlas the bones and animations still load.
    if (jsonText.empty()) VQ_ERROR("Skeleton file '%s' is missing or empty; showing nothing.", jsonPath.c_str());
    if (atlasText.empty())
        VQ_WARN("Skeleton atlas '%s' is missing or empty; its pictures are not drawn.", atlasPath.c_str());

    RefPtr<SkeletonData> data;
    if (!jsonText.empty()) {
        data = loadText(jsonText, atlasText, folderOf(atlasPath), jsonPath);
    } else {
        auto* empty = new SkeletonData();
        empty->_source = jsonPath;
        data = empty;
        // Drops the creator's reference now that data holds its own; releasing before the
        // assignment would destroy the object.
        empty->release();
    }
    // Empty results are cached as well, so a broken pair is not read and logged again while its
    // result is in use. The key stored in the object lets the destructor find the entry.
    data->_cacheKey = key;
    cache()[key] = data.get();
    return data;
}

// Works on text alone and does not touch the cache. With loadTextures false the atlas is still
// parsed, but no page texture is loaded.
RefPtr<SkeletonData> SkeletonData::loadText(const std::string& jsonText, const std::string& atlasText,
                                            const std::string& atlasFolder, const std::string& source,
                                            bool loadTextures) {
    auto* raw = new SkeletonData();
    RefPtr<SkeletonData> data(raw);
    raw->release();
    raw->_source = source;
    // The atlas comes first because the skins look up their regions while being read. Its parse
    // result is not checked: whatever regions it holds are used.
    if (!atlasText.empty()) {
        raw->_atlas.parse(atlasText, atlasFolder, source);
        // Has to precede the geometry step, since a page without a "size:" line takes its size
        // from the texture.
        if (loadTextures) raw->_atlas.loadTextures();
    }
    SkeletonJsonReader reader(*raw);
    if (reader.read(jsonText)) {
        raw->_valid = true;
        raw->_buildAttachmentGeometry();
        return data;
    }
    // Whatever was read before the error is dropped: a half skeleton would draw wrongly.
    auto* empty = new SkeletonData();
    empty->_source = source;
    // The assignment releases the half-read object, so raw and reader must not be used after it.
    data = empty;
    empty->release();
    return data;
}

// Counts the file pairs whose data is still held somewhere, including empty results of failed
// loads.
size_t SkeletonData::getCachedCount() { return cache().size(); }

// Lists the picture paths of an atlas without loading textures or touching the cache. A missing,
// empty or unparsable atlas gives an empty list.
std::vector<std::string> SkeletonData::readAtlasPages(const std::string& atlasPath) {
    std::vector<std::string> paths;
    // A missing atlas is left to loadFiles to report.
    FileUtils* files = FileUtils::getInstance();
    if (!files->isFileExist(atlasPath)) return paths;
    const std::string text = files->getStringFromFile(atlasPath);
    SkeletonAtlas atlas;
    if (text.empty() || !atlas.parse(text, folderOf(atlasPath), atlasPath)) return paths;
    for (const AtlasPage& page : atlas.getPages()) paths.push_back(page.path);
    return paths;
}

SkeletonData::~SkeletonData() {
    if (!_cacheKey.empty()) {
        auto it = cache().find(_cacheKey);
        // The entry is erased only if it still points to this object, so a newer object stored
        // under the same key stays cached. Data made by loadText() has no key and skips this.
        if (it != cache().end() && it->second == this) cache().erase(it);
    }
}

// Linear search giving the first match or -1. It is also called while the list is being filled,
// and then sees just the bones added so far.
int SkeletonData::findBone(const std::string& name) const {
    for (size_t i = 0; i < _bones.size(); ++i)
        if (_bones[i].name == name) return int(i);
    return -1;
}

int SkeletonData::findSlot(const std::string& name) const {
    for (size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].name == name) return int(i);
    return -1;
}

// Returns an index into the list shared by all slots, not a position within the slot, or -1. An
// out-of-range slot counts as unknown.
int SkeletonData::findAttachment(int slot, const std::string& name) const {
    if (slot < 0 || size_t(slot) >= _attachmentsBySlot.size()) return -1;
    const auto& bySlot = _attachmentsBySlot[size_t(slot)];
    const auto it = bySlot.find(name);
    return it == bySlot.end() ? -1 : it->second;
}

// The pointer leads into _animations, so it must not outlive this object.
const AnimationData* SkeletonData::findAnimation(const std::string& name) const {
    for (const AnimationData& a : _animations)
        if (a.name == name) return &a;
    return nullptr;
}

// Works out four corners in bone space and the matching texture coordinates once, after loading.
// Corners and coordinates both run lower-left, lower-right, upper-left, upper-right; changing one
// order without the other would scramble the picture.
void SkeletonData::_buildAttachmentGeometry() {
    constexpr float kDegToRad = std::numbers::pi_v<float> / 180.f;
    for (RegionAttachmentData& att : _attachments) {
        // Without a region there is no page or rectangle to compute from; the attachment keeps its
        // initial values.
        if (att.region < 0) continue;
        const AtlasRegion& r = _atlas.getRegions()[size_t(att.region)];
        att.page = r.page;

        // The attachment box stands for the whole original picture; the packed part
        // covers only its non-empty middle.
        const float sx = r.originalWidth > 0 ? att.width / float(r.originalWidth) : 1.f;
        const float sy = r.originalHeight > 0 ? att.height / float(r.originalHeight) : 1.f;
        // Example: a 200-wide attachment for an original 100 pixels wide has sx = 2. With offsetX
        // 10 and a packed width of 60, left is -100 + 20 = -80 and right is -80 + 120 = 40, so the
        // stripped margins stay empty.
        const float left = -att.width * 0.5f + float(r.offsetX) * sx;
        const float bottom = -att.height * 0.5f + float(r.offsetY) * sy;
        const float right = left + float(r.width) * sx;
        const float top = bottom + float(r.height) * sy;
        const float cosR = std::cos(att.rotation * kDegToRad);
        const float sinR = std::sin(att.rotation * kDegToRad);
        const Vec2 local[4] = {{left, bottom}, {right, bottom}, {left, top}, {right, top}};
        for (int i = 0; i < 4; ++i) {
            const float px = local[i].x * att.scaleX;
            const float py = local[i].y * att.scaleY;
            // Scale, then rotation, then offset. Example: the point (10, 0) turned by 90 degrees
            // and moved by (5, 5) ends at (5, 15).
            att.corners[i] = Vec2(px * cosR - py * sinR + att.x, px * sinR + py * cosR + att.y);
        }

        const float pw = _atlas.getPageWidth(r.page);
        const float ph = _atlas.getPageHeight(r.page);
        // A rotated region lies on its side in the page: a 60x40 picture occupies 40 across and 60
        // down.
        const float storedW = float(r.rotate ? r.height : r.width);
        const float storedH = float(r.rotate ? r.width : r.height);
        const float u0 = float(r.x) / pw;
        const float u1 = (float(r.x) + storedW) / pw;
        // Page rows count from the top, so v grows downward and vTop is the smaller value.
        const float vTop = float(r.y) / ph;
        const float vBottom = (float(r.y) + storedH) / ph;
        if (r.rotate) {
            // Turned counter-clockwise: the picture's top edge runs up the stored left edge.
            att.uvs[0] = Vec2(u1, vBottom);
            att.uvs[1] = Vec2(u1, vTop);
            att.uvs[2] = Vec2(u0, vBottom);
            att.uvs[3] = Vec2(u0, vTop);
        } else {
            // The lower corners take the larger v, because corners count upward and page rows
            // downward.
            att.uvs[0] = Vec2(u0, vBottom);
            att.uvs[1] = Vec2(u1, vBottom);
            att.uvs[2] = Vec2(u0, vTop);
            att.uvs[3] = Vec2(u1, vTop);
        }
    }
}

}  // namespace engine
