/*
 * Holds the recording scenes' default constructors out of line, together with the action, listener
 * and quiz headers included for them.
 */
#include "tests/platform/PlatformFixture.h"

#include "engine/actions/Action.h"
#include "engine/core/EventListenerKeyboard.h"
#include "engine/core/EventListenerTouch.h"
#include "quiz/TempGameContent.h"

namespace vn::testing {

RecordingLobby::RecordingLobby() = default;
RecordingShop::RecordingShop() = default;
RecordingGame::RecordingGame() = default;
RecordingMatch::RecordingMatch() = default;

}  // namespace vn::testing
