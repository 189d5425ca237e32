/*
 * Shows one row per achievement, with icon, title, goal sentence, progress bar and star, in a
 * scroll layer beside the lobby screen. init fills the table of steps and titles; the rows are
 * built in onEnter, because their layout needs the Lobby scene. For a row the current count is
 * read from Achievements and looked up in the table, which yields goal, title and level. slideIn
 * and slideOut then move the finished view and unlock or lock its scrolling.
 */
#include "lobby/AchievementView.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/ScrollLayer.h"
#include "foundation/Utils.h"
#include "lobby/Lobby.h"

using engine::Color3B;
using engine::Color4B;
using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

constexpr int kScrollerTouchPriority = -2;
constexpr int kScrollerZ = 10;
constexpr const char* kRowPicture = "shop/List_BG.png";

// Row layout, in shares of the row's width W and height H.
constexpr float kIconShare = 0.6f;           // icon square, of H
// The icon is anchored at its middle, so 0.75 of its width leaves a quarter of the width free at
// the row's left edge.
constexpr float kIconXShare = 0.75f;         // icon x, of its own width
// Measured from the icon's middle: 0.5 of the width reaches its right edge, and the other 0.15 is
// the gap.
constexpr float kTextGapShare = 0.65f;       // text x after the icon, of the icon width
constexpr float kTextWidthShare = 0.7f;      // widest text, of W
constexpr float kTitleFontDivisor = 12.f;    // title font = 0.7 W / 12
constexpr float kReqFontDivisor = 18.f;      // goal font = 0.7 W / 18
constexpr float kTitleYShare = 0.9f;
constexpr float kReqYShare = 0.6f;
constexpr float kTitleTopMarginShare = 0.f;  // room kept above the title, of H
constexpr float kBarYShare = 0.2f;
constexpr float kBarHeightShare = 0.2f;
constexpr float kBarRightMarginShare = 0.05f;  // of W
constexpr float kBarLabelFontShare = 0.9f;     // of the bar height
// In terms of the row the star is 2.75 * 0.2 = 0.55 H high, so it stands out above and below the
// bar.
constexpr float kStarShare = 2.75f;            // star square, of the bar height
// The star's middle sits 0.15 of its width before the bar's end, so 0.35 of the width reaches past
// it.
constexpr float kStarXShare = 0.15f;           // back from the bar's end, of the star width
constexpr float kStarYShare = 0.725f;          // above the bar's bottom, of the bar height

const Color4B kBarBackgroundColor(186, 110, 53, 255);
const Color4B kBarColor(135, 0, 20, 255);
const Color3B kWhite(255, 255, 255);

// Star pictures by the share of steps reached.
constexpr float kStarQuarter = 0.25f;
constexpr float kStarHalf = 0.5f;
constexpr float kStarThreeQuarters = 0.75f;

// The words around the goal number. The blanks next to the number belong to these texts, since
// getRequirementForAch joins the parts without adding any.
struct Sentence {
    const char* prefix;
    const char* suffix;
};

Sentence sentenceFor(Achievements::Key_Ach key) {
    switch (key) {
    case Achievements::ANSWERS: return {"Knacke ", " Rätselnüsse"};
    case Achievements::ANSWERS_APP_0: return {"Löse ", " TopAntwort"};
    case Achievements::ANSWERS_APP_1: return {"Löse ", " Quiz"};
    case Achievements::STREAK: return {"Löse ", " Rätsel in Folge"};
    case Achievements::STREAK_APP_0: return {"Löse ", " TopAntwort in Folge"};
    case Achievements::STREAK_APP_1: return {"Löse ", " Quiz in Folge"};
    case Achievements::ITEMS_UNLOCKED: return {"Habe ", " Kleidungsstücke"};
    case Achievements::ITEMS_COMPLETE: return {"Habe ", " Kleider-Sets"};
    case Achievements::CATEGORYS: return {"Habe ", " Kategorien"};
    case Achievements::MPGAMES: return {"Spiele ", " Freundesspiele"};
    default: return {"", ""};
    }
}

// A UTF-8 continuation byte (10xxxxxx) never starts a letter.
bool isContinuationByte(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

// Makes a left-anchored label and shrinks it, never enlarges it, to fit maxWidth: a text 400 wide
// with 300 allowed gets the scale 0.75. Callers have to multiply by the scale when they need its
// size on screen.
engine::Label* makeRowLabel(const std::string& text, float fontSize, float maxWidth) {
    engine::Label* label = Utils::createLabel(text, fontSize);
    if (!label) return nullptr;
    label->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
    const float width = label->getContentSize().width;
    if (width > maxWidth && width > 0.f) label->setScale(maxWidth / width);
    return label;
}

}  // namespace

