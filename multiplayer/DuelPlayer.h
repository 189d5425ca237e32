#pragma once
// The two sides of a duel. The match scene and its nut bar both name this
// type Player (MultiplayerGame::Player, MultiplayerNutbar::Player).

enum DuelPlayer : int {
    PLAYER_OWN = 0,
    PLAYER_OPPONENT = 1,
};
