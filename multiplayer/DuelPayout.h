#pragma once
// What a duel's end pays, from the right answers of both sides, and the one
// save that records it. The result screen shows the outcome, then lets the
// pictures fly while the bars count up to what is already saved, so a game
// killed mid-flight loses nothing and pays nothing twice.
//
//   own : opponent     title                  XP  coins  berry          sound
//   more               "GEWONNEN"              5    3    +1 (to the cap) "resultscreen_positive"
//   fewer, or 0        "VERLOREN"              1    -    -               "game_negative" (fewer)
//   0 : 0              "VERLOREN"              3    -    -               none
//   equal, above 0     "GLEICHSTAND"           3    1    -               none
//   -1 : -1 (lost)     "VERBINDUNG VERLOREN"   -    -    +1 (to the cap) none
//
// A bag that is off pays nothing ("-"); the berry bag pays nothing at the cap.

#include <string>

class DuelPayout {
public:
    enum class Outcome { Won, Lost, Draw, ConnectionLost };

    /// Points of a match whose connection was lost.
    static constexpr int kLostPoints = -1;

    struct Pay {
        Outcome outcome = Outcome::Lost;
        /// The three bags: experience, coins, energy.
        bool xpOn = false;
        bool coinsOn = false;
        bool energyOn = false;
        /// What the bags hold: nuts of experience, coins, berries (before the cap).
        int xp = 0;
        int coins = 0;
        int energy = 0;
    };

    static Outcome outcomeFor(int own, int enemy);
    static Pay payFor(int own, int enemy);
    static const char* titleFor(Outcome outcome);
    /// The outcome's sound, or "" for none.
    static const char* soundFor(int own, int enemy);

    /// Adds the payout to the profile in one save (a Storage::Batch):
    /// experience, coins, and one berry unless the energy is at its cap.
    /// Returns the berries added (0 or 1).
    static int save(const Pay& pay);
};
