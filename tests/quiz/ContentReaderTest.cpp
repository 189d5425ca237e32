// The scanner shared by the question-file readers, the three readers, and how
// they cope with damaged and missing files.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "tests/quiz/QuizFixtures.h"
#include "tests/support/engine/LogCapture.h"

namespace {

using Records = std::vector<std::vector<std::string>>;
using engine::testing::LogCapture;
using quiztest::QuizContentTest;

// Flattens the scanner's callbacks into one list so that a whole text can be compared at once. The
// callback gets its fields by const reference, so each record is copied. When lines is given it
// grows in step with the records: entry n is the line reported for record n.
Records scanAll(const std::string& text, std::vector<int>* lines = nullptr) {
    Records records;
    ContentScanner::scan(text, [&](const std::vector<std::string>& fields, int line) {
        records.push_back(fields);
        if (lines) lines->push_back(line);
    });
    return records;
}

struct ScanCase {
    const char* name;
    std::string text;
    Records expected;
};

// The table pins the quoting rules the readers rely on. Traced for "|a||b,c|d": the first bar
// turns quoting on, the pair writes one bar and ends quoting, so the comma after b separates
// fields. The last bar is dropped and d joins c, giving "a|b" and "cd". Bytes given as hex escapes
// are followed by a separate literal where the next letter is itself a hex digit, because the
// escape would otherwise swallow it.
TEST(ContentScanner, SplitsRecordsAndFieldsLikeTheGameFiles) {
    const std::vector<ScanCase> cases = {
        {"last line without newline", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"final newline", "a,b\n", {{"a", "b"}}},
        {"bars quote a comma", "|x,y|,z", {{"x,y", "z"}}},
        {"double bar is one literal bar and leaves quoting off", "|a||b,c|d", {{"a|b", "cd"}}},
        {"bar pair at the start of a field", "||", {{"|"}}},
        {"quoted newline stays in the field", "|eins\nzwei|,x\ny", {{"eins\nzwei", "x"}, {"y"}}},
        {"CR LF reads like LF", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"tabs outside quotes vanish", "a\tb,c", {{"ab", "c"}}},
        {"control bytes inside quotes vanish", "|a\tb\rc|", {{"abc"}}},
        {"blank after a comma stays", "a, b", {{"a", " b"}}},
        {"empty middle field", "a,,b", {{"a", "", "b"}}},
        {"trailing comma gives an empty last field", "a,\n", {{"a", ""}}},
        {"byte-order mark is removed", "\xEF\xBB\xBF" "a,b", {{"a", "b"}}},
        {"blank lines and mark before the first line", "\n \n\xEF\xBB\xBF" "a", {{"a"}}},
        {"umlauts at both ends are kept", "\xC3\x84pfel,Men\xC3\xBC", {{"\xC3\x84pfel", "Men\xC3\xBC"}}},
        {"empty text has no record", "", {}},
        {"blank text has no record", " \n\r\n\t ", {}},
    };
    // The trace adds the case name to a failure, since the comparison alone would not tell which
    // row broke.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanAll(c.text), c.expected);
    }
}

TEST(ContentScanner, NamesTheLineEachRecordStartsOn) {
    std::vector<int> lines;
    scanAll("\n\na,1\n|b\nc|,2\nd,3", &lines);
    EXPECT_EQ(lines, (std::vector<int>{3, 4, 6}));
}

