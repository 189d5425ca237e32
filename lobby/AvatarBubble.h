#pragma once
// The squirrel's comment when the lobby is entered: a joke when one berry of
// energy is left, a tip or fun fact at three and at eight berries (every third
// such time the joker hint with its pictures instead), and a word of praise
// after a good round. Each comment is said once until its store flag is
// cleared again:
//
//   "comm_energy_low"          bool  the one-berry joke was told
//   "comm_energy_medium_low"   bool  the three-berry tip was told
//   "comm_energy_medium_high"  bool  the eight-berry tip was told
//   "comm_good_game"           bool  praise is due (set by the result screen)
//   "comm_energy_index"        int   next tip, 0..39
//   "comm_category"            int   counter for the joker hint (read with default 1)
//
// The top bar clears the three energy flags once the energy is full again
// (resetKeys). The lobby asks checkActionNeeded, then setInformations, and
// places the bubble above the squirrel.
//
// Touch: on entering the scene the bubble gets its own one-by-one listener
// (fixed priority -3, not swallowing, so the lobby still sees the tap). From
// 0.5 s after set-up on, the first tap removes the bubble (sound
// "speechbubble"). A hidden bubble takes no touch at all: the lobby hides it
// when a round starts or a panel opens, and a tap there must not close it
// out of sight or play its sound.
//
// Lifetime: a child of the lobby; the listener is removed on exit.

#include <string>

#include "engine/base/Ref.h"
#include "engine/core/EventListenerTouch.h"
#include "foundation/Speechbubble.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class AvatarBubble : public Speechbubble {
public:
    static constexpr const char* kCategoryKey = "comm_category";
    static constexpr const char* kEnergyLowKey = "comm_energy_low";
    static constexpr const char* kEnergyMediumHighKey = "comm_energy_medium_high";
    static constexpr const char* kEnergyMediumLowKey = "comm_energy_medium_low";
    static constexpr const char* kGoodGameKey = "comm_good_game";
    static constexpr const char* kEnergyIndexKey = "comm_energy_index";
    static constexpr const char* kCloseSound = "speechbubble";
    static constexpr int kLastTipIndex = 39;
    static constexpr int kTouchPriority = -3;
    /// Seconds after set-up before a tap closes the bubble.
    static constexpr float kCloseDelay = 0.5f;
    /// The energies the squirrel comments on.
    static constexpr int kEnergyLow = 1;
    static constexpr int kEnergyMediumLow = 3;
    static constexpr int kEnergyMediumHigh = 8;
    /// Every third energy comment is the joker hint.
    static constexpr int kCategoryEvery = 3;

    static AvatarBubble* createBubble();
    /// Not closable, the keys set; closable after kCloseDelay.
    void setup();
    using Speechbubble::setup;

    void enableClose() { _closable = true; }
    bool isClosable() const { return _closable; }

    /// Something to say: never at level 1; else an energy comment not yet
    /// told, or praise due.
    static bool isDue();
    bool checkActionNeeded() const { return isDue(); }
    /// Picks the comment (updating its keys) and sizes the bubble.
    void setInformations();
    /// Clears the three energy flags: each energy comment can come again.
    void resetKeys();

    /// The tip of an index; "Default" for an index outside 0..39.
    static std::string getTip(int index);
    /// The two tips that get a taller bubble.
    static bool isTallTip(int index);
    static std::string getJoke(int index);   ///< 0..5
    static std::string getPraise(int index);  ///< 0..6
    /// Size of the bubble for a text comment.
    static engine::Size bubbleSizeForText(const std::string& text, bool tall);

    /// The joker hint is showing (rather than a text comment).
    bool showsJokerHint() const { return _jokerHint; }

    void onEnter() override;
    std::string getTypeName() const override { return "AvatarBubble"; }

protected:
    VQ_CREATABLE;
    AvatarBubble() = default;

private:
    static bool _energyAction();
    void _initCategoryBubble();
    void _showText(const std::string& text, bool tall);
    bool _onTouchBegan(engine::Touch* touch, engine::Event* event);

    engine::RefPtr<engine::EventListenerTouchOneByOne> _touchListener;
    bool _closable = false;
    bool _jokerHint = false;
};
