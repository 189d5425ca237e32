#pragma once
// A player action stopped at every step: the save file a kill would leave at
// each moment of it must hold the profile from before the action or the whole
// action, never a part of it (coins paid without the item, a level reached
// without its level-up, a quest paid but still claimable).
//
// Built before the action, a KillSteps reads the values the action will
// change from the save file (the "before") and then records the file after
// every save the store makes, since a kill right after a save leaves exactly
// that file, and at every step() the test marks in its step table (before the
// press, during a flight, at each flip, after closing). neverSplit() then
// judges every recorded file against the values the whole action leaves.
//
//   KillSteps kill({"coins", "shopitem_7"});
//   pressBuy();
//   for (double t : {0.5, 1.0, 3.0}) { game.advance(t); kill.step("flight"); }
//   EXPECT_TRUE(kill.neverSplit({{"coins", 30}, {"shopitem_7", 1}}));
//   EXPECT_EQ(kill.saves(), 1);

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace killtest {

/// Store values by key; an absent key is nullopt (bools are 0/1).
using Values = std::map<std::string, std::optional<int>>;

/// What the save file on disk holds for these keys (what the next start reads).
Values savedValues(const std::vector<std::string>& keys);

class KillSteps {
public:
    /// keys: what the action changes; their saved values now are the "before".
    explicit KillSteps(std::vector<std::string> keys);
    ~KillSteps();
    KillSteps(const KillSteps&) = delete;
    KillSteps& operator=(const KillSteps&) = delete;

    /// A step of the test's table: records the file a kill now would leave.
    void step(const std::string& name);

    /// Every recorded file holds all of before or all of after, and the file
    /// holds after now. The failure names the first file that mixes them.
    ::testing::AssertionResult neverSplit(const Values& after) const;

    /// Saves the store made since construction.
    int saves() const { return static_cast<int>(_saveCount); }
    const Values& before() const { return _before; }

private:
    struct Moment {
        std::string name;
        Values values;
    };
    void _record(const std::string& name);

    std::vector<std::string> _keys;
    Values _before;
    std::vector<Moment> _moments;
    size_t _saveCount = 0;
};

}  // namespace killtest
