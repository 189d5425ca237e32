#pragma once
// The tips dialog of the progress bar ("Nuss-Tipp!"): it shows the question
// and the right answer of a wrong slot, or, with no tips left, two offers:
// tips for 5 coins and 2 tips for a rewarded video. During the quiz mode's
// tips tutorial it offers 5 tips for free once.
//
// Size 0.95 W × 0.5 H. Children: "buy" (z 10) and "video" (z 11), the offer
// buttons (priority -6); "counter" (z 5, "Noch n Tipps verfügbar!"),
// "question" (z 10, a board with "label"), "answer" (z 10, a tile with
// "label"), "explain" (z 11), the headline; "tutorialFree" (z 10) while the
// free offer shows. Everything draws at global z 5 and above, so the dialog
// covers the whole game scene although it is a child of the bar.
//
// The dialog only shows; the bar decides what it shows and what the offers do.

#include <functional>
#include <string>

#include "foundation/DialogBase.h"

namespace engine {
class Label;
}

class Button;

class TipsDialog : public DialogBase {
public:
    using Callback = std::function<void()>;

    /// Tips a purchase gives, and its price in coins.
    static constexpr int kPurchaseTips = 10;
    static constexpr int kPurchasePrice = 5;
    /// Tips a completed video gives; tips of the tutorial's free offer.
    static constexpr int kVideoTips = 2;
    static constexpr int kFreeTips = 5;
    static constexpr int kOfferPriority = -6;

    static constexpr const char* kBuyName = "buy";
    static constexpr const char* kVideoName = "video";
    static constexpr const char* kCounterName = "counter";
    static constexpr const char* kQuestionName = "question";
    static constexpr const char* kAnswerName = "answer";
    static constexpr const char* kExplainName = "explain";
    static constexpr const char* kFreeName = "tutorialFree";
    static constexpr const char* kHeadline = "Nuss-Tipp!";
    static constexpr const char* kExplainText = "Zeigt die richtige Antwort\nauf eine nicht gelöste Frage an.";

    /// onBuy / onVideo: the offers' click callbacks.
    static TipsDialog* create(const Callback& onBuy, const Callback& onVideo);
    std::string getTypeName() const override { return "TipsDialog"; }

    /// "Noch n Tipps verfügbar!"
    static std::string counterText(int tips);

    void setQuestion(const std::string& text);
    void setAnswer(const std::string& text);
    void setCounter(int tips);
    /// Question and answer shown, offers and explanation hidden; the counter as given.
    void showReveal(bool counterVisible);
    /// Offers and explanation shown; question, answer and counter hidden.
    void showOffers();
    /// The tutorial's free offer (question, answer, counter and close button
    /// hidden, explanation shown); onFree is its click. Returns the button.
    Button* showFreeOffer(const Callback& onFree);
    /// Back to the ordinary look after the free offer: the counter with tips,
    /// question, answer and close button shown, the free offer removed.
    void endFreeOffer(int tips);
    /// Sets the global z of a node and everything below it.
    static void setGlobalZTree(engine::Node* node, float z);

    Button* getBuyButton() const { return _buy; }
    Button* getVideoButton() const { return _video; }
    engine::Node* part(const std::string& name) const { return getChildByName(name); }

protected:
    VQ_CREATABLE;
    TipsDialog() = default;
    bool init(const Callback& onBuy, const Callback& onVideo);

private:
    Button* _makeOffer(const std::string& title, const std::string& subtitle, bool coin, const Callback& onClick,
                       bool left);
    engine::Node* _show(const std::string& name, bool visible);

    Button* _buy = nullptr;    // child
    Button* _video = nullptr;  // child
    engine::Label* _questionLabel = nullptr;
    engine::Label* _answerLabel = nullptr;
    engine::Label* _counter = nullptr;  // child
};
