// check_content: validates the four question files of a content folder with
// the game's own readers and scanner, and reports every rule broken with the
// file, line and question text.
//
//   check_content [--min-top-per-category N] [--min-quiz-per-category N]
//                 [--min-quiz-per-difficulty N] [--font FILE] FOLDER
//
// --min-quiz-per-difficulty counts the quiz questions of difficulty 1 and of
// difficulty 2 that a category has besides its tutorial questions: those are
// what the draw has for a player who finished the tutorial.
//
// With --font (the game's font file) the texts are also laid out as the
// rounds show them: a question must fit the board in three lines, and no word
// of an answer may be wider than its tile (the label would break inside it).
//
// FOLDER holds topantwort.csv, topantwortcat.csv, 1aus4.csv and 1aus4cat.csv
// (assets/gamecontent). Exit status 0 when nothing is wrong, 1 when a rule is
// broken, 2 for a wrong command line. The layout is described in
// assets/gamecontent/FORMAT.md.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/render/font/FontFace.h"
#include "engine/render/font/TextLayout.h"
#include "engine/render/font/Utf8.h"
#include "quiz/AnswerBox.h"
#include "quiz/GameContent1OutOf4.h"
#include "quiz/QuizContent.h"
#include "quiz/TempGameContent.h"

namespace {

// Lengths are counted in code points, not bytes, so an umlaut uses up one character of the limit.
constexpr size_t kMaxQuestionLength = 110;
constexpr size_t kMaxAnswerLength = 30;
// The messages below repeat some limits as fixed text ("10 to 12 wanted", "outside 1-3", "expected
// 4 fields"), so a change here needs the matching change there.
constexpr int kMinTopAnswers = 10;
constexpr int kMaxTopAnswers = 12;
constexpr int kMinDifficulty = 1;
constexpr int kMaxDifficulty = 3;
constexpr size_t kTopAnswerFields = 4;
constexpr size_t kQuizFields = 2 + GameContent1OutOf4::kAnswerCount;
constexpr size_t kCategoryFields = 2;

// What the draw needs so that no category repeats a question within its first
// ten rounds after the tutorial (tests/quiz/ShippedContentDrawTest.cpp measures it).
constexpr int kDefaultMinTopPerCategory = 25;
constexpr int kDefaultMinQuizPerCategory = 100;
constexpr int kDefaultMinQuizPerDifficulty = 25;
// Difficulties whose per-category minimum the quiz file must meet.
constexpr int kCountedQuizDifficulties[] = {1, 2};

// Layout of the round as the tests' 720-pixel-wide frame shows it. An answer
// tile is AnswerBox::kWidthShare of the width, its font the tile width over
// kWidthPerFontSize, its text box kTextBoxShare of the tile. The question board
// (quiz/GameBase.cpp) is 0.95 of the width, its font the board width over 15,
// its text box 0.975 of the board; the box sits 0.15 of the board's height
// above its middle, so three centred lines stay clear of the frame and a
// fourth touches it.
constexpr float kFrameWidth = 720.f;
constexpr float kTileWidth = AnswerBox::kWidthShare * kFrameWidth;
constexpr float kTileFontPixels = kTileWidth / AnswerBox::kWidthPerFontSize;
constexpr float kTileLineWidth = AnswerBox::kTextBoxShare * kTileWidth;
constexpr float kBoardWidth = 0.95f * kFrameWidth;
constexpr float kBoardFontPixels = kBoardWidth / 15.f;
constexpr float kBoardLineWidth = 0.975f * kBoardWidth;
constexpr size_t kBoardMaxLines = 3;

// Questions the game itself names.
constexpr const char* kFirstGameQuestion = "Pizzabelag";

struct Options {
    std::string folder;
    int minTopPerCategory = kDefaultMinTopPerCategory;
    int minQuizPerCategory = kDefaultMinQuizPerCategory;
    int minQuizPerDifficulty = kDefaultMinQuizPerDifficulty;
    std::string font;
};

// Gathers the problems in the order they are found. Nothing is printed until print(), and size()
// decides the exit status.
class Report {
public:
    // Builds one output line; an empty where or question leaves its part out. With "1aus4.csv:12",
    // "empty answer" and the question "Q" the line reads "1aus4.csv:12: empty answer [Q]".
    void add(const std::string& where, const std::string& message, const std::string& question = {}) {
        std::string line = where.empty() ? message : where + ": " + message;
        if (!question.empty()) line += " [" + question + "]";
        _lines.push_back(line);
    }
    size_t size() const { return _lines.size(); }
    void print() const {
        for (const auto& line : _lines) std::printf("%s\n", line.c_str());
    }

private:
    std::vector<std::string> _lines;
};

std::string where(const std::string& file, int line) { return file + ":" + std::to_string(line); }

// Code points of a UTF-8 text; false when the bytes are not valid UTF-8.
bool utf8Length(const std::string& text, size_t& length) {
    length = 0;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        // The lead byte tells how many continuation bytes follow. 0xC0 and 0xC1 are refused
        // because they could only spell ASCII in two bytes, and leads above 0xF4 because they
        // would go past U+10FFFF.
        if (byte < 0x80) extra = 0;
        else if ((byte & 0xE0) == 0xC0 && byte >= 0xC2) extra = 1;
        else if ((byte & 0xF0) == 0xE0) extra = 2;
        else if ((byte & 0xF8) == 0xF0 && byte <= 0xF4) extra = 3;
        else return false;
        // The last byte needed is at i + extra. With a two-byte lead at index 4 of a 5-byte text,
        // 4 + 1 >= 5 ends the scan before it reads past the text.
        if (i + extra >= text.size() && extra > 0) return false;
        for (size_t k = 1; k <= extra; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        // Steps over the whole sequence but counts it once: "ä" is the two bytes C3 A4, so i grows
        // by 2 and length by 1.
        i += extra + 1;
        ++length;
    }
    return true;
}

// The text without blanks, punctuation and quotation marks, in lower case, so
// that two texts meant alike meet however they are written: "Kindheits-
// helden" and "Kindheitshelden", "Doppelt?" and "doppelt!". Signs that carry
// meaning (&, §, %, +) stay. Invalid UTF-8 folds to itself.
std::string folded(const std::string& text) {
    static const std::string kAsciiDropped = " \t.,;:!?\"'`-()[]{}/_*";
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (kAsciiDropped.find(static_cast<char>(byte)) == std::string::npos)
                out += static_cast<char>(std::tolower(byte));
            ++i;
            continue;
        }
        const size_t extra = (byte & 0xE0) == 0xC0 ? 1 : (byte & 0xF0) == 0xE0 ? 2 : (byte & 0xF8) == 0xF0 ? 3 : 0;
        if (extra == 0 || i + extra >= text.size()) return text;
        uint32_t code = byte & (0x3Fu >> extra);
        for (size_t k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
        const std::string letter = text.substr(i, extra + 1);
        i += extra + 1;
        // No-break blank, the Latin-1 quotes and marks (« » ´ · ¡ ¿), and general
        // punctuation (dashes, typographic quotes, ellipsis, thin blanks).
        const bool dropped = code == 0xA0 || code == 0xA1 || code == 0xAB || code == 0xB4 || code == 0xB7 ||
                             code == 0xBB || code == 0xBF || (code >= 0x2000 && code <= 0x206F);
        if (dropped) continue;
        if (code >= 0xC0 && code <= 0xDE && code != 0xD7) {
            // Ä -> ä and the other Latin-1 capitals: both are two bytes, 0x20 apart.
            out += letter[0];
            out += static_cast<char>(static_cast<unsigned char>(letter[1]) + 0x20);
        } else {
            out += letter;
        }
    }
    return out;
}