// The limit counts bytes, not letters, and the three dots come on top of it, so the result can be
// maxBytes + 3 long. With "Tüftler" and a limit of 2, the byte at 2 is the second half of "ü"; the
// end steps back to 1 and the result is "T...".
std::string AchievementView::cutText(const std::string& text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // A cut inside a letter would leave half a character on screen.
    while (end > 0 && isContinuationByte(static_cast<unsigned char>(text[end]))) --end;
    return text.substr(0, end) + "...";
}

AchievementView* AchievementView::create() { return engine::createAutoreleased<AchievementView>(); }

bool AchievementView::init() {
    if (!Node::init()) return false;
    _isActive = false;
    _initAchList();
    return true;
}

// Fills the table that the lookups below share: achievement, then step count, then title. The
// inner maps are sorted by count, which _getGoal and getTitleForAch rely on for finding the next
// step. Adding a step also changes the level's share and with it the star.
void AchievementView::_initAchList() {
    using A = Achievements;
    const std::map<int, std::string> modeSteps0 = {
        {10, "TopAntwort-Anfänger"}, {20, "TopAntwort-Amateur"},    {50, "TopAntwort-Aufsteiger"},
        {75, "TopAntwort-Fuchs"},    {100, "TopAntwort-Tüftler"},   {150, "TopAntwort-Kenner"},
        {200, "TopAntwort-Knacker"}, {250, "TopAntwort-Genie"},     {500, "TopAntwort-Profi"},
        {1000, "TopAntwort-Bezwinger"}, {1500, "TopAntwort-Vernichter"}, {2000, "TopAntwort-Gigant"},
        {2500, "TopAntwort-Imperator"}};
    const std::map<int, std::string> modeSteps1 = {
        {10, "Quiz-Anfänger"},   {20, "Quiz-Amateur"},     {50, "Quiz-Aufsteiger"},  {75, "Quiz-Fuchs"},
        {100, "Quiz-Tüftler"},   {150, "Quiz-Kenner"},     {200, "Quiz-Knacker"},    {250, "Quiz-Genie"},
        {500, "Quiz-Profi"},     {1000, "Quiz-Bezwinger"}, {1500, "Quiz-Vernichter"}, {2000, "Quiz-Gigant"},
        {2500, "Quiz-Imperator"}};
    _achList = {
        {A::ANSWERS,
         {{10, "Rätsel-Anfänger"}, {50, "Aufsteigender Rätsler"}, {100, "Nuss-Schüler"}, {150, "Nuss-Praktikant"},
          {200, "Nuss-Student"}, {300, "Nuss-Bachelor"}, {400, "Nuss-Master"}, {500, "Doctorandus Nuss"},
          {1000, "Nuss-Ehrendoktor"}, {1500, "Dr. Nuss"}, {2000, "Dr. habil. Nuss"}, {3000, "Prof. Nuss"},
          {4000, "Prof. Dr. Nuss"}, {5000, "Prof. multiplex Nuss"}}},
        {A::ANSWERS_APP_0, modeSteps0},
        {A::ANSWERS_APP_1, modeSteps1},
        {A::STREAK,
         {{10, "Schritt für Schritt!"}, {25, "Rätsel-Profis!"}, {50, "Fulminanter Lauf!"},
          {75, "Nuss-Meisterschaft!"}, {100, "Rätsel-Marathon!"}}},
        {A::STREAK_APP_0,
         {{10, "Sympathisant"}, {25, "Meinungsforscher"}, {50, "Interpretationsgenie"}, {75, "Gedankenleser"},
          {100, "Deutungshoheit"}}},
        {A::STREAK_APP_1,
         {{10, "Quiz-Knacker"}, {25, "Rätselnaut"}, {50, "Denker von Rätselstein"}, {75, "Nussiges Wunderkind"},
          {100, "Quiz-König"}}},
        {A::ITEMS_UNLOCKED,
         {{2, "Sei... nicht nackt"}, {5, "Hübsches Hörnchen"}, {10, "Modebewusstes Hörnchen"},
          {15, "Elegantes Hörnchen"}, {20, "Stilsicheres Hörnchen"}, {27, "Wunderschönstes Hörnchen"}}},
        {A::ITEMS_COMPLETE,
         {{1, "Angezogenes Hörnchen"}, {2, "Wirklich hübsches Hörnchen"}, {3, "Gut ausgestattetes Hörnchen"},
          {4, "Schickes Hörnchen"}, {5, "Modisches Hörnchen"}, {6, "Attraktives Hörnchen"},
          {7, "Bezauberndes Hörnchen"}, {8, "Wunderschönes Hörnchen"}}},
        {A::CATEGORYS,
         {{2, "Abwechslung gefällig?"}, {3, "1-2-3-Rätselei"}, {4, "Rätsel-Quartett"},
          {5, "Eine Hand voll Rätselspaß"}, {6, "6 Seiten eines Rätsels"}, {7, "Sieben Rätsel-Wunder"},
          {8, "Wahre Rätselfreunde"}}},
        {A::MPGAMES,
         {{10, "Untrennbare Pfotenfreunde!"}, {50, "Gesellige Pfotenfreunde!"}, {100, "Auf Herz und Pfote!"},
          {150, "Hoch die Pfoten!"}, {200, "Pa-Pa-Pa-Pfoten-Power!"}, {300, "Zwei Pfoten, ein Ziel!"},
          {400, "Geteilter Rätselspaß!"}, {500, "Durch dick und dünn!"}, {1000, "Pfotenfreunde 4ever!"}}},
    };
}

