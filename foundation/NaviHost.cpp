/*
 * Finds the bars' host by a dynamic_cast of the running scene, which gives null for a null scene
 * too, and moves the avatars a host lists between two global z values.
 */
#include "foundation/NaviHost.h"

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "foundation/Avatar.h"
#include "foundation/Navi.h"

void NaviHost::setAvatarsBehindPopups(bool behind) const {
    for (Avatar* avatar : getAvatarsBelowPopups())
        if (avatar) avatar->setGlobalZOrder(behind ? kAvatarBehindPopupZ : kAvatarFrontZ);
}

NaviHost* NaviHost::running() {
    return dynamic_cast<NaviHost*>(engine::Director::getInstance()->getRunningScene());
}

Navi* NaviHost::namedNavi(const engine::Node* scene) {
    return scene ? scene->getChildByName<Navi>(Navi::kNaviName) : nullptr;
}