void checkText(Report& report, const std::string& at, const std::string& text, size_t maxLength,
               const char* what, const std::string& question) {
    size_t length = 0;
    // On a bad sequence length holds only the part counted so far, so the limit is not checked for
    // such a text.
    if (!utf8Length(text, length)) {
        report.add(at, std::string(what) + " is not valid UTF-8", question);
        return;
    }
    if (length > maxLength) {
        // The question is named in brackets anyway; an answer is named here.
        const std::string named = text == question ? std::string(what) : std::string(what) + " '" + text + "'";
        report.add(at, named + " is " + std::to_string(length) + " characters long (at most " +
                           std::to_string(maxLength) + ")",
                   question);
    }
}

// Blanks belong to a field, so a blank after a comma or before one is a
// different text from the one meant; an empty last field is a trailing comma.
void checkFields(Report& report, const std::string& at, const std::vector<std::string>& fields,
                 const std::string& question) {
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        // front() and back() need a non-empty string. Empty fields are allowed here, since
        // continuation lines have them; the callers report those that must be filled.
        if (field.empty()) continue;
        if (field.front() == ' ') report.add(at, "blank after a comma in field " + std::to_string(i + 1), question);
        if (field.back() == ' ') report.add(at, "trailing blank in field " + std::to_string(i + 1), question);
        if (field.find('\n') != std::string::npos)
            report.add(at, "line break inside field " + std::to_string(i + 1), question);
    }
    if (fields.size() > 1 && fields.back().empty()) report.add(at, "trailing comma", question);
}

