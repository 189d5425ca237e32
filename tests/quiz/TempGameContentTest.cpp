// Drawing the survey question of a top-answer game: tutorial topics, played
// flags and counters in the save file, the difficulty gates, a used-up
// category, and content that cannot satisfy the draw.

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quiz/TempGameContent.h"
#include "tests/quiz/QuizFixtures.h"
#include "tests/support/engine/LogCapture.h"

namespace {

using quiztest::numbered;
using quiztest::TopQuestion;

// Checks how a question for the top-answer game is drawn, with each test filling the save file and
// question maps it needs. A test loads shipped or made-up content and usually calls draw(), which
// builds a new content object for every game, so nothing can carry over inside the object itself.
// The link between games is Storage, where played flags are keyed by a question's position in
// GAME_TOPANSWER. Content therefore has to be loaded before flags are written or looked up, or a
// flag would belong to another question.
class TempGameContentTest : public quiztest::QuizContentTest {
protected:
    // Starts one game and keeps both results, because the category the object ends up with may
    // differ from the one asked for.
    std::string draw(int category) {
        auto content = TempGameContent::create();
        EXPECT_TRUE(content);
        _last = content->initWithCategory(category);
        _lastCategory = content->getCategory();
        return _last;
    }
    int position(const std::string& question) const { return QuizContent::indexOf(GAME_TOPANSWER, question); }
    // A flag that was never written reads as false, so an untouched question counts as not played.
    bool played(const std::string& question) const {
        return Storage::read(TempGameContent::playedKey(position(question)), false);
    }

