/*
 * Picks the questions of one quiz game and hands out their texts and shuffled answers. A draw runs
 * in stages that fill what is still open: a fixed tutorial list for new players, random picks, a
 * scan in key order, and a refill after the category's played flags are cleared. A draw that ends
 * short or holds a question twice is repeated, and when the redraws run out a fallback takes what
 * the data offers. Storage carries the played flags, the tutorial progress and the asked count
 * between games, and that count decides how hard questions may be.
 */
#include "quiz/GameContent1OutOf4.h"

#include <cstdlib>
#include <new>
#include <set>

#include "engine/base/Log.h"
#include "engine/core/Random.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "quiz/QuizContent.h"

namespace {

// Draws that count no try (an already drawn position, a question without
// category or failing the gate) are bounded too, so a category whose questions
// all fail the gate cannot keep a phase going.
constexpr int kUncountedDrawFactor = 10;

// The questions new players get, in this order ("Was gehört nicht in die
// Reihe?" twice). The last entry of each list is never asked.
const std::vector<std::string> kTutorialGeneral = {
    "Welche Farbe hat ein Rubin?",
    "Insel mit Vokalen?",
    "Ein Herz für VarnokQuiz!",
    "Rosen sind rot, Veilchen sind...",
    "Was bedeutet \"et cetera\"?",
    "Das Venus-Symbol verweist auf was?",
    "S-Bahn bedeutet eigentlich?",
    "Ampeln heißen offiziell?",
    "Achteckiges Straßenschild?",
    "\"Das Ganze ist ...  als die Summe seiner Teile!\"",
    "Wer sagt: \"Dafür steh\xC2\xB4 ich mit meinem Namen!\"?",
    "Ausruf mit Konsonant?",
    "Reinigungsmittel und TV-Format?",
    "Batmans Zeichen ist ein/eine...",
    "Was bildet die Spitze der meisten Lebensmittelpyramiden?",
    "Was bezeichnet beim Militär MIA?",
    "Was gehört nicht in die Reihe?",
    "Wer ist am ältesten?",
    "Wie nennt man eine selbstgeschriebene Lebensgeschichte?",
    "Wie heißt die kleinste Speichereinheit beim Computer?",
    "Was bedeutet \"Hierarchie\"?",
    "Anderes Wort für \"glänzend, großartig\"?",
    "Wer komponierte \"Imagine\"?",
    "Wer war der King of Rock'n'Roll?",
    "Welche Bedeutung bekam der Funkspruch SOS nachträglich?",
    "RGB-Wert 0,0,0 ist welche Farbe?",
    "\"Wer nicht wagt, der nicht...!\"",
    "Wer sind die ältesten?",
    "Was gehört nicht in die Reihe?",
    "Esperanto ist eine...?",
    "Artikel 1 - Menschenwürde, Artikel 2 - ... ?",
    "Gegen welche Krankheit verwendet man Insulin?",
    "In welchem Produkt wird kein Harnstoff verarbeitet?",
    "Laut RollingStone- Magazin Autor des besten Songs aller Zeiten?",
    "Ein Vestibül ist was?",
    "\"Yes we ...!\" (Barack Obama)",
    "Urea = ?",
    "Letzter Burgbär der Bamberger Altenburg?",
    "An was starb Marilyn Monroe?",
    "Was behandelt man mit Antibiotika?",
    "Was bedeutet \"Advocat\"?",
    "Wie hieß Elvis Presleys Anwesen in Memphis?",
    "Zahl ohne hervorgehobene Bedeutung im Märchen?",
    "Was ist Streaming?",
    "Der abnehmende Mond ist an welcher Seite sichtbar?",
    "Wie viele Esperanto-Zweit- Muttersprachler gibt es ungefähr?",
    "\"I have a...!\" (Martin Luther King)",
    "Das Logo des Autoherstellers Volvo bezieht sich nicht auf was?",
    "Wofür ist die Schweiz bekannt?",
    "Beim Mischen der Farben rot und gelb entsteht...",
};
const std::vector<std::string> kTutorialCulture = {
    "Wo hängt die Mona Lisa?",
    "Name der alten italienischen Währung?",
    "Was verkauft die italienische Firma Piaggio?",
    "Wie hieß der Schokoriegel \"Twix\" in Deutschland früher?",
    "Welche beiden Tiere symbolisieren das Auf und Ab der Börse?",
    "Welche Farbe haben Milka-Verpackungen?",
    "Avatar ist der erfolgreichste Film aller Zeiten. Was war besonders?",
    "Ein Schokokusshersteller warb mit dem Slogan: \"Boa sind die...!\"?",
    "Was ist Delia?",
    "Für welche Produkte ist Meißen bekannt?",
    "Wofür steht die Abkürzung PR?",
    "In welchem Land macht IKEA den meisten Umsatz?",
    "Was sind bekannte Badeschuhe?",
    "\"Alle meine Entchen...\"",
    "Morse-Code: kurz kurz kurz / lang lang lang / kurz kurz kurz",
    "Was bekam angeblich durch Theodore Roosevelt seinen Namen?",
    "Welchen Jahrestag gibt es (noch) nicht?",
    "Moby Dick-Charakter und Unternehmen des Fast Casual-Bereichs?",
    "Welcher Regisseur ist für seine Cameo-Auftritte bekannt?",
    "Apfelwein serviert man in Hessen traditionell in einem...?",
};
// tutorialQuestions returns a reference, so its empty result needs an object that outlives the
// call.
const std::vector<std::string> kNoQuestions;

// A question a game can show: four different answers, one of them right, a
// category and a difficulty.
bool isComplete(const std::string& question) {
    const auto answers = GAME_ONEOUTOFFOUR.find(question);
    if (answers == GAME_ONEOUTOFFOUR.end()) return false;
    if (answers->second.size() != static_cast<size_t>(GameContent1OutOf4::kAnswerCount)) return false;
    int right = 0;
    for (const auto& entry : answers->second) right += entry.second ? 1 : 0;
    return right == 1 && GAME_ONEOUTOFFOUR_CAT.count(question) > 0 && GAME_ONEOUTOFFOUR_VALUE.count(question) > 0;
}

// Lets harder questions in as the asked count of the category grows. The count passed in is the
// running one of the draw, so a game can cross a step midway: if it stands one below
// kAskedSecondStep, the next pick needs difficulty 1 or less and the one after it may have 2.
bool passesGate(int asked, int difficulty) {
    if (asked < GameContent1OutOf4::kAskedSecondStep) return difficulty <= 1;
    if (asked < GameContent1OutOf4::kAskedThirdStep) return difficulty <= 2;
    return true;
}

int categoryOf(const std::string& question) { return QuizContent::categoryOf(GAME_ONEOUTOFFOUR_CAT, question, -1); }
int difficultyOf(const std::string& question) {
    return QuizContent::difficultyOf(GAME_ONEOUTOFFOUR_VALUE, question, 0);
}
bool isPlayed(int position) { return Storage::read(GameContent1OutOf4::playedKey(position), false); }

// Positions 0 .. size - 2: the scan, the clearing and the tutorial flags leave
// the last position out, as the played flags of existing saves were written so.
size_t scanEnd(size_t size) { return size > 0 ? size - 1 : 0; }

}  // namespace

