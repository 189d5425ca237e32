/*
 * Fills six process-wide maps with questions, difficulties and categories from four content files,
 * and answers lookups over them. Each reader hands ContentScanner::scanFile a lambda that receives
 * the fields and line number of a record; a record it cannot place is dropped with a warning and
 * reading goes on. Loading does not clear anything, so a second load overwrites the questions it
 * finds again and keeps the others. A question with the wrong number of answers is warned about
 * but stays in its map, which is why hasQuizQuestions counts the answers again before it reports
 * that there is something to ask.
 */
#include "quiz/QuizContent.h"

#include <cstdint>
#include <map>

#include "engine/base/Log.h"

// Defined here once and declared extern in the header. The three maps of a mode share the question
// text as their key, so a question spelled differently in the category file finds no category.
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
// Answers a game shows: five pairs of a top-answer question, four tiles of a
// quiz question.
constexpr int kTopAnswerShownAnswers = 10;
constexpr int kQuizShownAnswers = 4;

// Must stay equal to the start of the four file names in the header, because withoutPrefix cuts
// exactly this text off for loadAllFrom.
constexpr const char* kGameContentPrefix = "gamecontent/";

// An empty line arrives as one empty field. The readers pass over it without a warning, before
// their checks for too few fields would report it.
bool isBlankRecord(const std::vector<std::string>& fields) {
    return fields.size() == 1 && fields[0].empty();
}

// Strict UTF-8: no stray continuation bytes, no overlong forms, no surrogates,
// nothing above U+10FFFF. Texts the player reads must decode.
bool isValidUtf8(const std::string& text) {
    // Walks the text one code point at a time: the lead byte gives the length and the first bits,
    // each continuation byte adds six more. Example: C3 A4 starts with code 3 and becomes (3 << 6)
    // | 0x24 = 0xE4. Empty text is valid.
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            // Leads C0 and C1 are left out because they could only begin overlong two-byte forms.
            // From C2 on the smallest two-byte value is 0x80, so the range check further down
            // needs no case for length 2.
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused here, before the loop would read
        // past the last byte.
        if (i + static_cast<size_t>(length) > text.size()) return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0u) != 0x80u) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        // Refuses values that needed fewer bytes, surrogates and values beyond the Unicode range.
        // Examples: E0 80 80 gives 0, below 0x800; ED A0 80 gives 0xD800, a surrogate; F4 90 80 80
        // gives 0x110000, too large.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += static_cast<size_t>(length);
    }
    return true;
}

bool allValidUtf8(const std::vector<std::string>& fields) {
    for (const std::string& field : fields) {
        if (!isValidUtf8(field)) return false;
    }
    return true;
}

// Numbers are read as atoi reads them; one that is not a plain number is
// still read that way, but the line is named so the file can be mended.
void warnIfNotANumber(const std::string& file, int line, const char* what, const std::string& field) {
    if (!ContentScanner::isPlainNumber(field))
        VQ_WARN("%s:%d: the %s '%s' is not a number; read as %d.", file.c_str(), line, what, field.c_str(),
                ContentScanner::parseNumber(field));
}

// A name without the prefix comes back unchanged. compare also copes with a name shorter than the
// prefix, which then simply does not match.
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
    // Points at the key stored in the answers map, not into fields, because it has to outlive the
    // record: the answer lines that follow leave the question field empty and still belong to it.
    const std::string* current = nullptr;
    // The answer lines of a question whose own line was skipped are skipped
    // with it, so that they do not land in the question before.
    bool skippingQuestion = false;
    std::string inHand;
    // Where each question starts, for the check of its answer count.
    std::map<std::string, int> firstLines;
    const bool any = ContentScanner::scanFile(file, [&](const std::vector<std::string>& fields, int line) {
        if (isBlankRecord(fields)) return;
        const bool namesQuestion = !fields[0].empty();
        const char* why = nullptr;
        if (fields.size() < kTopAnswerMinFields) why = "an answer line needs question, difficulty, answer and count";
        else if (!allValidUtf8(fields)) why = "the line is not valid UTF-8";
        if (why) {
            // A bad line that names a question takes its whole block with it. A bad answer line
            // without a name loses just that answer, and the current question stays open.
            if (namesQuestion) {
                current = nullptr;
                skippingQuestion = true;
            }
            VQ_WARN("%s:%d: skipped: %s%s.", file.c_str(), line, why,
                    namesQuestion ? " (with the answer lines of its question)" : "");
            return;
        }
        // A question named again starts over: its earlier answers are cleared, and the answer
        // count check at the end reports the line of the latest block.
        if (namesQuestion) {
            auto& entry = (*answers)[fields[0]];
            entry.clear();
            current = &answers->find(fields[0])->first;
            skippingQuestion = false;
            firstLines[fields[0]] = line;
        }
        if (!current) {
            if (!skippingQuestion)
                VQ_WARN("%s:%d: skipped: answer line before the first question.", file.c_str(), line);
            return;
        }
        // The difficulty may be left empty on answer lines; an empty field leaves the stored value
        // as it is.
        if (!fields[1].empty()) {
            warnIfNotANumber(file, line, "difficulty", fields[1]);
            (*values)[*current] = ContentScanner::parseNumber(fields[1]);
        }
        // The last field before the count becomes the answer text. The count is the map key, so
        // two answers of a question with the same count leave one entry, the later one.
        for (size_t i = 2; i + 1 < fields.size(); ++i) inHand = fields[i];
        warnIfNotANumber(file, line, "count", fields.back());
        (*answers)[*current][ContentScanner::parseNumber(fields.back())] = inHand;
    });
    if (!any) VQ_WARN("Question file '%s' is missing or empty; its questions are not available.", file.c_str());
    // Answers of one question are spread over several lines, so their number can be judged only
    // after the whole file has been read.
    for (const auto& [question, line] : firstLines) {
        const auto entry = answers->find(question);
        if (entry != answers->end() && entry->second.size() < static_cast<size_t>(kTopAnswerShownAnswers))
            VQ_WARN("%s:%d: question '%s' has %zu different counts; a game shows %d answers.", file.c_str(), line,
                    question.c_str(), entry->second.size(), kTopAnswerShownAnswers);
    }
}

