#pragma once
// The payout of a single-player round, run by the result screen when its
// second screen starts: what the round pays, the save that records it, and
// the choreography that shows it.
//
// Pays: experience 1 + 2 + ... + nuts, + 2 × nuts with the cloth bonus, + 5
// with the berry bonus, + 7 with the combo bonus (five nuts); coins 1 for the
// fourth nut, 2 for the fifth. The cloth bonus pays whenever it is earned,
// also at a level that does not show its slot.
//
// save() writes the experience, "levelUp" when the level rose, "comm_good_game"
// after five nuts and the coins as one save. The flights that play()
// starts only count the shown numbers up to what is saved, so a round killed
// mid-flight loses nothing and pays nothing twice.
//
// Choreography (play): one after the other each won nut's container sends its
// nuts into the experience bar of the game's top bar and shrinks, then its
// coins (one per nut above the third) fly to the coin counter; after the last
// won nut every earned bonus slot that is shown sends its nuts; the outlines
// of nuts not won shrink away; then the nut row folds, and the bonus row after
// it. The bar and the counter move as pieces arrive.
//
// The payout moves nodes the result screen owns and shows; it owns none of
// them and lives as long as the screen. Main thread only.

#include <functional>
#include <vector>

#include "engine/base/Types.h"

namespace engine {
class Node;
}

class Navi;

class ResultPayout {
public:
    static constexpr int kNutCount = 5;
    /// Bonus slot indices, in the bonus row's order.
    static constexpr int kComboSlot = 0;
    static constexpr int kClothSlot = 1;
    static constexpr int kBerrySlot = 2;
    /// Experience of the bonuses.
    static constexpr int kComboXP = 7;
    static constexpr int kBerryXP = 5;
    static constexpr int kClothXPPerNut = 2;

    /// Experience a round pays (the formula above; nuts are clamped to 0-5).
    static int experienceFor(int nuts, bool combo, bool cloth, bool berry);
    /// Coins a round pays: 1 for the fourth nut, 2 for the fifth.
    static int coinsFor(int nuts);
    /// World centre of the bar's coin icon (the top right corner without one).
    static engine::Vec2 coinCounterCentre(const Navi* navi);

    /// The result screen's nodes the payout moves.
    struct Stage {
        /// The result screen: the rows' places are in its space.
        engine::Node* screen = nullptr;
        engine::Node* nutRow = nullptr;
        engine::Node* bonusRow = nullptr;
        /// Per nut slot (children of the nut row).
        std::vector<engine::Node*> nutContainers;
        std::vector<engine::Node*> nutOutlines;
        std::vector<std::vector<engine::Node*>> coinsPerNut;
        /// Combo, cloth, berry (children of the bonus row).
        std::vector<engine::Node*> bonusSlots;
        /// The game's top bar, asked each time a piece lands (null: nothing counts up).
        std::function<Navi*()> navi;
    };

    /// What a round earned.
    struct Round {
        int nuts = 0;
        bool combo = false;
        bool cloth = false;
        bool berry = false;
        /// The cloth and berry slots are shown at this level.
        bool clothShown = false;
        bool berryShown = false;
    };

    /// The nodes to move; set once the screen has built them.
    void setStage(Stage stage) { _stage = std::move(stage); }

    /// Saves what the round pays (one save, or the caller's batch); returns the experience paid.
    int save(const Round& round);
    /// Starts the flights of a round with nuts; returns the seconds from now
    /// until the last of them has started (the rows fold a little later).
    float play(const Round& round);

    /// The coin counter as the flights show it (the save already holds the payout).
    int getCoinsShown() const { return _coinsShown; }

private:
    engine::Vec2 _experienceBarCentre() const;
    void _flyNuts(engine::Node* slot, const engine::Vec2& from, int count, int extraXP);
    void _flyCoins(const std::vector<engine::Node*>& coins, const engine::Vec2& target);

    Stage _stage;
    int _coinsShown = 0;
};
