// Rounds of both modes on a copy of the baked asset folder whose question
// files were broken: cut lines, answers missing, bad numbers, bytes that are
// not UTF-8, a quote that is never closed, an empty file, a missing file.
// Each broken line must be named with its file and line, the round must run
// to its result screen with intact questions only, and the player must lose
// nothing but the energy point the round costs.

#include <set>

#include "engine/io/FileUtils.h"
#include "quiz/QuizContent.h"
#include "tests/robustness/RobustRun.h"
#include "tests/support/engine/LogCapture.h"

namespace robust {
namespace {

constexpr const char* kTopAnswerFile = "topantwort.csv";
constexpr const char* kQuizFile = "1aus4.csv";
constexpr const char* kQuizCategoryFile = "1aus4cat.csv";
constexpr const char* kNotUtf8 = "\xFF\xFE\xC3";

// Seeds of the program's coin toss between the modes at level 2 and above;
// a run whose toss picked the other mode is played again with the next seed.
constexpr unsigned kSeeds[] = {7, 2, 6, 3, 11, 13, 17, 19};

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t comma = line.find(','); comma != std::string::npos; comma = line.find(',', start)) {
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

std::string joinFields(const std::vector<std::string>& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) line += (i ? "," : "") + fields[i];
    return line;
}

// The question text of an intact line as the readers see it: a field in bars
// keeps its commas and loses its bars.
std::string questionOf(const std::string& line) {
    if (!line.empty() && line[0] == '|') return line.substr(1, line.find('|', 1) - 1);
    return line.substr(0, line.find(','));
}

/// What the breaking did: the lines the log must name, and the questions a
/// round may still ask (intact, or broken in a way that keeps them whole).
struct Breakage {
    std::vector<int> namedLines;
    std::set<std::string> askable;
};

// Every other quiz line is broken, in turn: cut after the difficulty, two
// answers only, a question or an answer that is not UTF-8, a difficulty in
// words (read as 0, still asked). The last line opens a quote it never closes.
Breakage breakQuizFile(const fs::path& file) {
    std::vector<std::string> lines = splitLines(app::testing::readTextFile(file));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    Breakage broken;
    int kind = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        std::vector<std::string> fields = splitFields(lines[i]);
        const bool plain = lines[i].find('|') == std::string::npos && fields.size() == 6;
        if (!plain || i % 2 == 0) {
            broken.askable.insert(questionOf(lines[i]));
            continue;
        }
        broken.namedLines.push_back(static_cast<int>(i) + 1);
        switch (kind++ % 5) {
            case 0: fields.resize(2); break;
            case 1: fields.resize(4); break;
            case 2: fields[0] += kNotUtf8; break;
            case 3: fields[3] = kNotUtf8 + fields[3]; break;
            case 4:
                fields[1] = "leicht";
                broken.askable.insert(fields[0]);
                break;
        }
        lines[i] = joinFields(fields);
    }
    lines.back() = "|" + lines.back();
    broken.namedLines.push_back(static_cast<int>(lines.size()));
    app::testing::writeTextFile(file, joinLines(lines) + "\n");
    return broken;
}

// Every other top-answer question is broken, in turn: its line cut, its text
// not UTF-8, all but three answers gone, one count in words, one answer line
// not UTF-8 (the last two keep the question askable). The last question's
// line opens a quote it never closes.
Breakage breakTopAnswerFile(const fs::path& file) {
    std::vector<std::string> lines = splitLines(app::testing::readTextFile(file));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::vector<size_t> starts;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].empty() && lines[i][0] != ',') starts.push_back(i);
    }
    Breakage broken;
    std::vector<bool> drop(lines.size(), false);
    int kind = 0;
    for (size_t q = 0; q + 1 < starts.size(); ++q) {
        const size_t first = starts[q];
        const size_t end = starts[q + 1];
        std::vector<std::string> fields = splitFields(lines[first]);
        bool plain = fields.size() == 4 && end - first >= 12;
        for (size_t i = first; i < end; ++i) plain = plain && lines[i].find('|') == std::string::npos;
        if (!plain || q % 2 == 0) {
            broken.askable.insert(questionOf(lines[first]));
            continue;
        }
        switch (kind++ % 5) {
            case 0:
                lines[first] = fields[0] + "," + fields[1];
                broken.namedLines.push_back(static_cast<int>(first) + 1);
                break;
            case 1:
                fields[0] += kNotUtf8;
                lines[first] = joinFields(fields);
                broken.namedLines.push_back(static_cast<int>(first) + 1);
                break;
            case 2:
                for (size_t i = first + 3; i < end; ++i) drop[i] = true;
                broken.namedLines.push_back(static_cast<int>(first) + 1);
                break;
            case 3: {
                std::vector<std::string> answer = splitFields(lines[first + 1]);
                answer.back() = "viele";
                lines[first + 1] = joinFields(answer);
                broken.namedLines.push_back(static_cast<int>(first) + 2);
                broken.askable.insert(fields[0]);
                break;
            }
            case 4: {
                std::vector<std::string> answer = splitFields(lines[first + 2]);
                answer[2] += kNotUtf8;
                lines[first + 2] = joinFields(answer);
                broken.namedLines.push_back(static_cast<int>(first) + 3);
                broken.askable.insert(fields[0]);
                break;
            }
        }
    }
    lines[starts.back()] = "|" + lines[starts.back()];
    // Lines dropped above shift the numbers after them; count again.
    std::vector<int> shifted(lines.size() + 1, 0);
    std::vector<std::string> kept;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!drop[i]) kept.push_back(lines[i]);
        shifted[i + 1] = static_cast<int>(kept.size());
    }
    for (int& line : broken.namedLines) line = shifted[static_cast<size_t>(line)];
    broken.namedLines.push_back(shifted[starts.back() + 1]);
    app::testing::writeTextFile(file, joinLines(kept) + "\n");
    return broken;
}

