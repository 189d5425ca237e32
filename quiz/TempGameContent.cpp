#include "quiz/TempGameContent.h"

#include <cstdlib>
#include <new>

#include "engine/base/Log.h"
#include "engine/core/Random.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "quiz/QuizContent.h"

namespace {

// Rounds of random draw, scan and reset before a draw gives up on the gates.
// After a reset every question of the category is unplayed again, so the
// second round only fails when no question of the category passes any gate.
constexpr int kDrawRounds = 2;
// Tutorial passes of one draw: each finished list draws a new category once.
constexpr int kTutorialPasses = 3;

// The topics new players get, in this order. The last entry of each list is
// never asked: the list counts as finished when its index reaches it.
const std::vector<std::string> kTutorialTopicsGeneral = {
    "Geburtstags- karten- motiv", "Geburtstags- karten- motiv", "Besondere Berufe",
    "Kindheits- helden", "Freizeit- beschäftigung", "Gerüche", "Streiche",
    "Bastel- Materialien", "Familie", "Schule", "Formen",
};
const std::vector<std::string> kTutorialTopicsCulture = {
    "Rockbands", "Im Geheimen", "Smileys", "Schauspieler international", "1990er",
    "Bestbezahlter Schauspieler", "Buch- klassiker", "Bestbezahlte Schauspielerinnen",
    "Mode 60er", "Erfolgreichste Serien (Deutschland)",
};
const std::vector<std::string> kNoTopics;

// A question the draw may hand out: it has a category, a difficulty and the
// answers of all five pairs (with fewer, the last pair would show one answer
// on both tiles).
bool isComplete(const std::string& question) {
    const auto answers = GAME_TOPANSWER.find(question);
    return answers != GAME_TOPANSWER.end() &&
           answers->second.size() >= static_cast<size_t>(TempGameContent::kMaxAnswers) &&
           GAME_TOPANSWER_CAT.count(question) > 0 && GAME_TOPANSWER_VALUE.count(question) > 0;
}

bool passesScanGate(int played, int difficulty) {
    if (played < TempGameContent::kScanSecondStep) return difficulty <= 1;
    if (played < TempGameContent::kScanThirdStep) return difficulty <= 2;
    return true;
}

// Positions 0 .. size - 2: the scan and the reset leave the last position out,
// as the played flags of existing saves were written that way.
size_t scanEnd(size_t size) { return size > 0 ? size - 1 : 0; }

}  // namespace

std::unique_ptr<TempGameContent> TempGameContent::create() {
    return std::unique_ptr<TempGameContent>(new (std::nothrow) TempGameContent());
}

std::string TempGameContent::tutorialDoneKey(int category) {
    return "gc_tut_0_" + std::to_string(category) + "_done";
}
std::string TempGameContent::tutorialIndexKey(int category) {
    return "gc_tut_0_" + std::to_string(category) + "_index";
}
std::string TempGameContent::playedCountKey(int category) { return "app_0_cat_" + std::to_string(category); }
std::string TempGameContent::playedKey(int questionIndex) { return "gc_0_" + std::to_string(questionIndex); }
std::string TempGameContent::ratingKey(const std::string& question) { return "__question__" + question; }

const std::vector<std::string>& TempGameContent::tutorialTopics(int category) {
    if (category == CAT_ALLGEMEIN) return kTutorialTopicsGeneral;
    if (category == CAT_KULTUR) return kTutorialTopicsCulture;
    return kNoTopics;
}

void TempGameContent::_initTutQuestions() {
    _tutorialTopics.clear();
    _tutorialTopics.push_back(kTutorialTopicsGeneral);
    _tutorialTopics.push_back(kTutorialTopicsCulture);
}

std::string TempGameContent::initWithRandomQuestion() { return initWithCategory(User::getRandomCategory()); }

