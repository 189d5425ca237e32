/*
 * Fills a duel's question set by drawing from the content maps or by reading an id list, then
 * serves texts and answers from it. Both ways clear the old set first, treat positions as indexes
 * into the keys of the mode's difficulty map, and clear again on failure, so a set is either
 * complete or empty. Question texts are copied when the set is filled and serve as keys for later
 * answer lookups.
 */
#include "multiplayer/MultiplayerContentHelper.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <new>
#include <set>

#include "engine/base/Log.h"
#include "engine/core/Random.h"
#include "foundation/Utils.h"
#include "quiz/QuizContent.h"

namespace {

// The pieces of an id list are ints: an optional sign and at most ten digits.
constexpr size_t kMaxDigits = 10;

// Both counts are exact: three or five answers fail, and so do no right answer or two right ones.
bool isPlayableQuizQuestion(const std::string& question) {
    const auto entry = GAME_ONEOUTOFFOUR.find(question);
    if (entry == GAME_ONEOUTOFFOUR.end() ||
        entry->second.size() != static_cast<size_t>(MultiplayerContentHelper::kQuizAnswers)) {
        return false;
    }
    int right = 0;
    for (const auto& answer : entry->second) right += answer.second ? 1 : 0;
    return right == 1;
}

bool isPlayableTopAnswerQuestion(const std::string& question) {
    const auto entry = GAME_TOPANSWER.find(question);
    return entry != GAME_TOPANSWER.end() &&
           entry->second.size() >= static_cast<size_t>(MultiplayerContentHelper::kTopAnswersShown);
}

// The category a draw may use: present and a real category.
int drawableCategory(const QuestionCategoryMap& map, const std::string& question) {
    // An entry outside 0 to kCategoryCount - 1 gives the same value as a missing entry, so callers
    // have one value to test.
    const int category = QuizContent::categoryOf(map, question, MultiplayerContentHelper::kNoCategory);
    return category >= 0 && category < kCategoryCount ? category : MultiplayerContentHelper::kNoCategory;
}

// The category a received set shows: a question without one is shown as general knowledge.
int shownCategory(const QuestionCategoryMap& map, const std::string& question) {
    // A draw skips a question without a category, while a received one is still accepted; that is
    // why the fallback sits here and not in drawableCategory.
    const int category = drawableCategory(map, question);
    if (category != MultiplayerContentHelper::kNoCategory) return category;
    VQ_WARN("Duel question '%s' has no category; it is shown as '%s'.", question.c_str(),
            Utils::getCatString(CAT_ALLGEMEIN).c_str());
    return CAT_ALLGEMEIN;
}

// Positions 0 .. size - 2: the last position of the difficulty map is never drawn.
size_t drawablePositions(size_t size) { return size > 0 ? size - 1 : 0; }

// count must be at least 1, since 0 would ask for the range 0 to -1. The callers make sure of that
// before they pick.
int pickIndex(size_t count) { return engine::Random::randomInt(0, static_cast<int>(count) - 1); }

// The answers' order on screen, by the same shuffle the single-player content uses.
template <typename T>
void shuffle(std::vector<T>& items) {
    // Item i changes places with one of the positions 0 to i; the + 1 lets it stay where it is.
    // Lists of no or one item skip the loop and use up no random number.
    for (size_t i = 1; i < items.size(); ++i) {
        const size_t j = static_cast<size_t>(lrand48()) % (i + 1);
        std::swap(items[i], items[j]);
    }
}

// Works on its own copy, so the content maps and stored pairs keep their text. The hyphen stays
// and the blank becomes the break: "foot- ball" turns into "foot-", a new line, "ball".
std::string withBreaks(std::string text) {
    Utils::stringReplace(text, "- ", "-\n");
    return text;
}

// Drawing and receiving both get their map here. They must agree on it, because a position means
// nothing without the key order it was counted in.
const QuestionValueMap& difficultyMap(DuelGameMode mode) {
    return mode == GAMEMODE_QUIZ ? GAME_ONEOUTOFFOUR_VALUE : GAME_TOPANSWER_VALUE;
}

const char* modeName(DuelGameMode mode) { return mode == GAMEMODE_QUIZ ? "quiz" : "top-answer"; }

}  // namespace