    std::string _last;
    int _lastCategory = -1;
};

TEST_F(TempGameContentTest, NewPlayerWalksThroughTheGeneralTopics) {
    loadShippedContent();
    const auto& topics = TempGameContent::tutorialTopics(CAT_ALLGEMEIN);
    // Stops the test here on a shorter list, since the loop below indexes into it.
    ASSERT_EQ(topics.size(), 11u);
    // The first topic comes twice; the tenth game asks "Schule".
    for (size_t game = 0; game < 10; ++game) {
        // With the first topic listed twice, game 2 expects a question that game 1 has already
        // flagged as played, so tutorial draws must not filter on that flag.
        EXPECT_EQ(draw(CAT_ALLGEMEIN), topics[game]) << "game " << game + 1;
        EXPECT_EQ(_lastCategory, CAT_ALLGEMEIN);
        EXPECT_TRUE(played(topics[game]));
    }
    EXPECT_EQ(topics[9], "Schule");
    EXPECT_EQ(Storage::read(TempGameContent::tutorialIndexKey(0), 0), 10);
    // Handing out the last topic leaves the done flag alone; it takes one more draw, which finds
    // the list used up, to set it.
    EXPECT_FALSE(Storage::read(TempGameContent::tutorialDoneKey(0), false));
    // The tutorial does not count towards the random draw's counter.
    EXPECT_EQ(Storage::read(TempGameContent::playedCountKey(0), -1), -1);

    // The eleventh game finds the list finished ("Formen" is never a tutorial topic).
    const std::string eleventh = draw(CAT_ALLGEMEIN);
    EXPECT_TRUE(Storage::read(TempGameContent::tutorialDoneKey(0), false));
    // The random draw leaves the tutorial index where it was, while the played counter makes its
    // first step.
    EXPECT_EQ(Storage::read(TempGameContent::tutorialIndexKey(0), 0), 10);
    EXPECT_EQ(Storage::read(TempGameContent::playedCountKey(0), 0), 1);
    EXPECT_EQ(QuizContent::categoryOf(GAME_TOPANSWER_CAT, eleventh, -1), CAT_ALLGEMEIN);
    EXPECT_EQ(std::set<std::string>(topics.begin(), topics.begin() + 10).count(eleventh), 0u)
        << "a tutorial topic is flagged played and not drawn again: " << eleventh;
}

TEST_F(TempGameContentTest, FinishedCultureListDrawsANewCategory) {
    loadShippedContent();
    const auto& topics = TempGameContent::tutorialTopics(CAT_KULTUR);
    ASSERT_EQ(topics.size(), 10u);
    // Ten topics give nine tutorial games, just as eleven gave ten above: the final entry is not
    // handed out.
    for (size_t game = 0; game < 9; ++game) EXPECT_EQ(draw(CAT_KULTUR), topics[game]);
    // Finished: a new category is drawn; for a new player that is category 0,
    // whose own tutorial then starts.
    EXPECT_EQ(draw(CAT_KULTUR), TempGameContent::tutorialTopics(CAT_ALLGEMEIN)[0]);
    EXPECT_EQ(_lastCategory, CAT_ALLGEMEIN);
    // The flag is set for the list that ran out, although the question came from another category.
    EXPECT_TRUE(Storage::read(TempGameContent::tutorialDoneKey(1), false));
}

TEST_F(TempGameContentTest, PlayedFlagsAndCountersReachTheSaveFile) {
    loadShippedContent();
    setLevel(4);
    const std::string question = draw(CAT_SPORT);
    ASSERT_FALSE(question.empty());
    EXPECT_EQ(QuizContent::categoryOf(GAME_TOPANSWER_CAT, question, -1), CAT_SPORT);
    EXPECT_TRUE(savedBool(TempGameContent::playedKey(position(question))));
    EXPECT_EQ(savedInt(TempGameContent::playedCountKey(CAT_SPORT), 0), 1);
    draw(CAT_SPORT);
    EXPECT_EQ(savedInt(TempGameContent::playedCountKey(CAT_SPORT), 0), 2);
    // _last now holds the second draw, which must differ from the first because that one is
    // flagged as played.
    EXPECT_NE(_last, question);
}

TEST_F(TempGameContentTest, OtherCategoriesHaveNoTutorial) {
    loadShippedContent();
    const std::string question = draw(CAT_NATUR);
    EXPECT_EQ(QuizContent::categoryOf(GAME_TOPANSWER_CAT, question, -1), CAT_NATUR);
    // Reading -1 back means the index was not written at all for a category without a tutorial.
    EXPECT_EQ(Storage::read(TempGameContent::tutorialIndexKey(CAT_NATUR), -1), -1);
    EXPECT_EQ(Storage::read(TempGameContent::playedCountKey(CAT_NATUR), 0), 1);
}

TEST_F(TempGameContentTest, RandomDrawWantsEasyQuestionsUntilTenArePlayed) {
    setLevel(4);
    // One unplayed question of difficulty 4 among played easy ones.
    std::vector<TopQuestion> questions = numbered<TopQuestion>("Leicht", 5, CAT_SPORT, 1);
    questions.push_back({"Schwer", CAT_SPORT, 4});
    questions.push_back({"Zzz anderes", CAT_NATUR, 1});
    loadTopAnswers(questions);
    const auto flagEasy = [&] {
        // Relies on the five easy questions taking positions 0 to 4, ahead of the other two.
        for (int i = 0; i < 5; ++i) Storage::write(TempGameContent::playedKey(i), true);
    };

    flagEasy();
    // At 9 played games the hard question is still barred, although it is the only unplayed one in
    // sport, so an easy one has to come round again.
    Storage::write(TempGameContent::playedCountKey(CAT_SPORT), 9);
    EXPECT_NE(draw(CAT_SPORT), "Schwer");

    // The draw above went through a reset that clears the category's flags except for its pick, so
    // the starting position is built anew, with "Schwer" explicitly unplayed.
    flagEasy();
    Storage::write(TempGameContent::playedKey(position("Schwer")), false);
    Storage::write(TempGameContent::playedCountKey(CAT_SPORT), 10);
    EXPECT_EQ(draw(CAT_SPORT), "Schwer");
    // A step from 10 to 11 shows an ordinary draw; a reset would have left the counter at 10.
    EXPECT_EQ(Storage::read(TempGameContent::playedCountKey(CAT_SPORT), 0), 11);
}

TEST_F(TempGameContentTest, ResetGateWidensAtTenAndTwentyAndFlagsOnlyItsPick) {
    setLevel(4);
    loadTopAnswers({{"Frage 1", CAT_SPORT, 1}, {"Frage 2", CAT_SPORT, 2}, {"Frage 3", CAT_SPORT, 3},
                    {"Zzz anderes", CAT_NATUR, 1}});
    struct Case {
        int played;
        const char* expected;
    };
    // The pairs 9/10 and 19/20 sit on both sides of each step. At 10 the answer must be "Frage 2",
    // so the reset may not settle for the easier "Frage 1".
    for (const Case c : {Case{9, "Frage 1"}, Case{10, "Frage 2"}, Case{19, "Frage 2"}, Case{20, "Frage 3"}}) {
        SCOPED_TRACE(c.played);
        // With all three flagged no ordinary draw is possible, which forces the reset. It is
        // repeated per case because the previous reset cleared two of the flags.
        for (int k = 0; k < 3; ++k) Storage::write(TempGameContent::playedKey(k), true);
        Storage::write(TempGameContent::playedCountKey(CAT_SPORT), c.played);
        engine::testing::LogCapture log;
        EXPECT_EQ(draw(CAT_SPORT), c.expected);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(Storage::read(TempGameContent::playedKey(k), false), *QuizContent::keyAt(GAME_TOPANSWER, k) == c.expected);
        }
        // The reset hands out a question without counting it.
        EXPECT_EQ(Storage::read(TempGameContent::playedCountKey(CAT_SPORT), 0), c.played);
    }
}