TEST(ContentScanner, ReadsNumbersLikeAtoiWithoutOverflow) {
    // Reading stops at the first character that is not part of the number, so "5x" gives 5 while
    // "x5" and the empty text give 0. Values out of range stop at the limits of int. The lower
    // limit is written as a subtraction because 2147483648 does not fit an int before the minus
    // sign is applied.
    const std::vector<std::pair<std::string, int>> cases = {
        {"12", 12},     {" 7", 7},     {"-3", -3},          {"+4", 4},
        {"5x", 5},      {"x5", 0},     {"", 0},             {"99999999999999999999", 2147483647},
        {"-99999999999999999999", -2147483647 - 1},
    };
    for (const auto& [text, value] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ContentScanner::parseNumber(text), value);
    }
    // This check is stricter than parseNumber: a leading blank is fine for parsing, as " 7" shows
    // above, yet " 42" is not a plain number. A sign without digits is refused as well.
    EXPECT_TRUE(ContentScanner::isPlainNumber("42"));
    EXPECT_FALSE(ContentScanner::isPlainNumber(" 42"));
    EXPECT_FALSE(ContentScanner::isPlainNumber("4 2"));
    EXPECT_FALSE(ContentScanner::isPlainNumber("-"));
}

TEST(ContentCategories, MapsTheExactNamesAndNothingElse) {
    // Matching is exact, so a lower-case letter or a trailing blank already misses. A miss gives
    // 0, which is also the value of "Allgemein", so a caller cannot tell the two apart by the
    // result. Category 7 has two accepted spellings.
    const std::vector<std::pair<std::string, int>> cases = {
        {"Allgemein", 0}, {"Kultur", 1}, {"Sport", 2}, {"Geschichte", 3}, {"Essen", 4}, {"Natur", 5},
        {"Technik", 6},   {"Geografie", 7}, {"Erdkunde", 7}, {"geografie", 0}, {"Sport ", 0}, {"", 0},
    };
    for (const auto& [name, category] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Utils::getCatEnum(name), category);
    }
    // Each category's own name must map back to its number. The fixture depends on this round
    // trip, because it writes category files with getCatString and has them read back by name.
    for (int c = 0; c < kCategoryCount; ++c) {
        EXPECT_EQ(Utils::getCatEnum(Utils::getCatString(static_cast<Categorys>(c))), c);
    }
}

TEST_F(QuizContentTest, TopAnswerReaderFollowsQuestionAndContinuationLines) {
    // An empty first field continues the question above. Traced: Schinken replaces Pilze, as both
    // have count 17, and the later "Pizzabelag" line then drops all answers gathered so far,
    // leaving just Mais and Oliven. The quoted "Käse, viel" must count as one field, or its line
    // would have one field too many.
    const std::string file = writeContent("top.csv",
                                          "Pizzabelag,2,Salami,31\n"
                                          ",,Pilze,17\n"
                                          ",,|Käse, viel|,9\n"
                                          ",,Schinken,17\n"
                                          "Gerüche,1,Kaffee,20\n"
                                          ",3,Regen,12\n"
                                          "Pizzabelag,,Mais,4\n"
                                          ",,Oliven,3");
    Utils::importQuizContent(file, &GAME_TOPANSWER, &GAME_TOPANSWER_VALUE);

    // A question named again starts over; its difficulty stays when the field is empty.
    EXPECT_EQ(GAME_TOPANSWER["Pizzabelag"], (std::map<int, std::string>{{3, "Oliven"}, {4, "Mais"}}));
    EXPECT_EQ(GAME_TOPANSWER_VALUE["Pizzabelag"], 2);
    // A difficulty on a continuation line replaces the question's.
    EXPECT_EQ(GAME_TOPANSWER["Gerüche"], (std::map<int, std::string>{{12, "Regen"}, {20, "Kaffee"}}));
    EXPECT_EQ(GAME_TOPANSWER_VALUE["Gerüche"], 3);
}

// Answers are keyed by their count, so two answers of one question cannot share a count. Quadrat
// and Dreieck both have 5, and the one read last stays.
TEST_F(QuizContentTest, TopAnswerReaderKeepsTheLaterAnswerOfACount) {
    Utils::importQuizContent(writeContent("top.csv", "Formen,1,Kreis,9\n,,Quadrat,5\n,,Dreieck,5\n"),
                             &GAME_TOPANSWER, &GAME_TOPANSWER_VALUE);
    EXPECT_EQ(GAME_TOPANSWER["Formen"], (std::map<int, std::string>{{5, "Dreieck"}, {9, "Kreis"}}));
}

