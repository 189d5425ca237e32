// The return and energy reminders the lobby renews on every entry.

#include <algorithm>

#include "foundation/Globals.h"
#include "lobby/QuizNotifications.h"
#include "tests/lobby/lobby_fixture.h"

namespace lobbytest {
namespace {

// Shows the lobby under chosen profiles and compares the push and cancel commands the host
// recorded with JSON texts rebuilt here. pushedWithTag splits the record by reminder, and isOneOf
// accepts any of a reminder's wordings, because the text differs from call to call. The record is
// cleared after the profile is set and before the lobby is shown, so that the counts belong to the
// entry under test. The delay test at the end has no fixture and calls the calculation directly.
class LobbyNotificationsTest : public LobbyTest {
protected:
    static std::string push(const std::string& text, int interval, int tag) {
        return R"({"message":")" + text + R"(", "interval":")" + std::to_string(interval) +
               R"(", "notification_tag":")" + std::to_string(tag) + R"("})";
    }

    /// The pushed notifications with tag, in order.
    std::vector<std::string> pushedWithTag(int tag) {
        std::vector<std::string> out;
        // The closing quote belongs to the search text, so tag 1 does not also match 10 or 12.
        const std::string tagText = R"("notification_tag":")" + std::to_string(tag) + R"(")";
        for (const std::string& data : sent("platform", "pushNotification"))
            if (data.find(tagText) != std::string::npos) out.push_back(data);
        return out;
    }

    static bool isOneOf(const std::string& data, const char* const* texts, size_t count, int interval, int tag) {
        for (size_t i = 0; i < count; ++i)
            if (data == push(texts[i], interval, tag)) return true;
        return false;
    }
};

TEST_F(LobbyNotificationsTest, BelowTheCapBothRemindersAreSetForTheirTimes) {
    setProfile({.level = 1, .energy = 3, .maxEnergy = 5, .sinceRefill = 600});
    game.host().clear();
    showLobby();
    const auto returns = pushedWithTag(QuizNotifications::_tagReturn);
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_TRUE(isOneOf(returns[0], QuizNotifications::kReturnTexts, 2, 72000, 0)) << returns[0];
    const auto energy = pushedWithTag(QuizNotifications::_tagEnergy);
    ASSERT_EQ(energy.size(), 1u);
    // Energy 3 of 5 lacks two berries, and 600 s of the first wait are over: at 1800 s per berry
    // that makes 3600 - 600 = 3000.
    const int expected = GAME_TIME_PER_ENERGY * 2 - 600;
    EXPECT_TRUE(isOneOf(energy[0], QuizNotifications::kEnergyTexts, 4, expected, 1)) << energy[0];
    EXPECT_TRUE(sent("platform", "cancelNotification").empty());
}

TEST_F(LobbyNotificationsTest, FullEnergyCancelsTheEnergyReminderAndEachEntryRenewsTheReturn) {
    setProfile({.level = 1, .energy = 5, .maxEnergy = 5});
    game.host().clear();
    showLobby();
    game.advance(10.0);
    showLobby();
    EXPECT_EQ(pushedWithTag(QuizNotifications::_tagReturn).size(), 2u);
    EXPECT_TRUE(pushedWithTag(QuizNotifications::_tagEnergy).empty());
    EXPECT_EQ(sent("platform", "cancelNotification"),
              (std::vector<std::string>{R"({"notification_tag":"1"})", R"({"notification_tag":"1"})"}));

    // Above the cap (a gift of berries) there is nothing to wait for either.
    setProfile({.level = 1, .energy = 8, .maxEnergy = 5});
    // Drops the two cancels counted above, so the single one expected below comes from this entry.
    game.host().clear();
    showLobby();
    EXPECT_TRUE(pushedWithTag(QuizNotifications::_tagEnergy).empty());
    EXPECT_EQ(sent("platform", "cancelNotification").size(), 1u);
}

TEST_F(LobbyNotificationsTest, BothTextsOfEachReminderComeUp) {
    setProfile({.level = 1, .energy = 1, .maxEnergy = 5});
    game.host().clear();
    // Many calls make a missing wording unlikely: were four texts drawn evenly, 30 calls would
    // miss a given one with a chance of 0.75^30, about 0.02 %.
    for (int i = 0; i < 30; ++i) QuizNotifications::checkNotifications();
    auto count = [&](const char* text) {
        const auto all = sent("platform", "pushNotification");
        return std::count_if(all.begin(), all.end(),
                             [&](const std::string& d) { return d.find(text) != std::string::npos; });
    };
    for (const char* text : QuizNotifications::kReturnTexts) EXPECT_GT(count(text), 0) << text;
    for (const char* text : QuizNotifications::kEnergyTexts) EXPECT_GT(count(text), 0) << text;
}

TEST(QuizNotificationsDelay, IsTheTimeToTheCapAndAtLeastOneSecond) {
    const int saved = GAME_TIME_PER_ENERGY;
    GAME_TIME_PER_ENERGY = 1800;
    struct Case {
        int energy, maxEnergy, last, now, expected;
    };
    // Row one is (5 - 3) * 1800 - (1600 - 1000) = 3000. In the fourth, 1800 - 1800 gives 0, which
    // is raised to 1. In the last, the refill time lies 4000000000 s ahead, more than an int
    // holds, so the largest int is expected.
    const Case cases[] = {
        {3, 5, 1000, 1600, 3000},             // two berries missing, 600 s of the first passed
        {4, 5, 1000, 1000, 1800},             // just spent one
        {0, 10, 0, 0, 18000},                 // empty
        {4, 5, 1000, 2800, 1},                // due this very second: not "now"
        {4, 5, 1000, 90000, 1},               // the refill is late (clock changed): never the past
        {4, 5, 2000000000, -2000000000, 2147483647},  // a garbage refill time far ahead: no wrap-around
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuizNotifications::energyDelay(c.energy, c.maxEnergy, c.last, c.now), c.expected)
            << c.energy << "/" << c.maxEnergy << " last " << c.last << " now " << c.now;
    // The loop uses EXPECT, not ASSERT, so a failed row still reaches this line and later tests
    // get their own refill time back.
    GAME_TIME_PER_ENERGY = saved;
}

}  // namespace
}  // namespace lobbytest