// The working state of one draw, handed from phase to phase. picked counts the places filled in
// this game, while asked continues the stored total of the category. drawn holds the positions
// that the random phase, the scan and the fallback must not take again.
struct GameContent1OutOf4::Draw {
    // Pointers to the question texts, not copies, so the question data must not change while a
    // Draw is in use. A position is an index into this list and also names the played flag.
    std::vector<const std::string*> keys;
    int asked = 0;
    int picked = 0;
    std::set<int> drawn;

    int size() const { return static_cast<int>(keys.size()); }
    const std::string& at(int position) const { return *keys[static_cast<size_t>(position)]; }
    // Needs at least one key, as the range would otherwise run from 0 to -1. _drawOnce and
    // _fallback both return before drawing when the list is empty.
    int randomPosition() const { return engine::Random::randomInt(0, size() - 1); }
};

// The allocation can yield null, which is passed on, so the result has to be tested before use. A
// game that was created may still hold fewer questions than planned when the quiz data runs short.
std::unique_ptr<GameContent1OutOf4> GameContent1OutOf4::create() {
    std::unique_ptr<GameContent1OutOf4> content(new (std::nothrow) GameContent1OutOf4());
    if (content) content->poolInit();
    return content;
}

std::unique_ptr<GameContent1OutOf4> GameContent1OutOf4::createForCategory(int category) {
    std::unique_ptr<GameContent1OutOf4> content(new (std::nothrow) GameContent1OutOf4());
    if (content) content->poolInitForCategory(category);
    return content;
}

