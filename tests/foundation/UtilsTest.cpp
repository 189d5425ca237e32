/*
 * Checks the string, Base64 and category helpers with tables of input and expected output; no
 * scene or harness is needed. trimString, addLinebreaks and stringReplace change their argument in
 * place, so those tests work on a copy and keep the input for the failure message. The Base64 pair
 * is checked with fixed values first and then with seeded random bytes, so a failing run can be
 * repeated.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "engine/core/Random.h"
#include "foundation/Utils.h"

namespace {

struct TextCase {
    std::string input;
    std::string expected;
};

// INT_MIN has no positive counterpart in int, so a conversion that negates first would overflow.
TEST(UtilsText, IntToString) {
    EXPECT_EQ(Utils::intToString(0), "0");
    EXPECT_EQ(Utils::intToString(-42), "-42");
    EXPECT_EQ(Utils::intToString(INT_MAX), "2147483647");
    EXPECT_EQ(Utils::intToString(INT_MIN), "-2147483648");
}

TEST(UtilsText, TrimStringStripsBlanksControlsAndTheByteOrderMark) {
    // Bytes of multi-byte letters are negative where char is signed, and a plain comparison with
    // the blank would cut them off as control characters. The literal after \x7F is split because
    // the hex escape would otherwise take in the "a", and the string with zero bytes needs its
    // length given.
    const TextCase cases[] = {
        {"", ""},
        {"   ", ""},
        {" \t\r\n Nuss \r\n", "Nuss"},
        {"\xEF\xBB\xBFWort ", "Wort"},
        {"\n\xEF\xBB\xBF Wort", "Wort"},
        {"\xC3\x84pfel", "\xC3\x84pfel"},          // Äpfel: the umlaut stays
        {"Gr\xC3\xBC\xC3\x9F", "Gr\xC3\xBC\xC3\x9F"},  // Grüß: ends in multi-byte letters
        {"\x7F" "a\x01", "a"},
        {std::string("\0a\0", 3), "a"},
        {"a b", "a b"},
        {"\xEF\xBB\xBF", ""},
        {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},  // a mark inside the text is content
    };
    for (const auto& c : cases) {
        std::string s = c.input;
        Utils::trimString(s);
        EXPECT_EQ(s, c.expected) << "input '" << c.input << "'";
    }
}

// A mark is a hyphen followed by a blank, and the break goes after the blank. Marks between the
// first and the last stay as they are; a single mark is both first and last but gets only one
// break.
TEST(UtilsText, AddLinebreaksAfterTheFirstAndLastMark) {
    const TextCase cases[] = {
        {"kein Umbruch", "kein Umbruch"},
        {"Eich- hörnchen", "Eich- \nhörnchen"},
        {"a- b- c- d", "a- \nb- c- \nd"},
        {"a- b- c", "a- \nb- \nc"},
        {"ende- ", "ende- \n"},
        {"a-b -c", "a-b -c"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string s = c.input;
        Utils::addLinebreaks(s);
        EXPECT_EQ(s, c.expected) << "input '" << c.input << "'";
    }
}

// Searching again inside the inserted text would never end when "a" becomes "aa".
TEST(UtilsText, StringReplace) {
    const struct {
        std::string s, from, to, expected;
    } cases[] = {
        {"a-b-c", "-", "+", "a+b+c"},
        {"aaa", "a", "aa", "aaaaaa"},  // search resumes after the inserted text
        {"abcabc", "abc", "", ""},
        {"text", "", "x", "text"},      // an empty pattern changes nothing
        {"", "a", "b", ""},
        {"xyz", "q", "r", "xyz"},
    };
    for (const auto& c : cases) {
        std::string s = c.s;
        Utils::stringReplace(s, c.from, c.to);
        EXPECT_EQ(s, c.expected) << "'" << c.s << "' " << c.from << " -> " << c.to;
    }
}

// The zero byte is encoded with the text, so even an empty string gives output, and "ab" fills a
// whole group of three bytes without padding.
TEST(UtilsBase64, EncodeAppendsTheTerminatingZero) {
    const TextCase cases[] = {
        {"", "AA=="},
        {"a", "YQA="},
        {"ab", "YWIA"},
        {"abc", "YWJjAA=="},
        {"2,0,-1,-1,-1,0,", "MiwwLC0xLC0xLC0xLDAsAA=="},
        {"\xC3\xBC", "w7wA"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::b64Encode(c.input), c.expected) << c.input;
}

// Leftover bits that do not fill a byte are dropped: "YW" holds 12 bits and gives one byte, "Y"
// holds 6 and gives none. A line break also ends the input; it is not skipped.
TEST(UtilsBase64, DecodeStopsAtTheZeroByteOrTheFirstForeignCharacter) {
    const TextCase cases[] = {
        {"YWJjAA==", "abc"},
        {"YWJj", "abc"},        // no zero byte: all decoded bytes
        {"YWJjAA==ZZZZ", "abc"},
        {"YW", "a"},
        {"Y", ""},
        {"", ""},
        {"YWJj!!!!", "abc"},
        {"!YWJj", ""},
        {"YWJj\nZGVm", "abc"},
        {"AAAA", ""},
        {"YQBi", "a"},          // "a\0b": the text ends at the zero
        {"////", "\xFF\xFF\xFF"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utils::b64Decode(c.input), c.expected) << c.input;
}

// Zero is left out of the random bytes because decoding ends there. Lengths 0 to 63 cover all
// three padding cases.
TEST(UtilsBase64, RoundTrip) {
    engine::Random::seed(7);
    for (int length = 0; length < 64; ++length) {
        std::string text;
        for (int i = 0; i < length; ++i) text += static_cast<char>(engine::Random::randomInt(1, 255));
        EXPECT_EQ(Utils::b64Decode(Utils::b64Encode(text)), text) << "length " << length;
    }
}

TEST(UtilsBase64, HostileInputNeverReadsPastItsEnd) {
    engine::Random::seed(11);
    for (int round = 0; round < 200; ++round) {
        std::string junk;
        const int length = engine::Random::randomInt(0, 40);
        for (int i = 0; i < length; ++i) junk += static_cast<char>(engine::Random::randomInt(0, 255));
        const std::string decoded = Utils::b64Decode(junk);
        // Four characters carry at most three bytes, so the output can never be longer than the
        // input.
        EXPECT_LE(decoded.size(), junk.size());
    }
}

// The names stand in enum order. "Erdkunde" is a second name for Geografie, so it does not survive
// a round trip. Lookup is exact in case and blanks, and an unknown name falls back to
// CAT_ALLGEMEIN, which a caller cannot tell from a real match.
TEST(UtilsCategories, NamesAndLookup) {
    const char* names[] = {"Allgemein", "Kultur", "Sport", "Geschichte", "Essen", "Natur", "Technik", "Geografie"};
    for (int i = 0; i < kCategoryCount; ++i) {
        EXPECT_EQ(Utils::getCatString(static_cast<Categorys>(i)), names[i]);
        EXPECT_EQ(Utils::getCatEnum(names[i]), i);
    }
    EXPECT_EQ(Utils::getCatString(CAT_NONE), "");
    EXPECT_EQ(Utils::getCatString(static_cast<Categorys>(-1)), "");
    EXPECT_EQ(Utils::getCatEnum("Erdkunde"), CAT_GEOGRAFIE);
    EXPECT_EQ(Utils::getCatEnum("geografie"), CAT_ALLGEMEIN);
    EXPECT_EQ(Utils::getCatEnum("erdkunde"), CAT_ALLGEMEIN);
    EXPECT_EQ(Utils::getCatEnum(" Sport"), CAT_ALLGEMEIN);
    EXPECT_EQ(Utils::getCatEnum(""), CAT_ALLGEMEIN);
}

}  // namespace
