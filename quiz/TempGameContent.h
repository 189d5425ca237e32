#pragma once
// The one survey question of a top-answer game ("Topantwort") and its answers.
//
// initWithRandomQuestion draws the game's category and question from the
// content maps (QuizContent.h): new players (level 3 or less) walk through the
// fixed tutorial topics of categories 0 and 1, everybody else gets random
// unplayed questions whose difficulty suits the number of top-answer questions
// they have had in the category. A used-up category is cleared and starts
// again. The drawn question keeps up to ten answers with their counts in
// shuffled order; the game shows entries 2p and 2p + 1 as its p-th pair.
//
// Every draw ends: a category without usable questions falls back to any
// question of the category, then to any question of the file. With no
// top-answer content at all the question stays empty and there are no pairs.
//
// Bookkeeping lives in Storage (keys below); the object itself is a plain
// value owned by the game scene, one per game. Main thread only.

#include <memory>
#include <string>
#include <utility>
#include <vector>

class TempGameContent {
public:
    /// Answers a game shows at most (five pairs).
    static constexpr int kMaxAnswers = 10;
    /// Players up to this level get the tutorial topics.
    static constexpr int kTutorialMaxLevel = 3;
    /// Counted tries of one random draw before the scan takes over.
    static constexpr int kRandomTries = 50;
    /// Below this many played questions the random draw wants difficulty <= kEasyMaxDifficulty.
    static constexpr int kPlayedForAnyDifficulty = 10;
    static constexpr int kEasyMaxDifficulty = 3;
    /// Scan gate: difficulty <= 1 up to 9 played, <= 2 up to 19, then any.
    static constexpr int kScanSecondStep = 10;
    static constexpr int kScanThirdStep = 20;

    /// A new, empty object (no question drawn); null when out of memory.
    static std::unique_ptr<TempGameContent> create();

    /// Draws the category (User::getRandomCategory) and the question, builds
    /// the answer pairs and returns the question text.
    std::string initWithRandomQuestion();
    /// The same draw for a given category (a finished tutorial list still
    /// draws the next category at random).
    std::string initWithCategory(int category);

    /// Replaces the question (the category stays) and rebuilds the pairs.
    void setQuestion(const std::string& question);

    std::string getQuestion() const { return _question; }
    int getCategory() const { return _category; }
    /// Number of answer pairs held (0 to kMaxAnswers).
    int getAnswerCount() const { return static_cast<int>(_answerPairs.size()); }

    /// The i-th (count, answer) pair; an index at or past the end (a negative
    /// one too) gives the last pair; without answers an empty pair (0, "").
    std::pair<int, std::string> getAnswer(int i) const;

    /// True when answer a was named more often than answer b (unknown answers
    /// count 0; equal counts give false).
    bool compareAnswers(const std::string& a, const std::string& b) const;

    /// Shuffles the answer pairs again (lrand48), for a replay of the question.
    void shuffle();

    /// Stores the player's rating of the question ("__question__" + question);
    /// ignored while no question is set.
    void saveFeedback(int rating);

    /// Appends the question's answers (at most kMaxAnswers, least named
    /// first) to the pairs and shuffles them.
    void createAnswerPairs();

    // Store keys (category and question index in decimal).
    static std::string tutorialDoneKey(int category);
    static std::string tutorialIndexKey(int category);
    static std::string playedCountKey(int category);
    static std::string playedKey(int questionIndex);
    static std::string ratingKey(const std::string& question);

    /// The tutorial topics of a category (empty for categories without one).
    static const std::vector<std::string>& tutorialTopics(int category);

private:
    TempGameContent() = default;

    enum class TutorialResult { NotUsed, Asked, Finished };

    void _initTutQuestions();
    TutorialResult _tutorialStep();
    void _drawRandom();
    void _drawFallback();
    void _accept(int index, int& played);

    std::vector<std::vector<std::string>> _tutorialTopics;
    int _category = 0;
    std::string _question;
    std::vector<std::pair<int, std::string>> _answerPairs;
};