std::string GameContent1OutOf4::tutorialDoneKey(int category) {
    return "gc_tut_1_" + std::to_string(category) + "_done";
}
std::string GameContent1OutOf4::tutorialIndexKey(int category) {
    return "gc_tut_1_" + std::to_string(category) + "_index";
}
std::string GameContent1OutOf4::askedCountKey(int category) { return "app_1_cat_" + std::to_string(category); }
// Played flags belong to a position in the key list, while ratings below belong to the question
// text. With a different set of questions a position may stand for another question, but a rating
// stays with its text.
std::string GameContent1OutOf4::playedKey(int questionIndex) { return "gc_1_" + std::to_string(questionIndex); }
std::string GameContent1OutOf4::ratingKey(const std::string& question) { return "__question__" + question; }

const std::vector<std::string>& GameContent1OutOf4::tutorialQuestions(int category) {
    if (category == CAT_ALLGEMEIN) return kTutorialGeneral;
    if (category == CAT_KULTUR) return kTutorialCulture;
    return kNoQuestions;
}

// The order matters, because _tutorialPhase uses the category number as the index: 0 for the
// general list, 1 for culture. Clearing first keeps a redraw from appending the lists again.
void GameContent1OutOf4::_initTutQuestions() {
    _tutorialLists.clear();
    _tutorialLists.push_back(kTutorialGeneral);
    _tutorialLists.push_back(kTutorialCulture);
}

// The containers describe the same questions and have to be emptied together; an order left behind
// would point at answers that are gone.
void GameContent1OutOf4::_clear() {
    _questionSet.clear();
    _answersInOrder.clear();
    _questionOrder.clear();
}

void GameContent1OutOf4::poolInit() { poolInitForCategory(User::getRandomCategory()); }

// Makes up to kMaxRedraws draws and keeps the first complete one. After a redraw the game can
// belong to another category than the one passed in, and _category then holds the category really
// drawn.
void GameContent1OutOf4::poolInitForCategory(int category) {
    _questionCount = kQuestionCount;
    int current = category;
    for (int attempt = 0; attempt < kMaxRedraws; ++attempt) {
        // A redraw draws its own category, as a new game would.
        if (attempt > 0) current = User::getRandomCategory();
        if (_drawOnce(current)) {
            // Once this is set, _clearAndRefill no longer opens with its fixed question.
            if (attempt > 0) Storage::write(kTutorialShownKey, true);
            return;
        }
    }
    // Goes back to the category that was asked for, not the last one drawn at random, and first
    // drops what the failed draws collected.
    _fallback(category);
    Storage::write(kTutorialShownKey, true);
}

