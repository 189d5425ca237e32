#pragma once
// The ordinary player of the game benchmarks: past every one-time bubble and
// walk-through, some levels up, coins and energy to spend (written through
// the game's own store once the game has launched), who taps the right tile.

#include <string>

#include "engine/core/Clock.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "quiz/AnswerBox.h"
#include "quiz/Game1OutOf4.h"
#include "quiz/GameBase.h"
#include "quiz/TempGameContent.h"
#include "tests/support/engine/EngineHarness.h"

namespace bench {

struct OrdinaryProfile {
    int level = 6;
    int coins = 240;
    int energy = 8;
    int maxEnergy = 10;
};

inline void setOrdinaryProfile(const OrdinaryProfile& p = {}) {
    User::setMaxEnergy(p.maxEnergy);
    User::setEnergy(p.energy);
    User::setCoins(p.coins);
    User::setXP(p.level <= 1 ? 0 : User::getXPForLevel(p.level - 1));
    User::setLastEnergyTime(static_cast<int>(engine::Clock::wallTimeSeconds()));
    for (int level = 1; level <= User::kMaxLevel; ++level) Storage::write("teaser_" + std::to_string(level), true);
    for (const char* key : {"tut_back_first", "tut_cat_tut", "quest_first_back", "tut_ach_teaser", "tut_ach_shirt",
                            "tutorial_app_0", "tutorial_app_1", Game1OutOf4::kTutorial5050Key,
                            Game1OutOf4::kTipsTutorialKey}) {
        Storage::write(key, true);
    }
}

/// The centre of the tile a good player taps in the open question of a
/// top-answer or quiz round, or false when none is open.
inline bool rightTile(GameBase* round, engine::Vec2& at) {
    if (auto* quiz = dynamic_cast<Game1OutOf4*>(round)) {
        for (int i = 0; i < Game1OutOf4::kTileCount; ++i) {
            AnswerBox* tile = quiz->getTile(i);
            if (tile && tile->getAnswerRight()) {
                at = engine::testing::EngineHarness::worldCenter(tile);
                return true;
            }
        }
        return false;
    }
    const TempGameContent* content = round->getContent();
    if (!content || round->getTiles().size() < 2) return false;
    const int a = content->getAnswer(round->getPairIndex()).first;
    const int b = content->getAnswer(round->getPairIndex() + 1).first;
    at = engine::testing::EngineHarness::worldCenter(round->getTiles()[a >= b ? 0 : 1]);
    return true;
}

}  // namespace bench