TEST_F(QuizContentTest, QuizReaderTakesTheFirstAnswerAsRight) {
    // After question and difficulty come four answers, the first being the right one. The maps
    // hold answers by text, not by file position, so the true flag is the sole record of which one
    // is right. The second line needs its bars because the question itself contains commas.
    const std::string file = writeContent("quiz.csv",
                                          "Wie viele Beine hat eine Spinne?,1,Acht,Sechs,Zehn,Vier\n"
                                          "|RGB-Wert 0,0,0 ist welche Farbe?|,2,Schwarz, Weiß,Grau,Rot\n"
                                          "Ohne Stufe?,,A,B,C,D\n"
                                          "Wie viele Beine hat eine Spinne?,3,Acht,Zwei,Drei,Vier");
    Utils::importQuizContent1OutOf4(file, &GAME_ONEOUTOFFOUR, &GAME_ONEOUTOFFOUR_VALUE);

    // The later line of a repeated question replaces the earlier one.
    EXPECT_EQ(GAME_ONEOUTOFFOUR["Wie viele Beine hat eine Spinne?"],
              (std::map<std::string, bool>{{"Acht", true}, {"Drei", false}, {"Vier", false}, {"Zwei", false}}));
    EXPECT_EQ(GAME_ONEOUTOFFOUR_VALUE["Wie viele Beine hat eine Spinne?"], 3);
    // A blank after a comma makes a different answer text.
    const auto& rgb = GAME_ONEOUTOFFOUR["RGB-Wert 0,0,0 ist welche Farbe?"];
    // Fields are not trimmed, so the blank becomes part of the key. The lookups use count, which
    // adds no entry for the text that must be absent.
    EXPECT_EQ(rgb.count(" Weiß"), 1u);
    EXPECT_EQ(rgb.count("Weiß"), 0u);
    EXPECT_TRUE(rgb.at("Schwarz"));
    // A new question with an empty difficulty field is still accepted and stored with 0.
    EXPECT_EQ(GAME_ONEOUTOFFOUR_VALUE["Ohne Stufe?"], 0);
}

TEST_F(QuizContentTest, CategoryReaderUsesTheLastFieldAndContinuationLines) {
    LogCapture log;
    const std::string file = writeContent("cat.csv",
                                          "Frage A,Sport\n"
                                          "Frage B,egal,Erdkunde\n"
                                          ",Natur\n"
                                          "Frage C,Fantasie\n"
                                          "|Frage, D|,Technik");
    Utils::loadCategory(file, &GAME_TOPANSWER_CAT);
    EXPECT_EQ(GAME_TOPANSWER_CAT, (QuestionCategoryMap{{"Frage A", CAT_SPORT},
                                                       {"Frage B", CAT_NATUR},
                                                       {"Frage C", CAT_ALLGEMEIN},
                                                       {"Frage, D", CAT_TECHNIK}}));
    EXPECT_TRUE(log.contains("cat.csv:4: unknown category 'Fantasie'")) << log.joined();
}

