#include "multiplayer/DuelLayout.h"

#include "engine/nodes/Sprite.h"
#include "foundation/Navi.h"
#include "foundation/Storage.h"
#include "foundation/Utils.h"

namespace duel {

engine::Sprite* createStretchedSprite(const std::string& file, const engine::Size& size) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite) return nullptr;
    const engine::Size raw = sprite->getContentSize();
    if (raw.width > 0.f && raw.height > 0.f) sprite->setScale(size.width / raw.width, size.height / raw.height);
    sprite->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    return sprite;
}

Navi* createLockedGameBars() {
    Navi* navi = Navi::create();
    if (!navi) return nullptr;
    navi->setType(Navi::kTypeGame);
    navi->createTopNavi();
    navi->createBotNavi();
    navi->setBottomVisible(false);
    navi->lockNavi();
    return navi;
}

std::string roomBackgroundPicture() {
    return "lobby/BG_" + Utils::intToString(Storage::read("background", 0)) + ".png";
}

}  // namespace duel
