#pragma once
// The game's two local notifications, renewed each time a lobby is built: a
// reminder to come back (20 hours ahead) and, while the berry energy is below
// its cap, a reminder for the moment it is full again. Sent through the
// platform module; a notification is known to the host by its tag, so a new
// one replaces the old one of the same tag. Static only, main thread.

#include <string>

class QuizNotifications {
public:
    QuizNotifications() = delete;

    static constexpr int _tagReturn = 0;
    static constexpr int _tagEnergy = 1;
    /// Seconds until the return reminder.
    static constexpr int kReturnDelay = 72000;
    /// The energy reminder never comes sooner than this, seconds (a refill
    /// clock that is late or ahead must not ask for "now" or the past).
    static constexpr int kMinEnergyDelay = 1;

    /// Schedules the return reminder with a random one of its two texts;
    /// schedules the energy reminder (random one of four texts) for when the
    /// energy reaches its cap, or cancels it when the energy is at or above it.
    static void checkNotifications();

    /// Seconds until energy reaches maxEnergy: GAME_TIME_PER_ENERGY for each
    /// missing point, less the time since the last refill, at least
    /// kMinEnergyDelay. Only meaningful below the cap.
    static int energyDelay(int energy, int maxEnergy, int lastEnergyTime, int now);

    static const char* const kReturnTexts[2];
    static const char* const kEnergyTexts[4];
};
