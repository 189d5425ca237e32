// Saves of the save file per player action, in the real game booted as the
// tests boot it (launch layer, recording host, null audio and renderer,
// virtual clock, fixed seed). Every save rewrites the whole file with an
// fsync, so each action should cost one (target: one):
//
//   saves_per_tap       a right answer's tap, judged with its achievement and
//                       quest counters (top-answer and quiz rounds)
//   saves_per_question  the whole question: the tap, the bar's nut and the
//                       drawing of the next question
//   saves_per_payout    the result screen's payout of a five-nut round at
//                       level 3, from the continue button until the screen
//                       starts to leave
//   saves_per_action    a purchase in the shop, the level-up scene's rewards
//   saves_per_30_coins  a coin counter counting 30 coins up over 3 s at full
//                       berries (the refill clock moves with each second)
//
//   build/bench_game_saves --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/GLView.h"
#include "foundation/Button.h"
#include "foundation/Navi.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "lobby/Shop.h"
#include "lobby/ShopDialog.h"
#include "lobby/ShopItem.h"
#include "quiz/AnswerBox.h"
#include "quiz/Game1OutOf4.h"
#include "quiz/GameBase.h"
#include "quiz/LevelupScene.h"
#include "quiz/ResultScreen.h"
#include "quiz/TempGameContent.h"
#include "bench/GamePlayer.h"
#include "tests/support/GameHarness.h"
#include "tests/support/engine/EngineHarness.h"

namespace {

using engine::Director;

constexpr double kFrameDt = engine::testing::EngineHarness::FRAME_DT;
constexpr int kFinger = 0;
/// Past a round's mode overlay, and from a tap until the next question is open.
constexpr double kOverlaySeconds = 3.9;
constexpr double kQuestionSeconds = 3.6;
/// From the fifth answer until the result screen's buttons take taps, and from the payout until it leaves.
constexpr double kToResultSeconds = 17.0;
constexpr double kPayoutSeconds = 6.0;
/// The shop's dialog: from the buy press until it can be closed.
constexpr double kPurchaseSeconds = 0.1 * 30 + 1.05 + 3.0 + 3.5 + 0.2;
/// The item bought again and again (70 coins, level 3).
constexpr int kShopItem = 7;

/// The ordinary player with coins to spend and one berry short of full (the
/// round was paid for), past the first round's steps and the rating request.
void setProfile(int level) {
    bench::setOrdinaryProfile({.level = level, .coins = 5000, .energy = 9, .maxEnergy = 10});
    for (const char* key : {"tutorial_combo", "first_game_done", "tut_extragame", "rating_done"}) Storage::write(key, true);
}

/// Saves counted over a number of actions: the mean and the most.
struct SaveFigures {
    uint64_t total = 0;
    uint64_t most = 0;
    int actions = 0;

    void add(uint64_t saves) {
        total += saves;
        most = std::max(most, saves);
        ++actions;
    }
    void report(benchmark::State& state, const std::string& name) const {
        state.counters[name] = actions > 0 ? double(total) / actions : 0.0;
        state.counters[name + "_max"] = double(most);
    }
};

/// Saves the store makes while action runs.
uint64_t savesDuring(const std::function<void()>& action) {
    const uint64_t before = Storage::getSaveCount();
    action();
    return Storage::getSaveCount() - before;
}

class Game {
public:
    explicit Game(int level) {
        engine::setLogLevel(engine::LogLevel::Warning);
        _game.advance(1.5);  // the splash and the modules' start
        setProfile(level);
    }
    bool launched() const { return !_game.runningSceneType().empty(); }
    GameHarness& harness() { return _game; }

    template <class T>
    T* enter() {
        engine::RefPtr<T> scene(T::create());
        if (!scene) return nullptr;
        _scene = scene.get();
        _game.director()->replaceScene(scene.get());
        _game.frames(2);
        return _game.director()->getRunningScene() == scene.get() ? scene.get() : nullptr;
    }

