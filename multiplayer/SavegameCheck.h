#pragma once
// The check a cloud snapshot passes, whole, before it may replace the
// player's profile. The text must be one the game itself writes
// (Storage::getForSavegame): exactly as many fields as it writes, each a
// decimal whole number followed by "|", nothing after the last one, and every
// number in a range a real profile can hold (no negative coins, a berry cap of
// at least one, worn items of the catalogue, owned flags of 0 or 1, the last
// refill not far in the future). The blanks that lead the text when the
// platform hands back the value the game sent are allowed.
//
// A snapshot that fails changes nothing: the player keeps the profile on the
// phone. Pure text work; any thread.

#include <optional>
#include <string>
#include <string_view>

class SavegameCheck {
public:
    SavegameCheck() = delete;

    /// Largest coin, experience or counter value a snapshot may carry.
    static constexpr int kMostAmount = 1000000000;
    /// Largest berry count and cap.
    static constexpr int kMostEnergy = 1000;
    /// How far in the future the last refill may lie (another phone's clock), seconds.
    static constexpr int kClockSlackSeconds = 24 * 60 * 60;

    /// The snapshot as Storage::setFromSavegame takes it (leading blanks
    /// dropped), or nothing; why then says what failed (for the log).
    /// fields: the number of fields the game writes; now: the wall clock in
    /// seconds since 1970.
    static std::optional<std::string> accept(std::string_view snapshot, int fields, long long now, std::string& why);
};