// Reports at most one problem per field: missing, not a number, or out of range. The number is
// parsed only after isPlainNumber has accepted the text.
void checkDifficulty(Report& report, const std::string& at, const std::string& field, const std::string& question) {
    if (field.empty()) {
        report.add(at, "difficulty missing", question);
        return;
    }
    if (!ContentScanner::isPlainNumber(field)) {
        report.add(at, "difficulty '" + field + "' is not a number", question);
        return;
    }
    const int value = ContentScanner::parseNumber(field);
    if (value < kMinDifficulty || value > kMaxDifficulty)
        report.add(at, "difficulty " + field + " outside 1-3", question);
}

// --- raw line checks per file ----------------------------------------------------

void checkTopAnswerLines(Report& report, const std::string& path, const std::string& name) {
    // The question that the current line belongs to. A line with an empty first field continues
    // the question above it: after "Pizzabelag,1,Salami,30" the line ",,Pilze,25" adds its answer
    // and count to the sets of "Pizzabelag".
    std::string current;
    std::set<std::string> questions;
    std::map<std::string, std::set<int>> counts;
    std::map<std::string, std::set<std::string>> answers;
    ContentScanner::scanFile(path, [&](const std::vector<std::string>& fields, int line) {
        const std::string at = where(name, line);
        if (fields.size() == 1 && fields[0].empty()) {
            report.add(at, "empty line");
            return;
        }
        // Set before the checks so that their messages already name the new question.
        if (!fields[0].empty()) current = fields[0];
        // Runs before the field count is checked, so a line with a trailing comma gets both
        // messages: the comma itself and 5 fields instead of 4. The early return below then keeps
        // fields[1] to fields[3] from being read when they may not exist.
        checkFields(report, at, fields, current);
        if (fields.size() != kTopAnswerFields) {
            report.add(at, "expected 4 fields (question, difficulty, answer, count), found " +
                               std::to_string(fields.size()), current);
            return;
        }
        if (!fields[0].empty()) {
            // insert() gives false in second when the text is already in the set. A question that
            // starts a second block is reported here, and its answers still go into the same sets
            // as those of the first block.
            if (!questions.insert(fields[0]).second) report.add(at, "question listed twice", fields[0]);
            checkText(report, at, fields[0], kMaxQuestionLength, "question", fields[0]);
            checkDifficulty(report, at, fields[1], fields[0]);
        } else if (!fields[1].empty()) {
            report.add(at, "difficulty on a continuation line", current);
        }
        const std::string& answer = fields[2];
        const std::string& count = fields[3];
        if (answer.empty()) report.add(at, "empty answer", current);
        checkText(report, at, answer, kMaxAnswerLength, "answer", current);
        // The count is put into the set only when it is a valid number. Each question has its own
        // set, so two questions may use the same count.
        if (!ContentScanner::isPlainNumber(count) || ContentScanner::parseNumber(count) < 0) {
            report.add(at, "count '" + count + "' is not a number of 0 or more", current);
        } else if (!counts[current].insert(ContentScanner::parseNumber(count)).second) {
            report.add(at, "count " + count + " given twice (the later answer replaces the earlier)", current);
        }
        if (!answers[current].insert(answer).second) report.add(at, "answer '" + answer + "' given twice", current);
    });
}

