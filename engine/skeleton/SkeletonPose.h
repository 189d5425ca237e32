#pragma once
// The changing state of one skeleton instance: each bone's local values and
// world transform, each slot's attachment and colour. Data stays shared in
// SkeletonData; a pose is cheap to keep per node.

#include <vector>

#include "engine/base/Types.h"

namespace engine {

class SkeletonData;

class SkeletonPose {
public:
    struct Bone {
        float x = 0.f, y = 0.f;
        float rotation = 0.f;  // degrees, counter-clockwise
        float scaleX = 1.f, scaleY = 1.f;
        /// Bone space to skeleton space (after updateWorldTransforms).
        Affine world;
    };
    struct Slot {
        int attachment = -1;  // index into SkeletonData::getAttachments(), −1 = empty
        Color4B color = Color4B::WHITE;
    };

    /// Starts in the setup pose. The data must outlive the pose.
    explicit SkeletonPose(const SkeletonData& data);

    void setToSetupPose();
    void setBonesToSetupPose();
    /// Default attachments and colours.
    void setSlotsToSetupPose();

    /// Recomputes every bone's world transform; root maps skeleton space to the caller's space.
    void updateWorldTransforms(const Affine& root);

    const SkeletonData& getData() const { return *_data; }
    std::vector<Bone>& getBones() { return _bones; }
    const std::vector<Bone>& getBones() const { return _bones; }
    std::vector<Slot>& getSlots() { return _slots; }
    const std::vector<Slot>& getSlots() const { return _slots; }

private:
    const SkeletonData* _data;
    std::vector<Bone> _bones;
    std::vector<Slot> _slots;
};

}  // namespace engine
