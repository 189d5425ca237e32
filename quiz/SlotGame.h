#pragma once
// Stand-in for the berry game until it is built: only the kinds of bonus and
// prize that the rounds pass to the result screen.

class SlotGame {
public:
    enum ExtraRewards : int {
        COMBO_BONUS = 0,
        BERRY_BONUS = 1,
        COINS = 2,
        JOKER_5050 = 3,
        JOKER_TIME = 4,
        CLOTH_BONUS = 5,
        NOTHING = 6,
    };
};