TEST_F(TempGameContentTest, UsedUpCategoryStartsAgainWithoutRepeatingOneQuestion) {
    setLevel(4);
    std::vector<TopQuestion> questions = numbered<TopQuestion>("Frage", 3, CAT_ESSEN, 1);
    questions.push_back({"Zzz anderes", CAT_NATUR, 1});
    loadTopAnswers(questions);
    std::vector<std::string> games;
    // Nine games make three rounds. Game 4 finds everything played and resets, flagging only its
    // own pick, so games 5 and 6 still get the other two questions.
    for (int game = 0; game < 9; ++game) games.push_back(draw(CAT_ESSEN));
    // Every run of three games has three different questions.
    for (size_t start = 0; start + 3 <= games.size(); start += 3) {
        EXPECT_EQ(std::set<std::string>(games.begin() + start, games.begin() + start + 3).size(), 3u)
            << games[start] << " / " << games[start + 1] << " / " << games[start + 2];
    }
    // Covers the seams between rounds, such as games 3 and 4, which the check by threes cannot
    // see: a reset must not hand out the question just played.
    for (size_t i = 1; i < games.size(); ++i) EXPECT_NE(games[i], games[i - 1]);
}

TEST_F(TempGameContentTest, DrawEndsWhenNoQuestionPassesAnyGate) {
    setLevel(4);
    // Difficulty 7 keeps these questions out of the ordinary draw and the reset alike, so a draw
    // that kept searching for a match would not return.
    std::vector<TopQuestion> questions = numbered<TopQuestion>("Sehr schwer", 3, CAT_TECHNIK, 7);
    questions.push_back({"Zzz anderes", CAT_NATUR, 1});
    loadTopAnswers(questions);
    const std::string question = draw(CAT_TECHNIK);
    EXPECT_EQ(QuizContent::categoryOf(GAME_TOPANSWER_CAT, question, -1), CAT_TECHNIK);
}

TEST_F(TempGameContentTest, CategoryWithoutQuestionsFallsBackToAnyQuestion) {
    setLevel(4);
    loadTopAnswers({{"Nur Natur", CAT_NATUR, 1}, {"Zzz auch Natur", CAT_NATUR, 2}});
    // Taken after loading, so a lookup that inserts an entry for a missing key shows up as a
    // changed size.
    const auto sizes = mapSizes();
    const std::string question = draw(CAT_GESCHICHTE);
    EXPECT_TRUE(question == "Nur Natur" || question == "Zzz auch Natur") << question;
    EXPECT_EQ(_lastCategory, CAT_NATUR);
    EXPECT_EQ(mapSizes(), sizes);
}

TEST_F(TempGameContentTest, IncompleteQuestionsAreNotDrawnAndNothingIsInserted) {
    setLevel(4);
    loadTopAnswers({{"Gut", CAT_SPORT, 1}, {"Zzz anderes", CAT_NATUR, 1}});
    // Questions of the answer file without category or difficulty entry.
    GAME_TOPANSWER["Ohne Kategorie"] = {{1, "a"}, {2, "b"}};
    GAME_TOPANSWER_VALUE["Ohne Kategorie"] = 1;
    GAME_TOPANSWER["Ohne Stufe"] = {{1, "a"}, {2, "b"}};
    // This one is in the drawn category, so it would become a candidate if its missing difficulty
    // were read as 0.
    GAME_TOPANSWER_CAT["Ohne Stufe"] = CAT_SPORT;
    const auto sizes = mapSizes();
    // Only one sport question is complete, so from the second game on it has to be repeated rather
    // than replaced by a broken one.
    for (int game = 0; game < 6; ++game) EXPECT_EQ(draw(CAT_SPORT), "Gut");
    EXPECT_EQ(mapSizes(), sizes);
}

