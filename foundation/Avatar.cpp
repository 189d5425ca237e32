#include "foundation/Avatar.h"

#include "engine/skeleton/SkeletonData.h"
#include "foundation/Globals.h"

namespace {
constexpr float kSkeletonScale = 1.f;
}

Avatar* Avatar::createUserAvatar() {
    return engine::createAutoreleased<Avatar>();
}

bool Avatar::init() {
    const std::string base = kBabySkeleton;
    if (!initWithFiles(base + ".json", base + ".atlas", kSkeletonScale)) return false;
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    setScale(getDefaultScale());
    setPosition(getDefaultPosition());
    setAnimation(0, kIdleAnimation, true);
    return true;
}

float Avatar::getSkeletonHeight() const {
    const engine::SkeletonData* data = getSkeletonData();
    return data ? data->getSize().height : 0.f;
}

float Avatar::getDefaultScale() const {
    const float height = getSkeletonHeight();
    if (!(height > 0.f)) return 1.f;
    return DISPLAY_HEIGHT * kBabyHeightShare / height;
}

engine::Vec2 Avatar::getDefaultPosition() const {
    return engine::Vec2(DISPLAY_WIDTH / 2.f,
                        kDefaultCentreHeightShare * DISPLAY_HEIGHT - getSkeletonHeight() * getDefaultScale() / 2.f);
}
