/*
 * Builds a dialog for buying, earning and revealing tips, with nearly all of its parts created
 * once in init and then shown or hidden by child name. showOffers presents the two offer tiles
 * with the explanation, showReveal the question with its answer, and showFreeOffer adds a centred
 * tile and takes away the close button until endFreeOffer. init hides the dialog itself but leaves
 * most parts visible inside it, so one of these methods has to pick a state before the dialog is
 * shown. The setters only replace label texts and can run in either state.
 */
#include "quiz/TipsDialog.h"

#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Utils.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
// Layout shares: the first two relate to the display, the others to the dialog, a tile or the
// question board, as the code using them shows. The divisors turn the dialog width into a font
// size, so a width of 1300 gives a headline of 100.
constexpr float kWidthShare = 0.95f;
constexpr float kHeightShare = 0.5f;
constexpr float kTileShare = 0.4f;
constexpr float kTileTitleY = 0.85f;
constexpr float kTileSubY = 0.225f;
constexpr float kTileFontShare = 0.15f;
constexpr float kTileIconY = 0.55f;
constexpr float kLightWidth = 0.5f;
constexpr float kVideoLightWidth = 0.3f;
constexpr float kMovieWidth = 0.4f;
constexpr float kTileGap = 0.51f;
constexpr float kTileBottom = 0.05f;
constexpr float kHeadlineDivisor = 13.f;
constexpr float kHeadlineY = 0.875f;
constexpr float kCounterDivisor = 14.f;
constexpr float kCounterY = 0.1f;
constexpr float kBoardWidth = 0.9f;
constexpr float kBoardHeight = 0.3f;
constexpr float kAnswerHeight = 0.2f;
constexpr float kTextShare = 0.0625f;
constexpr float kTextBoxWidth = 0.85f;
constexpr float kTextBoxHeight = 0.95f;
constexpr float kQuestionY = 0.625f;
constexpr float kAnswerBelow = 0.95f;
constexpr float kExplainY = 0.7f;
constexpr float kFreeBottomInset = 20.f;
constexpr float kCoinGap = 0.15f;

// Global z orders: everything above the game scene's ordinary drawing.
constexpr float kFrameZ = 5.f;
// The steps order the layers inside a tile: background, title, subtitle, icon, coin. A new part
// left at global z 0 would be drawn beneath the dialog's frame.
constexpr float kTileZ = 10.f;
constexpr float kTitleZ = 11.f;
constexpr float kSubZ = 12.f;
constexpr float kHeadZ = 13.f;
constexpr float kIconZ = 14.f;
constexpr float kIconTopZ = 15.f;
constexpr float kCoinZ = 16.f;
constexpr float kCloseZ = 10.f;

const engine::Rect kAnswerInsets(20.f, 20.f, 2.f, 2.f);
const Button::PressBehaviour kOfferPress{Button::PRESS_SCALE, 0.1f, 1.1f, nullptr};

// The box decides the wrapping: a full size wraps and centres the text inside it, a height of 0
// leaves the height open, and an empty size keeps the text's own lines, so that its natural width
// can be measured.
engine::Label* blackLabel(const std::string& text, float size, const Size& box, float z) {
    engine::Label* label = engine::Label::createWithTTF(text, GAME_FONT, size, box, engine::TextHAlignment::CENTER,
                                                        engine::TextVAlignment::CENTER);
    if (!label) return nullptr;
    label->setColor(engine::Color3B::BLACK);
    label->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    label->setGlobalZOrder(z);
    return label;
}

Node* picture(const std::string& file, float width, float z) {
    Node* node = Utils::createNodeWithSprite(file, Size(width, 0.f), Vec2::ANCHOR_MIDDLE);
    TipsDialog::setGlobalZTree(node, z);
    return node;
}
}  // namespace

TipsDialog* TipsDialog::create(const Callback& onBuy, const Callback& onVideo) {
    return engine::createAutoreleased<TipsDialog>(onBuy, onVideo);
}

// For 3 tips the text is "Noch 3 Tipps verfügbar!".
std::string TipsDialog::counterText(int tips) {
    return "Noch " + Utils::intToString(tips) + " Tipps verfügbar!";
}

