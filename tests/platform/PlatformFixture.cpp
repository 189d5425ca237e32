#include "tests/platform/PlatformFixture.h"

#include "engine/core/EventListenerTouch.h"
#include "quiz/TempGameContent.h"

namespace vn::testing {

RecordingGame::RecordingGame() = default;

}  // namespace vn::testing
