// Drawing the five questions of a quiz game: tutorial lists, played flags and
// counters, the difficulty gate, a category that runs out, the fixed first
// refill question, redraws, and content that cannot fill a game.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quiz/GameContent1OutOf4.h"
#include "tests/quiz/QuizFixtures.h"
#include "tests/support/engine/LogCapture.h"

namespace {

using engine::testing::LogCapture;
using quiztest::numbered;
using quiztest::QuizQuestion;

// The tests work on flags and counters in Storage. Played flags are keyed by a question's position
// in GAME_ONEOUTOFFOUR, counters by category, so content and preset counters have to be in place
// before draw.
class GameContent1OutOf4Test : public quiztest::QuizContentTest {
protected:
    // Drawing writes played flags and counters, so two calls in a row give two consecutive games,
    // not the same one twice. EXPECT_TRUE rather than ASSERT_TRUE, because the ASSERT macros need
    // a function that returns void.
    std::unique_ptr<GameContent1OutOf4> draw(int category) {
        auto content = GameContent1OutOf4::createForCategory(category);
        EXPECT_TRUE(content);
        return content;
    }
    // Gives five entries even for a shorter game: past the end getQuestion returns an empty text.
    static std::vector<std::string> questions(const GameContent1OutOf4& content) {
        std::vector<std::string> result;
        for (int n = 0; n < GameContent1OutOf4::kQuestionCount; ++n) result.push_back(content.getQuestion(n));
        return result;
    }
    static int position(const std::string& question) { return QuizContent::indexOf(GAME_ONEOUTOFFOUR, question); }
    static int categoryOf(const std::string& question) {
        return QuizContent::categoryOf(GAME_ONEOUTOFFOUR_CAT, question, -1);
    }
    // The three checks back each other up. Four questions and one empty text would still be five
    // different texts, but the empty one fails the category check and the set size would be 4.
    static void expectFiveOfCategory(const GameContent1OutOf4& content, int category) {
        const auto drawn = questions(content);
        EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()).size(), 5u);
        for (const auto& q : drawn) EXPECT_EQ(categoryOf(q), category) << q;
        EXPECT_EQ(content.getQuestionSetSize(), 5);
    }
};

// The entry at from is included, the one at to is not: slice(list, 15, 19) gives the four entries
// 16 to 19, counted from one. Nothing checks the bounds here, so callers confirm the list's size
// first.
std::vector<std::string> slice(const std::vector<std::string>& list, size_t from, size_t to) {
    return {list.begin() + static_cast<long>(from), list.begin() + static_cast<long>(to)};
}

TEST_F(GameContent1OutOf4Test, NewPlayerGetsTheCultureListInOrder) {
    loadShippedContent();
    const auto& list = GameContent1OutOf4::tutorialQuestions(CAT_KULTUR);
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(questions(*draw(CAT_KULTUR)), slice(list, 0, 5));
    EXPECT_EQ(questions(*draw(CAT_KULTUR)), slice(list, 5, 10));
    EXPECT_EQ(questions(*draw(CAT_KULTUR)), slice(list, 10, 15));
    EXPECT_FALSE(Storage::read(GameContent1OutOf4::tutorialDoneKey(1), false));
    // Entries 16 to 19, then the first entry again; the last entry is never asked.
    std::vector<std::string> fourth = slice(list, 15, 19);
    fourth.push_back(list[0]);
    EXPECT_EQ(questions(*draw(CAT_KULTUR)), fourth);
    EXPECT_TRUE(Storage::read(GameContent1OutOf4::tutorialDoneKey(1), false));
    // The fourth game wrapped to entry 0 and used it, so the saved index stands at 1.
    EXPECT_EQ(Storage::read(GameContent1OutOf4::tutorialIndexKey(1), -1), 1);
    for (size_t i = 0; i < 19; ++i) EXPECT_TRUE(Storage::read(GameContent1OutOf4::playedKey(position(list[i])), false));
    // The -1 is the default passed in, so the counter was never written: tutorial questions don't
    // count towards the difficulty gate.
    EXPECT_EQ(Storage::read(GameContent1OutOf4::askedCountKey(1), -1), -1);

    // After the list the game draws at random from the unplayed questions;
    // the category holds enough easy ones that nothing is cleared.
    LogCapture log(engine::LogLevel::Info);
    const auto fifth = draw(CAT_KULTUR);
    expectFiveOfCategory(*fifth, CAT_KULTUR);
    // list.end() - 1 leaves out the last entry: it was never asked, so a random draw may bring it.
    for (const auto& q : questions(*fifth)) EXPECT_EQ(std::count(list.begin(), list.end() - 1, q), 0) << q;
    EXPECT_FALSE(log.contains("Clearing")) << log.joined();
    EXPECT_EQ(Storage::read(GameContent1OutOf4::askedCountKey(1), 0), 5);
}