// Sets the value on the node and its descendants, because a global z order is not passed on to
// children. Children added afterwards need their own value, which is why labels set theirs
// separately.
void TipsDialog::setGlobalZTree(Node* node, float z) {
    if (!node) return;
    Utils::traverseNodeDescendants(node, [z](Node* n) { n->setGlobalZOrder(z); }, true, true);
}

bool TipsDialog::init(const Callback& onBuy, const Callback& onVideo) {
    if (!DialogBase::init()) return false;
    const Size size(kWidthShare * DISPLAY_WIDTH, kHeightShare * DISPLAY_HEIGHT);
    // Must come before _makeOffer, which reads the size back through getDialogSize to scale and
    // place its tile.
    setDialogSize(size);
    setVisible(false);
    setGlobalZTree(getBackground(), kFrameZ);
    if (Node* fader = getChildByName(kFaderName)) fader->setGlobalZOrder(kFrameZ);
    setGlobalZTree(getCloseButton(), kCloseZ);
    const float dw = size.width;
    const float dh = size.height;

    // The blanks after the price belong to the coin layout: _makeOffer cuts them off when it
    // measures the price, but sizes the coin by the text including them.
    _buy = _makeOffer(Utils::intToString(kPurchaseTips) + " Tipps", Utils::intToString(kPurchasePrice) + "   ", true,
                      onBuy, true);
    if (_buy) addChild(_buy, 10, kBuyName);
    _video = _makeOffer(Utils::intToString(kVideoTips) + " Tipps", "GRATIS", false, onVideo, false);
    if (_video) addChild(_video, 11, kVideoName);

    if (engine::Label* head = Utils::createLabel(kHeadline, dw / kHeadlineDivisor)) {
        head->setGlobalZOrder(kHeadZ);
        head->setPosition(Vec2(0.5f * dw, kHeadlineY * dh));
        addChild(head, 12);
    }
    _counter = blackLabel(counterText(0), dw / kCounterDivisor, Size(dw, 0.f), kIconZ);
    if (_counter) {
        _counter->setPosition(Vec2(0.5f * dw, kCounterY * dh));
        // Hidden until showReveal asks for it; the 0 is a placeholder that setCounter replaces.
        _counter->setVisible(false);
        addChild(_counter, 5, kCounterName);
    }

    const Size board(kBoardWidth * dw, kBoardHeight * dh);
    // An unscaled container with the board's size. Only the background sprite inside is stretched,
    // so the label next to it keeps its proportions.
    Node* question = Node::create();
    question->setContentSize(board);
    question->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    if (engine::Sprite* back = engine::Sprite::create("game/BG_Questions.png")) {
        const Size raw = back->getContentSize();
        // The two axes scale separately to fill the board exactly; the check avoids dividing by an
        // empty picture size.
        if (raw.width > 0.f && raw.height > 0.f) back->setScale(board.width / raw.width, board.height / raw.height);
        back->setPosition(Vec2(board.width / 2.f, board.height / 2.f));
        back->setGlobalZOrder(kTitleZ);
        question->addChild(back, 0, Utils::kPictureName);
    }
    // Placeholder text until setQuestion is called.
    _questionLabel = blackLabel("TestText", kTextShare * dw,
                                Size(kTextBoxWidth * board.width, kTextBoxHeight * board.height), kSubZ);
    if (_questionLabel) {
        _questionLabel->setPosition(Vec2(board.width / 2.f, board.height / 2.f));
        question->addChild(_questionLabel, 3, "label");
    }
    question->setPosition(Vec2(0.5f * dw, kQuestionY * dh));
    addChild(question, 10, kQuestionName);

    const Size tile(kBoardWidth * dw, kAnswerHeight * dh);
    Node* answer = Utils::createNodeWithScale9("game/BG_Answer_Right.png", tile, kAnswerInsets, Vec2::ANCHOR_MIDDLE);
    setGlobalZTree(answer, kTitleZ);
    _answerLabel = blackLabel("TestAntwort", kTextShare * dw,
                              Size(kTextBoxWidth * tile.width, kTextBoxHeight * board.height), kSubZ);
    if (_answerLabel) {
        _answerLabel->setPosition(Vec2(tile.width / 2.f, tile.height / 2.f));
        answer->addChild(_answerLabel, 2, "label");
    }
    // Both nodes are anchored in the middle, so this is a distance between centres: 0.95 of a
    // board 0.3 high puts the answer at 0.625 - 0.285 = 0.34 of the dialog height. It then spans
    // 0.24 to 0.44, just below the board's lower edge at 0.475.
    answer->setPosition(question->getPosition() - Vec2(0.f, kAnswerBelow * board.height));
    addChild(answer, 10, kAnswerName);

    // Its own two lines, shrunk to the tile's width where the font is wider:
    // wrapped into the box it would grow up into the headline.
    if (engine::Label* explain = blackLabel(kExplainText, kTextShare * dw, Size(), kSubZ)) {
        const float width = explain->getContentSize().width;
        const float room = kTextBoxWidth * tile.width;
        // Only ever shrinks: a text 1000 wide with room for 800 is scaled to 0.8, a narrower one
        // keeps its size.
        if (width > room) explain->setScale(room / width);
        explain->setPosition(Vec2(0.5f * dw, kExplainY * dh));
        addChild(explain, 11, kExplainName);
    }
    return true;
}