    /// A finger down and up at a point, a frame each.
    void tap(const engine::Vec2& at) {
        engine::GLView* view = _game.director()->getOpenGLView();
        view->handleTouchBegan(kFinger, at);
        _game.frames(1);
        view->handleTouchEnded(kFinger, at);
        _game.frames(1);
    }

private:
    GameHarness _game;
    engine::Scene* _scene = nullptr;
};

template <class Round>
void answerRightly(benchmark::State& state) {
    Game game(6);
    if (!game.launched()) {
        state.SkipWithError("the game did not launch");
        return;
    }
    SaveFigures taps;
    SaveFigures questions;
    GameBase* round = nullptr;
    for (auto _ : state) {
        if (!round || round->isGameOver()) {
            state.PauseTiming();
            round = game.enter<Round>();
            if (round) game.harness().advance(kOverlaySeconds);
            state.ResumeTiming();
            if (!round) {
                state.SkipWithError("no round could be entered");
                break;
            }
        }
        engine::Vec2 at;
        if (!bench::rightTile(round, at)) {
            state.SkipWithError("no right tile");
            break;
        }
        uint64_t tap = 0;
        questions.add(savesDuring([&] {
            tap = savesDuring([&] { game.tap(at); });
            game.harness().advance(kQuestionSeconds);
        }));
        taps.add(tap);
    }
    taps.report(state, "saves_per_tap");
    questions.report(state, "saves_per_question");
}

void BM_RightAnswerTopAnswer(benchmark::State& state) { answerRightly<GameBase>(state); }
void BM_RightAnswerQuiz(benchmark::State& state) { answerRightly<Game1OutOf4>(state); }

void BM_RoundPayout(benchmark::State& state) {
    // Level 3: five nuts pay experience, the combo and coins, and go straight
    // to the payout (the berry game comes from level 4).
    constexpr int kLevel = 3;
    Game game(kLevel);
    if (!game.launched()) {
        state.SkipWithError("the game did not launch");
        return;
    }
    SaveFigures payouts;
    for (auto _ : state) {
        state.PauseTiming();
        User::setXP(User::getXPForLevel(kLevel - 1));
        GameBase* round = game.enter<GameBase>();
        bool ready = round != nullptr;
        if (ready) game.harness().advance(kOverlaySeconds);
        for (int pair = 0; ready && pair < 5; ++pair) {
            engine::Vec2 at;
            ready = bench::rightTile(round, at);
            if (ready) game.tap(at);
            game.harness().advance(kQuestionSeconds);
        }
        if (ready) game.harness().advance(kToResultSeconds);
        ResultScreen* result = round ? round->getResultScreen() : nullptr;
        Button* next = result ? result->getContinueButton() : nullptr;
        state.ResumeTiming();
        if (!ready || !next || !result->isAnimationStarted()) {
            state.SkipWithError("the round did not reach its result screen");
            break;
        }
        payouts.add(savesDuring([&] {
            game.tap(next->convertToWorldSpace(engine::Vec2::ZERO));
            for (double t = 0.0; t < kPayoutSeconds && !result->isLeaving(); t += kFrameDt) game.harness().frames(1);
        }));
        if (!result->isPaidOut()) {
            state.SkipWithError("the continue button paid nothing");
            break;
        }
    }
    payouts.report(state, "saves_per_payout");
}

void BM_ShopPurchase(benchmark::State& state) {
    Game game(3);
    if (!game.launched()) {
        state.SkipWithError("the game did not launch");
        return;
    }
    SaveFigures purchases;
    for (auto _ : state) {
        state.PauseTiming();
        Storage::write(User::shopItemKey(kShopItem), false);
        Shop* shop = game.enter<Shop>();
        if (shop) game.harness().advance(Shop::kRowUnlockDelay + kFrameDt);
        ShopItem* row = shop ? shop->getRowForItem(kShopItem) : nullptr;
        if (row) {
            row->trigger();
            game.harness().advance(0.1);
        }
        ShopDialog* dialog = shop ? shop->getDialog() : nullptr;
        state.ResumeTiming();
        if (!dialog || !dialog->isVisible()) {
            state.SkipWithError("the shop dialog did not open");
            break;
        }
        purchases.add(savesDuring([&] {
            dialog->getBuyButton()->trigger();
            game.harness().advance(kPurchaseSeconds);
        }));
    }
    purchases.report(state, "saves_per_action");
}

void BM_LevelUpRewards(benchmark::State& state) {
    Game game(5);
    if (!game.launched()) {
        state.SkipWithError("the game did not launch");
        return;
    }
    SaveFigures levelUps;
    engine::RefPtr<LevelupScene> scene;
    for (auto _ : state) {
        state.PauseTiming();
        User::setEnergy(2);
        Storage::write("levelUp", true);
        state.ResumeTiming();
        levelUps.add(savesDuring([&] { scene = LevelupScene::create(); }));
    }
    levelUps.report(state, "saves_per_action");
}

// A counter counting coins up calls the bars' updateGUI once a coin; at full
// berries each call also moves the refill clock to now. Thirty coins over
// three seconds: the clock moves three times, so three saves, not four per coin.
void BM_CoinCountUpAtFullEnergy(benchmark::State& state) {
    constexpr int kCoins = 30;
    constexpr double kCoinStep = 0.1;
    Game game(6);
    if (!game.launched()) {
        state.SkipWithError("the game did not launch");
        return;
    }
    User::setEnergy(User::getMaxEnergy());
    Navi* navi = Navi::create();
    navi->createTopNavi();
    game.harness().runningScene()->addChild(navi);
    SaveFigures countUps;
    for (auto _ : state) {
        const int coins = User::getCoins();
        countUps.add(savesDuring([&] {
            for (int coin = 1; coin <= kCoins; ++coin) {
                engine::Clock::advance(kCoinStep);
                navi->updateGUI(User::getEnergy(), coins + coin);
            }
        }));
    }
    countUps.report(state, "saves_per_30_coins");
}

BENCHMARK(BM_RightAnswerTopAnswer)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RightAnswerQuiz)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundPayout)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShopPurchase)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelUpRewards)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoinCountUpAtFullEnergy)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
