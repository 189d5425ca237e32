/*
 * Hands the start scene four callbacks, one that clears and reloads the question content and three
 * that create a possible next scene on demand, and then installs the lobby's dialog hooks.
 */
#include "lobby/GameHooks.h"

#include "foundation/StartScene.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyDialogHooks.h"
#include "quiz/LevelupScene.h"
#include "quiz/QuizContent.h"
#include "quiz/TutorialStart.h"

void installGameHooks() {
    StartScene::Hooks start;
    start.loadContent = [] {
        QuizContent::clearAll();
        QuizContent::loadAll();
    };
    start.makeLobby = []() -> engine::Scene* { return Lobby::create(); };
    start.makeLevelUp = []() -> engine::Scene* { return LevelupScene::create(); };
    start.makeTutorial = []() -> engine::Scene* { return TutorialStart::create(); };
    StartScene::setHooks(start);
    installLobbyDialogHooks();
}
