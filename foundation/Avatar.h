#pragma once
// The player's squirrel, reduced to what the start screen needs: the baby
// skeleton "avatar/BABY/Baby" playing "Idle" in a loop, with the standard
// scale and position every screen uses. Growth stages, clothing and moods
// come with the full avatar, which keeps these three functions.

#include "engine/base/Types.h"
#include "engine/skeleton/SkeletonAnimation.h"

class Avatar : public engine::SkeletonAnimation {
public:
    /// Skeleton of the youngest stage.
    static constexpr const char* kBabySkeleton = "avatar/BABY/Baby";
    static constexpr const char* kIdleAnimation = "Idle";
    /// Share of DISPLAY_HEIGHT the baby's skeleton height is scaled to.
    static constexpr float kBabyHeightShare = 0.30f;
    /// The default position's skeleton centre sits this share of DISPLAY_HEIGHT up.
    static constexpr float kDefaultCentreHeightShare = 0.425f;

    /// The player's avatar: anchor middle, default scale and position, "Idle"
    /// looping. Autoreleased; a missing skeleton gives an empty avatar (logged).
    static Avatar* createUserAvatar();

    /// DISPLAY_HEIGHT × height share ÷ skeleton data height (1 when the data has no height).
    float getDefaultScale() const;
    /// (DISPLAY_WIDTH / 2, 0.425 × DISPLAY_HEIGHT − skeleton data height × default scale / 2).
    engine::Vec2 getDefaultPosition() const;
    /// Skeleton data height, unscaled (0 without data).
    float getSkeletonHeight() const;

    std::string getTypeName() const override { return "Avatar"; }

protected:
    VQ_CREATABLE;
    Avatar() = default;
    bool init() override;
};