// Each line stands for one whole question here, so unlike the top-answer check nothing is carried
// over from line to line except the set of questions seen.
void checkQuizLines(Report& report, const std::string& path, const std::string& name) {
    std::set<std::string> questions;
    ContentScanner::scanFile(path, [&](const std::vector<std::string>& fields, int line) {
        const std::string at = where(name, line);
        if (fields.size() == 1 && fields[0].empty()) {
            report.add(at, "empty line");
            return;
        }
        const std::string& question = fields[0];
        checkFields(report, at, fields, question);
        if (fields.size() != kQuizFields) {
            report.add(at, "expected 6 fields (question, difficulty, right answer, three wrong), found " +
                               std::to_string(fields.size()), question);
            return;
        }
        if (question.empty()) report.add(at, "question missing");
        if (!questions.insert(question).second) report.add(at, "question listed twice", question);
        checkText(report, at, question, kMaxQuestionLength, "question", question);
        checkDifficulty(report, at, fields[1], question);
        std::set<std::string> seen;
        // Fields 0 and 1 are the question and the difficulty, so the answers start at 2. The right
        // answer and the wrong ones share one set, which catches a wrong answer equal to the right
        // one.
        for (size_t i = 2; i < fields.size(); ++i) {
            if (fields[i].empty()) report.add(at, "empty answer", question);
            checkText(report, at, fields[i], kMaxAnswerLength, "answer", question);
            if (!seen.insert(fields[i]).second) report.add(at, "answer '" + fields[i] + "' given twice", question);
        }
    });
}

void checkCategoryLines(Report& report, const std::string& path, const std::string& name) {
    std::set<std::string> questions;
    std::set<std::string> names;
    // The allowed names come from getCatString, so the file has to spell a category exactly as the
    // game does, including case and blanks.
    for (int c = 0; c < kCategoryCount; ++c) names.insert(Utils::getCatString(static_cast<Categorys>(c)));
    ContentScanner::scanFile(path, [&](const std::vector<std::string>& fields, int line) {
        const std::string at = where(name, line);
        if (fields.size() == 1 && fields[0].empty()) {
            report.add(at, "empty line");
            return;
        }
        const std::string& question = fields[0];
        checkFields(report, at, fields, question);
        if (fields.size() != kCategoryFields) {
            report.add(at, "expected 2 fields (question, category), found " + std::to_string(fields.size()), question);
            return;
        }
        if (question.empty()) report.add(at, "question missing");
        if (!questions.insert(question).second) report.add(at, "question listed twice", question);
        if (names.count(fields[1]) == 0)
            report.add(at, "category '" + fields[1] + "' is not one of the eight names", question);
    });
}

// --- checks on the loaded maps ---------------------------------------------------

template <typename AnswerMap>
void checkCategoriesMatch(Report& report, const AnswerMap& answers, const QuestionValueMap& values,
                          const QuestionCategoryMap& categories, const std::string& file,
                          const std::string& categoryFile) {
    // Compares in both directions. If a question is spelled differently in the two files and both
    // spellings are loaded, this loop reports the one without a category and the next loop reports
    // the one without answers.
    for (const auto& entry : answers) {
        if (categories.count(entry.first) == 0) report.add(categoryFile, "question has no category", entry.first);
        if (values.count(entry.first) == 0) report.add(file, "question has no difficulty", entry.first);
    }
    for (const auto& entry : categories) {
        if (answers.count(entry.first) == 0) report.add(categoryFile, "category for a question not in " + file, entry.first);
    }
}

// Reads the global maps, so the content must be loaded first. One pass collects the count and the
// set of difficulties for each category; the loop after it compares them with what is wanted.
void checkTopAnswerMaps(Report& report, const Options& options, const std::string& file) {
    std::map<int, int> perCategory;
    std::map<int, std::set<int>> difficulties;
    for (const auto& [question, answers] : GAME_TOPANSWER) {
        const int size = static_cast<int>(answers.size());
        if (size < kMinTopAnswers || size > kMaxTopAnswers)
            report.add(file, "has " + std::to_string(size) + " answers (10 to 12 wanted)", question);
        // The fallback -1 marks a question without a category. It is left out of the totals, as
        // checkCategoriesMatch already reports it.
        const int category = QuizContent::categoryOf(GAME_TOPANSWER_CAT, question, -1);
        if (category < 0) continue;
        perCategory[category] += 1;
        // The fallback 0 lies outside 1 to 3, so a question without a difficulty cannot fill a gap
        // in the loop below.
        difficulties[category].insert(QuizContent::difficultyOf(GAME_TOPANSWER_VALUE, question, 0));
    }
    for (int c = 0; c < kCategoryCount; ++c) {
        const std::string name = Utils::getCatString(static_cast<Categorys>(c));
        // operator[] creates a 0 for a category that has no questions, so a wholly empty category
        // is reported too.
        if (perCategory[c] < options.minTopPerCategory)
            report.add(file, "category " + name + " has " + std::to_string(perCategory[c]) +
                                 " questions (at least " + std::to_string(options.minTopPerCategory) + " wanted)");
        for (int d = kMinDifficulty; d <= kMaxDifficulty; ++d) {
            // Skipped for an empty category, which would otherwise add three more lines to the one
            // about its total.
            if (perCategory[c] > 0 && difficulties[c].count(d) == 0)
                report.add(file, "category " + name + " has no question of difficulty " + std::to_string(d));
        }
    }
}

