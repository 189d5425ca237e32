#pragma once
// The quiz mode ("Quiz"): five questions of one category, each with four
// answer tiles in a 2 x 2 grid of which exactly one is right. It is a
// GameBase round (layout, countdown of 17 s, progress bar, result screen,
// time joker and hints) with its own tiles, judging and content, the 50:50
// joker, and the tips walk-through of the progress bar ("Nuss-Tipp").
//
// Stages as in GameBase, with five questions instead of five pairs. The busy
// state after a fly-in ends only once the tips dialog is closed and no tips
// bubble stands, and the countdown of a new question starts only under the
// same condition (it starts as soon as both hold).
//
// Tiles: "_answerContainer0" to "_answerContainer3" (tags 0-3, z i + 5);
// upper row 0, 1, lower row 2, 3. The pair index of the base class is the
// question index 0-4 here.
//
// 50:50 joker: two wrong tiles go, one of each column; the two left stand
// side by side in the middle row. It costs one "booster5050" and needs at
// least 1.5 s left on the countdown; once per question.
//
// Tips walk-through (first wrong answer among the first four while
// "tutorial_hintfeature" is false and the tips are on): steps 0-4, moved on
// by the progress bar's lock flight (0), a tap on the scene (1) and the tips
// dialog (2-4); the bubble "hintTutFade" dims the round meanwhile.
//
// Store keys: "tutorial_app_1", "cp_right_" / "cp_false_" + category (cache
// only), "booster5050", "tutorial_booster_5050", "tutorial_hintfeature" and
// those of GameBase. Main thread only; the scene owns its content and nodes.

#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "quiz/GameBase.h"
#include "quiz/GameContent1OutOf4.h"
#include "quiz/Nutbar.h"

class Game1OutOf4 : public GameBase, public Nutbar::TipsGame {
public:
    static constexpr const char* kTypeName = "Game1OutOf4";
    static constexpr int kTileCount = 4;
    static constexpr int kQuestionCount = 5;
    static constexpr const char* kTileNamePrefix = "_answerContainer";
    static constexpr const char* kFirstRoundText = "Wähle die richtige Antwort!";
    static constexpr const char* kBooster5050Key = "booster5050";
    static constexpr const char* kTutorial5050Key = "tutorial_booster_5050";
    static constexpr const char* kTipsTutorialKey = "tutorial_hintfeature";
    static constexpr const char* kTipsFadeName = "hintTutFade";
    static constexpr const char* kTipsIconName = "xIcon";
    static constexpr const char* kTipsText0 = "Hm, was wohl die richtige Antwort gewesen wäre?!";
    static constexpr const char* kTipsText1 = "Klick auf das        \n in der Nuss-Leiste!";
    static constexpr const char* kTipsText2 = "Der Nuss-Tipp gibt dir die Antwort auf eine ungelöste Frage.";
    static constexpr const char* kTipsText3 = "Schnapp dir 5 Gratis-Tipps!";
    /// The 50:50 joker needs at least this much time left, seconds.
    static constexpr float k5050MinTimeLeft = 1.5f;

    /// A new quiz round (null when out of memory); carried as for GameBase::create.
    static Game1OutOf4* create(Avatar* carried = nullptr);

    bool init() override;
    std::string getTypeName() const override { return kTypeName; }

    // --- the round's steps ---------------------------------------------------------
    void checkAnswer(engine::Touch* touch) override;
    /// Judges the tile with this tag (0-3); nothing for other tags.
    void updateContent(int tag) override;
    /// Judges a tapped tile and books the result.
    void updateContent(AnswerBox* tile);
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTimesUp() override;
    void updateBoxes() override;
    /// Stored for the question last asked.
    void saveRating(int rating) override;

    // --- what the progress bar's tips need -------------------------------------------
    std::string getQuestion(int n) const override;
    /// The right answer of question n ("" when there is none).
    std::string getAnswer(int n) const override;
    bool gameFinished() const override { return _gameOver; }
    /// A tips bubble stands and the walk-through is before its last step.
    bool hintTutorialActive() const override;
    void startHintTutorial() override;
    /// Runs the walk-through's next step, once: a call from inside a step
    /// (its dialog's reveal) is the step itself and does nothing.
    void triggerHintTutorial() override;
    bool hintTutorialRunning() const override { return _hintTutorialActive; }

    // --- state, for tests ------------------------------------------------------------
    const GameContent1OutOf4* getQuizContent() const { return _quizContent.get(); }
    int getQuestionIndex() const { return _pairIndex; }
    bool is5050Used() const { return _used5050; }
    bool isHintTutorialRunning() const { return _hintTutorialActive; }
    int getHintStep() const { return _hintStep; }
    Speechbubble* getHintBubble() const { return _hintBubble; }
    AnswerBox* getTile(int i) const;

protected:
    VQ_CREATABLE;
    Game1OutOf4() = default;
    ~Game1OutOf4() override;

    void _feedbackAction() override;
    void _reloadAnimation() override;
    void _initGame() override;
    void _resumeGameContent() override;
    void _useBooster5050() override;

    /// After the fly-in: waits for the tips dialog to close, then frees the
    /// board (and starts a countdown the question still owes) unless a tips
    /// bubble stands.
    void _unlockGame();

private:
    /// The four tiles take the answers of question n in a new order.
    void _showQuestion(int n);
    void _hintStepDone();

    bool _hintTutorialActive = false;
    bool _hintStepReady = false;
    bool _hintStepRunning = false;
    int _hintStep = 0;
    Speechbubble* _hintBubble = nullptr;  // child while the walk-through runs
    std::unique_ptr<GameContent1OutOf4> _quizContent;
    // The question is judged (a tap or a time-out) and waits for the next one.
    bool _answered = false;
    // The tiles of this question have flown in.
    bool _tilesLanded = false;
    // updateBoxes left the countdown to _unlockGame (dialog or tips bubble).
    bool _timerDeferred = false;
};