// The constructor is private, which rules out std::make_unique; the nothrow form turns a failed
// allocation into the same null as a failed draw.
std::unique_ptr<MultiplayerContentHelper> MultiplayerContentHelper::create(DuelGameMode mode) {
    std::unique_ptr<MultiplayerContentHelper> set(new (std::nothrow) MultiplayerContentHelper());
    if (!set || !set->init(mode)) return nullptr;
    return set;
}

std::unique_ptr<MultiplayerContentHelper> MultiplayerContentHelper::createFromIdList(DuelGameMode mode,
                                                                                     const std::string& text) {
    std::unique_ptr<MultiplayerContentHelper> set(new (std::nothrow) MultiplayerContentHelper());
    if (!set) return nullptr;
    // The mode has to be stored before setIdList runs, which chooses both the key map and the
    // expected list layout by it.
    set->_mode = mode;
    if (!set->setIdList(text)) return nullptr;
    return set;
}

bool MultiplayerContentHelper::init(DuelGameMode mode) {
    _mode = mode;
    return _initList();
}

void MultiplayerContentHelper::_clear() {
    _category = kNoCategory;
    _ids.clear();
    _answerPairs.clear();
    _questions.clear();
}

bool MultiplayerContentHelper::_initList() {
    _clear();
    const auto keys = QuizContent::keysInOrder(difficultyMap(_mode));
    const bool drawn = _mode == GAMEMODE_QUIZ ? _drawQuiz(keys) : _drawTopAnswer(keys);
    if (!drawn) _clear();
    return drawn;
}

// Drawing positions until one fits gives each fitting position the same
// chance; picking from the list of fitting positions gives the same sets
// without a loop that content too small for a set would never leave.
bool MultiplayerContentHelper::_drawQuiz(const std::vector<const std::string*>& keys) {
    std::map<int, std::vector<int>> byCategory;
    for (size_t p = 0; p < drawablePositions(keys.size()); ++p) {
        const std::string& question = *keys[p];
        const int category = drawableCategory(GAME_ONEOUTOFFOUR_CAT, question);
        if (category != kNoCategory && isPlayableQuizQuestion(question)) {
            byCategory[category].push_back(static_cast<int>(p));
        }
    }
    // Joining the positions of all large enough categories makes the pick uniform over questions,
    // not over categories: with 5 fitting questions in one and 15 in another, the second is chosen
    // 15 times in 20 on average. A category with 4 is left out, as it could not fill the set.
    std::vector<int> firsts;
    for (const auto& [category, positions] : byCategory) {
        if (positions.size() >= static_cast<size_t>(kQuizQuestions)) {
            firsts.insert(firsts.end(), positions.begin(), positions.end());
        }
    }
    if (firsts.empty()) {
        VQ_WARN("No quiz category has %d playable questions; no quiz duel can be drawn.", kQuizQuestions);
        return false;
    }
    const int first = firsts[static_cast<size_t>(pickIndex(firsts.size()))];
    _category = drawableCategory(GAME_ONEOUTOFFOUR_CAT, *keys[static_cast<size_t>(first)]);
    std::vector<int> pool = byCategory[_category];
    // first came out of these same lists, so find cannot return end(), which erase must not be
    // given. Taking each pick out of the pool rules out duplicates, and a pool that began with at
    // least five still has enough for the four further picks.
    pool.erase(std::find(pool.begin(), pool.end(), first));
    _ids.push_back(first);
    while (_ids.size() < static_cast<size_t>(kQuizQuestions)) {
        const auto pick = pool.begin() + pickIndex(pool.size());
        _ids.push_back(*pick);
        pool.erase(pick);
    }
    for (const int id : _ids) _questions.push_back(*keys[static_cast<size_t>(id)]);
    return true;
}