TEST_F(GameContent1OutOf4Test, NewPlayerGetsTheGeneralListInOrder) {
    loadShippedContent();
    const auto& list = GameContent1OutOf4::tutorialQuestions(CAT_ALLGEMEIN);
    ASSERT_EQ(list.size(), 50u);
    // Nine games of five use 45 of the 50 entries, so the end of the list falls into the tenth.
    for (size_t game = 0; game < 9; ++game) {
        EXPECT_EQ(questions(*draw(CAT_ALLGEMEIN)), slice(list, game * 5, game * 5 + 5)) << "game " << game + 1;
    }
    // The tenth game: entries 46 to 49, then the first again.
    std::vector<std::string> tenth = slice(list, 45, 49);
    tenth.push_back(list[0]);
    EXPECT_EQ(questions(*draw(CAT_ALLGEMEIN)), tenth);
    EXPECT_TRUE(Storage::read(GameContent1OutOf4::tutorialDoneKey(0), false));
}

TEST_F(GameContent1OutOf4Test, AnswersComeInANewOrderWithOneRight) {
    loadShippedContent();
    const auto content = draw(CAT_KULTUR);
    const std::string question = content->getQuestion(0);
    ASSERT_EQ(question, "Wo hängt die Mona Lisa?");
    std::set<std::vector<std::pair<std::string, bool>>> orders;
    // Four answers have 24 orders. If they are equally likely, eight calls give the same one
    // throughout about once in 4.6 billion runs, so the check for more than one order practically
    // never fails by chance.
    for (int call = 0; call < 8; ++call) {
        const auto answers = content->getAnswers(question);
        ASSERT_EQ(answers.size(), 4u);
        int right = 0;
        for (const auto& [text, isRight] : answers) {
            right += isRight ? 1 : 0;
            if (isRight) {
                EXPECT_EQ(text, "Im Louvre");
            }
        }
        EXPECT_EQ(right, 1);
        orders.insert(answers);
    }
    EXPECT_GT(orders.size(), 1u);
    EXPECT_EQ(content->getQuestion(5), "");
    EXPECT_EQ(content->getQuestion(-1), "");
}

// The second argument is the position of the question asked; -1 stands for none yet and 7 is past
// the fifth. Both are refused with a warning, which makes the two expected at the end.
TEST_F(GameContent1OutOf4Test, RatingGoesToTheQuestionAskedAndNotBeforeTheFirst) {
    loadShippedContent();
    const auto content = draw(CAT_KULTUR);
    LogCapture log;
    content->saveFeedback(5, -1);
    EXPECT_EQ(Storage::read(GameContent1OutOf4::ratingKey(""), -1), -1);
    content->saveFeedback(3, 1);
    EXPECT_EQ(savedInt(GameContent1OutOf4::ratingKey(content->getQuestion(1)), 0), 3);
    content->saveFeedback(2, 7);
    EXPECT_EQ(log.warnings(), 2u) << log.joined();
}

TEST_F(GameContent1OutOf4Test, OtherCategoriesHaveNoTutorialAndCountTheirQuestions) {
    loadShippedContent();
    // Enough asked that every difficulty passes, so the category is not cleared.
    Storage::write(GameContent1OutOf4::askedCountKey(CAT_TECHNIK), 30);
    const auto content = draw(CAT_TECHNIK);
    expectFiveOfCategory(*content, CAT_TECHNIK);
    EXPECT_EQ(Storage::read(GameContent1OutOf4::tutorialIndexKey(CAT_TECHNIK), -1), -1);
    EXPECT_EQ(savedInt(GameContent1OutOf4::askedCountKey(CAT_TECHNIK), 0), 35);
    for (const auto& q : questions(*content)) EXPECT_TRUE(savedBool(GameContent1OutOf4::playedKey(position(q))));
}

