/*
 * Holds the changing values of one skeleton and turns them into world transforms. The constructor
 * sizes bones and slots to match the data, so an index means the same in both, and fills in the
 * setup pose. Callers then change local values and run updateWorldTransforms, since world
 * transforms do not follow such changes by themselves.
 */
#include "engine/skeleton/SkeletonPose.h"

#include <cmath>
#include <numbers>

#include "engine/skeleton/SkeletonData.h"

namespace engine {

SkeletonPose::SkeletonPose(const SkeletonData& data)
    : _data(&data), _bones(data.getBones().size()), _slots(data.getSlots().size()) {
    setToSetupPose();
}

void SkeletonPose::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

// Leaves world untouched, so updateWorldTransforms must run before the reset shows there.
void SkeletonPose::setBonesToSetupPose() {
    const auto& setup = _data->getBones();
    for (size_t i = 0; i < _bones.size(); ++i) {
        Bone& b = _bones[i];
        b.x = setup[i].x;
        b.y = setup[i].y;
        b.rotation = setup[i].rotation;
        b.scaleX = setup[i].scaleX;
        b.scaleY = setup[i].scaleY;
    }
}

void SkeletonPose::setSlotsToSetupPose() {
    const auto& setup = _data->getSlots();
    for (size_t i = 0; i < _slots.size(); ++i) {
        _slots[i].attachment = setup[i].attachment;
        _slots[i].color = setup[i].color;
    }
}

void SkeletonPose::updateWorldTransforms(const Affine& root) {
    constexpr float kDegToRad = std::numbers::pi_v<float> / 180.f;
    const auto& setup = _data->getBones();
    // One forward pass is enough: a parent's index is smaller than its child's, so its world is
    // already new when the child reads it.
    for (size_t i = 0; i < _bones.size(); ++i) {
        Bone& b = _bones[i];
        const float r = b.rotation * kDegToRad;
        const float cosR = std::cos(r);
        const float sinR = std::sin(r);
        // +y up and counter-clockwise angles: the plain rotation matrix, scaled per axis.
        const Affine local{cosR * b.scaleX, sinR * b.scaleX, -sinR * b.scaleY, cosR * b.scaleY, b.x, b.y};
        const int parent = setup[i].parent;
        b.world = (parent >= 0 ? _bones[size_t(parent)].world : root) * local;
    }
}

}  // namespace engine