bool MultiplayerContentHelper::_drawTopAnswer(const std::vector<const std::string*>& keys) {
    std::vector<int> candidates;
    for (size_t p = 0; p < drawablePositions(keys.size()); ++p) {
        const std::string& question = *keys[p];
        if (drawableCategory(GAME_TOPANSWER_CAT, question) != kNoCategory && isPlayableTopAnswerQuestion(question)) {
            candidates.push_back(static_cast<int>(p));
        }
    }
    if (candidates.empty()) {
        VQ_WARN("No top-answer question has a category and %d answers; no top-answer duel can be drawn.",
                kTopAnswersShown);
        return false;
    }
    const int id = candidates[static_cast<size_t>(pickIndex(candidates.size()))];
    const std::string& question = *keys[static_cast<size_t>(id)];
    _ids.push_back(id);
    _questions.push_back(question);
    _category = drawableCategory(GAME_TOPANSWER_CAT, question);
    // All answers are taken, not just the ten shown, and the shuffle decides which of them form
    // the five pairs. With 12 answers, the two that end up last are never shown, but their counts
    // still go into the id list.
    for (const auto& [count, answer] : GAME_TOPANSWER.at(question)) _answerPairs.emplace_back(count, answer);
    shuffle(_answerPairs);
    return true;
}

// Only counts are written for the answers; the receiver finds the texts by them. Question 7 with
// counts starting 30, 12 gives "7,30,12," and so on. The comma after the last number is needed,
// because parseIdList drops a piece that has none.
std::string MultiplayerContentHelper::getIdListText() const {
    std::string text;
    for (const int id : _ids) text += Utils::intToString(id) + ",";
    if (_mode == GAMEMODE_TOPANSWER && !_ids.empty()) {
        for (const auto& pair : _answerPairs) text += Utils::intToString(pair.first) + ",";
    }
    return text;
}

std::string MultiplayerContentHelper::getIdList() const { return Utils::b64Encode(getIdListText()); }