std::string TempGameContent::initWithCategory(int category) {
    _category = category;
    _question.clear();
    _answerPairs.clear();
    // A finished list draws a new category; each list finishes once, so this
    // ends after at most one pass per list.
    for (int pass = 0; pass < kTutorialPasses; ++pass) {
        const TutorialResult result = _tutorialStep();
        if (result == TutorialResult::Asked) {
            createAnswerPairs();
            return _question;
        }
        if (result == TutorialResult::NotUsed) break;
        _category = User::getRandomCategory();
    }
    _drawRandom();
    createAnswerPairs();
    return _question;
}

TempGameContent::TutorialResult TempGameContent::_tutorialStep() {
    // Only categories 0 and 1 have topics; any other category counts as done.
    if (_category != CAT_ALLGEMEIN && _category != CAT_KULTUR) return TutorialResult::NotUsed;
    if (User::getLevel() > kTutorialMaxLevel) return TutorialResult::NotUsed;
    if (Storage::read(tutorialDoneKey(_category), false)) return TutorialResult::NotUsed;

    _initTutQuestions();
    const std::vector<std::string>& topics = _tutorialTopics[static_cast<size_t>(_category)];
    const int limit = static_cast<int>(topics.size()) - 1;
    int index = Storage::read(tutorialIndexKey(_category), 0);
    if (index < 0) index = 0;
    if (index >= limit) {
        Storage::write(tutorialDoneKey(_category), true);
        return TutorialResult::Finished;
    }
    const std::string& topic = topics[static_cast<size_t>(index)];
    Storage::write(tutorialIndexKey(_category), index + 1);
    const int position = QuizContent::indexOf(GAME_TOPANSWER, topic);
    if (position < 0 || !isComplete(topic)) {
        VQ_WARN("Tutorial topic '%s' is %s the top-answer file; drawing at random.", topic.c_str(),
                position < 0 ? "not in" : "incomplete in");
        return TutorialResult::NotUsed;
    }
    if (static_cast<size_t>(position) < scanEnd(GAME_TOPANSWER.size())) {
        Storage::write(playedKey(position), true);
    }
    _question = topic;
    return TutorialResult::Asked;
}

void TempGameContent::_accept(int index, int& played) {
    played += 1;
    Storage::write(playedKey(index), true);
    _question = *QuizContent::keyAt(GAME_TOPANSWER, index);
}

void TempGameContent::_drawRandom() {
    const auto keys = QuizContent::keysInOrder(GAME_TOPANSWER);
    if (keys.empty()) {
        VQ_WARN("No top-answer questions are loaded; the game has no question.");
        return;
    }
    std::vector<int> inCategory;
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::string& question = *keys[k];
        if (isComplete(question) && QuizContent::categoryOf(GAME_TOPANSWER_CAT, question, -1) == _category)
            inCategory.push_back(static_cast<int>(k));
    }
    if (inCategory.empty()) {
        VQ_WARN("Category %i has no top-answer questions; taking one of another category.", _category);
        _drawFallback();
        return;
    }

    const auto difficulty = [&](size_t k) { return QuizContent::difficultyOf(GAME_TOPANSWER_VALUE, *keys[k], 0); };
    const auto isPlayed = [&](size_t k) { return Storage::read(playedKey(static_cast<int>(k)), false); };
    const auto inGameCategory = [&](size_t k) {
        return isComplete(*keys[k]) && QuizContent::categoryOf(GAME_TOPANSWER_CAT, *keys[k], -1) == _category;
    };

    int played = Storage::read(playedCountKey(_category), 0);
    for (int round = 0; round < kDrawRounds; ++round) {
        // Random draw. Picking among the category's positions is the same as
        // drawing any position and drawing again while the category differs.
        for (int tries = 0; tries < kRandomTries; ++tries) {
            const int pick = engine::Random::randomInt(0, static_cast<int>(inCategory.size()) - 1);
            const size_t n = static_cast<size_t>(inCategory[static_cast<size_t>(pick)]);
            if (!isPlayed(n) && (played >= kPlayedForAnyDifficulty || difficulty(n) <= kEasyMaxDifficulty)) {
                _accept(static_cast<int>(n), played);
                Storage::write(playedCountKey(_category), played);
                return;
            }
        }
        // Scan in key order.
        const size_t end = scanEnd(keys.size());
        for (size_t k = 0; k < end; ++k) {
            if (inGameCategory(k) && !isPlayed(k) && passesScanGate(played, difficulty(k))) {
                _accept(static_cast<int>(k), played);
                Storage::write(playedCountKey(_category), played);
                return;
            }
        }
        // Reset: the category starts again. Only the question handed out now
        // is flagged, so the next games draw the others.
        int chosen = -1;
        for (size_t k = 0; k < end; ++k) {
            if (QuizContent::categoryOf(GAME_TOPANSWER_CAT, *keys[k], -1) != _category) continue;
            Storage::writeToCacheOnly(playedKey(static_cast<int>(k)), false);
            if (inGameCategory(k) && passesScanGate(played, difficulty(k))) chosen = static_cast<int>(k);
        }
        if (chosen >= 0) {
            Storage::writeToCacheOnly(playedKey(chosen), true);
            _question = *keys[static_cast<size_t>(chosen)];
            Storage::write(playedCountKey(_category), played);
            return;
        }
    }
    // No question of the category passes any gate: take any of them.
    const int pick = engine::Random::randomInt(0, static_cast<int>(inCategory.size()) - 1);
    _accept(inCategory[static_cast<size_t>(pick)], played);
    Storage::write(playedCountKey(_category), played);
}

