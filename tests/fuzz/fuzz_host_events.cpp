// Host events into the booted game: an input is "MODULE\nEVENT\nDATA" (split
// at its first two line breaks), sent as the host sends it while the lobby
// runs, and a few frames played. Whatever the host sends, the game drops what
// it cannot read and goes on.

#include "engine/core/Director.h"
#include "foundation/Navi.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyDialogHooks.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/GameHarness.h"

namespace {

constexpr int kFramesAfterEvent = 3;

GameHarness& game() {
    static GameHarness* harness = [] {
        auto* booted = new GameHarness();
        vqfuzz::removeAtExit(booted->writablePath());
        booted->advance(1.2);
        installLobbyDialogHooks();
        // A played profile that meets no tutorial or teaser in the lobby.
        User::setMaxEnergy(10);
        User::setEnergy(5);
        User::setXP(User::getXPForLevel(5));
        for (int level = 1; level <= User::kMaxLevel; ++level) Storage::write("teaser_" + std::to_string(level), true);
        for (const char* seen : {"tut_back_first", "tut_cat_tut", "quest_first_back"}) Storage::write(seen, true);
        return booted;
    }();
    return *harness;
}

void showLobby(GameHarness& harness) {
    harness.director()->replaceScene(Lobby::create());
    harness.frames(2);
    harness.advance(Navi::kEntryUnlockDelay + 1.0 / 60.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::prepare();
    GameHarness& harness = game();
    if (!harness.runningSceneAs<Lobby>()) showLobby(harness);
    const auto [module, rest] = vqfuzz::splitAt(vqfuzz::text(data, size), '\n');
    const auto [event, eventData] = vqfuzz::splitAt(rest, '\n');
    harness.sendHostEvent(module, event, eventData);
    harness.frames(kFramesAfterEvent);
    return 0;
}