std::optional<std::vector<int>> MultiplayerContentHelper::parseIdList(const std::string& text) {
    std::vector<int> numbers;
    size_t start = 0;
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', start)) {
        const std::string piece = text.substr(start, comma - start);
        start = comma + 1;
        const size_t digitsFrom = !piece.empty() && piece[0] == '-' ? 1 : 0;
        const size_t digits = piece.size() - digitsFrom;
        // An empty piece, as in "1,,2", and a lone "-" both have no digits and are refused. The
        // checks must come before std::stoll, which would throw on text without a number; ten
        // digits always fit a long long, so it cannot overflow. A value such as 3000000000 gets
        // this far and is refused by the int range test below.
        if (digits == 0 || digits > kMaxDigits ||
            !std::all_of(piece.begin() + static_cast<long>(digitsFrom), piece.end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        const long long value = std::stoll(piece);
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
        numbers.push_back(static_cast<int>(value));
    }
    // Text without any comma gives an empty list, not nullopt; the size checks in _takeQuiz and
    // _takeTopAnswer then refuse it.
    return numbers;
}

bool MultiplayerContentHelper::setIdList(const std::string& text) {
    _clear();
    const auto numbers = parseIdList(text);
    if (!numbers) {
        VQ_WARN("A %s duel's id list holds something other than comma-ended numbers; refused.", modeName(_mode));
        return false;
    }
    const auto keys = QuizContent::keysInOrder(difficultyMap(_mode));
    const bool taken = _mode == GAMEMODE_QUIZ ? _takeQuiz(*numbers, keys) : _takeTopAnswer(*numbers, keys);
    if (!taken) _clear();
    return taken;
}

bool MultiplayerContentHelper::_takeQuiz(const std::vector<int>& numbers,
                                         const std::vector<const std::string*>& keys) {
    if (numbers.size() != static_cast<size_t>(kQuizQuestions)) {
        VQ_WARN("A quiz duel's id list names %zu questions, not %d; refused.", numbers.size(), kQuizQuestions);
        return false;
    }
    // insert reports false in second when the position was already there, which catches a repeated
    // question.
    std::set<int> seen;
    for (const int id : numbers) {
        if (id < 0 || static_cast<size_t>(id) >= keys.size()) {
            VQ_WARN("A quiz duel's id list names question %d of %zu; refused.", id, keys.size());
            return false;
        }
        if (!seen.insert(id).second) {
            VQ_WARN("A quiz duel's id list names question %d twice; refused.", id);
            return false;
        }
        if (!isPlayableQuizQuestion(*keys[static_cast<size_t>(id)])) {
            VQ_WARN("A quiz duel's id list names question %d, which has no four answers with one right; refused.",
                    id);
            return false;
        }
    }
    // The set is filled only after every number has passed. The first question sets the category
    // for the whole set.
    _ids = numbers;
    for (const int id : _ids) _questions.push_back(*keys[static_cast<size_t>(id)]);
    _category = shownCategory(GAME_ONEOUTOFFOUR_CAT, _questions.front());
    return true;
}

bool MultiplayerContentHelper::_takeTopAnswer(const std::vector<int>& numbers,
                                              const std::vector<const std::string*>& keys) {
    if (numbers.size() < static_cast<size_t>(1 + kTopAnswersShown)) {
        VQ_WARN("A top-answer duel's id list holds %zu numbers, fewer than a question and %d counts; refused.",
                numbers.size(), kTopAnswersShown);
        return false;
    }
    const int id = numbers.front();
    if (id < 0 || static_cast<size_t>(id) >= keys.size()) {
        VQ_WARN("A top-answer duel's id list names question %d of %zu; refused.", id, keys.size());
        return false;
    }
    const std::string& question = *keys[static_cast<size_t>(id)];
    if (!isPlayableTopAnswerQuestion(question)) {
        VQ_WARN("A top-answer duel's id list names question %d, which has fewer than %d answers; refused.", id,
                kTopAnswersShown);
        return false;
    }
    // at cannot throw here, since the check above found the question in this map.
    const auto& answers = GAME_TOPANSWER.at(question);
    // Index 0 is the question, so counts start at 1 and k = 1 to 10 are the five pairs. An unknown
    // count there refuses the list; the pairs gathered so far are cleared by setIdList. From k =
    // 11 on, an unknown count gets an empty entry, which keeps _answerPairs as long as the
    // received counts.
    for (size_t k = 1; k < numbers.size(); ++k) {
        const auto answer = answers.find(numbers[k]);
        if (answer != answers.end()) {
            _answerPairs.emplace_back(answer->first, answer->second);
            continue;
        }
        if (k <= static_cast<size_t>(kTopAnswersShown)) {
            VQ_WARN("A top-answer duel's id list asks for count %d, which question %d has not; refused.", numbers[k],
                    id);
            return false;
        }
        _answerPairs.emplace_back(0, std::string());
    }
    _ids.push_back(id);
    _questions.push_back(question);
    _category = shownCategory(GAME_TOPANSWER_CAT, question);
    return true;
}

std::string MultiplayerContentHelper::getQuestion(int n) const {
    std::string question;
    if (_mode == GAMEMODE_TOPANSWER) {
        if (!_questions.empty()) question = _questions.front();
    } else if (n >= 0 && static_cast<size_t>(n) < _questions.size()) {
        question = _questions[static_cast<size_t>(n)];
    }
    // The breaks go into the copy only. _questions must keep the raw text, because getAnswers
    // looks quiz answers up by it.
    Utils::addLinebreaks(question);
    return question;
}

MultiplayerContentHelper::AnswerList MultiplayerContentHelper::getAnswers(int n) const {
    AnswerList answers;
    if (_mode == GAMEMODE_TOPANSWER) {
        // Pair 2 reads entries 4 and 5. For a negative n the unsigned product wraps, but the test
        // below returns before first is used as an index.
        const size_t first = 2 * static_cast<size_t>(n);
        if (n < 0 || n >= kTopAnswerPairs || first + 1 >= _answerPairs.size()) return answers;
        const auto& a = _answerPairs[first];
        const auto& b = _answerPairs[first + 1];
        // The two comparisons are exact opposites, so one answer of the pair is right and the
        // other wrong: 12 against 30 marks the second, 20 against 20 the first.
        answers.emplace_back(withBreaks(a.second), a.first >= b.first);
        answers.emplace_back(withBreaks(b.second), b.first > a.first);
        return answers;
    }
    if (n < 0 || static_cast<size_t>(n) >= _questions.size()) return answers;
    const auto entry = GAME_ONEOUTOFFOUR.find(_questions[static_cast<size_t>(n)]);
    if (entry == GAME_ONEOUTOFFOUR.end()) return answers;
    for (const auto& [text, right] : entry->second) answers.emplace_back(withBreaks(text), right);
    // Each call shuffles afresh, so a caller must hold on to the list it put on the tiles; asking
    // again may give another order. Top-answer pairs returned earlier and keep the host's order.
    shuffle(answers);
    return answers;
}