void checkQuizMaps(Report& report, const Options& options, const std::string& file) {
    std::map<int, int> perCategory;
    // Difficulties of the questions a category has besides its tutorial list.
    std::map<int, std::map<int, int>> perDifficulty;
    for (const auto& [question, answers] : GAME_ONEOUTOFFOUR) {
        int right = 0;
        for (const auto& entry : answers) right += entry.second ? 1 : 0;
        if (answers.size() != static_cast<size_t>(GameContent1OutOf4::kAnswerCount) || right != 1)
            report.add(file, "needs exactly four different answers, the first one right", question);
        const int category = QuizContent::categoryOf(GAME_ONEOUTOFFOUR_CAT, question, -1);
        if (category < 0) continue;
        perCategory[category] += 1;
        const auto& tutorial = GameContent1OutOf4::tutorialQuestions(category);
        if (std::find(tutorial.begin(), tutorial.end(), question) != tutorial.end()) continue;
        perDifficulty[category][QuizContent::difficultyOf(GAME_ONEOUTOFFOUR_VALUE, question, 0)] += 1;
    }
    for (int c = 0; c < kCategoryCount; ++c) {
        const std::string name = Utils::getCatString(static_cast<Categorys>(c));
        if (perCategory[c] < options.minQuizPerCategory)
            report.add(file, "category " + name + " has " + std::to_string(perCategory[c]) +
                                 " questions (at least " + std::to_string(options.minQuizPerCategory) + " wanted)");
        const bool hasTutorial = !GameContent1OutOf4::tutorialQuestions(c).empty();
        for (const int d : kCountedQuizDifficulties) {
            if (perDifficulty[c][d] < options.minQuizPerDifficulty)
                report.add(file, "category " + name + " has " + std::to_string(perDifficulty[c][d]) +
                                     " questions of difficulty " + std::to_string(d) +
                                     (hasTutorial ? " besides its tutorial list" : "") + " (at least " +
                                     std::to_string(options.minQuizPerDifficulty) + " wanted)");
        }
    }
}

// Two texts that fold alike (see folded) are one text written twice.
class FoldedTexts {
public:
    /// The earlier text that folds like this one, or empty when it is the first.
    std::string add(const std::string& text) {
        const auto [it, inserted] = _texts.emplace(folded(text), text);
        return inserted || it->second == text ? std::string() : it->second;
    }
    bool contains(const std::string& text) const { return _texts.count(folded(text)) > 0; }

private:
    std::map<std::string, std::string> _texts;
};

template <typename Answers, typename TextOf>
void checkAnswersDiffer(Report& report, const std::string& file, const std::string& question, const Answers& answers,
                        TextOf textOf) {
    FoldedTexts seen;
    for (const auto& entry : answers) {
        const std::string& answer = textOf(entry);
        const std::string earlier = seen.add(answer);
        if (!earlier.empty())
            report.add(file,
                       "answers '" + earlier + "' and '" + answer + "' differ only in case, blanks or punctuation",
                       question);
    }
}

