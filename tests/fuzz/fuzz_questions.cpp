// Question files. An input is a content file and, after the first form feed,
// its category file; both modes read the pair as their own (top answers and
// quiz), and each draws questions from what it read, as a round does: the
// readers must read anything, and the draws must work on whatever they read.

#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "foundation/Globals.h"
#include "foundation/ShopConfig.h"
#include "foundation/Storage.h"
#include "quiz/GameContent1OutOf4.h"
#include "quiz/QuizContent.h"
#include "quiz/TempGameContent.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {
constexpr int kDraws = 3;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vqfuzz::prepare();
    if (LEVELTABLE.empty()) fillLevelTable();
    if (!SHOP) SHOP = ShopConfig::create();
    const auto [content, categories] = vqfuzz::splitAt(vqfuzz::text(data, size), '\f');
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string contentFile = vqfuzz::writableDir() + "content.csv";
    const std::string categoryFile = vqfuzz::writableDir() + "categories.csv";
    files->writeStringToFile(content, contentFile);
    files->writeStringToFile(categories, categoryFile);

    // A fresh store and the same draws for the same input.
    files->removeFile(vqfuzz::writableDir() + "fuzzquestions" + Storage::kFileExtension);
    Storage::init("fuzzquestions");
    engine::Random::seed(1);
    QuizContent::clearAll();
    Utils::importQuizContent(contentFile, &GAME_TOPANSWER, &GAME_TOPANSWER_VALUE);
    Utils::loadCategory(categoryFile, &GAME_TOPANSWER_CAT);
    Utils::importQuizContent1OutOf4(contentFile, &GAME_ONEOUTOFFOUR, &GAME_ONEOUTOFFOUR_VALUE);
    Utils::loadCategory(categoryFile, &GAME_ONEOUTOFFOUR_CAT);

    for (int draw = 0; draw < kDraws; ++draw) {
        if (QuizContent::hasTopAnswerQuestions()) {
            std::unique_ptr<TempGameContent> round = TempGameContent::create();
            const std::string question = round->initWithRandomQuestion();
            vqfuzz::check(round->getAnswerCount() <= TempGameContent::kMaxAnswers, "a board holds at most ten answers");
            for (int i = -1; i <= round->getAnswerCount(); ++i) round->getAnswer(i);
        }
        if (QuizContent::hasQuizQuestions()) {
            std::unique_ptr<GameContent1OutOf4> round = GameContent1OutOf4::create();
            for (int n = 0; n < GameContent1OutOf4::kQuestionCount; ++n) {
                const auto answers = round->getAnswers(round->getQuestion(n));
                vqfuzz::check(answers.size() <= size_t(GameContent1OutOf4::kAnswerCount), "a question has at most four answers");
            }
        }
    }
    QuizContent::clearAll();
    return 0;
}
