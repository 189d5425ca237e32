#pragma once
// The questions of one duel, the same on both devices.
//
// The device that hosts the match draws the set (create), writes it as a short
// id list for the "setup" duel message (getIdList), and the other device
// rebuilds the same set from that list (createFromIdList, or setIdList on an
// object of its own). A quiz duel has five questions of one category; a
// top-answer duel has one survey question whose answers, in an order fixed by
// the host, form the five pairs, so both players see the same pairs. Quiz
// answers are shuffled on each device separately, anew on every getAnswers.
//
// Id list text (before base64): decimal numbers, each followed by one comma,
// no blanks. Quiz: the five question positions in playing order. Top answer:
// the question position, then the counts of all its answers in playing order.
// getIdList carries it base64-encoded with the terminating zero byte of
// Utils::b64Encode; the receiver decodes it with Utils::b64Decode first.
//
// Positions are 0-based positions in the key order of the mode's difficulty
// map (GAME_ONEOUTOFFOUR_VALUE, GAME_TOPANSWER_VALUE): the host draws them
// there and the receiver reads them back there, so a position names the same
// question on both devices as long as both have the same question files. The
// answers, the pair order and the category are then looked up by the
// question's text.
//
// Drawing: positions 0 .. size - 2 of the difficulty map (the last position is
// never drawn), uniformly, among questions the mode can play: a category entry
// other than 8, and four answers with one right one (quiz) or at least ten
// answers (top answer). A quiz set keeps to the category of its first question;
// only categories with five such questions can be drawn first. Played flags,
// difficulty and the player's open categories play no part. A draw that cannot
// succeed (empty or damaged question files, no category with five questions)
// gives null from create, with a log line; it never loops.
//
// Receiving: the list comes from the other device and is checked before it is
// used (setIdList). Quiz: exactly five different positions in range, each a
// playable quiz question. Top answer: one position in range naming a question
// with at least ten answers, followed by at least ten counts, the first ten
// (the five pairs) all counts of that question's answers; a further count the
// question lacks stands for (0, "") and is never shown. Anything else is
// refused with a log line and leaves the set empty.
//
// Randomness: the draw uses the engine's seeded generator (engine::Random),
// the shuffles lrand48, which the engine seeds from the same seed: a fixed
// seed gives the same set. Reads the content maps (quiz/QuizContent.h), which
// must not change while a set lives. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "multiplayer/DuelGameMode.h"

class MultiplayerContentHelper {
public:
    /// Questions of a quiz duel; answers (tiles) of each.
    static constexpr int kQuizQuestions = 5;
    static constexpr int kQuizAnswers = 4;
    /// Pairs of a top-answer duel, and the answers they show.
    static constexpr int kTopAnswerPairs = 5;
    static constexpr int kTopAnswersShown = 2 * kTopAnswerPairs;
    /// Category of a set not yet drawn (Categorys' "no category").
    static constexpr int kNoCategory = 8;

    /// (answer text, is right) per tile, in tile order.
    using AnswerList = std::vector<std::pair<std::string, bool>>;
    /// (count, answer text) of a top-answer question's answers.
    using AnswerPairs = std::vector<std::pair<int, std::string>>;

    /// A new set of mode, drawn (init). Null, with a log line, when the
    /// content holds no set of that mode.
    static std::unique_ptr<MultiplayerContentHelper> create(DuelGameMode mode);
    /// A set of mode rebuilt from a received, decoded id list (setIdList).
    /// Null, with a log line, when the list names no playable set of mode.
    static std::unique_ptr<MultiplayerContentHelper> createFromIdList(DuelGameMode mode, const std::string& text);

    /// Stores mode and draws a set, replacing the current one. False when
    /// nothing can be drawn (the set is then empty).
    bool init(DuelGameMode mode);

    /// The id list of the current set, base64-encoded (with the zero byte).
    std::string getIdList() const;
    /// The same before base64: "a,b,c,d,e," or "q,c0,c1,...,"; empty for an empty set.
    std::string getIdListText() const;

    /// Rebuilds the set of the current mode from a decoded id list. True when
    /// the list passed the checks above; false (logged) leaves the set empty.
    bool setIdList(const std::string& text);

    /// The numbers of an id list: every comma-ended piece, in order; text
    /// after the last comma is ignored ("1,2,3" gives 1 and 2). Each piece is
    /// a decimal int, an optional "-" and 1 to 10 digits, nothing else;
    /// nullopt when a piece is not.
    static std::optional<std::vector<int>> parseIdList(const std::string& text);

    DuelGameMode getMode() const { return _mode; }
    /// The set's category (a Categorys value); kNoCategory while the set is empty.
    int getCategory() const { return _category; }
    /// The question positions: five (quiz) or one (top answer); empty while the set is.
    const std::vector<int>& getIds() const { return _ids; }
    /// The top-answer question's answers in playing order; empty in a quiz duel.
    const AnswerPairs& getAnswerPairs() const { return _answerPairs; }

    /// Quiz: question n (0-4); top answer: the one question (n unused). With
    /// the content's line breaks added (Utils::addLinebreaks); empty when
    /// there is no such question.
    std::string getQuestion(int n) const;

    /// Quiz: the four answers of question n in a new random order, exactly one
    /// right. Top answer: pair n (0-4), answers 2n and 2n + 1 in that order,
    /// the one with the larger count right (equal counts: the first). Every
    /// "- " becomes "-\n". Empty for an n the set does not have.
    AnswerList getAnswers(int n) const;

private:
    MultiplayerContentHelper() = default;

    void _clear();
    bool _initList();
    bool _drawQuiz(const std::vector<const std::string*>& keys);
    bool _drawTopAnswer(const std::vector<const std::string*>& keys);
    bool _takeQuiz(const std::vector<int>& numbers, const std::vector<const std::string*>& keys);
    bool _takeTopAnswer(const std::vector<int>& numbers, const std::vector<const std::string*>& keys);

    int _category = kNoCategory;
    DuelGameMode _mode = GAMEMODE_QUIZ;
    std::vector<int> _ids;
    AnswerPairs _answerPairs;
    /// The texts of the questions at _ids, in the same order.
    std::vector<std::string> _questions;
};