bool GameContent1OutOf4::_drawOnce(int category) {
    _clear();
    _category = category;
    Draw draw;
    draw.keys = QuizContent::keysInOrder(GAME_ONEOUTOFFOUR);
    if (draw.keys.empty()) {
        VQ_WARN("No quiz questions are loaded; the game has no questions.");
        return false;
    }
    // A full tutorial game ends here, so its questions do not raise the asked count and do not
    // move the difficulty gate. After a partial one picked is already above 0, and the phases
    // below fill the remaining places.
    if (_tutorialPhase(draw)) return true;

    draw.asked = Storage::read(askedCountKey(_category), 0);
    _randomPhase(draw);
    if (draw.picked < _questionCount) _scanPhase(draw);
    if (draw.picked < _questionCount) _clearAndRefill(draw);
    // picked cannot show a repeated question, but the set can, as it keeps each text once. With 5
    // picks of which two are the same, the set holds 4 and the draw fails. The asked count is
    // stored only after this check.
    if (_questionSet.size() != static_cast<size_t>(_questionCount)) return false;
    Storage::write(askedCountKey(_category), draw.asked);
    return true;
}

bool GameContent1OutOf4::_tutorialPhase(Draw& draw) {
    // Only categories 0 and 1 have lists; any other category counts as done.
    if (_category != CAT_ALLGEMEIN && _category != CAT_KULTUR) return false;
    if (User::getLevel() > kTutorialMaxLevel) return false;
    if (Storage::read(tutorialDoneKey(_category), false)) return false;

    _initTutQuestions();
    const std::vector<std::string>& list = _tutorialLists[static_cast<size_t>(_category)];
    const int length = static_cast<int>(list.size());
    // The list wraps one entry before its end. The culture list has 20 entries, so limit is 19:
    // once entry 18 is read the index becomes 19, the list is marked done and the index returns to
    // 0.
    const int limit = length - 1;
    int index = Storage::read(tutorialIndexKey(_category), 0);
    // A stored index that does not fit the list would read outside it, so the list starts over.
    if (index < 0 || index >= length) index = 0;

    for (int i = 0; i < _questionCount; ++i) {
        // Entries missing from the file, or already in this game, are passed
        // over so the game still gets different questions.
        bool found = false;
        // One round through the list per place at most, so the search ends even when nothing fits.
        // The index moves on before the checks, which means that a skipped entry is used up as
        // well.
        for (int step = 0; step < length && !found; ++step) {
            const std::string& question = list[static_cast<size_t>(index)];
            index += 1;
            if (index >= limit) {
                Storage::write(tutorialDoneKey(_category), true);
                index = 0;
            }
            const int position = QuizContent::indexOf(GAME_ONEOUTOFFOUR, question);
            if (position < 0) {
                VQ_WARN("Tutorial question '%s' is not in the quiz file; skipped.", question.c_str());
                continue;
            }
            // A damaged line (not four answers, not one right one) is not shown, tutorial or not.
            if (!isComplete(question)) {
                VQ_WARN("Tutorial question '%s' is incomplete in the quiz file; skipped.", question.c_str());
                continue;
            }
            if (_questionOrder.count(question) > 0) continue;
            found = true;
            // i is also the index of the answers pushed below, because the loop stops at the first
            // place it cannot fill. getAnswers depends on this match.
            _questionOrder[question] = i;
            const Answers& answers = GAME_ONEOUTOFFOUR.find(question)->second;
            _questionSet[question] = answers;
            _answersInOrder.push_back(answers);
            // With 200 keys the positions 0 to 198 get a flag and position 199 gets none.
            if (static_cast<size_t>(position) < scanEnd(draw.keys.size())) {
                Storage::write(playedKey(position), true);
            }
            // Needed when the list falls short: the random phase and the scan then pass over these
            // positions.
            draw.drawn.insert(position);
            draw.picked += 1;
        }
        // A whole round gave nothing new, so the next place would find nothing either.
        if (!found) break;
    }
    Storage::write(tutorialIndexKey(_category), index);
    if (draw.picked == _questionCount) return true;
    VQ_WARN("The tutorial list of category %i gave only %i questions; the rest is drawn.", _category, draw.picked);
    return false;
}

