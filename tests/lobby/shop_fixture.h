#pragma once
// The shop tests' fixture: the real game launched headless, a profile put into
// the store, and a fresh Shop made the running scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/nodes/Label.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/ScrollLayer.h"
#include "foundation/ShopConfig.h"
#include "foundation/StartScene.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "lobby/Achievements.h"
#include "lobby/Shop.h"
#include "lobby/ShopDialog.h"
#include "lobby/ShopItem.h"
#include "tests/support/GameHarness.h"

namespace shoptest {

struct Profile {
    int level = 3;
    int coins = 0;
    int duels = 0;
    int questPoints = 0;
    /// The first-visit guide is over.
    bool visited = true;
};

class ShopTest : public ::testing::Test {
public:
    static constexpr double kFrame = 1.0 / 60.0;
    /// From the buy press to the dialog's automatic or possible close, seconds:
    /// coin flight (at most 30 coins), two flips and the preview's stay.
    static constexpr double kPurchaseTime = 0.1 * 30 + 1.05 + 3.0 + 3.5 + 0.2;

    explicit ShopTest(GameHarness::Options options = {}) : game(options) {}

    /// The profile, with the items of owned bought.
    static void setProfile(const Profile& p, const std::vector<int>& owned = {}) {
        User::setXP(p.level <= 1 ? 0 : User::getXPForLevel(p.level - 1));
        User::setCoins(p.coins);
        User::setMaxEnergy(10);
        User::setEnergy(5);
        User::setQuestPoints(p.questPoints);
        Achievements::set(Achievements::MPGAMES, p.duels);
        Storage::write(Shop::kFirstVisitDoneKey, p.visited);
        Storage::write(Shop::kDuelShirtFetchedKey, true);
        for (int id : owned) Storage::write(User::shopItemKey(id), true);
    }

    /// A new shop as the running scene, after its rows' start lock.
    Shop* showShop() {
        Shop* shop = Shop::create();
        EXPECT_NE(shop, nullptr);
        game.director()->replaceScene(shop);
        game.frames(2);
        game.advance(Shop::kRowUnlockDelay + kFrame);
        EXPECT_EQ(game.runningScene(), shop);
        return shop;
    }

    static std::vector<int> rowIds(const Shop* shop) {
        std::vector<int> ids;
        for (ShopItem* row : shop->getRows()) ids.push_back(row->getId());
        return ids;
    }

    /// The value the save file holds for key, as the next start reads it.
    static int savedInt(const std::string& key) {
        Storage::init(StartScene::kStoreName);
        return Storage::read(key, -12345);
    }

    static std::string textOf(const engine::Node* node) {
        const auto* label = dynamic_cast<const engine::Label*>(node);
        return label ? label->getString() : std::string("<no label>");
    }

    GameHarness game;
};

}  // namespace shoptest
