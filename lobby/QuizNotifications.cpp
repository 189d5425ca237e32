/*
 * Picks the texts and delays of the two reminders and hands them to the platform module.
 * checkNotifications reads the energy values from User, and energyDelay turns them into seconds,
 * clamped to a range the module's int parameter can carry.
 */
#include "lobby/QuizNotifications.h"

#include <cstdint>

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "foundation/Globals.h"
#include "foundation/User.h"
#include "platform/PlatformModule.h"

const char* const QuizNotifications::kReturnTexts[2] = {"Dein Hörnchen vermisst dich!", "Deine Pfotenfreunde warten!"};
const char* const QuizNotifications::kEnergyTexts[4] = {"Dein Hörnchen wartet auf dich!", "Du hast neue Beeren-Energie!",
                                                        "Knacke spannende Rätsel-Nüsse!", "Neue Fragen warten auf dich!"};

// With three points missing and 100 seconds since the last refill, the result is three times
// GAME_TIME_PER_ENERGY less 100. The sum is done in double because the products and differences
// could overflow an int.
int QuizNotifications::energyDelay(int energy, int maxEnergy, int lastEnergyTime, int now) {
    const double missing = static_cast<double>(maxEnergy) - static_cast<double>(energy);
    const double delay = static_cast<double>(GAME_TIME_PER_ENERGY) * missing -
                         (static_cast<double>(now) - static_cast<double>(lastEnergyTime));
    // A stored refill time far in the past (or garbage) must not wrap around.
    if (delay < kMinEnergyDelay) return kMinEnergyDelay;
    // Converting a double beyond the int range is undefined behaviour, hence the cap before the
    // cast.
    if (delay > static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int>(delay);
}

void QuizNotifications::checkNotifications() {
    const int returnText = engine::Random::randomInt(0, 1);
    vn::PlatformModule::pushNotification(kReturnTexts[returnText], kReturnDelay, _tagReturn);

    const int energy = User::getEnergy();
    const int maxEnergy = User::getMaxEnergy();
    if (energy < maxEnergy) {
        const int energyText = engine::Random::randomInt(0, 3);
        const int now = static_cast<int>(engine::Clock::wallTimeSeconds());
        vn::PlatformModule::pushNotification(kEnergyTexts[energyText],
                                             energyDelay(energy, maxEnergy, User::getLastEnergyTime(), now),
                                             _tagEnergy);
    } else {
        // Without the cancel, a reminder scheduled earlier would still fire although the energy is
        // already full.
        vn::PlatformModule::cancelNotification(_tagEnergy);
    }
}