// Books a question that the caller has already checked. picked serves as the order before it is
// raised, so the first question gets 0 and its answers sit at index 0 of _answersInOrder. The
// played flag is written at once, not at the end of the draw.
void GameContent1OutOf4::_add(Draw& draw, int position) {
    const std::string& question = draw.at(position);
    draw.asked += 1;
    _questionOrder[question] = draw.picked;
    const Answers& answers = GAME_ONEOUTOFFOUR.find(question)->second;
    _questionSet[question] = answers;
    _answersInOrder.push_back(answers);
    Storage::write(playedKey(position), true);
    draw.picked += 1;
}

// Draws over the questions of all categories. A played question or one of another category costs a
// try, so when few fresh ones are left this phase gives up and leaves the rest to the scan.
void GameContent1OutOf4::_randomPhase(Draw& draw) {
    int tries = 0;
    for (int draws = 0; draw.picked < _questionCount && tries < kRandomTries &&
                        draws < kRandomTries * kUncountedDrawFactor;
         ++draws) {
        const int n = draw.randomPosition();
        const std::string& question = draw.at(n);
        if (draw.drawn.count(n) > 0 || !isComplete(question)) continue;
        if (categoryOf(question) != _category || isPlayed(n)) {
            ++tries;
            continue;
        }
        if (!passesGate(draw.asked, difficultyOf(question))) continue;
        _add(draw, n);
        draw.drawn.insert(n);
        ++tries;
    }
}

// Going through the positions in order finds fresh questions that chance has missed, so the played
// flags are cleared only when this falls short too.
void GameContent1OutOf4::_scanPhase(Draw& draw) {
    const int end = static_cast<int>(scanEnd(draw.keys.size()));
    for (int k = 0; k < end && draw.picked < _questionCount; ++k) {
        const std::string& question = draw.at(k);
        if (draw.drawn.count(k) > 0 || !isComplete(question) || categoryOf(question) != _category) continue;
        if (!passesGate(draw.asked, difficultyOf(question)) || isPlayed(k)) continue;
        _add(draw, k);
        draw.drawn.insert(k);
    }
}

// Starts the category over when fresh questions run out. The questions picked so far stay in the
// game, though their flags are cleared with the others, and random picks fill the remaining
// places.
void GameContent1OutOf4::_clearAndRefill(Draw& draw) {
    VQ_LOG(kClearingLog, _category);
    const int end = static_cast<int>(scanEnd(draw.keys.size()));
    for (int k = 0; k < end; ++k) {
        if (categoryOf(draw.at(k)) == _category) Storage::writeToCacheOnly(playedKey(k), false);
    }
    // An ordinary write of the unchanged experience saves the cleared flags.
    User::setXP(User::getXP());

    // The first refill of a player starts with a fixed question, but only when
    // the file has a usable one there, and only once.
    bool fixedFirst = !Storage::read(kTutorialShownKey, false) && kFirstRefillPosition < draw.size() &&
                      isComplete(draw.at(kFirstRefillPosition));
    std::set<int> refilled;
    int tries = 0;
    for (int draws = 0; draw.picked < _questionCount && tries < kRefillTries &&
                        draws < kRefillTries * kUncountedDrawFactor;
         ++draws) {
        int n;
        // The flag drops before the checks below. If the fixed question belongs to another
        // category it costs one try, and the loop goes on at random instead of taking the same
        // position again.
        if (fixedFirst && draw.picked == 0) {
            n = kFirstRefillPosition;
            fixedFirst = false;
        } else {
            n = draw.randomPosition();
        }
        const std::string& question = draw.at(n);
        if (refilled.count(n) > 0 || !isComplete(question)) continue;
        if (categoryOf(question) != _category || isPlayed(n)) {
            ++tries;
            continue;
        }
        // One limit replaces the graded gate here: it holds below kAskedSecondStep, and from there
        // on any difficulty passes.
        if (draw.asked < kAskedSecondStep && difficultyOf(question) > kRefillEasyMaxDifficulty) continue;
        // Positions drawn before the clearing are not excluded: a question can
        // come twice, and the set is then drawn again.
        _add(draw, n);
        refilled.insert(n);
        ++tries;
    }
}