TEST_F(QuizContentTest, MalformedLinesAreSkippedWithFileAndLine) {
    LogCapture log;
    const std::string top = writeContent("top.csv", ",,Waise,5\nFormen,1,Kreis,9\nkaputt,1\n,,Quadrat,4\n\n,,Stern,2");
    Utils::importQuizContent(top, &GAME_TOPANSWER, &GAME_TOPANSWER_VALUE);
    // The size is checked before the lookup below, since operator[] would itself create a missing
    // entry.
    EXPECT_EQ(GAME_TOPANSWER.size(), 1u);
    // The answer lines after the cut question line are its own, not Formen's.
    EXPECT_EQ(GAME_TOPANSWER["Formen"], (std::map<int, std::string>{{9, "Kreis"}}));
    EXPECT_TRUE(log.contains(top + ":1: skipped")) << log.joined();
    EXPECT_TRUE(log.contains(top + ":3: skipped")) << log.joined();

    // Quiz lines have no continuation form, so an empty question is an error here even with all
    // its other fields present.
    const std::string quiz = writeContent("quiz.csv", "Frage?,1\n,1,A,B,C,D\nGut?,1,A,B,C,D");
    Utils::importQuizContent1OutOf4(quiz, &GAME_ONEOUTOFFOUR, &GAME_ONEOUTOFFOUR_VALUE);
    EXPECT_EQ(GAME_ONEOUTOFFOUR.size(), 1u);
    EXPECT_EQ(GAME_ONEOUTOFFOUR.count("Gut?"), 1u);
    EXPECT_TRUE(log.contains(quiz + ":1: skipped")) << log.joined();
    EXPECT_TRUE(log.contains(quiz + ":2: skipped")) << log.joined();

    const std::string cat = writeContent("cat.csv", ",Sport\nallein\nGut?,Natur");
    Utils::loadCategory(cat, &GAME_ONEOUTOFFOUR_CAT);
    EXPECT_EQ(GAME_ONEOUTOFFOUR_CAT, (QuestionCategoryMap{{"Gut?", CAT_NATUR}}));
    EXPECT_TRUE(log.contains(cat + ":1: skipped")) << log.joined();
    EXPECT_TRUE(log.contains(cat + ":2: skipped")) << log.joined();
}

TEST_F(QuizContentTest, MissingFilesLeaveTheirMapsEmptyAndTheRestWorks) {
    LogCapture log;
    // Two of the four content files exist, under the names loadAllFrom looks for. The top-answer
    // files are left out, and each of them must be reported by name.
    writeContent("1aus4.csv", "Gut?,1,A,B,C,D\n");
    writeContent("1aus4cat.csv", "Gut?,Natur\n");
    QuizContent::loadAllFrom(contentDir());
    EXPECT_TRUE(GAME_TOPANSWER.empty());
    EXPECT_TRUE(GAME_TOPANSWER_VALUE.empty());
    EXPECT_TRUE(GAME_TOPANSWER_CAT.empty());
    EXPECT_EQ(GAME_ONEOUTOFFOUR.size(), 1u);
    EXPECT_EQ(GAME_ONEOUTOFFOUR_CAT.at("Gut?"), CAT_NATUR);
    EXPECT_TRUE(log.contains("topantwort.csv' is missing")) << log.joined();
    EXPECT_TRUE(log.contains("topantwortcat.csv' is missing")) << log.joined();
}

TEST_F(QuizContentTest, ReadersAddToTheMapsWithoutClearing) {
    // Loading a second file merges into the first: Eins changes to Natur and Zwei is added.
    // Whoever wants a fresh state has to clear the maps first, as the fixture does in SetUp.
    Utils::loadCategory(writeContent("a.csv", "Eins,Sport\n"), &GAME_TOPANSWER_CAT);
    Utils::loadCategory(writeContent("b.csv", "Zwei,Kultur\nEins,Natur\n"), &GAME_TOPANSWER_CAT);
    EXPECT_EQ(GAME_TOPANSWER_CAT, (QuestionCategoryMap{{"Eins", CAT_NATUR}, {"Zwei", CAT_KULTUR}}));
}

