#pragma once
// What the bars (Navi and its ExpBar) ask of the scene that shows them,
// without knowing that scene's class. A scene with bars derives from NaviHost
// as well as from engine::Scene; the bars find it by a type test of the
// running scene (or of their parent, as each call says), so a scene that is
// no NaviHost is asked nothing and the call is dropped.
//
// Implemented by Lobby, Shop, GameBase (both round modes) and
// MultiplayerGame. The defaults are what a scene without that part does:
// only the lobby has corner buttons, panels over the experience bar and an
// avatar that sleeps without energy; only the duel has avatars drawn with a
// global z of their own.
//
// Main thread only, like the scenes.

#include <vector>

namespace engine {
class Node;
}  // namespace engine

class Avatar;
class Navi;

class NaviHost {
public:
    /// Global z of the duel's avatars while the energy popup covers them, and
    /// their own global z in front of the match's board otherwise.
    static constexpr float kAvatarBehindPopupZ = -1.f;
    static constexpr float kAvatarFrontZ = 2.f;

    virtual ~NaviHost() = default;

    /// The bars Navi::getNavi hands out while this scene runs, or null.
    virtual Navi* getHostedNavi() const = 0;

    /// A dialog or panel of the scene lies over the experience bar: the bar
    /// claims touches and does nothing with them. Asked of the bar's scene.
    /// Default: never.
    virtual bool blocksBarTouches() const { return false; }

    /// The experience preview opens (hide) or has closed (!hide): the scene's
    /// corner buttons slide out of its way or back. Asked of the bars' parent.
    /// Default: nothing.
    virtual void toggleSocial(bool) {}

    /// The bars' refill clock (asked of their parent) or the return to the
    /// foreground (asked of the running scene) brought energy back: the
    /// scene's avatar wakes up. Default: nothing.
    virtual void wakeUpAvatar() {}

    /// Avatars with a global z of their own that the energy popup must cover
    /// (null entries are skipped). Default: none.
    virtual std::vector<Avatar*> getAvatarsBelowPopups() const { return {}; }

    /// Puts those avatars behind the popup (kAvatarBehindPopupZ) or back in
    /// front (kAvatarFrontZ).
    void setAvatarsBehindPopups(bool behind) const;

    /// The host of the running scene, or null when it is none.
    static NaviHost* running();

protected:
    /// The child "_navi" of scene: where the lobby, the shop and the rounds keep their bars.
    static Navi* namedNavi(const engine::Node* scene);
};
