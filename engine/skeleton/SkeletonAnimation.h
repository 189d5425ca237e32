#pragma once
// A node that shows and plays a skeleton (see SkeletonData.h for the files).
//
// Placement: the skeleton's origin (its root bone's parent space, usually the
// figure's feet) sits at the node's anchor point, so getPosition() is where the
// skeleton's origin is in the parent, and scale and rotation turn about it. The
// content size — for layout and getBoundingBox() — is the skeleton data's width
// and height times the skeleton scale. Children are placed in node space as for
// any node: the skeleton origin is at getAnchorPointInPoints() there.
//
// Playing: the node updates itself every frame once it is in the running scene
// (scheduleUpdate on enter). Track 0 is the usual track; see AnimationState.h for
// queueing, time scale and when the completion listener fires.
//
// Colour: each slot is drawn with the slot colour times the node's displayed
// colour and opacity (so opacity and colour cascade from parents as usual).
// Slots that show pictures of the same atlas page one after another in draw
// order are drawn with one command.
//
// A missing or malformed skeleton file still gives a node: empty, content size
// 0×0, drawing nothing, every call a harmless no-op. getSkeletonSize() is never
// smaller than kMinimumSkeletonSide on either side, so callers that divide by it
// stay finite.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/SkeletonData.h"
#include "engine/skeleton/SkeletonPose.h"

namespace engine {

class SkeletonAnimation : public Node {
public:
    using CompleteListener = AnimationState::CompleteListener;

    /// Smallest side getSkeletonSize() reports (an empty skeleton is 1×1 there).
    static constexpr float kMinimumSkeletonSide = 1.f;

    /// From a file pair; scale multiplies the skeleton's own units (1 = as authored).
    /// Never null for a missing file (an empty node instead, logged).
    static SkeletonAnimation* createWithFiles(const std::string& jsonPath, const std::string& atlasPath,
                                              float scale = 1.f);
    /// From a base name: "avatar/BABY/Baby" reads "avatar/BABY/Baby.json" and ".atlas".
    static SkeletonAnimation* createWithName(const std::string& baseName, float scale = 1.f);
    /// From already loaded data (shared, retained by the node).
    static SkeletonAnimation* createWithData(SkeletonData* data, float scale = 1.f);

    bool initWithFiles(const std::string& jsonPath, const std::string& atlasPath, float scale);
    bool initWithData(SkeletonData* data, float scale);
    ~SkeletonAnimation() override;

    std::string getTypeName() const override { return "SkeletonAnimation"; }

    // --- animations -----------------------------------------------------------
    /// Plays the animation on the track from its start; returns its duration in
    /// seconds. Unknown name: logged, nothing changes, returns 0.
    float setAnimation(int trackIndex, const std::string& name, bool loop);
    /// Queues after the track's current entry (see AnimationState::addAnimation);
    /// returns the queued animation's duration, or 0 for an unknown name (logged).
    float addAnimation(int trackIndex, const std::string& name, bool loop, float delay = 0.f);
    /// Stops the track; the figure keeps its last pose.
    void clearTrack(int trackIndex = 0);
    void clearTracks();
    /// Name of the playing animation, "" when the track is empty.
    std::string getCurrentAnimationName(int trackIndex = 0) const;
    /// Duration in seconds of the playing animation, 0 when the track is empty.
    float getCurrentAnimationDuration(int trackIndex = 0) const;
    bool findAnimation(const std::string& name) const;
    /// Seconds played by the track's current animation (scaled; see AnimationState).
    float getTrackTime(int trackIndex = 0) const;
    /// Jumps the current animation of the track; the pose follows at once, even frozen.
    void setTrackTime(int trackIndex, float seconds);
    /// Play head inside the current animation, 0..duration.
    float getAnimationTime(int trackIndex = 0) const;

    /// Fires at the end of every pass (every loop too); an empty function removes it.
    void setCompleteListener(CompleteListener listener);
    /// Multiplies dt: default 1, 0 freezes, negative plays backward.
    void setTimeScale(float scale);
    float getTimeScale() const;

    // --- slots ------------------------------------------------------------------
    /// Shows the named attachment of the slot's default skin. An empty name or null
    /// empties the slot. Unknown slot or attachment: logged, nothing changes, false.
    bool setAttachment(const std::string& slotName, const std::string& attachmentName);
    bool setAttachment(const std::string& slotName, const char* attachmentName);
    /// Name of the attachment the slot shows now, "" for empty or unknown slots.
    std::string getAttachment(const std::string& slotName) const;
    /// Bones and slots back to the setup pose (the animation continues from there).
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    // --- geometry -----------------------------------------------------------------
    /// Skeleton data width and height times the skeleton scale, each at least
    /// kMinimumSkeletonSide. Node scale is not included.
    Size getSkeletonSize() const;
    float getSkeletonScale() const { return _skeletonScale; }
    /// Where a bone's origin is now, in node space; false for an unknown bone.
    bool getBonePosition(const std::string& boneName, Vec2& out) const;
    /// False for the empty fallback of a missing or malformed file.
    bool isValid() const;
    SkeletonData* getSkeletonData() const { return _data.get(); }
    /// The current pose. Bone world transforms map bone space to skeleton space
    /// with the skeleton scale applied (origin = skeleton origin).
    const SkeletonPose& getPose() const;

    // --- node ---------------------------------------------------------------------
    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const Affine& transform, uint32_t flags) override;

protected:
    SkeletonAnimation();

private:
    /// Applies the animations to the pose when something changed since the last time.
    void _ensurePose() const;
    void _flush(Renderer& renderer, int page);

    RefPtr<SkeletonData> _data;
    float _skeletonScale = 1.f;
    // Pose and state are filled lazily from const getters, hence mutable.
    mutable std::unique_ptr<SkeletonPose> _pose;
    mutable std::unique_ptr<AnimationState> _state;
    mutable bool _poseDirty = true;
    std::vector<Vertex> _vertices;
    std::vector<uint16_t> _indices;
};

}  // namespace engine
