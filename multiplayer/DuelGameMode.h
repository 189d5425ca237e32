#pragma once
// What a duel plays. The match scene names this type MultiplayerGame::GameMode;
// the question set and the duel protocol use it without the scene.
//
// The value travels on the wire: the host's "setupGameMode" carries "0" or "1".

enum DuelGameMode : int {
    /// "TopAntwort": one survey question whose answers form five pairs; two tiles, 12 s.
    GAMEMODE_TOPANSWER = 0,
    /// "Quiz": five questions of one category; four tiles, 17 s.
    GAMEMODE_QUIZ = 1,
};
