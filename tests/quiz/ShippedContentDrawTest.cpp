// Plays the real draws of both single-player modes over the shipped question
// files, as a new player meets them: a fresh profile walks through the
// tutorial lists at level 1, then plays round after round of every category on
// the same store, so the played flags and counters advance as in play. Each
// category must last at least ten rounds after its tutorial before any
// question comes back (a tutorial question counts as seen), and must not run
// out and be cleared within them.

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "quiz/GameBase.h"
#include "quiz/GameContent1OutOf4.h"
#include "quiz/TempGameContent.h"
#include "tests/quiz/QuizFixtures.h"
#include "tests/support/engine/LogCapture.h"

namespace {

using engine::testing::LogCapture;

constexpr int kFreshRoundsWanted = 10;
// Rounds a category is played at most while looking for its first repeat.
constexpr int kRoundCap = 40;

struct Round {
    int category = -1;
    std::vector<std::string> questions;
    bool complete = true;  // a full set of questions (answers) for the mode
};

Round playQuiz(int category) {
    const auto content = GameContent1OutOf4::createForCategory(category);
    Round round;
    round.category = content->getCategory();
    for (int n = 0; n < GameContent1OutOf4::kQuestionCount; ++n) round.questions.push_back(content->getQuestion(n));
    round.complete = content->getQuestionSetSize() == GameContent1OutOf4::kQuestionCount;
    return round;
}

Round playTopAnswer(int category) {
    const auto content = TempGameContent::create();
    Round round;
    round.questions.push_back(content->initWithCategory(category));
    round.category = content->getCategory();
    round.complete = content->getAnswerCount() == TempGameContent::kMaxAnswers;
    return round;
}

struct Outcome {
    int freshRounds = kRoundCap;  // rounds before the first one that asks a question again
    std::string repeated;         // that question
    int clearedInRound = 0;       // 1-based round whose draw cleared the category; 0: none
    int strayRound = 0;           // 1-based round that left the category or fell short; 0: none
};

// Plays rounds of one category on the running store until a round asks a
// question seen before (in seen or in an earlier round), or the cap.
Outcome playUntilRepeat(int category, std::set<std::string> seen, Round (*play)(int)) {
    Outcome outcome;
    LogCapture log(engine::LogLevel::Info);
    for (int round = 1; round <= kRoundCap; ++round) {
        const Round played = play(category);
        if (outcome.clearedInRound == 0 && log.contains("Clearing")) outcome.clearedInRound = round;
        if (outcome.strayRound == 0 && (played.category != category || !played.complete)) outcome.strayRound = round;
        for (const auto& question : played.questions) {
            if (!seen.insert(question).second && outcome.repeated.empty()) outcome.repeated = question;
        }
        if (!outcome.repeated.empty()) {
            outcome.freshRounds = round - 1;
            break;
        }
    }
    return outcome;
}

class ShippedContentDrawTest : public quiztest::QuizContentTest, public ::testing::WithParamInterface<unsigned> {
protected:
    void SetUp() override {
        QuizContentTest::SetUp();
        loadShippedContent();
        engine::Random::seed(GetParam());
        setLevel(1);
    }

    // Every category after the tutorials; prints the rounds each lasted.
    static void expectTenFreshRoundsEverywhere(const char* mode, const std::set<std::string>& seen,
                                               Round (*play)(int)) {
        std::string figures = std::string(mode) + ", rounds before the first repeat:";
        for (int category = 0; category < kCategoryCount; ++category) {
            const std::string name = quiztest::categoryName(category);
            const Outcome outcome = playUntilRepeat(category, seen, play);
            EXPECT_GE(outcome.freshRounds, kFreshRoundsWanted)
                << name << ": round " << outcome.freshRounds + 1 << " asks \"" << outcome.repeated << "\" again";
            if (outcome.clearedInRound > 0) {
                EXPECT_GT(outcome.clearedInRound, kFreshRoundsWanted) << name << " ran out";
            }
            if (outcome.strayRound > 0) {
                EXPECT_GT(outcome.strayRound, kFreshRoundsWanted) << name << " left its category or fell short";
            }
            figures += " " + name + " " + (outcome.freshRounds >= kRoundCap ? std::string(">=") : std::string()) +
                       std::to_string(outcome.freshRounds);
        }
        std::printf("%s\n", figures.c_str());
    }
};

TEST_P(ShippedContentDrawTest, QuizQuestionsLastTenRoundsPerCategoryAfterTheTutorial) {
    std::set<std::string> seen;
    for (const int category : {static_cast<int>(CAT_ALLGEMEIN), static_cast<int>(CAT_KULTUR)}) {
        int games = 0;
        while (!Storage::read(GameContent1OutOf4::tutorialDoneKey(category), false)) {
            ASSERT_LT(++games, 20) << quiztest::categoryName(category);
            for (const auto& question : playQuiz(category).questions) seen.insert(question);
        }
    }
    // The whole lists were asked: 48 different questions and 19.
    EXPECT_EQ(seen.size(), 48u + 19u);
    expectTenFreshRoundsEverywhere("quiz", seen, playQuiz);
}

TEST_P(ShippedContentDrawTest, TopAnswerTopicsLastTenRoundsPerCategoryAfterTheTutorial) {
    // The very first game draws a tutorial topic and shows the fixed first
    // question in its place. The game does not flag that one as played, so it
    // may come once more in its own category; it is left out of the count.
    {
        const auto first = TempGameContent::create();
        first->initWithCategory(CAT_ALLGEMEIN);
        first->setQuestion(GameBase::kTutorialQuestion);
    }
    std::set<std::string> seen;
    for (const int category : {static_cast<int>(CAT_ALLGEMEIN), static_cast<int>(CAT_KULTUR)}) {
        int games = 0;
        // The game that finds a list finished draws again in either category.
        while (!Storage::read(TempGameContent::tutorialDoneKey(category), false)) {
            ASSERT_LT(++games, 20) << quiztest::categoryName(category);
            seen.insert(playTopAnswer(category).questions.front());
        }
    }
    expectTenFreshRoundsEverywhere("top answer", seen, playTopAnswer);
}

// Two seeds: every round saves the store, as in play, so a run takes seconds.
INSTANTIATE_TEST_SUITE_P(Seeds, ShippedContentDrawTest, ::testing::Values(7u, 2024u),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                             return "seed_" + std::to_string(info.param);
                         });

}  // namespace