void TempGameContent::_drawFallback() {
    const auto keys = QuizContent::keysInOrder(GAME_TOPANSWER);
    std::vector<int> usable;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (isComplete(*keys[k])) usable.push_back(static_cast<int>(k));
    }
    if (usable.empty()) {
        for (size_t k = 0; k < keys.size(); ++k) {
            if (!GAME_TOPANSWER.find(*keys[k])->second.empty()) usable.push_back(static_cast<int>(k));
        }
    }
    if (usable.empty()) {
        VQ_WARN("No top-answer question has answers; the game has no question.");
        return;
    }
    const int pick = usable[static_cast<size_t>(engine::Random::randomInt(0, static_cast<int>(usable.size()) - 1))];
    _question = *keys[static_cast<size_t>(pick)];
    _category = QuizContent::categoryOf(GAME_TOPANSWER_CAT, _question, _category);
    Storage::write(playedKey(pick), true);
}

void TempGameContent::setQuestion(const std::string& question) {
    _question = question;
    _answerPairs.clear();
    createAnswerPairs();
}

void TempGameContent::createAnswerPairs() {
    const auto entry = GAME_TOPANSWER.find(_question);
    if (entry == GAME_TOPANSWER.end()) {
        if (!_question.empty()) VQ_WARN("Top-answer question '%s' is not loaded; it has no answers.", _question.c_str());
        return;
    }
    int added = 0;
    for (const auto& [count, answer] : entry->second) {
        if (added == kMaxAnswers) break;
        _answerPairs.emplace_back(count, answer);
        ++added;
    }
    shuffle();
}

void TempGameContent::shuffle() {
    for (size_t i = 1; i < _answerPairs.size(); ++i) {
        const size_t j = static_cast<size_t>(lrand48()) % (i + 1);
        std::swap(_answerPairs[i], _answerPairs[j]);
    }
}

std::pair<int, std::string> TempGameContent::getAnswer(int i) const {
    if (_answerPairs.empty()) return {0, std::string()};
    const size_t index = static_cast<size_t>(static_cast<unsigned int>(i));
    if (index >= _answerPairs.size()) return _answerPairs.back();
    return _answerPairs[index];
}

bool TempGameContent::compareAnswers(const std::string& a, const std::string& b) const {
    const auto entry = GAME_TOPANSWER.find(_question);
    if (entry == GAME_TOPANSWER.end()) return false;
    int countA = 0;
    int countB = 0;
    for (const auto& [count, answer] : entry->second) {
        if (answer == a) countA = count;
        if (answer == b) countB = count;
    }
    return countA > countB;
}

void TempGameContent::saveFeedback(int rating) {
    if (_question.empty()) {
        VQ_WARN("A rating arrived before a top-answer question was drawn; ignored.");
        return;
    }
    Storage::write(ratingKey(_question), rating);
}