// An answer achievement and its streak share a picture, as do the two kinds of clothing goals. A
// key without a picture gives "".
std::string AchievementView::getIconIdentForAch(Achievements::Key_Ach key) {
    switch (key) {
    case Achievements::ANSWERS:
    case Achievements::STREAK: return "icons/Nut.png";
    case Achievements::ANSWERS_APP_0:
    case Achievements::STREAK_APP_0: return "icons/apptype0.png";
    case Achievements::ANSWERS_APP_1:
    case Achievements::STREAK_APP_1: return "icons/apptype1.png";
    case Achievements::ITEMS_UNLOCKED:
    case Achievements::ITEMS_COMPLETE: return "icons/shop_cloth.png";
    case Achievements::CATEGORYS: return "categorys/0.png";
    case Achievements::MPGAMES: return "mp/icon_multiplayer.png";
    default: return "";
    }
}

// Finds the first step strictly above count, so a step just reached already gives way to the next
// one. For ANSWERS a count of 9 gives 10, and 10 gives 50. From 5000 on nothing lies above, and
// the last step stays the goal. An unknown key gives 0, which _createEntry guards against when
// dividing.
int AchievementView::_getGoal(Achievements::Key_Ach key, int count) const {
    const auto found = _achList.find(key);
    if (found == _achList.end() || found->second.empty()) return 0;
    const auto above = found->second.upper_bound(count);
    return above != found->second.end() ? above->first : found->second.rbegin()->first;
}

std::string AchievementView::getTitleForAch(Achievements::Key_Ach key, int count) const {
    const auto found = _achList.find(key);
    if (found == _achList.end() || found->second.empty()) return "";
    // Must choose the step the same way as _getGoal, or a row would pair one step's title with
    // another step's number. The title is thus the one being worked towards: a STREAK of 10 shows
    // the title of step 25.
    const auto above = found->second.upper_bound(count);
    const std::string& title = above != found->second.end() ? above->second : found->second.rbegin()->second;
    return cutText(title, kMaxTitleBytes);
}

// Puts the goal between the two halves of the sentence. For ANSWERS with a count of 60 the goal is
// 100, which makes "Knacke 100 Rätselnüsse" before the length limit is applied.
std::string AchievementView::getRequirementForAch(Achievements::Key_Ach key, int count) const {
    if (_achList.count(key) == 0) return "";
    const Sentence sentence = sentenceFor(key);
    const std::string text = sentence.prefix + std::to_string(_getGoal(key, count)) + sentence.suffix;
    return cutText(text, kMaxRequirementBytes);
}

// Number of steps already reached, where meeting a step exactly counts. A STREAK of 50 has passed
// 10, 25 and 50 and gives 3.
int AchievementView::_getAchLevel(Achievements::Key_Ach key) const {
    const auto found = _achList.find(key);
    if (found == _achList.end()) return 0;
    const int count = Achievements::get(key);
    int reached = 0;
    for (const auto& step : found->second) {
        if (count >= step.first) ++reached;
    }
    return reached;
}