// The counter has to rise with each pick, not once at the end. At 9 the single easy question is
// all that passes; taking it makes the count 10, difficulty 2 opens, and four of the six "Mittel"
// questions complete the game at 14. With the count held at 9, the other four places would find
// nothing they may take.
TEST_F(GameContent1OutOf4Test, GateWidensWhileTheGameIsDrawn) {
    setLevel(4);
    // Only one easy question; with nine asked the first pick opens difficulty 2.
    std::vector<QuizQuestion> content = numbered<QuizQuestion>("Leicht", 1, CAT_SPORT, 1);
    quiztest::append(content, numbered<QuizQuestion>("Mittel", 6, CAT_SPORT, 2));
    quiztest::append(content, numbered<QuizQuestion>("Schwer", 6, CAT_SPORT, 3));
    content.push_back({"Zzz anderes", CAT_NATUR, 1});
    loadQuiz(content);
    Storage::write(GameContent1OutOf4::askedCountKey(CAT_SPORT), 9);
    LogCapture log(engine::LogLevel::Info);
    const auto game = draw(CAT_SPORT);
    const auto drawn = questions(*game);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Leicht 000"), 1);
    for (const auto& q : drawn) EXPECT_NE(q.rfind("Schwer", 0), 0u) << q;
    EXPECT_FALSE(log.contains("Clearing")) << log.joined();
    EXPECT_EQ(Storage::read(GameContent1OutOf4::askedCountKey(CAT_SPORT), 0), 14);
}

// Seven questions and five per game leave two unplayed, too few for the second game, which forces
// the clearing.
TEST_F(GameContent1OutOf4Test, RunOutCategoryIsClearedSavedAndCompleted) {
    setLevel(4);
    std::vector<QuizQuestion> content = numbered<QuizQuestion>("Frage", 7, CAT_ESSEN, 1);
    content.push_back({"Zzz anderes", CAT_NATUR, 1});
    loadQuiz(content);
    expectFiveOfCategory(*draw(CAT_ESSEN), CAT_ESSEN);

    LogCapture log(engine::LogLevel::Info);
    const auto second = draw(CAT_ESSEN);
    expectFiveOfCategory(*second, CAT_ESSEN);
    EXPECT_TRUE(log.contains("!!!!Clearing Flags for: 4")) << log.joined();
    // The flags of this game are in the save file; the others were cleared there too.
    std::set<std::string> drawn;
    for (const auto& q : questions(*second)) drawn.insert(q);
    for (int k = 0; k < 7; ++k) {
        const std::string& q = *QuizContent::keyAt(GAME_ONEOUTOFFOUR, k);
        if (drawn.count(q)) {
            EXPECT_TRUE(savedBool(GameContent1OutOf4::playedKey(k))) << q;
        }
    }
    // Passes with 5 as well as 10: the test leaves open whether clearing also restarts the
    // counter.
    EXPECT_EQ(Storage::read(GameContent1OutOf4::askedCountKey(CAT_ESSEN), 0) % 5, 0);
}

// The numbers have three digits, so the texts sort in number order and "Frage 371" stands at
// position 371. Just the first question is fixed; the other four may be any of the category.
TEST_F(GameContent1OutOf4Test, FirstRefillStartsAtPosition371WhenItIsUsable) {
    setLevel(4);
    loadQuiz(numbered<QuizQuestion>("Frage", 380, CAT_GEOGRAFIE, 1));
    // Every question played: the category is cleared and refilled at once.
    for (int k = 0; k < 380; ++k) Storage::writeToCacheOnly(GameContent1OutOf4::playedKey(k), true);
    const auto game = draw(CAT_GEOGRAFIE);
    EXPECT_EQ(game->getQuestion(0), "Frage 371");
    expectFiveOfCategory(*game, CAT_GEOGRAFIE);
}

TEST_F(GameContent1OutOf4Test, Position371IsSkippedWhenMissingOrIncomplete) {
    setLevel(4);
    struct Case {
        const char* name;
        int count;
        bool breakIt;
    };
    // The first case has 40 questions, so position 371 doesn't exist; the second has it, but with
    // one wrong answer removed and thus three answers instead of four.
    for (const Case c : {Case{"too few questions", 40, false}, Case{"incomplete entry", 380, true}}) {
        SCOPED_TRACE(c.name);
        QuizContent::clearAll();
        Storage::write(GameContent1OutOf4::kTutorialShownKey, false);
        loadQuiz(numbered<QuizQuestion>("Frage", c.count, CAT_GEOGRAFIE, 1));
        if (c.breakIt) GAME_ONEOUTOFFOUR.at("Frage 371").erase("Falsch 3");
        for (int k = 0; k < c.count; ++k) Storage::writeToCacheOnly(GameContent1OutOf4::playedKey(k), true);
        const auto game = draw(CAT_GEOGRAFIE);
        expectFiveOfCategory(*game, CAT_GEOGRAFIE);
        for (const auto& q : questions(*game)) EXPECT_NE(q, "Frage 371");
    }
}