// The same question twice in a file, in both content files, or one answer
// twice under two spellings: what the exact line checks cannot see.
void checkDuplicates(Report& report, const std::string& top, const std::string& quiz) {
    FoldedTexts topics;
    for (const auto& [topic, answers] : GAME_TOPANSWER) {
        const std::string earlier = topics.add(topic);
        if (!earlier.empty()) report.add(top, "the same topic as '" + earlier + "'", topic);
        checkAnswersDiffer(report, top, topic, answers,
                           [](const auto& entry) -> const std::string& { return entry.second; });
    }
    FoldedTexts questions;
    for (const auto& [question, answers] : GAME_ONEOUTOFFOUR) {
        const std::string earlier = questions.add(question);
        if (!earlier.empty()) report.add(quiz, "the same question as '" + earlier + "'", question);
        if (topics.contains(question)) report.add(quiz, "question is also a topic of " + top, question);
        checkAnswersDiffer(report, quiz, question, answers,
                           [](const auto& entry) -> const std::string& { return entry.first; });
    }
}

// --- texts on the board and the tiles ----------------------------------------------

class TextFit {
public:
    explicit TextFit(const std::string& font)
        : _board(engine::FontFace::get(font, kBoardFontPixels)), _tile(engine::FontFace::get(font, kTileFontPixels)) {}
    bool ready() const { return _board && _tile; }

    /// Lines the question takes on the board, after the game's "- " breaks.
    size_t boardLines(const std::string& question) const { return lines(*_board, shown(question), kBoardLineWidth); }

    /// The first word of an answer too wide for a tile line, or empty.
    std::string wordTooWide(const std::string& answer) const {
        const std::string text = shown(answer);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find_first_of(" \n", start);
            if (end == std::string::npos) end = text.size();
            const std::string word = text.substr(start, end - start);
            if (!word.empty() && lines(*_tile, word, kTileLineWidth) > 1) return word;
            start = end + 1;
        }
        return {};
    }

private:
    static std::string shown(const std::string& text) {
        std::string copy = text;
        Utils::addLinebreaks(copy);
        return copy;
    }
    static size_t lines(engine::FontFace& face, const std::string& text, float width) {
        engine::TextLayoutOptions options;
        options.maxLineWidth = width;
        return engine::layoutText(face, engine::utf8ToUtf32(text), options).lines.size();
    }

    engine::FontFace* _board;
    engine::FontFace* _tile;
};

void checkFit(Report& report, const TextFit& fit, const std::string& top, const std::string& quiz) {
    auto question = [&](const std::string& file, const std::string& text) {
        const size_t lines = fit.boardLines(text);
        if (lines > kBoardMaxLines)
            report.add(file, "question takes " + std::to_string(lines) + " lines on the board (at most " +
                                 std::to_string(kBoardMaxLines) + " fit)", text);
    };
    auto answer = [&](const std::string& file, const std::string& text, const std::string& of) {
        const std::string word = fit.wordTooWide(text);
        if (!word.empty())
            report.add(file, "answer '" + text + "': '" + word +
                                 "' is wider than its tile and breaks inside the word (mark a break with \"- \")",
                       of);
    };
    for (const auto& [topic, answers] : GAME_TOPANSWER) {
        question(top, topic);
        for (const auto& entry : answers) answer(top, entry.second, topic);
    }
    for (const auto& [text, answers] : GAME_ONEOUTOFFOUR) {
        question(quiz, text);
        for (const auto& entry : answers) answer(quiz, entry.first, text);
    }
}

// Checks that questions the game asks by their text are among the loaded ones. A category of 0 or
// more must also match the loaded category; a negative one turns that comparison off.
template <typename AnswerMap>
void checkNamed(Report& report, const AnswerMap& answers, const std::vector<std::string>& questions, int category,
                const std::string& file, const QuestionCategoryMap& categories) {
    std::set<std::string> seen;
    for (const auto& question : questions) {
        // A question that the list names more than once is checked and reported once.
        if (!seen.insert(question).second) continue;
        if (answers.count(question) == 0) {
            report.add(file, "question the game asks is missing", question);
            continue;
        }
        const int actual = QuizContent::categoryOf(categories, question, -1);
        // A negative actual means that no category was loaded, which checkCategoriesMatch reports.
        if (category >= 0 && actual >= 0 && actual != category)
            report.add(file, "tutorial question belongs to " + Utils::getCatString(static_cast<Categorys>(actual)) +
                                 ", its list to " + Utils::getCatString(static_cast<Categorys>(category)),
                       question);
    }
}