// The round script stopped at its scene check because the toss went the other way.
bool pickedTheOtherMode(const RunResult& run) {
    return run.stderrText.find("'expect-scene GameScene': the running scene is Game1OutOf4") != std::string::npos ||
           run.stderrText.find("'expect-scene Game1OutOf4': the running scene is GameScene") != std::string::npos;
}

class QuestionFilesTest : public RobustRunTest {
protected:
    fs::path content() const { return dir() / "assets" / "gamecontent"; }

    /// Plays the round script of a mode on a fresh copy of profile, with the
    /// seeds in turn until the lobby's coin toss picks that mode.
    RunResult playRound(const std::string& script, const Profile& profile) {
        RunResult run;
        for (const unsigned seed : kSeeds) {
            fs::remove_all(data());
            SaveFile::write(data(), profile, quietLobbyKeys());
            run = play(script, seed);
            if (run.status != 0 && pickedTheOtherMode(run)) continue;
            return run;
        }
        ADD_FAILURE() << "no seed made the lobby pick the mode of " << script;
        return run;
    }

    /// Questions the round flagged as played ("gc_<app>_<position>"), as texts
    /// of the broken content read the way the game reads it.
    std::vector<std::string> playedQuestions(int app) {
        engine::testing::LogCapture quiet;
        QuizContent::clearAll();
        QuizContent::loadAllFrom(content().string());
        std::vector<std::string> played;
        const std::string prefix = "gc_" + std::to_string(app) + "_";
        for (const std::string& key : SaveFile::keys(data())) {
            if (key.rfind(prefix, 0) != 0 || !SaveFile::readInt(data(), key, 0)) continue;
            const int position = std::stoi(key.substr(prefix.size()));
            const std::string* question = app == 0 ? QuizContent::keyAt(GAME_TOPANSWER, position)
                                                   : QuizContent::keyAt(GAME_ONEOUTOFFOUR, position);
            played.push_back(question ? *question : "<no question at " + key + ">");
        }
        QuizContent::clearAll();
        return played;
    }

    /// A round costs one energy point and can only add coins and experience.
    void expectNothingLostButTheRoundsEnergy(const Profile& before) {
        Profile after;
        ASSERT_TRUE(SaveFile::read(data(), after));
        EXPECT_EQ(after.energy, before.energy - 1);
        EXPECT_EQ(after.maxEnergy, before.maxEnergy);
        EXPECT_GE(after.coins, before.coins);
        EXPECT_GE(after.xp, before.xp);
        EXPECT_EQ(after.items, before.items);
        EXPECT_EQ(std::make_tuple(after.hat, after.face, after.body, after.other),
                  std::make_tuple(before.hat, before.face, before.body, before.other));
    }

    void expectLinesNamed(const RunResult& run, const std::string& file, const std::vector<int>& lines) {
        for (const int line : lines) expectLogLine(run, {"gamecontent/" + file + ":" + std::to_string(line) + ":"});
    }
};

TEST_F(QuestionFilesTest, ATopAnswerRoundAsksOnlyIntactQuestionsAndNamesEveryBrokenLine) {
    copyAssets();
    const Breakage broken = breakTopAnswerFile(content() / kTopAnswerFile);
    const Profile veteran = veteranProfile();
    const RunResult run = playRound("round_topanswer.script", veteran);
    expectCleanRun(run);
    expectLinesNamed(run, kTopAnswerFile, broken.namedLines);

    const std::vector<std::string> played = playedQuestions(0);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_TRUE(broken.askable.count(played[0])) << played[0];
    expectNothingLostButTheRoundsEnergy(veteran);
}

TEST_F(QuestionFilesTest, AQuizRoundAsksOnlyIntactQuestionsAndNamesEveryBrokenLine) {
    copyAssets();
    const Breakage broken = breakQuizFile(content() / kQuizFile);
    const Profile veteran = veteranProfile();
    const RunResult run = playRound("round_quiz.script", veteran);
    expectCleanRun(run);
    expectLinesNamed(run, kQuizFile, broken.namedLines);

    const std::vector<std::string> played = playedQuestions(1);
    EXPECT_EQ(played.size(), 5u);
    for (const std::string& question : played) EXPECT_TRUE(broken.askable.count(question)) << question;
    expectNothingLostButTheRoundsEnergy(veteran);
}

TEST_F(QuestionFilesTest, AModeLeftWithNothingToAskYieldsToTheOther) {
    struct Case {
        const char* name;
        const char* file;
        bool remove;  // else emptied
        int xp;
        const char* script;
        const char* log;
    };
    // Level 1 always picks top-answer, so an empty top-answer file always
    // yields; without its category file no quiz question can be drawn.
    const Case cases[] = {
        {"empty top-answer file", kTopAnswerFile, false, 0, "round_quiz.script", "playing quiz instead"},
        {"no quiz category file", kQuizCategoryFile, true, 400, "round_topanswer.script", "1aus4cat.csv"},
    };
    copyAssets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path original = dir() / "original";
        fs::copy_file(content() / c.file, original, fs::copy_options::overwrite_existing);
        if (c.remove) fs::remove(content() / c.file);
        else app::testing::writeTextFile(content() / c.file, "");

        Profile profile = veteranProfile();
        profile.xp = c.xp;
        const RunResult run = playRound(c.script, profile);
        expectCleanRun(run);
        expectLogLine(run, {c.file, "missing or empty"});
        expectLogLine(run, {c.log});
        expectNothingLostButTheRoundsEnergy(profile);

        fs::copy_file(original, content() / c.file, fs::copy_options::overwrite_existing);
    }
}

}  // namespace
}  // namespace robust