// 371 questions take positions 0 to 370, the one from CAT_NATUR sits at 371 and eight more follow
// at 372 to 379. The fixed position then holds a question of the wrong category, which must be
// passed over without ending the refill.
TEST_F(GameContent1OutOf4Test, Position371OfAnotherCategoryCostsOneTry) {
    setLevel(4);
    std::vector<QuizQuestion> content = numbered<QuizQuestion>("Frage", 371, CAT_GEOGRAFIE, 1);
    quiztest::append(content, numbered<QuizQuestion>("Frage", 1, CAT_NATUR, 1, 371));
    quiztest::append(content, numbered<QuizQuestion>("Frage", 8, CAT_GEOGRAFIE, 1, 372));
    loadQuiz(content);
    for (int k = 0; k < 380; ++k) Storage::writeToCacheOnly(GameContent1OutOf4::playedKey(k), true);
    LogCapture log(engine::LogLevel::Info);
    const auto game = draw(CAT_GEOGRAFIE);
    expectFiveOfCategory(*game, CAT_GEOGRAFIE);
    EXPECT_TRUE(log.contains("!!!!Clearing Flags for: 7"));
}

TEST_F(GameContent1OutOf4Test, RedrawKeepsTheCounterOfTheCategoryItEndsIn) {
    setLevel(4);
    openAllCategories();
    std::vector<QuizQuestion> content;
    for (int c = 1; c < kCategoryCount; ++c) {
        quiztest::append(content, numbered<QuizQuestion>("Kategorie " + std::to_string(c), 20, c, 1));
    }
    loadQuiz(content);  // no question of category 0
    // The counters start at different values so that a mix-up shows. If the redraw ends in
    // category 3, its counter must go from 43 to 48, while category 0, asked for but empty, stays
    // at 40.
    for (int c = 0; c < kCategoryCount; ++c) Storage::write(GameContent1OutOf4::askedCountKey(c), 40 + c);

    const auto game = draw(CAT_ALLGEMEIN);
    const int category = game->getCategory();
    ASSERT_NE(category, CAT_ALLGEMEIN) << "the redraw ends in another category";
    expectFiveOfCategory(*game, category);
    EXPECT_EQ(Storage::read(GameContent1OutOf4::askedCountKey(category), 0), 40 + category + 5);
    EXPECT_EQ(Storage::read(GameContent1OutOf4::askedCountKey(CAT_ALLGEMEIN), 0), 40);
    EXPECT_TRUE(Storage::read(GameContent1OutOf4::kTutorialShownKey, false));
}

// Both categories together hold seven questions. The three from CAT_NATUR are used up and the
// other two places are filled from CAT_SPORT, yet the game still reports the category asked for.
TEST_F(GameContent1OutOf4Test, TooFewQuestionsEndWithWhatThereIs) {
    setLevel(4);
    std::vector<QuizQuestion> content = numbered<QuizQuestion>("Natur", 3, CAT_NATUR, 1);
    quiztest::append(content, numbered<QuizQuestion>("Sport", 4, CAT_SPORT, 1));
    loadQuiz(content);
    LogCapture log;
    const auto game = draw(CAT_NATUR);
    EXPECT_EQ(game->getCategory(), CAT_NATUR);
    EXPECT_EQ(game->getQuestionSetSize(), 5);
    int natur = 0;
    for (const auto& q : questions(*game)) natur += categoryOf(q) == CAT_NATUR ? 1 : 0;
    EXPECT_EQ(natur, 3);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(game->getAnswers(game->getQuestion(n)).size(), 4u);
}

// Difficulty 9 lies above what the gate lets through, so a draw that waited for the gate to open
// would find nothing.
TEST_F(GameContent1OutOf4Test, QuestionsNoGateAcceptsStillFillTheGame) {
    setLevel(4);
    loadQuiz(numbered<QuizQuestion>("Knifflig", 12, CAT_TECHNIK, 9));
    LogCapture log;
    expectFiveOfCategory(*draw(CAT_TECHNIK), CAT_TECHNIK);
}

