#pragma once
// The five questions of one quiz game ("Quiz": one right answer of four).
//
// create draws a category (User::getRandomCategory) and five different
// questions of it from the content maps (QuizContent.h): new players (level 3
// or less) get the fixed tutorial questions of categories 0 and 1 in order,
// everybody else random unplayed questions whose difficulty suits the number
// of quiz questions they have had in the category. A category that runs out
// is cleared and the game completed from it; a set that still falls short is
// drawn again, a bounded number of times, and then completed from any
// question of the category and finally any question of the file. With fewer
// than five usable questions in the whole file the game gets fewer.
//
// Bookkeeping lives in Storage (keys below); the object is a plain value owned
// by the quiz scene, one per game. Main thread only.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class GameContent1OutOf4 {
public:
    /// Questions per game.
    static constexpr int kQuestionCount = 5;
    /// Answers every usable question has.
    static constexpr int kAnswerCount = 4;
    /// Players up to this level get the tutorial questions.
    static constexpr int kTutorialMaxLevel = 3;
    /// Counted tries of the random phase and of the refill after a clearing.
    static constexpr int kRandomTries = 3000;
    static constexpr int kRefillTries = 2000;
    /// Difficulty gate: <= 1 up to 9 asked, <= 2 up to 29, then any.
    static constexpr int kAskedSecondStep = 10;
    static constexpr int kAskedThirdStep = 30;
    /// The refill's easy limit while fewer than kAskedSecondStep were asked.
    static constexpr int kRefillEasyMaxDifficulty = 3;
    /// The question a player's first refill starts with, when the file has it.
    static constexpr int kFirstRefillPosition = 371;
    /// Draws of a whole set before the fallback completes it.
    static constexpr int kMaxRedraws = 3;

    using Answers = std::map<std::string, bool>;
    using AnswerList = std::vector<std::pair<std::string, bool>>;

    /// A new object with its category and questions drawn; null when out of memory.
    static std::unique_ptr<GameContent1OutOf4> create();
    /// The same for a given first category (a redraw draws its own at random).
    static std::unique_ptr<GameContent1OutOf4> createForCategory(int category);

    /// Draws the category and the five questions (replacing earlier ones).
    void poolInit();
    void poolInitForCategory(int category);

    int getCategory() const { return _category; }
    /// Question with order number n (0-4); empty when there is none.
    std::string getQuestion(int n) const;
    /// Number of different questions drawn (5 unless the content is short).
    int getQuestionSetSize() const { return static_cast<int>(_questionSet.size()); }
    /// The question's answers (text, right?) in a new random order (lrand48);
    /// empty for a question of no known order number.
    AnswerList getAnswers(const std::string& question) const;

    /// Stores the rating for the question with order number n ("__question__"
    /// + question); ignored when n is below 0 or names no question.
    void saveFeedback(int rating, int n);

    // Store keys (category and question index in decimal).
    static std::string tutorialDoneKey(int category);
    static std::string tutorialIndexKey(int category);
    static std::string askedCountKey(int category);
    static std::string playedKey(int questionIndex);
    static std::string ratingKey(const std::string& question);
    static constexpr const char* kTutorialShownKey = "tutorial_app_1";
    static constexpr const char* kClearingLog = "!!!!Clearing Flags for: %i";

    /// The tutorial questions of a category (empty for categories without one).
    static const std::vector<std::string>& tutorialQuestions(int category);

private:
    GameContent1OutOf4() = default;

    struct Draw;

    void _initTutQuestions();
    void _clear();
    bool _drawOnce(int category);
    bool _tutorialPhase(Draw& draw);
    void _randomPhase(Draw& draw);
    void _scanPhase(Draw& draw);
    void _clearAndRefill(Draw& draw);
    void _fallback(int category);
    void _add(Draw& draw, int position);

    std::vector<std::vector<std::string>> _tutorialLists;
    int _category = 0;
    int _questionCount = kQuestionCount;
    std::unordered_map<std::string, Answers> _questionSet;
    std::vector<Answers> _answersInOrder;
    std::map<std::string, int> _questionOrder;
};