// Builds the tile's content first and wraps it in a button last. The caller adds the button to the
// dialog; when null comes back, the tile is simply absent and _show passes over its name.
Button* TipsDialog::_makeOffer(const std::string& title, const std::string& subtitle, bool coin,
                               const Callback& onClick, bool left) {
    const Size dialog = getDialogSize();
    const Size size(kTileShare * dialog.width, kTileShare * dialog.height);
    Node* content = Utils::createNodeWithScale9(kBackgroundPicture, size, getCapInsets(), Vec2::ANCHOR_MIDDLE);
    setGlobalZTree(content, kTileZ);
    const float font = kTileFontShare * size.height;
    engine::Label* titleLabel = Utils::createLabel(title, font);
    if (titleLabel) {
        titleLabel->setGlobalZOrder(kTitleZ);
        titleLabel->setPosition(Vec2(0.5f * size.width, kTileTitleY * size.height));
        content->addChild(titleLabel, 2, "title");
    }
    engine::Label* sub = Utils::createLabel(subtitle, font);
    if (sub) {
        sub->setGlobalZOrder(kSubZ);
        sub->setPosition(Vec2(0.5f * size.width, kTileSubY * size.height));
        content->addChild(sub, 2, "subtitle");
    }
    if (coin && sub) {
        // The price and its coin centred together; the blanks after the price
        // are too narrow in our font to hold the coin.
        const Size text = sub->getContentSize();
        Node* coinNode = picture("ui/QuizCoin.png", text.width, kCoinZ);
        std::string price = subtitle;
        // For a text of blanks only, find_last_not_of gives npos, npos + 1 wraps to 0 and the
        // whole string is erased.
        price.erase(price.find_last_not_of(' ') + 1);
        // Made only to measure the price without its blanks and never added to the tile.
        engine::Label* probe = Utils::createLabel(price, font);
        const float priceWidth = probe ? probe->getContentSize().width : text.width;
        const float coinWidth = coinNode->getContentSize().width;
        const float gap = kCoinGap * coinWidth;
        // Left edge of the group of price, gap and coin. With a tile 400 wide, a text of 80, a
        // price of 50 and a coin of 80, the gap is 12 and the group 142, so it starts at 129. The
        // label's centre goes to 169 and the coin's to 231, and the group ends at 271, as far from
        // the right edge as from the left.
        const float left = 0.5f * size.width - (priceWidth + gap + coinWidth) / 2.f;
        sub->setPosition(Vec2(left + text.width / 2.f, kTileSubY * size.height));
        coinNode->setPosition(Vec2(left + priceWidth + gap + coinWidth / 2.f, kTileSubY * size.height));
        content->addChild(coinNode, 3, "coin");
    }
    const Vec2 iconAt(0.5f * size.width, kTileIconY * size.height);
    if (coin) {
        Node* light = picture("icons/Lightball2.png", kLightWidth * size.width, kIconZ);
        light->setPosition(iconAt);
        content->addChild(light, 1, "icon");
    } else {
        Node* movie = picture("payment/Movie.png", kMovieWidth * size.width, kIconZ);
        movie->setPosition(iconAt);
        content->addChild(movie, 1, "icon");
        // Smaller than the film picture and one global step higher, so it shows on top of it at
        // the same spot.
        Node* light = picture("icons/Lightball2.png", kVideoLightWidth * size.width, kIconTopZ);
        light->setPosition(iconAt);
        content->addChild(light, 1, "light");
    }
    Button* button = Button::create(onClick, content, kOfferPress, kOfferPriority);
    if (!button) return nullptr;
    // The offset is in tile widths: 0.51 to either side leaves 0.02 of a tile width between the
    // two tiles.
    const float x = dialog.width / 2.f + (left ? -kTileGap : kTileGap) * size.width;
    button->setPosition(Vec2(x, kTileBottom * dialog.height + getCapInsets().origin.y + size.height / 2.f));
    return button;
}

