/*
 * Builds content files from short question lists and has the game's own readers load them into the
 * global maps, so tests depend on the real file format. The text builders turn a list into file
 * text, writeContent stores it in a writable folder, and the load helpers fill the answer,
 * difficulty and category maps from the same list. SetUp prepares the tables and the store and
 * clears the maps, which are shared by all tests of a program, and TearDown clears them again. The
 * saved helpers read the file on disk, to tell what was really written from what Storage merely
 * holds.
 */
#pragma once
// Small question files written at test time, and a fixture with a fresh store,
// the level table and the catalogue, for the content and drawing tests.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Value.h"
#include "engine/io/FileUtils.h"
#include "foundation/Globals.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "quiz/QuizContent.h"
#include "tests/support/engine/EngineHarness.h"

namespace quiztest {

// The defaults give category 0, difficulty 1 and ten answers. With answers at 0 the question gets
// no line in the answer file but still one in the category file.
struct TopQuestion {
    std::string text;
    int category = 0;
    int difficulty = 1;
    int answers = 10;
};

struct QuizQuestion {
    std::string text;
    int category = 0;
    int difficulty = 1;
};

inline std::string categoryName(int category) { return Utils::getCatString(static_cast<Categorys>(category)); }

/// Answer k of a generated top-answer question is "Antwort k" with count 10 × (k + 1).
inline std::string topAnswerText(const std::vector<TopQuestion>& questions) {
    std::string text;
    for (const auto& q : questions) {
        for (int k = 0; k < q.answers; ++k) {
            // Only the first line names the question and its difficulty, and the rest are
            // continuation lines. A question Q with two answers becomes "Q,1,Antwort 0,10" and
            // ",,Antwort 1,20". The counts all differ, so no answer replaces another.
            text += (k == 0 ? q.text + "," + std::to_string(q.difficulty) : std::string(",")) + ",Antwort " +
                    std::to_string(k) + "," + std::to_string(10 * (k + 1)) + "\n";
        }
    }
    return text;
}

/// Right answer "Richtig", wrong ones "Falsch 1" to "Falsch 3".
inline std::string quizText(const std::vector<QuizQuestion>& questions) {
    std::string text;
    for (const auto& q : questions) {
        // The text is written without quoting, so a question containing a comma or a bar would be
        // split or changed by the scanner.
        text += q.text + "," + std::to_string(q.difficulty) + ",Richtig,Falsch 1,Falsch 2,Falsch 3\n";
    }
    return text;
}

template <typename Question>
std::string categoryText(const std::vector<Question>& questions) {
    std::string text;
    for (const auto& q : questions) text += q.text + "," + categoryName(q.category) + "\n";
    return text;
}

/// Questions "<prefix> 000" ... of one category and difficulty (zero-padded, so
/// key order is numbering order).
template <typename Question>
std::vector<Question> numbered(const std::string& prefix, int count, int category, int difficulty, int first = 0) {
    std::vector<Question> questions;
    for (int i = first; i < first + count; ++i) {
        char number[16];
        // Three digits keep key order and numbering alike up to 999, after which "1000" would sort
        // before "999".
        std::snprintf(number, sizeof(number), "%03d", i);
        Question q;
        q.text = prefix + " " + number;
        q.category = category;
        q.difficulty = difficulty;
        questions.push_back(q);
    }
    return questions;
}

template <typename Question>
void append(std::vector<Question>& to, const std::vector<Question>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

class QuizContentTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        fillLevelTable();
        // The catalogue is created once and kept for later tests, unlike the maps and the store.
        if (!SHOP) SHOP = ShopConfig::create();
        Storage::init("varnokQuiz");
        QuizContent::clearAll();
    }
    void TearDown() override { QuizContent::clearAll(); }

    std::string contentDir() const { return harness.writablePath() + "content/"; }

    std::string writeContent(const std::string& name, const std::string& text) {
        auto* files = engine::FileUtils::getInstance();
        files->createDirectory(contentDir());
        const std::string path = contentDir() + name;
        // A failed write is reported as a test failure, but the path is returned all the same.
        EXPECT_TRUE(files->writeStringToFile(text, path));
        return path;
    }

    void loadTopAnswers(const std::vector<TopQuestion>& questions) {
        Utils::importQuizContent(writeContent("topantwort.csv", topAnswerText(questions)), &GAME_TOPANSWER,
                                 &GAME_TOPANSWER_VALUE);
        Utils::loadCategory(writeContent("topantwortcat.csv", categoryText(questions)), &GAME_TOPANSWER_CAT);
    }

    void loadQuiz(const std::vector<QuizQuestion>& questions) {
        Utils::importQuizContent1OutOf4(writeContent("1aus4.csv", quizText(questions)), &GAME_ONEOUTOFFOUR,
                                        &GAME_ONEOUTOFFOUR_VALUE);
        Utils::loadCategory(writeContent("1aus4cat.csv", categoryText(questions)), &GAME_ONEOUTOFFOUR_CAT);
    }

    void loadShippedContent() { QuizContent::loadAllFrom(std::string(VQ_SOURCE_DIR) + "/assets/gamecontent"); }

    // Passes level - 1 to the XP table, so setLevel(4) gives the XP listed for 3.
    static void setLevel(int level) { User::setXP(User::getXPForLevel(level - 1)); }

    static void openAllCategories() {
        for (int id = 0; id < SHOP->count; ++id) {
            // selectItem loads the item's data into SHOP itself, so bonusType is valid only after
            // it. The last item stays selected when the loop ends.
            SHOP->selectItem(id);
            if (SHOP->bonusType == ShopConfig::BONUS_CATEGORY) Storage::write(User::shopItemKey(id), true);
        }
    }

    /// The save file as it is on disk.
    static engine::ValueMap savedFile() {
        return engine::FileUtils::getInstance()->getValueMapFromFile(Storage::getFilename());
    }
    // A missing key counts as false, and a stored number counts as true unless it is 0.
    static bool savedBool(const std::string& key) {
        const auto file = savedFile();
        const auto it = file.find(key);
        return it != file.end() && it->second.asInt() != 0;
    }
    static int savedInt(const std::string& key, int fallback) {
        const auto file = savedFile();
        const auto it = file.find(key);
        return it == file.end() ? fallback : it->second.asInt();
    }

    /// Sizes of the six maps, to show a draw inserted nothing.
    static std::vector<size_t> mapSizes() {
        return {GAME_TOPANSWER.size(),    GAME_TOPANSWER_VALUE.size(),    GAME_TOPANSWER_CAT.size(),
                GAME_ONEOUTOFFOUR.size(), GAME_ONEOUTOFFOUR_VALUE.size(), GAME_ONEOUTOFFOUR_CAT.size()};
    }
};

}  // namespace quiztest