// Last resort without a difficulty gate, though incomplete questions are still refused. _category
// stays the requested one even when the final pass adds questions of others.
void GameContent1OutOf4::_fallback(int category) {
    _clear();
    _category = category;
    Draw draw;
    draw.keys = QuizContent::keysInOrder(GAME_ONEOUTOFFOUR);
    draw.asked = Storage::read(askedCountKey(_category), 0);
    const int size = draw.size();
    if (size == 0) return;
    VQ_WARN("Quiz category %i has too few questions; completing the game from what there is.", _category);
    // Unplayed questions of the category first, then played ones, then any.
    const int start = draw.randomPosition();
    for (int pass = 0; pass < 3 && draw.picked < _questionCount; ++pass) {
        for (int i = 0; i < size && draw.picked < _questionCount; ++i) {
            // Wraps around from the random start: with 5 questions and start 3 the order is 3, 4,
            // 0, 1, 2. A pass thus sees each position once, and drawn keeps a later pass from
            // taking one again.
            const int k = (start + i) % size;
            const std::string& question = draw.at(k);
            if (draw.drawn.count(k) > 0 || !isComplete(question)) continue;
            const bool sameCategory = categoryOf(question) == _category;
            if (pass == 0 && (!sameCategory || isPlayed(k))) continue;
            if (pass == 1 && !sameCategory) continue;
            _add(draw, k);
            draw.drawn.insert(k);
        }
    }
    Storage::write(askedCountKey(_category), draw.asked);
    if (draw.picked < _questionCount) {
        VQ_WARN("The quiz file has only %i usable questions; the game gets that many.", draw.picked);
    }
}

// The map is keyed by text, so the number has to be searched for. A number outside the game gives
// an empty string, which saveFeedback takes as the sign to ignore a rating.
std::string GameContent1OutOf4::getQuestion(int n) const {
    for (const auto& [question, order] : _questionOrder) {
        if (order == n) return question;
    }
    return std::string();
}

// Returns a shuffled copy and leaves the stored answers as they are. Two calls can give different
// orders, so a caller that shows the answers has to keep the list it received.
GameContent1OutOf4::AnswerList GameContent1OutOf4::getAnswers(const std::string& question) const {
    const auto found = _questionOrder.find(question);
    const int order = found == _questionOrder.end() ? 0 : found->second;
    AnswerList answers;
    if (order < 0 || static_cast<size_t>(order) >= _answersInOrder.size()) return answers;
    const Answers& entry = _answersInOrder[static_cast<size_t>(order)];
    answers.assign(entry.begin(), entry.end());
    // Each entry swaps with a random one at or before its own place. For four answers j comes from
    // 2, then 3, then 4 values, which reaches all 2 * 3 * 4 = 24 orders. With no answers or one
    // the loop does not run.
    for (size_t i = 1; i < answers.size(); ++i) {
        const size_t j = static_cast<size_t>(lrand48()) % (i + 1);
        std::swap(answers[i], answers[j]);
    }
    return answers;
}

// The rating is stored under the question text, so rating the same question again in a later game
// replaces the earlier value.
void GameContent1OutOf4::saveFeedback(int rating, int n) {
    if (n < 0) {
        VQ_WARN("A rating for quiz question %i arrived before any question was asked; ignored.", n);
        return;
    }
    const std::string question = getQuestion(n);
    if (question.empty()) {
        VQ_WARN("A rating for quiz question %i names no question of this game; ignored.", n);
        return;
    }
    Storage::write(ratingKey(question), rating);
}