int AchievementView::_getAchMax(Achievements::Key_Ach key) const {
    const auto found = _achList.find(key);
    return found == _achList.end() ? 0 : static_cast<int>(found->second.size());
}

// Chooses one of five pictures by the share of steps reached, not by the count itself. Three of
// the five STREAK steps give 0.6 and picture 2; all five give 1.0, which passes every test and
// keeps the preset 4.
std::string AchievementView::_getStarIdent(Achievements::Key_Ach key) const {
    const int max = _getAchMax(key);
    // A key without steps would divide by zero; it gets the share 0 instead.
    const float share = max > 0 ? static_cast<float>(_getAchLevel(key)) / static_cast<float>(max) : 0.f;
    int star = 4;
    if (share < kStarQuarter) {
        star = 0;
    } else if (share < kStarHalf) {
        star = 1;
    } else if (share < kStarThreeQuarters) {
        star = 2;
    } else if (share < 1.f) {
        star = 3;
    }
    return "achievements/icon_achievement_" + std::to_string(star) + ".png";
}

void AchievementView::onEnter() {
    Node::onEnter();
    // The rows are built once, and entering again keeps them. If _initScroller gave up early,
    // _scroller is still null and the next entry tries again.
    if (!_scroller) _initScroller();
}

void AchievementView::_initScroller() {
    // A null scene fails this cast too, so getScene() can be used below. Outside the lobby no
    // scroller is made, which is why the slide methods test for it.
    if (!dynamic_cast<Lobby*>(getScene())) return;
    Navi* navi = getScene()->getChildByName<Navi>(Navi::kNaviName);
    // Without the navigation bars both margins are 0 and the view takes the full display height.
    const float top = navi ? navi->getTopHeight() : 0.f;
    const float bottom = navi ? navi->getBotHeight() : 0.f;
    const Size size(DISPLAY_WIDTH, std::max(0.f, DISPLAY_HEIGHT - top - bottom));
    setContentSize(size);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The middle lies at 1.5 display widths, so the view starts exactly one screen to the right.
    // slideIn's move by one width brings it to 0.5, the centre of the display.
    setPosition(1.5f * DISPLAY_WIDTH, bottom + size.height / 2.f);

    _scroller = ScrollLayer::create(kScrollerTouchPriority);
    if (!_scroller) return;
    _scroller->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    _scroller->setInitialPosition(0.f, 0.f);

    float rowHeight = 0.f;
    int row = 0;
    for (const auto& entry : _achList) {
        Node* node = _createEntry(entry.first);
        // A row that could not be made is skipped without raising the index, so it leaves no gap.
        if (!node) continue;
        rowHeight = node->getContentSize().height;
        // Rows are stacked downwards from the top edge and placed by their middles. In a view 1000
        // high with rows of 200 the first sits at 900 and the second at 700.
        node->setPosition(size.width / 2.f, size.height - 0.5f * rowHeight - static_cast<float>(row) * rowHeight);
        _scroller->addChild(node, row, row);
        ++row;
    }
    // A tall screen holds every row: nothing to scroll then.
    _scroller->setScrollableHeight(std::max(0.f, static_cast<float>(row) * rowHeight - size.height));
    _scroller->setContentSize(Size::ZERO);
    // Stays locked while the view is off screen; slideIn unlocks it.
    _scroller->lock();
    addChild(_scroller, kScrollerZ, kScrollerName);
}

