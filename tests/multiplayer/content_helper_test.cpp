// The duel's question set: the host's draw, the id list on the wire, the
// guest's rebuild of it, the checks a received list must pass, and the
// answers both devices show.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "multiplayer/MultiplayerContentHelper.h"
#include "tests/multiplayer/DuelContent.h"
#include "tests/support/engine/LogCapture.h"

namespace {

using dueltest::addQuizQuestion;
using dueltest::addQuizQuestions;
using dueltest::addTopAnswerQuestion;
using dueltest::numberedText;
using Helper = MultiplayerContentHelper;

// Ids in these tests are positions in the key order of the question maps. The maps start empty, so
// each test's own texts decide which id means which question.
class ContentHelperTest : public dueltest::DuelContentTest {};

// A refused list becomes {-99}, which keeps it apart from the empty list, a valid result for an
// empty text.
std::vector<int> numbers(const std::string& text) {
    const auto parsed = Helper::parseIdList(text);
    return parsed ? *parsed : std::vector<int>{-99};
}

// Fourteen questions: the A texts take positions 0 to 8, the B texts 9 to 12 and "Z last" 13. Only
// the A texts can fill a set of five.
TEST_F(ContentHelperTest, QuizSetIsFiveQuestionsOfTheFirstOnesCategoryNeverTheLastPosition) {
    // Category 1 is too small for a set of its own; the last position (a category 0 question) is never drawn.
    addQuizQuestions("A", 9, CAT_ALLGEMEIN);
    addQuizQuestions("B", 4, CAT_KULTUR);
    addQuizQuestion("Z last", CAT_ALLGEMEIN);
    const int last = static_cast<int>(GAME_ONEOUTOFFOUR_VALUE.size()) - 1;
    std::set<int> seen;
    // Fixed seeds make the sixty draws repeatable. They give 300 picks among nine questions,
    // enough for the check after the loop that each one turns up.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        engine::Random::seed(seed);
        const auto set = Helper::create(GAMEMODE_QUIZ);
        ASSERT_TRUE(set) << "seed " << seed;
        const std::vector<int>& ids = set->getIds();
        ASSERT_EQ(ids.size(), 5u);
        EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), 5u) << "seed " << seed;
        EXPECT_EQ(set->getCategory(), CAT_ALLGEMEIN);
        for (const int id : ids) {
            EXPECT_NE(id, last);
            EXPECT_LT(id, 9) << "only the nine drawable general questions come first in key order";
            seen.insert(id);
        }
        // Rebuilds the list text by hand: each number is followed by a comma, the last one too.
        std::string text;
        for (const int id : ids) text += std::to_string(id) + ",";
        EXPECT_EQ(set->getIdListText(), text);
        EXPECT_EQ(Utils::b64Decode(set->getIdList()), text);
    }
    EXPECT_EQ(seen.size(), 9u) << "every drawable question turns up";
}

// The 20 characters of the wire text stand for 14 bytes: the 13 of the list and a zero byte. The
// decoded string equals the plain list, so b64Decode does not hand the zero byte on, while
// getIdList() has to put it back to give the same wire text.
TEST_F(ContentHelperTest, IdListTravelsAsBase64WithItsZeroByte) {
    addQuizQuestions("Frage", 120, CAT_NATUR);
    const std::string wire = "MywxNyw0Miw4LDk5LAA=";
    ASSERT_EQ(Utils::b64Decode(wire), "3,17,42,8,99,");
    const auto guest = Helper::createFromIdList(GAMEMODE_QUIZ, Utils::b64Decode(wire));
    ASSERT_TRUE(guest);
    EXPECT_EQ(guest->getIds(), (std::vector<int>{3, 17, 42, 8, 99}));
    EXPECT_EQ(guest->getIdList(), wire);
    EXPECT_EQ(guest->getQuestion(0), numberedText("Frage", 3));
    // Questions follow the order of the list, not the order of the ids: round 4 shows id 99, the
    // fifth number.
    EXPECT_EQ(guest->getQuestion(4), numberedText("Frage", 99));
    EXPECT_EQ(guest->getCategory(), CAT_NATUR);
}