bool parseInt(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    // The whole text must be used up and the value must lie in 0 to 100000: "15x" stops at the x
    // and fails, as does "-1". strtol clamps a huge number to the limit of long, which is also
    // over the maximum. value stays unchanged on failure.
    if (!end || *end != '\0' || parsed < 0 || parsed > 100000) return false;
    value = static_cast<int>(parsed);
    return true;
}

bool parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        int* target = nullptr;
        if (arg == "--min-top-per-category") target = &options.minTopPerCategory;
        else if (arg == "--min-quiz-per-category") target = &options.minQuizPerCategory;
        else if (arg == "--min-quiz-per-difficulty") target = &options.minQuizPerDifficulty;
        if (arg == "--font") {
            if (i + 1 >= argc) return false;
            options.font = argv[++i];
        } else if (target) {
            if (i + 1 >= argc || !parseInt(argv[i + 1], *target)) return false;
            ++i;
        } else if (!arg.empty() && arg[0] == '-') {
            return false;
        } else if (options.folder.empty()) {
            options.folder = arg;
        } else {
            return false;
        }
    }
    return !options.folder.empty();
}

// Gives the part after the last '/', or the whole text when there is none, so "a/b.csv" becomes
// "b.csv". main uses it to look for the game's asset names directly in the given folder.
std::string fileName(const char* assetPath) {
    const char* slash = std::strrchr(assetPath, '/');
    return slash ? slash + 1 : assetPath;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--min-top-per-category N] [--min-quiz-per-category N] "
                     "[--min-quiz-per-difficulty N] [--font FILE] FOLDER\n",
                     argv[0]);
        return 2;
    }
    const std::string base = options.folder.back() == '/' ? options.folder : options.folder + "/";
    const std::string top = fileName(QuizContent::kTopAnswerFile);
    const std::string quiz = fileName(QuizContent::kQuizFile);
    const std::string topCat = fileName(QuizContent::kTopAnswerCategoryFile);
    const std::string quizCat = fileName(QuizContent::kQuizCategoryFile);

    Report report;
    // Whatever the readers and the file layer warn about is a problem too.
    engine::setLogToStderr(false);
    engine::setLogSink([&report](engine::LogLevel level, const std::string& text) {
        if (level >= engine::LogLevel::Warning) report.add("", text);
    });
    QuizContent::clearAll();
    QuizContent::loadAllFrom(base);
    engine::setLogSink(nullptr);

    checkTopAnswerLines(report, base + top, top);
    checkQuizLines(report, base + quiz, quiz);
    checkCategoryLines(report, base + topCat, topCat);
    checkCategoryLines(report, base + quizCat, quizCat);

    checkCategoriesMatch(report, GAME_TOPANSWER, GAME_TOPANSWER_VALUE, GAME_TOPANSWER_CAT, top, topCat);
    checkCategoriesMatch(report, GAME_ONEOUTOFFOUR, GAME_ONEOUTOFFOUR_VALUE, GAME_ONEOUTOFFOUR_CAT, quiz, quizCat);
    checkTopAnswerMaps(report, options, top);
    checkQuizMaps(report, options, quiz);
    checkDuplicates(report, top, quiz);
    if (!options.font.empty()) {
        const TextFit fit(options.font);
        if (fit.ready()) checkFit(report, fit, top, quiz);
        else report.add(options.font, "font cannot be read; texts not laid out");
    }

    checkNamed(report, GAME_TOPANSWER, {kFirstGameQuestion}, -1, top, GAME_TOPANSWER_CAT);
    for (const int c : {static_cast<int>(CAT_ALLGEMEIN), static_cast<int>(CAT_KULTUR)}) {
        checkNamed(report, GAME_TOPANSWER, TempGameContent::tutorialTopics(c), c, top, GAME_TOPANSWER_CAT);
        checkNamed(report, GAME_ONEOUTOFFOUR, GameContent1OutOf4::tutorialQuestions(c), c, quiz,
                   GAME_ONEOUTOFFOUR_CAT);
    }

    report.print();
    std::printf("content check of %s: %zu top-answer and %zu quiz questions, %zu problem%s\n", options.folder.c_str(),
                GAME_TOPANSWER.size(), GAME_ONEOUTOFFOUR.size(), report.size(), report.size() == 1 ? "" : "s");
    return report.size() == 0 ? 0 : 1;
}