void Utils::importQuizContent1OutOf4(const std::string& file, OneOutOfFourMap* answers,
                                     QuestionValueMap* values) {
    VQ_FAIL_COND_MSG(!answers || !values, "importQuizContent1OutOf4 needs both maps for '%s'.", file.c_str());
    const bool any = ContentScanner::scanFile(file, [&](const std::vector<std::string>& fields, int line) {
        if (isBlankRecord(fields)) return;
        // Each quiz line is complete in itself. Unlike in the top-answer file, an empty question
        // field does not continue the question before, so the line is skipped.
        if (fields.size() < kQuizMinFields || fields[0].empty()) {
            VQ_WARN("%s:%d: skipped: a quiz line needs question, difficulty and answers.", file.c_str(), line);
            return;
        }
        if (!allValidUtf8(fields)) {
            VQ_WARN("%s:%d: skipped: the line is not valid UTF-8.", file.c_str(), line);
            return;
        }
        const std::string& question = fields[0];
        auto& entry = (*answers)[question];
        entry.clear();
        warnIfNotANumber(file, line, "difficulty", fields[1]);
        (*values)[question] = ContentScanner::parseNumber(fields[1]);
        // The first answer of a line is the right one.
        bool right = true;
        // Answers are keyed by their text, so a repeated text leaves fewer entries than fields and
        // the size check below notices the difference from four.
        for (size_t i = 2; i < fields.size(); ++i) {
            entry[fields[i]] = right;
            right = false;
        }
        if (entry.size() != static_cast<size_t>(kQuizShownAnswers))
            VQ_WARN("%s:%d: question '%s' has %zu different answers; a game needs %d, so it is not asked.",
                    file.c_str(), line, question.c_str(), entry.size(), kQuizShownAnswers);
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
        if (!allValidUtf8(fields)) {
            VQ_WARN("%s:%d: skipped: the line is not valid UTF-8.", file.c_str(), line);
            return;
        }
        // An empty question field carries on with the last named question. If a question gets
        // several categories, the last one read stays in the map.
        if (!fields[0].empty()) current = fields[0];
        if (current.empty()) {
            VQ_WARN("%s:%d: skipped: category line before the first question.", file.c_str(), line);
            return;
        }
        const std::string& name = fields.back();
        const Categorys category = Utils::getCatEnum(name);
        // CAT_ALLGEMEIN is also what an unknown name is read as. Comparing the name with that
        // category's own text tells a real entry from a misspelled one.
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
    // Adds the slash only where it is missing: "data" and "data/" both give "data/", and an empty
    // folder leaves the bare file names.
    const std::string base = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    Utils::importQuizContent(base + withoutPrefix(kTopAnswerFile), &GAME_TOPANSWER, &GAME_TOPANSWER_VALUE);
    Utils::importQuizContent1OutOf4(base + withoutPrefix(kQuizFile), &GAME_ONEOUTOFFOUR, &GAME_ONEOUTOFFOUR_VALUE);
    Utils::loadCategory(base + withoutPrefix(kTopAnswerCategoryFile), &GAME_TOPANSWER_CAT);
    Utils::loadCategory(base + withoutPrefix(kQuizCategoryFile), &GAME_ONEOUTOFFOUR_CAT);
}

// Also ends the life of the key pointers that keyAt and keysInOrder handed out, since they point
// into these maps.
void QuizContent::clearAll() {
    GAME_TOPANSWER.clear();
    GAME_TOPANSWER_VALUE.clear();
    GAME_TOPANSWER_CAT.clear();
    GAME_ONEOUTOFFOUR.clear();
    GAME_ONEOUTOFFOUR_VALUE.clear();
    GAME_ONEOUTOFFOUR_CAT.clear();
}

// Returns an int, not a Categorys, so that a caller can pass a fallback outside the enum, such as
// -1, and recognise a missing entry.
int QuizContent::categoryOf(const QuestionCategoryMap& map, const std::string& question, int fallback) {
    const auto it = map.find(question);
    return it == map.end() ? fallback : static_cast<int>(it->second);
}

int QuizContent::difficultyOf(const QuestionValueMap& map, const std::string& question, int fallback) {
    const auto it = map.find(question);
    return it == map.end() ? fallback : it->second;
}

bool QuizContent::hasTopAnswerQuestions() {
    for (const auto& [question, answers] : GAME_TOPANSWER) {
        if (!answers.empty()) return true;
    }
    return false;
}

bool QuizContent::hasQuizQuestions() {
    for (const auto& [question, answers] : GAME_ONEOUTOFFOUR) {
        // The quiz draw passes over questions without category or difficulty.
        if (answers.size() != static_cast<size_t>(kQuizShownAnswers) || !GAME_ONEOUTOFFOUR_CAT.count(question) ||
            !GAME_ONEOUTOFFOUR_VALUE.count(question)) {
            continue;
        }
        // Four entries do not yet mean one right answer: the line's answers A, B, C, D, A leave
        // four texts, but the second A overwrites the right mark of the first.
        int right = 0;
        for (const auto& entry : answers) right += entry.second ? 1 : 0;
        if (right == 1) return true;
    }
    return false;
}
