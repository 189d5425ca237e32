#include "quiz/QuizContent.h"

#include "engine/base/Log.h"

TopAnswerMap GAME_TOPANSWER;
QuestionValueMap GAME_TOPANSWER_VALUE;
QuestionCategoryMap GAME_TOPANSWER_CAT;
OneOutOfFourMap GAME_ONEOUTOFFOUR;
QuestionValueMap GAME_ONEOUTOFFOUR_VALUE;
QuestionCategoryMap GAME_ONEOUTOFFOUR_CAT;

namespace {

// Smallest records each reader can place: question, difficulty, answer, count
// for the top-answer file; question, difficulty and an answer for the quiz
// file; question and category for a category file.
constexpr size_t kTopAnswerMinFields = 4;
constexpr size_t kQuizMinFields = 3;
constexpr size_t kCategoryMinFields = 2;

constexpr const char* kGameContentPrefix = "gamecontent/";

bool isBlankRecord(const std::vector<std::string>& fields) {
    return fields.size() == 1 && fields[0].empty();
}

std::string withoutPrefix(const char* file) {
    std::string name = file;
    const std::string prefix = kGameContentPrefix;
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    return name;
}

}  // namespace

// --- readers -------------------------------------------------------------------

void Utils::importQuizContent(const std::string& file, TopAnswerMap* answers, QuestionValueMap* values) {
    VQ_FAIL_COND_MSG(!answers || !values, "importQuizContent needs both maps for '%s'.", file.c_str());
    const std::string* current = nullptr;
    std::string inHand;
    const bool any = ContentScanner::scanFile(file, [&](const std::vector<std::string>& fields, int line) {
        if (isBlankRecord(fields)) return;
        if (fields.size() < kTopAnswerMinFields) {
            VQ_WARN("%s:%d: skipped: an answer line needs question, difficulty, answer and count.",
                    file.c_str(), line);
            return;
        }
        if (!fields[0].empty()) {
            auto& entry = (*answers)[fields[0]];
            entry.clear();
            current = &answers->find(fields[0])->first;
        }
        if (!current) {
            VQ_WARN("%s:%d: skipped: answer line before the first question.", file.c_str(), line);
            return;
        }
        if (!fields[1].empty()) (*values)[*current] = ContentScanner::parseNumber(fields[1]);
        for (size_t i = 2; i + 1 < fields.size(); ++i) inHand = fields[i];
        (*answers)[*current][ContentScanner::parseNumber(fields.back())] = inHand;
    });
    if (!any) VQ_WARN("Question file '%s' is missing or empty; its questions are not available.", file.c_str());
}

void Utils::importQuizContent1OutOf4(const std::string& file, OneOutOfFourMap* answers,
                                     QuestionValueMap* values) {
    VQ_FAIL_COND_MSG(!answers || !values, "importQuizContent1OutOf4 needs both maps for '%s'.", file.c_str());
    const bool any = ContentScanner::scanFile(file, [&](const std::vector<std::string>& fields, int line) {
        if (isBlankRecord(fields)) return;
        if (fields.size() < kQuizMinFields || fields[0].empty()) {
            VQ_WARN("%s:%d: skipped: a quiz line needs question, difficulty and answers.", file.c_str(), line);
            return;
        }
        const std::string& question = fields[0];
        auto& entry = (*answers)[question];
        entry.clear();
        (*values)[question] = ContentScanner::parseNumber(fields[1]);
        // The first answer of a line is the right one.
        bool right = true;
        for (size_t i = 2; i < fields.size(); ++i) {
            entry[fields[i]] = right;
            right = false;
        }
    });
    if (!any) VQ_WARN("Question file '%s' is missing or empty; its questions are not available.", file.c_str());
}

void Utils::loadCategory(const std::string& file, QuestionCategoryMap* out) {
    VQ_FAIL_COND_MSG(!out, "loadCategory needs a map for '%s'.", file.c_str());
    std::string current;
    const bool any = ContentScanner::scanFile(file, [&](const std::vector<std::string>& fields, int line) {
        if (isBlankRecord(fields)) return;
        if (fields.size() < kCategoryMinFields) {
            VQ_WARN("%s:%d: skipped: a category line needs question and category.", file.c_str(), line);
            return;
        }
        if (!fields[0].empty()) current = fields[0];
        if (current.empty()) {
            VQ_WARN("%s:%d: skipped: category line before the first question.", file.c_str(), line);
            return;
        }
        const std::string& name = fields.back();
        const Categorys category = Utils::getCatEnum(name);
        if (category == CAT_ALLGEMEIN && name != Utils::getCatString(CAT_ALLGEMEIN)) {
            VQ_WARN("%s:%d: unknown category '%s', read as '%s'.", file.c_str(), line, name.c_str(),
                    Utils::getCatString(CAT_ALLGEMEIN).c_str());
        }
        (*out)[current] = category;
    });
    if (!any) VQ_WARN("Category file '%s' is missing or empty; its questions have no category.", file.c_str());
}

// --- QuizContent ---------------------------------------------------------------

void QuizContent::loadAll() {
    Utils::importQuizContent(kTopAnswerFile, &GAME_TOPANSWER, &GAME_TOPANSWER_VALUE);
    Utils::importQuizContent1OutOf4(kQuizFile, &GAME_ONEOUTOFFOUR, &GAME_ONEOUTOFFOUR_VALUE);
    Utils::loadCategory(kTopAnswerCategoryFile, &GAME_TOPANSWER_CAT);
    Utils::loadCategory(kQuizCategoryFile, &GAME_ONEOUTOFFOUR_CAT);
}

void QuizContent::loadAllFrom(const std::string& folder) {
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    Utils::importQuizContent(base + withoutPrefix(kTopAnswerFile), &GAME_TOPANSWER, &GAME_TOPANSWER_VALUE);
    Utils::importQuizContent1OutOf4(base + withoutPrefix(kQuizFile), &GAME_ONEOUTOFFOUR, &GAME_ONEOUTOFFOUR_VALUE);
    Utils::loadCategory(base + withoutPrefix(kTopAnswerCategoryFile), &GAME_TOPANSWER_CAT);
    Utils::loadCategory(base + withoutPrefix(kQuizCategoryFile), &GAME_ONEOUTOFFOUR_CAT);
}

void QuizContent::clearAll() {
    GAME_TOPANSWER.clear();
    GAME_TOPANSWER_VALUE.clear();
    GAME_TOPANSWER_CAT.clear();
    GAME_ONEOUTOFFOUR.clear();
    GAME_ONEOUTOFFOUR_VALUE.clear();
    GAME_ONEOUTOFFOUR_CAT.clear();
}

int QuizContent::categoryOf(const QuestionCategoryMap& map, const std::string& question, int fallback) {
    const auto it = map.find(question);
    return it == map.end() ? fallback : static_cast<int>(it->second);
}

int QuizContent::difficultyOf(const QuestionValueMap& map, const std::string& question, int fallback) {
    const auto it = map.find(question);
    return it == map.end() ? fallback : it->second;
}