// A number counts only once its comma has come. An unfinished tail is dropped without an error, so
// "0,1,2,3,4" yields four numbers and is too short for a quiz set, whereas a malformed number
// makes the parser refuse the whole list.
TEST_F(ContentHelperTest, IdListNumbersAreCommaEndedDecimalInts) {
    EXPECT_EQ(numbers("1,2,3"), (std::vector<int>{1, 2})) << "what follows the last comma is not a number";
    EXPECT_EQ(numbers("1,2,3,"), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(numbers(""), std::vector<int>{});
    EXPECT_EQ(numbers("-7,2147483647,"), (std::vector<int>{-7, 2147483647}));
    // In turn: a letter, an empty field, a space before and after, a plus sign, a lone minus, one
    // above the largest int, too many digits, and a line break.
    for (const char* bad : {"a,", "1,,2,", " 1,", "1 ,", "+1,", "-,", "2147483648,", "12345678901,", "1\n,"}) {
        EXPECT_FALSE(Helper::parseIdList(bad)) << bad;
    }
}

// The list carries the drawn order as answer counts, and the guest looks its answers up by them.
// Random is not reseeded between host and guest, so their agreement comes from the list and not
// from a shared seed.
TEST_F(ContentHelperTest, TopAnswerListFixesTheAnswerOrderSoBothSidesShowTheSamePairs) {
    addTopAnswerQuestion("Umfrage Tiere", 11, CAT_NATUR);
    // Takes the last position, which is not drawn, so the question's id in the list is 0 for each
    // seed.
    addTopAnswerQuestion("Z nie gezogen", 11, CAT_NATUR);
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        engine::Random::seed(seed);
        const auto host = Helper::create(GAMEMODE_TOPANSWER);
        ASSERT_TRUE(host);
        const auto listed = numbers(host->getIdListText());
        ASSERT_EQ(listed.size(), 12u) << "the question and its eleven counts";
        EXPECT_EQ(listed[0], 0);
        const auto guest = Helper::createFromIdList(GAMEMODE_TOPANSWER, Utils::b64Decode(host->getIdList()));
        ASSERT_TRUE(guest);
        EXPECT_EQ(guest->getAnswerPairs(), host->getAnswerPairs());
        // A survey set has one question for the whole match, so the round number makes no
        // difference to the text.
        EXPECT_EQ(guest->getQuestion(3), host->getQuestion(0));
        for (int pair = 0; pair < Helper::kTopAnswerPairs; ++pair) {
            const auto shown = host->getAnswers(pair);
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(guest->getAnswers(pair), shown) << "pair " << pair;
            const auto& counts = host->getAnswerPairs();
            // Pair p uses entries 2p and 2p + 1, so pair 2 compares entries 4 and 5. The answer
            // named more often is right.
            EXPECT_EQ(shown[0].second, counts[2 * pair].first >= counts[2 * pair + 1].first);
            EXPECT_NE(shown[0].second, shown[1].second) << "exactly one right per pair";
        }
        EXPECT_TRUE(host->getAnswers(5).empty()) << "five pairs, the eleventh answer is never shown";
    }
}

// The tie has to fall to one side, or the pair would have no right answer or two. The list also
// shows that a count may appear twice, while a quiz list with a repeated id is refused.
TEST_F(ContentHelperTest, TopAnswerPairWithEqualCountsHasItsFirstAnswerRight) {
    addTopAnswerQuestion("Umfrage", 10, CAT_SPORT);
    // Counts 30, 30 cannot come from one question's answers (a count names one
    // answer), only from a hand-made list.
    const auto set = Helper::createFromIdList(GAMEMODE_TOPANSWER, "0,30,30,10,20,40,50,60,70,80,90,100,");
    ASSERT_TRUE(set);
    const auto pair = set->getAnswers(0);
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_TRUE(pair[0].second);
    EXPECT_FALSE(pair[1].second);
    // Count 30 belongs to k = 2, since answer k is stored under 10 × (k + 1).
    EXPECT_EQ(pair[0].first, "Antwort 2");
}

// Whoever shows the answers has to keep the result of one call, as asking again for the same round
// gives another order.
TEST_F(ContentHelperTest, QuizAnswersAreReshuffledOnEveryCallWithOneRight) {
    addQuizQuestions("Frage", 6, CAT_ESSEN);
    const auto set = Helper::createFromIdList(GAMEMODE_QUIZ, "0,1,2,3,4,");
    ASSERT_TRUE(set);
    std::set<std::vector<std::string>> orders;
    for (int call = 0; call < 30; ++call) {
        const auto answers = set->getAnswers(2);
        ASSERT_EQ(answers.size(), 4u);
        std::vector<std::string> texts;
        int right = 0;
        for (const auto& [text, isRight] : answers) {
            texts.push_back(text);
            right += isRight ? 1 : 0;
            if (isRight) {
                EXPECT_EQ(text, "Richtig");
            }
        }
        EXPECT_EQ(right, 1);
        // Four different texts prove that the shuffle neither loses nor repeats an answer.
        EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), 4u);
        orders.insert(texts);
    }
    // Four answers have 24 orders; thirty calls from the fixture's fixed seed must show at least
    // two of them.
    EXPECT_GT(orders.size(), 1u);
    // Rounds run from 0 to 4. Outside that range the helper returns empty results.
    EXPECT_TRUE(set->getAnswers(5).empty());
    EXPECT_TRUE(set->getAnswers(-1).empty());
    EXPECT_EQ(set->getQuestion(5), "");
}