TEST_F(QuizContentTest, FileEdgesKeepUmlautsAndDropTheMark) {
    // A file that starts with a mark and blank lines, begins with an umlaut
    // and ends in one without a final newline.
    Utils::loadCategory(writeContent("cat.csv", "\xEF\xBB\xBF\r\n\xC3\x84gypten,Geografie\n\xC3\x9C" "ber,Kultur\nMen\xC3\xBC,Essen"),
                        &GAME_TOPANSWER_CAT);
    Utils::importQuizContent(writeContent("top.csv", "\xEF\xBB\xBF\xC3\x84pfel,1,Gr\xC3\xBCn,3\n,,Rot,2\n,,Men\xC3\xBC,1"),
                             &GAME_TOPANSWER, &GAME_TOPANSWER_VALUE);
    EXPECT_EQ(GAME_TOPANSWER_CAT.at("\xC3\x84gypten"), CAT_GEOGRAFIE);
    // The literal is split because b and e are hex digits and would be read as part of the escape
    // before them.
    EXPECT_EQ(GAME_TOPANSWER_CAT.at("\xC3\x9C" "ber"), CAT_KULTUR);
    EXPECT_EQ(GAME_TOPANSWER_CAT.count("Men\xC3\xBC"), 1u);
    // This is the last answer of a file without a final newline, so both bytes of its closing
    // umlaut must survive the end of the text.
    EXPECT_EQ(GAME_TOPANSWER.at("\xC3\x84pfel").at(1), "Men\xC3\xBC");
}

TEST_F(QuizContentTest, LookupsAnswerFallbacksWithoutInserting) {
    GAME_TOPANSWER_CAT["Da"] = CAT_SPORT;
    GAME_TOPANSWER_VALUE["Da"] = 2;
    // The last argument is returned for an unknown question. Here -1 is used because 0 is a real
    // category.
    EXPECT_EQ(QuizContent::categoryOf(GAME_TOPANSWER_CAT, "Da", -1), CAT_SPORT);
    EXPECT_EQ(QuizContent::categoryOf(GAME_TOPANSWER_CAT, "Weg", -1), -1);
    EXPECT_EQ(QuizContent::difficultyOf(GAME_TOPANSWER_VALUE, "Weg", 9), 9);
    EXPECT_EQ(QuizContent::indexOf(GAME_TOPANSWER_CAT, "Weg"), -1);
    // With one entry the valid positions end at 0, so 1 is the first one past the end. Both
    // directions give a null pointer, which callers must check before using the key.
    EXPECT_EQ(QuizContent::keyAt(GAME_TOPANSWER_CAT, 1), nullptr);
    EXPECT_EQ(QuizContent::keyAt(GAME_TOPANSWER_CAT, -1), nullptr);
    EXPECT_EQ(*QuizContent::keyAt(GAME_TOPANSWER_CAT, 0), "Da");
    // The sizes show that the lookups for "Weg" left no entry behind.
    EXPECT_EQ(GAME_TOPANSWER_CAT.size(), 1u);
    EXPECT_EQ(GAME_TOPANSWER_VALUE.size(), 1u);
}

TEST_F(QuizContentTest, ShippedContentFillsEveryMapOfBothModesAlike) {
    loadShippedContent();
    // Empty maps would pass all the size comparisons below, so the test stops here if nothing was
    // loaded.
    ASSERT_FALSE(GAME_TOPANSWER.empty());
    ASSERT_FALSE(GAME_ONEOUTOFFOUR.empty());
    // Positions in the answer maps and the difficulty maps name the same question.
    EXPECT_EQ(GAME_TOPANSWER.size(), GAME_TOPANSWER_VALUE.size());
    EXPECT_EQ(GAME_TOPANSWER.size(), GAME_TOPANSWER_CAT.size());
    EXPECT_EQ(GAME_ONEOUTOFFOUR.size(), GAME_ONEOUTOFFOUR_VALUE.size());
    EXPECT_EQ(GAME_ONEOUTOFFOUR.size(), GAME_ONEOUTOFFOUR_CAT.size());
    auto value = GAME_TOPANSWER_VALUE.begin();
    // Equal sizes alone would not notice two different questions, so both maps are walked in step
    // and their keys compared pair by pair.
    for (const auto& entry : GAME_TOPANSWER) EXPECT_EQ(entry.first, (value++)->first);
    EXPECT_EQ(GAME_TOPANSWER_CAT.at("Pizzabelag"), CAT_ESSEN);
    EXPECT_EQ(GAME_ONEOUTOFFOUR.at("RGB-Wert 0,0,0 ist welche Farbe?").at("Schwarz"), true);
}

}  // namespace
