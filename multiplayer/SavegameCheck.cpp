/*
 * Walks a snapshot once from left to right, cuts it at the separators and checks each number
 * against a range chosen by its position. The first failure ends the walk with a reason in why; a
 * text with exactly the expected number of fields is returned as a copy. Fields are known by index
 * alone, so the positions below must change together with the order in which the snapshot is
 * written.
 */
#include "multiplayer/SavegameCheck.h"

#include "foundation/User.h"
#include "foundation/WholeNumber.h"

namespace {

constexpr char kSeparator = '|';

// Positions in the order Storage::getForSavegame writes them.
constexpr int kMaxEnergyField = 2;
constexpr int kEnergyField = 3;
constexpr int kLastEnergyField = 4;
constexpr int kLevelField = 7;
constexpr int kFirstWornField = 22;  // "av_hat", "av_face", "av_body", "av_other"
constexpr int kFirstItemField = 26;  // "shopitem_0" on
constexpr int kNothingWorn = -1;

// Both bounds are inclusive; long long holds a bound derived from the wall clock.
struct Range {
    long long least;
    long long most;
};

Range rangeOf(int field, int itemCount, long long now) {
    if (field == kMaxEnergyField) return {1, SavegameCheck::kMostEnergy};
    if (field == kEnergyField) return {0, SavegameCheck::kMostEnergy};
    if (field == kLastEnergyField) return {0, now + SavegameCheck::kClockSlackSeconds};
    if (field == kLevelField) return {0, User::kMaxLevel};
    // Must come before the worn test, which fields from 26 on would pass too.
    if (field >= kFirstItemField) return {0, 1};
    // With 30 fields there are 4 items, so a worn value may run from -1 to 3.
    if (field >= kFirstWornField) return {kNothingWorn, itemCount - 1};
    return {0, SavegameCheck::kMostAmount};
}

}  // namespace

std::optional<std::string> SavegameCheck::accept(std::string_view snapshot, int fields, long long now,
                                                 std::string& why) {
    why.clear();
    const size_t start = snapshot.find_first_not_of(' ');
    const std::string_view text = start == std::string_view::npos ? std::string_view() : snapshot.substr(start);
    if (text.empty()) {
        why = "it is empty";
        return std::nullopt;
    }
    // The loop relies on this: every find then hits a separator, and begin ends exactly at the
    // text's size. Without it, end + 1 would wrap to 0 and the walk would start over.
    if (text.back() != kSeparator) {
        why = "it does not end with a field";
        return std::nullopt;
    }
    const int itemCount = fields - kFirstItemField;
    int field = 0;
    size_t begin = 0;
    while (begin < text.size()) {
        const size_t end = text.find(kSeparator, begin);
        // Tested before parsing, so an overlong text stops at the first surplus field.
        if (field >= fields) {
            why = "it holds more than " + std::to_string(fields) + " fields";
            return std::nullopt;
        }
        const std::optional<int> number = WholeNumber::parse(text.substr(begin, end - begin));
        if (!number) {
            why = "field " + std::to_string(field) + " is no whole number";
            return std::nullopt;
        }
        const Range range = rangeOf(field, itemCount, now);
        if (*number < range.least || *number > range.most) {
            why = "field " + std::to_string(field) + " (" + std::to_string(*number) + ") is out of range";
            return std::nullopt;
        }
        ++field;
        begin = end + 1;
    }
    // Only too few fields can get here, as the loop already turned down too many.
    if (field != fields) {
        why = "it holds " + std::to_string(field) + " of " + std::to_string(fields) + " fields";
        return std::nullopt;
    }
    return std::string(text);
}
