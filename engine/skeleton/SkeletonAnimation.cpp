/*
 * Connects an animation state to a skeleton pose and turns the result into textured quads for the
 * renderer. update() only advances time and marks the pose dirty; _ensurePose() applies the state
 * and rebuilds world transforms when something next needs the pose. Calls that edit the pose or
 * drop a track's entry bring it up to date first, so pending attachment keys land before the
 * change rather than over it. draw() walks the slots in order and collects quads in two member
 * buffers, which _flush() submits. An init function must succeed before other calls, because data,
 * state and pose are dereferenced unchecked.
 */
#include "engine/skeleton/SkeletonAnimation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/base/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Two triangles sharing the edge 1–2, so an attachment's corners must come in zigzag order, with 0
// and 3 opposite each other.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
/// Vertices per command stay addressable by 16-bit indices.
constexpr size_t kMaxVerticesPerCommand = std::numeric_limits<uint16_t>::max() - 3;

// Multiplies two 0..255 values as fractions of 255, rounded to nearest: 255 leaves the other
// factor unchanged, and 128 × 128 gives (16384 + 127) / 255 = 64.
uint8_t mul8(unsigned a, unsigned b) { return uint8_t((a * b + 127u) / 255u); }

}  // namespace

SkeletonAnimation::SkeletonAnimation() = default;
SkeletonAnimation::~SkeletonAnimation() = default;

SkeletonAnimation* SkeletonAnimation::createWithFiles(const std::string& jsonPath, const std::string& atlasPath,
                                                      float scale) {
    auto* node = new (std::nothrow) SkeletonAnimation();
    if (node && node->initWithFiles(jsonPath, atlasPath, scale)) return static_cast<SkeletonAnimation*>(node->autorelease());
    // Reached with null when the allocation failed, which delete accepts, or with a node whose
    // init returned false.
    delete node;
    return nullptr;
}

SkeletonAnimation* SkeletonAnimation::createWithName(const std::string& baseName, float scale) {
    return createWithFiles(baseName + ".json", baseName + ".atlas", scale);
}

SkeletonAnimation* SkeletonAnimation::createWithData(SkeletonData* data, float scale) {
    auto* node = new (std::nothrow) SkeletonAnimation();
    if (node && node->initWithData(data, scale)) return static_cast<SkeletonAnimation*>(node->autorelease());
    delete node;
    return nullptr;
}

bool SkeletonAnimation::initWithFiles(const std::string& jsonPath, const std::string& atlasPath, float scale) {
    // The temporary returned by loadFiles() lives until the end of this statement, long enough for
    // initWithData() to take its own reference.
    return initWithData(SkeletonData::loadFiles(jsonPath, atlasPath).get(), scale);
}

bool SkeletonAnimation::initWithData(SkeletonData* data, float scale) {
    if (!Node::init()) return false;
    RefPtr<SkeletonData> held(data);
    if (!held) {
        VQ_ERROR("SkeletonAnimation without skeleton data; showing nothing.");
        // An empty document stands in for null data, so _data is set after every successful init
        // and the other methods need no null check.
        held = SkeletonData::loadText("{}", "", "", "(no data)", false);
    }
    // NaN compares false with everything, so the <= test alone would let it through.
    if (!std::isfinite(scale) || scale <= 0.f) {
        VQ_WARN("SkeletonAnimation scale %f is not a positive number; 1 is used.", double(scale));
        scale = 1.f;
    }
    // The state keeps a pointer to this data. _data is declared before _pose and _state, so it is
    // destroyed after them.
    _data = held;
    _skeletonScale = scale;
    _pose = std::make_unique<SkeletonPose>(*_data);
    _state = std::make_unique<AnimationState>(*_data);
    _poseDirty = true;
    setContentSize(_data->getSize() * scale);
    return true;
}

// --- animations ---------------------------------------------------------------

float SkeletonAnimation::setAnimation(int trackIndex, const std::string& name, bool loop) {
    // Attachment keys of the old animation that are still pending land first.
    _ensurePose();
    const float duration = _state->setAnimation(trackIndex, name, loop);
    // Without this the new animation's first pose would wait for the next update().
    _poseDirty = true;
    return duration;
}

// Queueing leaves the current entry in place, so its pending keys are not lost and the pose need
// not be settled first.
float SkeletonAnimation::addAnimation(int trackIndex, const std::string& name, bool loop, float delay) {
    const float duration = _state->addAnimation(trackIndex, name, loop, delay);
    _poseDirty = true;
    return duration;
}

void SkeletonAnimation::clearTrack(int trackIndex) {
    // Time advanced since the last apply must reach the pose while the entry still exists;
    // afterwards there is nothing left to take it from.
    _ensurePose();
    _state->clearTrack(trackIndex);
}

void SkeletonAnimation::clearTracks() {
    _ensurePose();
    _state->clearTracks();
}

