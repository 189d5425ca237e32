#pragma once
// Hands the bars (Navi) the lobby's energy popup and settings dialog: Navi
// makes them on first use through its hooks, and opens the popup on its
// energy page; the avatar title of the tablet's top bar; and gives the
// lobby its teaser and comment bubbles. Call
// once at start, before the first bars are built; the bars' other hooks are
// kept.

void installLobbyDialogHooks();
