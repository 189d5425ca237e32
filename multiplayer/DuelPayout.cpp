/*
 * Turns the two scores into an outcome, the outcome into a Pay, and the Pay into additions to the
 * profile. payFor only computes, so a screen can use its result before or after save, the one
 * method here that writes. save keeps no record of a payout, so a second call with the same Pay
 * pays again.
 */
#include "multiplayer/DuelPayout.h"

#include "foundation/Storage.h"
#include "foundation/User.h"

namespace {
constexpr int kWinXP = 5;
constexpr int kLossXP = 1;
constexpr int kDrawXP = 3;
constexpr int kWinCoins = 3;
constexpr int kDrawCoins = 1;
constexpr int kBerry = 1;
}  // namespace

DuelPayout::Outcome DuelPayout::outcomeFor(int own, int enemy) {
    // Must come before the other tests: -1 : -1 is neither more nor fewer and would end as a draw.
    if (own == kLostPoints && enemy == kLostPoints) return Outcome::ConnectionLost;
    if (own > enemy) return Outcome::Won;
    if (own < enemy || own == 0) return Outcome::Lost;
    return Outcome::Draw;
}

DuelPayout::Pay DuelPayout::payFor(int own, int enemy) {
    Pay pay;
    pay.outcome = outcomeFor(own, enemy);
    switch (pay.outcome) {
        case Outcome::ConnectionLost:
            pay.energyOn = true;
            break;
        case Outcome::Won:
            pay.xpOn = pay.coinsOn = pay.energyOn = true;
            break;
        case Outcome::Lost:
            pay.xpOn = true;
            break;
        case Outcome::Draw:
            pay.xpOn = pay.coinsOn = true;
            break;
    }
    // The amount follows the points, not the outcome: 0 : 0 counts as Lost but pays the 3 of equal
    // scores.
    if (pay.xpOn) pay.xp = own > enemy ? kWinXP : (own < enemy ? kLossXP : kDrawXP);
    if (pay.coinsOn) pay.coins = own > enemy ? kWinCoins : kDrawCoins;
    if (pay.energyOn) pay.energy = kBerry;
    return pay;
}

const char* DuelPayout::titleFor(Outcome outcome) {
    switch (outcome) {
        case Outcome::Won: return "GEWONNEN";
        case Outcome::Lost: return "VERLOREN";
        case Outcome::Draw: return "GLEICHSTAND";
        case Outcome::ConnectionLost: return "VERBINDUNG VERLOREN";
    }
    return "";
}

const char* DuelPayout::soundFor(int own, int enemy) {
    if (own > enemy) return "resultscreen_positive";
    if (own < enemy) return "game_negative";
    return "";
}

int DuelPayout::save(const Pay& pay) {
    const int energy = User::getEnergy();
    // At the cap the berry is dropped and 0 returned, so the caller can tell that none was added.
    const int berries = pay.energy > 0 && energy < User::getMaxEnergy() ? pay.energy : 0;
    Storage::Batch payout;
    if (pay.xp > 0) User::setXP(User::getXP() + pay.xp);
    if (pay.coins > 0) User::setCoins(User::getCoins() + pay.coins);
    if (berries > 0) User::setEnergy(energy + berries);
    return berries;
}
