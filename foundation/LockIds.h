#pragma once
// Every lock id a Button is locked with, named once. A button takes no touch
// while it holds any id; each holder locks and frees with its own id, so that
// a screen, its bars, a tutorial and the dialogs over them block a button
// independently (Button::lock, DialogBase::setLock). Screens and dialogs keep
// names of their own for these values (Lobby::kLockId, PaymentPopup::kLockId,
// ...); a new holder takes its value from here.

namespace LockIds {

/// A screen's own lock on its buttons: the scenes and their bars
/// (Navi::lockNavi), the lobby's tutorials, the game, result and berry-game
/// screens, the panels and the share card while they move, and the popups
/// that hold their own buttons while they wait (the energy popup for a
/// video, the category popup for a purchase, the start screen for its splash).
inline constexpr int kScreen = -1;
/// The bars, for the first moment after they enter a scene (beside a screen's own lock).
inline constexpr int kNaviEntry = -3;
/// The house-ad screen's exit button until its countdown has run.
inline constexpr int kAdsExit = 0;

// Dialogs lock every other button of their scene with their own id while they are open.
/// The duel invitation notice.
inline constexpr int kDuelNotice = 1;
/// The energy popup.
inline constexpr int kEnergyPopup = 2;
/// The shop's item dialog and the settings dialog (never open together).
inline constexpr int kShopDialog = 5;
inline constexpr int kSettings = 5;
/// Every other dialog: DialogBase's default (the duel hub, the category popup, messages).
inline constexpr int kDialog = 7;
/// The quest details.
inline constexpr int kQuestDetails = 8;

/// The shop's rows during the reward tutorial, all but the row it points at.
inline constexpr int kShopTutorial = 55;

}  // namespace LockIds
