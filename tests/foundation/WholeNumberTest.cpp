/*
 * Runs one table of texts through WholeNumber::parse twice, with the default form and with leading
 * blanks and a plus sign allowed, and compares each result with the optional its row expects.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/WholeNumber.h"

namespace {

struct Case {
    std::string text;
    std::optional<int> plain;     // the plain form
    std::optional<int> lenient;   // leading blanks and a plus sign allowed
};

// An empty optional means the text must be refused. The smallest int is written -2147483647 - 1
// because the literal 2147483648 does not fit an int before the minus applies. The last row gives
// its length so that the NUL stays in the text.
const Case kCases[] = {
    {"0", 0, 0},
    {"17", 17, 17},
    {"-1", -1, -1},
    {"007", 7, 7},
    {"2147483647", 2147483647, 2147483647},
    {"-2147483648", -2147483647 - 1, -2147483647 - 1},
    {"2147483648", std::nullopt, std::nullopt},
    {"-2147483649", std::nullopt, std::nullopt},
    {std::string(400, '9'), std::nullopt, std::nullopt},
    {"", std::nullopt, std::nullopt},
    {"-", std::nullopt, std::nullopt},
    {"+", std::nullopt, std::nullopt},
    {"+8", std::nullopt, 8},
    {"+-8", std::nullopt, std::nullopt},
    {"--8", std::nullopt, std::nullopt},
    {" 20", std::nullopt, 20},
    {"\t\n -3", std::nullopt, -3},
    {"   ", std::nullopt, std::nullopt},
    {"20 ", std::nullopt, std::nullopt},
    {"1 2", std::nullopt, std::nullopt},
    {"9.5", std::nullopt, std::nullopt},
    {"0x10", std::nullopt, std::nullopt},
    {"12abc", std::nullopt, std::nullopt},
    {std::string("3\0", 2), std::nullopt, std::nullopt},
};

TEST(WholeNumberTest, TheWholeTextMustBeTheNumber) {
    const WholeNumber::Form lenient{.leadingBlanks = true, .plusSign = true};
    for (const Case& c : kCases) {
        EXPECT_EQ(WholeNumber::parse(c.text), c.plain) << "'" << c.text << "'";
        EXPECT_EQ(WholeNumber::parse(c.text, lenient), c.lenient) << "'" << c.text << "' with blanks and plus";
    }
}

}  // namespace
