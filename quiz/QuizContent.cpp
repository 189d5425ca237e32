#include "quiz/QuizContent.h"

#include <climits>

#include "engine/base/Log.h"
#include "engine/io/FileUtils.h"

TopAnswerMap GAME_TOPANSWER;
QuestionValueMap GAME_TOPANSWER_VALUE;
QuestionCategoryMap GAME_TOPANSWER_CAT;
OneOutOfFourMap GAME_ONEOUTOFFOUR;
QuestionValueMap GAME_ONEOUTOFFOUR_VALUE;
QuestionCategoryMap GAME_ONEOUTOFFOUR_CAT;

namespace {

constexpr char kQuote = '|';
constexpr char kSeparator = ',';
constexpr char kNewline = '\n';
constexpr unsigned char kFirstPrintable = 0x20;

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

int countNewlines(const std::string& text, size_t end) {
    int lines = 0;
    for (size_t i = 0; i < end && i < text.size(); ++i) {
        if (text[i] == kNewline) ++lines;
    }
    return lines;
}

std::string withoutPrefix(const char* file) {
    std::string name = file;
    const std::string prefix = kGameContentPrefix;
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    return name;
}

}  // namespace

// --- scanner -------------------------------------------------------------------

void ContentScanner::scan(const std::string& text, const RecordCallback& onRecord) {
    std::string trimmed = text;
    Utils::trimString(trimmed);
    if (trimmed.empty()) return;
    // Lines dropped by the trim still count, so warnings name the file's own lines.
    const size_t offset = text.find(trimmed);
    int line = 1 + (offset == std::string::npos ? 0 : countNewlines(text, offset));

    std::vector<std::string> fields;
    fields.reserve(16);
    std::string field;
    field.reserve(trimmed.size());
    bool quoting = false;
    bool justToggled = false;
    int recordLine = line;

    const auto endField = [&]() {
        fields.push_back(field);
        field.clear();
    };
    const auto endRecord = [&]() {
        endField();
        onRecord(fields, recordLine);
        fields.clear();
    };

    for (const char c : trimmed) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == kQuote) {
            if (justToggled) {
                // A doubled bar is one literal bar; quoting stays as the first bar left it.
                field.push_back(c);
                justToggled = false;
            } else {
                quoting = !quoting;
                justToggled = true;
            }
            continue;
        }
        justToggled = false;
        if (c == kNewline) ++line;
        if (quoting) {
            if (byte >= kFirstPrintable || c == kNewline) field.push_back(c);
            continue;
        }
        if (c == kNewline) {
            endRecord();
            recordLine = line;
        } else if (c == kSeparator) {
            endField();
        } else if (byte >= kFirstPrintable) {
            field.push_back(c);
        }
    }
    endRecord();
}

bool ContentScanner::scanFile(const std::string& file, const RecordCallback& onRecord) {
    const std::string text = engine::FileUtils::getInstance()->getStringFromFile(file);
    bool any = false;
    scan(text, [&](const std::vector<std::string>& fields, int line) {
        any = true;
        onRecord(fields, line);
    });
    return any;
}

int ContentScanner::parseNumber(const std::string& field) {
    size_t i = 0;
    // atoi skips what isspace() calls blank.
    while (i < field.size() && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
        value = value * 10 + (field[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

bool ContentScanner::isPlainNumber(const std::string& field) {
    size_t i = 0;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    if (i == field.size()) return false;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') return false;
    }
    return true;
}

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
