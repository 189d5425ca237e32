/*
 * Opens or closes the scene's wait overlay and gives the hub the matching lock, skipping whichever
 * is null.
 */
#include "multiplayer/DuelHubHost.h"

#include "multiplayer/MPPopup.h"

void DuelHubHost::setBlockscreenVisible(bool visible, MPBlockscreen::Type type) {
    if (MPBlockscreen* overlay = getBlockscreen()) {
        if (visible) overlay->open(type);
        else overlay->close();
    }
    if (MPPopup* hub = getMPPopup()) hub->setLock(visible, true);
}