std::string SkeletonAnimation::getCurrentAnimationName(int trackIndex) const {
    const AnimationData* a = _state->getCurrent(trackIndex);
    return a ? a->name : std::string();
}

float SkeletonAnimation::getCurrentAnimationDuration(int trackIndex) const {
    const AnimationData* a = _state->getCurrent(trackIndex);
    return a ? a->duration : 0.f;
}

bool SkeletonAnimation::findAnimation(const std::string& name) const { return _data->findAnimation(name) != nullptr; }

float SkeletonAnimation::getTrackTime(int trackIndex) const { return _state->getTrackTime(trackIndex); }

void SkeletonAnimation::setTrackTime(int trackIndex, float seconds) {
    _state->setTrackTime(trackIndex, seconds);
    _poseDirty = true;
}

float SkeletonAnimation::getAnimationTime(int trackIndex) const { return _state->getAnimationTime(trackIndex); }

void SkeletonAnimation::setCompleteListener(CompleteListener listener) { _state->setCompleteListener(std::move(listener)); }

void SkeletonAnimation::setTimeScale(float scale) {
    // A non-finite scale would be multiplied into dt and spoil the track times, so it is refused
    // here.
    VQ_FAIL_COND_MSG(!std::isfinite(scale), "SkeletonAnimation: time scale is not a number; unchanged.");
    _state->setTimeScale(scale);
}

float SkeletonAnimation::getTimeScale() const { return _state->getTimeScale(); }

// --- slots --------------------------------------------------------------------

bool SkeletonAnimation::setAttachment(const std::string& slotName, const std::string& attachmentName) {
    const int slot = _data->findSlot(slotName);
    if (slot < 0) {
        VQ_WARN("Skeleton '%s' has no slot '%s'; attachment '%s' not set.", _data->getSourceName().c_str(),
                slotName.c_str(), attachmentName.c_str());
        return false;
    }
    // −1 is the pose's value for an empty slot; an empty name skips the lookup and stores it.
    int attachment = -1;
    if (!attachmentName.empty()) {
        attachment = _data->findAttachment(slot, attachmentName);
        if (attachment < 0) {
            VQ_WARN("Skeleton '%s': slot '%s' has no attachment '%s'; the slot is unchanged.",
                    _data->getSourceName().c_str(), slotName.c_str(), attachmentName.c_str());
            return false;
        }
    }
    // Pending animation keys first, so this call wins over keys already passed.
    _ensurePose();
    // The pose is not marked dirty: draw() reads the slot directly and no bone transform depends
    // on it. An attachment key reached later can still replace this choice.
    _pose->getSlots()[size_t(slot)].attachment = attachment;
    return true;
}

bool SkeletonAnimation::setAttachment(const std::string& slotName, const char* attachmentName) {
    // Constructing a std::string from a null pointer is undefined, so null becomes the empty name
    // here.
    return setAttachment(slotName, std::string(attachmentName ? attachmentName : ""));
}

std::string SkeletonAnimation::getAttachment(const std::string& slotName) const {
    const int slot = _data->findSlot(slotName);
    if (slot < 0) return std::string();
    // update() may have passed an attachment key that has not been applied yet.
    _ensurePose();
    const int attachment = _pose->getSlots()[size_t(slot)].attachment;
    return attachment < 0 ? std::string() : _data->getAttachments()[size_t(attachment)].name;
}

void SkeletonAnimation::setToSetupPose() {
    // The order matters: pending keys are used up first, then the pose is reset, then it is marked
    // dirty so that bones and world transforms are computed again before the next use.
    _ensurePose();
    _pose->setToSetupPose();
    _poseDirty = true;
}

void SkeletonAnimation::setBonesToSetupPose() {
    _ensurePose();
    _pose->setBonesToSetupPose();
    _poseDirty = true;
}

void SkeletonAnimation::setSlotsToSetupPose() {
    _ensurePose();
    // Only slots change here, so the world transforms stay valid and no new evaluation is
    // requested.
    _pose->setSlotsToSetupPose();
}

// --- geometry -------------------------------------------------------------------

Size SkeletonAnimation::getSkeletonSize() const {
    // Data of 300×400 at scale 0.5 gives 150×200; empty data gives 0×0, which the next line raises
    // to 1×1.
    const Size s = _data->getSize() * _skeletonScale;
    return Size(std::max(kMinimumSkeletonSide, s.width), std::max(kMinimumSkeletonSide, s.height));
}

bool SkeletonAnimation::getBonePosition(const std::string& boneName, Vec2& out) const {
    const int bone = _data->findBone(boneName);
    if (bone < 0) return false;
    _ensurePose();
    const Affine& world = _pose->getBones()[size_t(bone)].world;
    // World transforms are relative to the skeleton origin, which lies at the anchor point in node
    // space. With the anchor at (50, 0) and a bone at (10, 120), the result is (60, 120). For an
    // unknown bone, out is left untouched.
    out = getAnchorPointInPoints() + Vec2(world.tx, world.ty);
    return true;
}

