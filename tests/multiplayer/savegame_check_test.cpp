// The whole check of a cloud snapshot before it may replace the profile:
// what the game writes passes (with the blank the platform hands back in
// front of it), and each way a text can be no profile of ours fails with a
// reason, field by field.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "multiplayer/SavegameCheck.h"

namespace {

constexpr int kFields = 69;
constexpr long long kNow = 1767225600;

/// A fresh profile as the game exports it, with value at field.
std::string profile(int field = -1, const std::string& value = "") {
    std::vector<std::string> values = {"20", "0", "10", "10", std::to_string(kNow), "3", "2"};
    while (values.size() < 21) values.push_back("0");
    values.push_back("1");
    while (values.size() < 26) values.push_back("-1");
    while (values.size() < kFields) values.push_back("0");
    if (field >= 0) values[field] = value;
    std::string text;
    for (const std::string& v : values) text += v + "|";
    return text;
}

/// n fields of 1, a value every field takes.
std::string ones(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "1|";
    return text;
}

std::optional<std::string> check(const std::string& text) {
    std::string why;
    return SavegameCheck::accept(text, kFields, kNow, why);
}

TEST(SavegameCheckTest, TheGamesOwnTextPassesWithOrWithoutTheLeadingBlank) {
    EXPECT_EQ(check(profile()), profile());
    EXPECT_EQ(check(" " + profile()), profile()) << "the blank the platform hands back goes";
    EXPECT_EQ(check(profile(26 + 42, "1")), profile(26 + 42, "1")) << "the last item owned";
    EXPECT_EQ(check(profile(22, "42")), profile(22, "42")) << "the last item worn";
    EXPECT_EQ(check(profile(4, std::to_string(kNow + 3600))), profile(4, std::to_string(kNow + 3600)))
        << "another phone's clock an hour ahead";
}

struct Bad {
    const char* name;
    std::string text;
    const char* reason;
};

class SavegameCheckBadTest : public ::testing::TestWithParam<Bad> {};

TEST_P(SavegameCheckBadTest, FailsWithItsReason) {
    std::string why;
    EXPECT_EQ(SavegameCheck::accept(GetParam().text, kFields, kNow, why), std::nullopt);
    EXPECT_NE(why.find(GetParam().reason), std::string::npos) << why;
}

const std::string kOne = profile();

INSTANTIATE_TEST_SUITE_P(
    Texts, SavegameCheckBadTest,
    ::testing::Values(
        Bad{"Empty", "", "empty"}, Bad{"Blank", " ", "empty"}, Bad{"NoFinalBar", kOne.substr(0, kOne.size() - 1), "end"},
        Bad{"TooFew", ones(kFields - 1), "68 of 69"}, Bad{"TooMany", ones(kFields + 1), "more than 69"},
        Bad{"EmptyField", profile(5, ""), "field 5"}, Bad{"Letters", profile(1, "viel"), "field 1"},
        Bad{"Fraction", profile(3, "9.5"), "field 3"}, Bad{"PlusSign", profile(0, "+5"), "field 0"},
        Bad{"InnerBlank", profile(0, "2 0"), "field 0"}, Bad{"BeyondInt", profile(0, "99999999999"), "field 0"},
        Bad{"HugeCoins", profile(0, "2000000000"), "out of range"},
        Bad{"NegativeXp", profile(1, "-1"), "out of range"}, Bad{"NoCap", profile(2, "0"), "out of range"},
        Bad{"BerryFlood", profile(3, "5000"), "out of range"},
        Bad{"FarFuture", profile(4, std::to_string(kNow + 3 * 24 * 3600)), "out of range"},
        Bad{"LevelBeyondTable", profile(7, "99"), "out of range"},
        Bad{"WornUnknownItem", profile(24, "43"), "out of range"},
        Bad{"OwnedTwice", profile(30, "2"), "out of range"},
        Bad{"NulInside", std::string("20\0|", 4) + kOne.substr(kOne.find('|') + 1), "field 0"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
