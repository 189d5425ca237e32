#pragma once
// The question content: the six process-wide content maps and small lookups
// over them that never insert.
//
// The readers themselves are Utils::importQuizContent,
// Utils::importQuizContent1OutOf4 and Utils::loadCategory (declared in
// foundation/Utils.h, implemented in QuizContent.cpp). The start scene fills
// the maps once (QuizContent::loadAll); afterwards they are only read.
//
// The readers share ContentScanner; assets/gamecontent/FORMAT.md describes the
// layout of each file.

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/Utils.h"
#include "quiz/ContentScanner.h"

/// Top-answer content: question -> (answer count -> answer text).
extern TopAnswerMap GAME_TOPANSWER;
/// Top-answer difficulty per question.
extern QuestionValueMap GAME_TOPANSWER_VALUE;
/// Top-answer category per question.
extern QuestionCategoryMap GAME_TOPANSWER_CAT;
/// Quiz content: question -> (answer text -> right answer?).
extern OneOutOfFourMap GAME_ONEOUTOFFOUR;
/// Quiz difficulty per question.
extern QuestionValueMap GAME_ONEOUTOFFOUR_VALUE;
/// Quiz category per question.
extern QuestionCategoryMap GAME_ONEOUTOFFOUR_CAT;

/// The content files and read-only helpers over the content maps.
class QuizContent {
public:
    QuizContent() = delete;

    static constexpr const char* kTopAnswerFile = "gamecontent/topantwort.csv";
    static constexpr const char* kQuizFile = "gamecontent/1aus4.csv";
    static constexpr const char* kTopAnswerCategoryFile = "gamecontent/topantwortcat.csv";
    static constexpr const char* kQuizCategoryFile = "gamecontent/1aus4cat.csv";

    /// The four reads of the start scene, in its order, from the asset root
    /// (or, with a folder, from folder + "/" + the file names above without
    /// their "gamecontent/" prefix). Adds to the maps; does not clear them.
    static void loadAll();
    static void loadAllFrom(const std::string& folder);

    /// Empties all six maps (tests and the checker start from nothing).
    static void clearAll();

    /// Key at 0-based position index of a map's key order; null when index is
    /// out of range. Linear in index (std::map has no random access).
    template <typename Map>
    static const std::string* keyAt(const Map& map, int index) {
        if (index < 0 || static_cast<size_t>(index) >= map.size()) return nullptr;
        auto it = map.begin();
        std::advance(it, index);
        return &it->first;
    }

    /// Pointers to a map's keys in key order, so a draw addresses positions
    /// without walking the map each time. Valid while the map is unchanged.
    template <typename Map>
    static std::vector<const std::string*> keysInOrder(const Map& map) {
        std::vector<const std::string*> keys;
        keys.reserve(map.size());
        for (const auto& entry : map) keys.push_back(&entry.first);
        return keys;
    }

    /// 0-based position of question in a map's key order; -1 when absent.
    template <typename Map>
    static int indexOf(const Map& map, const std::string& question) {
        const auto it = map.find(question);
        if (it == map.end()) return -1;
        return static_cast<int>(std::distance(map.begin(), it));
    }

    /// Category of question in map, or fallback when it has no entry.
    static int categoryOf(const QuestionCategoryMap& map, const std::string& question, int fallback);
    /// Difficulty of question in map, or fallback when it has no entry.
    static int difficultyOf(const QuestionValueMap& map, const std::string& question, int fallback);

    /// Whether any top-answer question has answers / any quiz question has
    /// four different answers with one right one, a category and a
    /// difficulty: a round of that mode has something to ask (damaged files
    /// can leave a mode with nothing).
    static bool hasTopAnswerQuestions();
    static bool hasQuizQuestions();
};