// Questions and answers break differently: after a hyphen the question keeps its space in front of
// the line break, while in the answer the break replaces the space.
TEST_F(ContentHelperTest, TextsGetTheirLineBreaks) {
    // Written into the maps directly, because addQuizQuestion() would also give it a category, and
    // the last check needs a question without one.
    GAME_ONEOUTOFFOUR["Wer kreist um die Erd- und Mond- bahn?"] = {
        {"Erd- und Mond", true}, {"Sonne", false}, {"Mars", false}, {"Venus", false}};
    GAME_ONEOUTOFFOUR_VALUE["Wer kreist um die Erd- und Mond- bahn?"] = 1;
    for (int i = 0; i < 4; ++i) addQuizQuestion(numberedText("Frage", i), CAT_NATUR);
    // "Wer" sorts after the four "Frage" texts, so the special question has id 4 and comes first
    // in the list.
    const auto set = Helper::createFromIdList(GAMEMODE_QUIZ, "4,0,1,2,3,");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->getQuestion(0), "Wer kreist um die Erd- \nund Mond- \nbahn?");
    bool found = false;
    for (const auto& [text, right] : set->getAnswers(0)) {
        if (right) {
            EXPECT_EQ(text, "Erd-\nund Mond");
            found = true;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(set->getCategory(), CAT_ALLGEMEIN) << "a question without category shows as general knowledge";
}

// Seeding again before the second draw is what makes the two comparable. The encoded list covers
// the chosen ids and, for a survey, the order of its answers.
TEST_F(ContentHelperTest, FixedSeedDrawsTheSameSet) {
    dueltest::addDuelContent();
    for (const DuelGameMode mode : {GAMEMODE_QUIZ, GAMEMODE_TOPANSWER}) {
        engine::Random::seed(77);
        const std::string first = Helper::create(mode)->getIdList();
        engine::Random::seed(77);
        EXPECT_EQ(Helper::create(mode)->getIdList(), first);
    }
}

// The list is the plain text, before any base64. The playable flag stands for two expectations: a
// set is made, and nothing is logged as a warning.
struct ListCase {
    const char* name;
    DuelGameMode mode;
    std::string list;
    bool playable;
};

TEST_F(ContentHelperTest, ReceivedListIsCheckedBeforeUse) {
    addQuizQuestions("Frage", 10, CAT_NATUR);
    // Id 7 still exists but has only three answers, so a list that names it is refused although
    // its number is in range.
    GAME_ONEOUTOFFOUR["Frage 007"].erase("Falsch 3");  // three answers only
    addTopAnswerQuestion("Umfrage 0", 11, CAT_SPORT);
    addTopAnswerQuestion("Umfrage 1", 9, CAT_SPORT);
    // Ends with a comma, so a case can append an eleventh count.
    const std::string ten = "10,20,30,40,50,60,70,80,90,100,";
    // Five pairs need ten counts, and only these must exist. An unknown 55 as the tenth count is
    // refused; as the eleventh it is accepted, because no pair shows it.
    const std::vector<ListCase> cases = {
        {"quiz set", GAMEMODE_QUIZ, "0,1,2,3,4,", true},
        {"quiz four", GAMEMODE_QUIZ, "0,1,2,3,", false},
        {"quiz six", GAMEMODE_QUIZ, "0,1,2,3,4,5,", false},
        {"quiz twice", GAMEMODE_QUIZ, "0,1,2,3,3,", false},
        {"quiz past the end", GAMEMODE_QUIZ, "0,1,2,3,10,", false},
        {"quiz negative", GAMEMODE_QUIZ, "0,1,2,3,-1,", false},
        {"quiz three answers", GAMEMODE_QUIZ, "0,1,2,3,7,", false},
        {"quiz without final comma", GAMEMODE_QUIZ, "0,1,2,3,4", false},
        {"quiz garbage", GAMEMODE_QUIZ, "0,1,x,3,4,", false},
        {"empty", GAMEMODE_QUIZ, "", false},
        {"quiz list as top answer", GAMEMODE_TOPANSWER, "0,1,2,3,4,", false},
        {"top set", GAMEMODE_TOPANSWER, "0," + ten + "110,", true},
        {"top ten counts", GAMEMODE_TOPANSWER, "0," + ten, true},
        {"top nine counts", GAMEMODE_TOPANSWER, "0,10,20,30,40,50,60,70,80,90,", false},
        {"top count it lacks", GAMEMODE_TOPANSWER, "0,10,20,30,40,50,60,70,80,90,55,", false},
        {"top unknown count past the pairs", GAMEMODE_TOPANSWER, "0," + ten + "55,", true},
        {"top nine answers", GAMEMODE_TOPANSWER, "1," + ten, false},
        {"top past the end", GAMEMODE_TOPANSWER, "2," + ten, false},
        {"top list as quiz", GAMEMODE_QUIZ, "0," + ten, false},
    };
    for (const ListCase& c : cases) {
        // A new capture for each case, so that a warning from an earlier refusal is not counted
        // again.
        engine::testing::LogCapture log;
        const auto set = Helper::createFromIdList(c.mode, c.list);
        EXPECT_EQ(static_cast<bool>(set), c.playable) << c.name;
        EXPECT_EQ(log.warnings() > 0, !c.playable) << c.name << ": a refused list is logged\n" << log.joined();
    }
    const auto lenient = Helper::createFromIdList(GAMEMODE_TOPANSWER, "0," + ten + "55,");
    ASSERT_TRUE(lenient);
    // The unknown eleventh count stays in the list as an empty entry with count 0.
    EXPECT_EQ(lenient->getAnswerPairs().back(), (std::pair<int, std::string>{0, ""}));
}

// A refusal does not leave the earlier draw in place: ids, category and texts are all gone, so a
// caller cannot play on with the old set. The object itself stays usable and takes a valid list
// afterwards.
TEST_F(ContentHelperTest, SetIdListOnAnObjectRefusesAndEmptiesIt) {
    addQuizQuestions("Frage", 10, CAT_NATUR);
    auto set = Helper::create(GAMEMODE_QUIZ);
    ASSERT_TRUE(set);
    engine::testing::LogCapture log;
    EXPECT_FALSE(set->setIdList("1,2,3"));
    EXPECT_TRUE(set->getIds().empty());
    EXPECT_EQ(set->getCategory(), Helper::kNoCategory);
    EXPECT_EQ(set->getQuestion(0), "");
    EXPECT_TRUE(set->getAnswers(0).empty());
    EXPECT_EQ(set->getIdListText(), "");
    EXPECT_TRUE(set->setIdList("5,6,7,8,9,"));
    EXPECT_EQ(set->getQuestion(1), numberedText("Frage", 6));
}

// The content function is a plain pointer, so the lambdas in the table cannot capture anything;
// they fill the global maps instead.
struct DrawCase {
    const char* name;
    void (*content)();
    DuelGameMode mode;
};

// A draw without a possible result has to give up, log a warning and return null, not go on
// trying. Five questions of one category are still too few, because position 4 is the last and
// leaves four to draw.
TEST_F(ContentHelperTest, DrawThatCannotSucceedEndsWithoutASet) {
    const std::vector<DrawCase> cases = {
        {"no content", [] {}, GAMEMODE_QUIZ},
        {"no content", [] {}, GAMEMODE_TOPANSWER},
        {"one question", [] { addQuizQuestion("Frage", CAT_NATUR); }, GAMEMODE_QUIZ},
        {"categories of four", [] {
             addQuizQuestions("A", 4, CAT_NATUR);
             addQuizQuestions("B", 4, CAT_SPORT);
         }, GAMEMODE_QUIZ},
        {"the fifth is the last position", [] { addQuizQuestions("A", 5, CAT_NATUR); }, GAMEMODE_QUIZ},
        {"no categories", [] {
             addQuizQuestions("A", 12, CAT_NATUR);
             // Without categories no set can be drawn, although a received question that lacks one
             // is shown as general knowledge.
             GAME_ONEOUTOFFOUR_CAT.clear();
         }, GAMEMODE_QUIZ},
        {"survey of nine answers", [] {
             addTopAnswerQuestion("A", 9, CAT_NATUR);
             // The second survey makes the first one drawable, so the draw fails on the nine
             // answers and not on the last position.
             addTopAnswerQuestion("B", 9, CAT_NATUR);
         }, GAMEMODE_TOPANSWER},
        {"only the last survey", [] { addTopAnswerQuestion("A", 10, CAT_NATUR); }, GAMEMODE_TOPANSWER},
    };
    for (const DrawCase& c : cases) {
        // The fixture clears the maps only around the whole test; without this, one case's
        // questions would remain for the next and could complete its set.
        QuizContent::clearAll();
        c.content();
        engine::testing::LogCapture log;
        EXPECT_FALSE(Helper::create(c.mode)) << c.name;
        EXPECT_GE(log.warnings(), 1u) << c.name;
    }
}

}  // namespace