// Does nothing for a name without a child, so the state methods need not know which parts could be
// created.
Node* TipsDialog::_show(const std::string& name, bool visible) {
    Node* node = getChildByName(name);
    if (node) node->setVisible(visible);
    return node;
}

void TipsDialog::setQuestion(const std::string& text) {
    if (_questionLabel) _questionLabel->setString(text);
}

void TipsDialog::setAnswer(const std::string& text) {
    if (_answerLabel) _answerLabel->setString(text);
}

void TipsDialog::setCounter(int tips) {
    if (_counter) _counter->setString(counterText(tips));
}

// Leaves the close button and the free tile alone; leaving the free offer therefore goes through
// endFreeOffer, which handles both.
void TipsDialog::showReveal(bool counterVisible) {
    _show(kExplainName, false);
    _show(kVideoName, false);
    _show(kBuyName, false);
    _show(kCounterName, counterVisible);
    _show(kAnswerName, true);
    _show(kQuestionName, true);
}

void TipsDialog::showOffers() {
    _show(kAnswerName, false);
    _show(kQuestionName, false);
    _show(kCounterName, false);
    _show(kExplainName, true);
    _show(kVideoName, true);
    _show(kBuyName, true);
}

// Without the close button the player is led to the free tile. The caller gets the button, which
// belongs to the dialog as a child, or null when it could not be created.
Button* TipsDialog::showFreeOffer(const Callback& onFree) {
    _show(kAnswerName, false);
    _show(kQuestionName, false);
    _show(kCounterName, false);
    _show(kCloseButtonName, false);
    _show(kExplainName, true);
    // A second call replaces the earlier tile; otherwise two children would share the name and a
    // lookup would find just one of them.
    removeChildByName(kFreeName);
    const Size dialog = getDialogSize();
    const Size size(kTileShare * dialog.width, kTileShare * dialog.height);
    Node* content = Utils::createNodeWithScale9("game/BG_Answer_Right.png", size, kAnswerInsets, Vec2::ANCHOR_MIDDLE);
    setGlobalZTree(content, kTitleZ);
    const float font = kTileFontShare * size.height;
    if (engine::Label* title = Utils::createLabel(Utils::intToString(kFreeTips) + " Tipps", font)) {
        title->setGlobalZOrder(kSubZ);
        title->setPosition(Vec2(0.5f * size.width, kTileTitleY * size.height));
        content->addChild(title, 2, "title");
    }
    if (engine::Label* sub = Utils::createLabel("GRATIS", font)) {
        sub->setGlobalZOrder(kHeadZ);
        sub->setPosition(Vec2(0.5f * size.width, kTileSubY * size.height));
        content->addChild(sub, 2, "subtitle");
    }
    Node* light = picture("icons/Lightball2.png", kLightWidth * size.width, kIconZ);
    light->setPosition(Vec2(0.5f * size.width, kTileIconY * size.height));
    content->addChild(light, 1, "icon");
    Button* button = Button::create(onFree, content, kOfferPress, kOfferPriority);
    if (!button) return nullptr;
    // Centred, with its lower edge 5 percent of the dialog height plus a fixed 20 units above the
    // bottom.
    button->setPosition(
        Vec2(dialog.width / 2.f, kTileBottom * dialog.height + kFreeBottomInset + size.height / 2.f));
    addChild(button, 10, kFreeName);
    return button;
}

// Counterpart of showFreeOffer: fills the counter before revealing it and brings the close button
// back. Removing the tile drops the dialog's reference, so the pointer from showFreeOffer must not
// be used afterwards unless the caller retained it.
void TipsDialog::endFreeOffer(int tips) {
    setCounter(tips);
    showReveal(true);
    _show(kCloseButtonName, true);
    removeChildByName(kFreeName);
}