TEST_F(TempGameContentTest, MissingTutorialTopicIsSkippedForARandomQuestion) {
    loadTopAnswers({{"Eigenes Thema", CAT_ALLGEMEIN, 1}, {"Zzz anderes", CAT_NATUR, 1}});
    engine::testing::LogCapture log;
    EXPECT_EQ(draw(CAT_ALLGEMEIN), "Eigenes Thema");
    // The index moves past the missing topic, so the next game does not stumble over it again.
    EXPECT_EQ(Storage::read(TempGameContent::tutorialIndexKey(0), 0), 1);
    EXPECT_TRUE(log.contains("Geburtstags- karten- motiv")) << log.joined();
}

TEST_F(TempGameContentTest, EmptyContentGivesAnEmptyQuestion) {
    engine::testing::LogCapture log;
    auto content = TempGameContent::create();
    EXPECT_EQ(content->initWithRandomQuestion(), "");
    EXPECT_EQ(content->getAnswerCount(), 0);
    EXPECT_EQ(content->getAnswer(0), (std::pair<int, std::string>{0, ""}));
    EXPECT_EQ(content->getAnswer(-1), (std::pair<int, std::string>{0, ""}));
    EXPECT_FALSE(content->compareAnswers("a", "b"));
    content->saveFeedback(5);
    // Without a question there is nothing to rate, and no entry under an empty name may be left in
    // the save file.
    EXPECT_EQ(Storage::read(TempGameContent::ratingKey(""), -1), -1);
}

TEST_F(TempGameContentTest, AnswerPairsHoldTheTenLeastNamedShuffled) {
    loadTopAnswers({{"Zwölf", CAT_SPORT, 1, 12}, {"Zzz anderes", CAT_NATUR, 1}});
    auto content = TempGameContent::create();
    content->setQuestion("Zwölf");
    ASSERT_EQ(content->getAnswerCount(), 10);
    std::set<int> counts;
    std::vector<int> order;
    for (int i = 0; i < 10; ++i) {
        counts.insert(content->getAnswer(i).first);
        order.push_back(content->getAnswer(i).first);
    }
    // Counts 10 .. 100: the two most named answers (110, 120) are left out.
    EXPECT_EQ(*counts.begin(), 10);
    EXPECT_EQ(*counts.rbegin(), 100);
    EXPECT_EQ(counts.size(), 10u);
    // An index outside 0 to 9, on either side, yields the last pair; -1 does not yield the first.
    EXPECT_EQ(content->getAnswer(10), content->getAnswer(9));
    EXPECT_EQ(content->getAnswer(-1), content->getAnswer(9));
    std::vector<int> again;
    // A shuffle may return the same order by chance, so up to three are tried, stopping at the
    // first that differs.
    for (int replay = 0; replay < 3 && (again.empty() || again == order); ++replay) {
        content->shuffle();
        again.clear();
        for (int i = 0; i < 10; ++i) again.push_back(content->getAnswer(i).first);
    }
    EXPECT_NE(again, order);
}

TEST_F(TempGameContentTest, CompareAnswersByCount) {
    // Lines with the first two fields empty add answers to the question above them; the last field
    // is the count.
    Utils::importQuizContent(writeContent("top.csv", "Formen,1,Kreis,30\n,,Quadrat,20\n,,Dreieck,20\n,,Herz,10\n"),
                             &GAME_TOPANSWER, &GAME_TOPANSWER_VALUE);
    auto content = TempGameContent::create();
    content->setQuestion("Formen");
    EXPECT_TRUE(content->compareAnswers("Kreis", "Dreieck"));
    EXPECT_FALSE(content->compareAnswers("Dreieck", "Kreis"));
    // An answer that is not in the list ranks below every listed one, even below "Herz" with 10.
    EXPECT_TRUE(content->compareAnswers("Herz", "Unbekannt"));
    EXPECT_FALSE(content->compareAnswers("Unbekannt", "Herz"));
    // "Quadrat" shares its count with the later "Dreieck" and is gone; equal counts are never more.
    EXPECT_FALSE(content->compareAnswers("Dreieck", "Dreieck"));
}

TEST_F(TempGameContentTest, RatingIsStoredForTheQuestion) {
    loadShippedContent();
    auto content = TempGameContent::create();
    content->setQuestion("Pizzabelag");
    content->saveFeedback(4);
    // Ratings are keyed by the question's text, not by its position as the played flags are.
    EXPECT_EQ(savedInt(TempGameContent::ratingKey("Pizzabelag"), 0), 4);
    EXPECT_EQ(content->getAnswerCount(), 10);
}

}  // namespace