// The first draw comes before any loadQuiz. It must still return an object, with an empty set,
// rather than go on looking for questions; with two questions loaded it stops at two.
TEST_F(GameContent1OutOf4Test, EmptyOrShortContentNeverHangs) {
    setLevel(4);
    LogCapture log;
    const auto empty = draw(CAT_SPORT);
    EXPECT_EQ(empty->getQuestionSetSize(), 0);
    EXPECT_EQ(empty->getQuestion(0), "");
    EXPECT_TRUE(empty->getAnswers("irgendwas").empty());

    loadQuiz(numbered<QuizQuestion>("Einzig", 2, CAT_SPORT, 1));
    const auto shortGame = draw(CAT_SPORT);
    EXPECT_EQ(shortGame->getQuestionSetSize(), 2);
    EXPECT_EQ(shortGame->getQuestion(2), "");
}

TEST_F(GameContent1OutOf4Test, MissingOrDamagedTutorialQuestionsAreSkipped) {
    // Only three whole questions of the culture list are in the file, plus
    // others; the third of the list is there with a fifth answer (a line of
    // the file given twice, merged), the sixth without a right one.
    const auto& list = GameContent1OutOf4::tutorialQuestions(CAT_KULTUR);
    std::vector<QuizQuestion> content = {{list[1], CAT_KULTUR, 1}, {list[2], CAT_KULTUR, 1}, {list[3], CAT_KULTUR, 1},
                                         {list[4], CAT_KULTUR, 1}, {list[5], CAT_KULTUR, 1}};
    quiztest::append(content, numbered<QuizQuestion>("Kultur", 10, CAT_KULTUR, 1));
    loadQuiz(content);
    GAME_ONEOUTOFFOUR[list[2]]["Falsch 4"] = false;
    GAME_ONEOUTOFFOUR[list[5]]["Richtig"] = false;
    LogCapture log;
    const auto game = draw(CAT_KULTUR);
    expectFiveOfCategory(*game, CAT_KULTUR);
    // list[0] is not in the content, list[2] has five answers and list[5] no right one, so the
    // tutorial yields entries 1, 3 and 4, counted from zero, and the last two places go to other
    // questions.
    EXPECT_EQ(game->getQuestion(0), list[1]);
    EXPECT_EQ(game->getQuestion(1), list[3]);
    EXPECT_EQ(game->getQuestion(2), list[4]);
    for (int n = 0; n < 5; ++n) EXPECT_EQ(game->getAnswers(game->getQuestion(n)).size(), 4u);
    // The size check above can't catch list[5], which has four answers, so it is ruled out by its
    // text. list[2] would give itself away there with five.
    for (int n = 3; n < 5; ++n) EXPECT_NE(game->getQuestion(n), list[5]);
    EXPECT_TRUE(log.contains(list[0])) << log.joined();
    EXPECT_TRUE(log.contains(list[2] + "' is incomplete")) << log.joined();
}

// Looking up a missing key with operator[] would insert it, giving a question without category or
// difficulty a value of 0 and the map one entry more. The sizes are therefore taken after the two
// odd questions are added and compared after the games.
TEST_F(GameContent1OutOf4Test, DrawingInsertsNothingIntoTheMaps) {
    setLevel(4);
    std::vector<QuizQuestion> content = numbered<QuizQuestion>("Frage", 8, CAT_SPORT, 1);
    loadQuiz(content);
    GAME_ONEOUTOFFOUR["Ohne Kategorie"] = {{"a", true}, {"b", false}, {"c", false}, {"d", false}};
    GAME_ONEOUTOFFOUR_VALUE["Ohne Kategorie"] = 1;
    GAME_ONEOUTOFFOUR["Ohne Stufe"] = {{"a", true}, {"b", false}, {"c", false}, {"d", false}};
    GAME_ONEOUTOFFOUR_CAT["Ohne Stufe"] = CAT_SPORT;
    const auto sizes = mapSizes();
    // Four games need 20 questions and the category has eight usable ones, so clearing and
    // refilling run under the check too.
    for (int game = 0; game < 4; ++game) {
        const auto drawn = draw(CAT_SPORT);
        for (const auto& q : questions(*drawn)) EXPECT_EQ(q.rfind("Frage", 0), 0u) << q;
    }
    EXPECT_EQ(mapSizes(), sizes);
}

}  // namespace