bool SkeletonAnimation::isValid() const { return _data->isValid(); }

const SkeletonPose& SkeletonAnimation::getPose() const {
    _ensurePose();
    return *_pose;
}

void SkeletonAnimation::_ensurePose() const {
    if (!_poseDirty) return;
    _poseDirty = false;
    _state->apply(*_pose);
    // The skeleton scale enters as the parent transform of the whole skeleton, so bone positions
    // and attachment quads both carry it and draw() must not apply it again.
    _pose->updateWorldTransforms(Affine{_skeletonScale, 0.f, 0.f, _skeletonScale, 0.f, 0.f});
}

// --- node -----------------------------------------------------------------------

void SkeletonAnimation::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void SkeletonAnimation::update(float dt) {
    // The completion listener may detach this node; keep it for the rest of the call.
    RefPtr<SkeletonAnimation> keepAlive(this);
    _state->update(dt);
    // Evaluation is left to the next reader, so a node that is neither drawn nor queried pays only
    // for advancing time.
    _poseDirty = true;
}

void SkeletonAnimation::draw(Renderer& renderer, const Affine& transform, uint32_t /*flags*/) {
    const auto& slotsData = _data->getSlots();
    // Returns before _ensurePose(), so an invisible node skips evaluation and the pose stays dirty
    // until it is needed.
    if (slotsData.empty() || _displayedOpacity == 0) return;
    _ensurePose();

    const Vec2 origin = getAnchorPointInPoints();
    // Read right to left: skeleton space is shifted to the anchor point, then taken through the
    // node's transform.
    const Affine base = transform * Affine::translation(origin.x, origin.y);
    const auto& attachments = _data->getAttachments();
    const auto& bones = _pose->getBones();
    const auto& slots = _pose->getSlots();
    // No real page is −1, so the first visible quad enters the page-change branch below, where
    // _flush() finds empty buffers and returns.
    int page = -1;
    for (size_t i = 0; i < slots.size(); ++i) {
        const int attachmentIndex = slots[i].attachment;
        if (attachmentIndex < 0) continue;
        const RegionAttachmentData& att = attachments[size_t(attachmentIndex)];
        if (att.region < 0) continue;

        const Color4B& sc = slots[i].color;
        // Alpha is needed first because the colour channels are multiplied by it. Opaque white at
        // opacity 128 becomes (128, 128, 128, 128).
        const uint8_t a = mul8(sc.a, _displayedOpacity);
        if (a == 0) continue;
        // Pages are premultiplied, so the vertex colour is too.
        const Color4B color(mul8(mul8(sc.r, _displayedColor.r), a), mul8(mul8(sc.g, _displayedColor.g), a),
                            mul8(mul8(sc.b, _displayedColor.b), a), a);

        // The limit is 65535 − 3 = 65532 vertices, or 16383 quads, so the highest index is 65531
        // and the 16-bit casts below lose nothing.
        if (att.page != page || _vertices.size() + 4 > kMaxVerticesPerCommand) {
            _flush(renderer, page);
            page = att.page;
        }
        // Takes corners from the slot's bone space through skeleton and node space in one step.
        const Affine m = base * bones[size_t(slotsData[i].bone)].world;
        const auto first = uint16_t(_vertices.size());
        for (int c = 0; c < 4; ++c) _vertices.push_back({m.apply(att.corners[c]), color, att.uvs[c]});
        // Indices are relative to the current batch: its second quad starts at 4 and adds 4, 5, 6,
        // 6, 5, 7.
        for (uint16_t idx : kQuadIndices) _indices.push_back(uint16_t(first + idx));
    }
    // The loop submits a batch only when the next quad cannot join it, so the last one is still
    // waiting here.
    _flush(renderer, page);
}

void SkeletonAnimation::_flush(Renderer& renderer, int page) {
    if (_vertices.empty()) return;
    const auto& pages = _data->getAtlas().getPages();
    TrianglesCommand cmd;
    // A page index outside the atlas gives a null texture instead of an out-of-range read.
    cmd.texture = page >= 0 && size_t(page) < pages.size() ? pages[size_t(page)].texture.get() : nullptr;
    cmd.blend = BlendFunc::ALPHA_PREMULTIPLIED;
    // The command points into the member buffers, which are emptied right after addTriangles(), so
    // these pointers must not be used once that call has returned.
    cmd.vertices = _vertices.data();
    cmd.vertexCount = _vertices.size();
    cmd.indices = _indices.data();
    cmd.indexCount = _indices.size();
    cmd.globalZ = _globalZOrder;
    renderer.addTriangles(cmd);
    _vertices.clear();
    _indices.clear();
}

}  // namespace engine
