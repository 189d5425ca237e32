#pragma once
// The host's "mp" module (game services) as a backend interface: every
// backend answers the same commands with the same schemas, and differs in
// where players, matches and saves live. LocalGameServices keeps one player
// on this machine.

#include "host/HostService.h"

namespace vqhost {

class GameServicesBackend : public HostService {
public:
    static constexpr const char* MODULE_KEY = "mp";

    const char* moduleKey() const override { return MODULE_KEY; }
    /// The commands of the game-services module and their data keys.
    const std::vector<CommandSchema>& commands() const override;
};

}  // namespace vqhost
