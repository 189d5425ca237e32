#pragma once
// Wires the game's lower folders to the scenes and dialogs above them: the
// start scene's question content and next scenes (StartScene::Hooks), the
// bars' energy popup and settings dialog, and the lobby's entry bubbles
// (installLobbyDialogHooks). The program calls it once before each launch of
// the game's launch layer (the desktop program, the tests' game harness).

void installGameHooks();
