#pragma once
// Question content for the duel tests, written straight into the content maps,
// and a fixture that starts every test with empty maps and a fixed seed.

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "foundation/Utils.h"
#include "quiz/QuizContent.h"

namespace dueltest {

/// "<prefix> 000", "<prefix> 001", ...: zero-padded so key order is numbering order.
inline std::string numberedText(const std::string& prefix, int i) {
    char number[16];
    std::snprintf(number, sizeof(number), "%03d", i);
    return prefix + " " + number;
}

/// A quiz question with the right answer "Richtig" and "Falsch 1" to "Falsch 3".
inline void addQuizQuestion(const std::string& text, Categorys category) {
    GAME_ONEOUTOFFOUR[text] = {{"Richtig", true}, {"Falsch 1", false}, {"Falsch 2", false}, {"Falsch 3", false}};
    GAME_ONEOUTOFFOUR_VALUE[text] = 1;
    GAME_ONEOUTOFFOUR_CAT[text] = category;
}

inline void addQuizQuestions(const std::string& prefix, int count, Categorys category, int first = 0) {
    for (int i = first; i < first + count; ++i) addQuizQuestion(numberedText(prefix, i), category);
}

/// A survey question whose answer k is "Antwort k", named 10 × (k + 1) times.
inline void addTopAnswerQuestion(const std::string& text, int answers, Categorys category) {
    auto& map = GAME_TOPANSWER[text];
    map.clear();
    for (int k = 0; k < answers; ++k) map[10 * (k + 1)] = "Antwort " + std::to_string(k);
    GAME_TOPANSWER_VALUE[text] = 1;
    GAME_TOPANSWER_CAT[text] = category;
}

inline void addTopAnswerQuestions(const std::string& prefix, int count, int answers, Categorys category) {
    for (int i = 0; i < count; ++i) addTopAnswerQuestion(numberedText(prefix, i), answers, category);
}

/// Enough of both modes for any duel: 120 quiz questions of one category, 8 survey questions of 11 answers.
inline void addDuelContent() {
    addQuizQuestions("Frage", 120, CAT_NATUR);
    addTopAnswerQuestions("Umfrage", 8, 11, CAT_SPORT);
}

class DuelContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        QuizContent::clearAll();
        engine::Random::seed(engine::Random::DEFAULT_SEED);
    }
    void TearDown() override { QuizContent::clearAll(); }
};

}  // namespace dueltest