Node* AchievementView::_createEntry(Achievements::Key_Ach key) {
    Node* row = Utils::createNodeWithSprite(kRowPicture, Size(DISPLAY_WIDTH, 0.f), Vec2::ANCHOR_MIDDLE);
    if (!row) return nullptr;
    // The row was requested with height 0, so its real measures are read back from the node. The
    // layout below is in shares of them.
    const float W = row->getContentSize().width;
    const float H = row->getContentSize().height;
    const int count = Achievements::get(key);
    const int goal = _getGoal(key, count);

    Node* icon = Utils::createNodeWithSprite(getIconIdentForAch(key), Size(kIconShare * H, kIconShare * H),
                                             Vec2::ANCHOR_MIDDLE);
    // Without an icon the text and the bar begin at the row's left edge.
    float textX = 0.f;
    if (icon) {
        const float iconWidth = icon->getContentSize().width;
        icon->setPosition(kIconXShare * iconWidth, 0.5f * H);
        row->addChild(icon, 10, "icon");
        // The icon's actual width counts here, not the requested one. An icon 60 wide sits at 45,
        // and the text begins at 45 + 39 = 84.
        textX = icon->getPositionX() + kTextGapShare * iconWidth;
    }
    const float maxTextWidth = kTextWidthShare * W;
    if (engine::Label* title = makeRowLabel(getTitleForAch(key, count), maxTextWidth / kTitleFontDivisor, maxTextWidth)) {
        // On flat rows the title would poke out over the row's top edge.
        const float halfHeight = 0.5f * title->getContentSize().height * title->getScaleY();
        // Takes the lower of the wanted place and the highest one that fits. With H = 100 and a
        // title 30 high, 90 would reach up to 105, so 85 is used.
        title->setPosition(textX, std::min(kTitleYShare * H, (1.f - kTitleTopMarginShare) * H - halfHeight));
        row->addChild(title, 12, "title");
    }
    if (engine::Label* req = makeRowLabel(getRequirementForAch(key, count), maxTextWidth / kReqFontDivisor, maxTextWidth)) {
        req->setPosition(textX, kReqYShare * H);
        row->addChild(req, 11, "req");
    }

    // The bar runs from the text's left edge to 5 percent of W before the row's right edge. With W
    // = 640 and textX = 84 that is 640 - 84 - 32 = 524. On a very narrow row it becomes 0 rather
    // than negative.
    const float barWidth = std::max(0.f, W - textX - kBarRightMarginShare * W);
    const float barHeight = kBarHeightShare * H;
    const Vec2 barOrigin(textX, kBarYShare * H);
    if (engine::LayerColor* background = engine::LayerColor::create(kBarBackgroundColor, barWidth, barHeight)) {
        background->setPosition(barOrigin);
        row->addChild(background, 11, "progressBg");
    }
    // Progress is measured from zero, not from the previous step: a count of 60 towards 100 fills
    // 0.6 of the bar, although 50 was a step.
    const float share = goal > 0 ? static_cast<float>(count) / static_cast<float>(goal) : 0.f;
    // Past the last step the count exceeds the goal, and the clamp keeps the fill inside its
    // background.
    const float fill = std::clamp(barWidth * share, 0.f, barWidth);
    if (engine::LayerColor* bar = engine::LayerColor::create(kBarColor, fill, barHeight)) {
        bar->setPosition(barOrigin);
        row->addChild(bar, 12, "progress");
    }
    // Capped like the bar, so 6000 answers read "5000/5000".
    const std::string amount = std::to_string(std::min(count, goal)) + "/" + std::to_string(goal);
    if (engine::Label* label = Utils::createLabel(amount, kBarLabelFontShare * barHeight)) {
        label->setColor(kWhite);
        label->setPosition(barOrigin.x + barWidth / 2.f, barOrigin.y + label->getContentSize().height / 2.f);
        row->addChild(label, 15, "progressLabel");
    }
    // No star before the first step. Picture 0 therefore means a low share, not none: one of the
    // 14 ANSWERS steps gives about 0.07.
    if (_getAchLevel(key) > 0) {
        const float side = kStarShare * barHeight;
        if (Node* star = Utils::createNodeWithSprite(_getStarIdent(key), Size(side, side), Vec2::ANCHOR_MIDDLE)) {
            star->setPosition(barOrigin.x + barWidth - kStarXShare * star->getContentSize().width,
                              barOrigin.y + kStarYShare * barHeight);
            row->addChild(star, 16, "star");
        }
    }
    return row;
}

// Moves by a distance, not to a fixed place, so it relies on the view standing one screen to the
// right. Calls must alternate with slideOut; a second slideIn in a row would carry the view off to
// the left.
void AchievementView::slideIn() {
    _isActive = true;
    if (_scroller) _scroller->unlock();
    runAction(engine::EaseIn::create(engine::MoveBy::create(kSlideDuration, Vec2(-DISPLAY_WIDTH, 0.f)),
                                     kSlideEaseRate));
}

// Undoes slideIn with the opposite distance and the same timing. Scrolling is locked at once,
// before the move has finished.
void AchievementView::slideOut() {
    _isActive = false;
    if (_scroller) _scroller->lock();
    runAction(engine::EaseIn::create(engine::MoveBy::create(kSlideDuration, Vec2(DISPLAY_WIDTH, 0.f)),
                                     kSlideEaseRate));
}
