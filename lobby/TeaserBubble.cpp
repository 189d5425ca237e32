/*
 * Fills a speech bubble in the lobby with a short run of pages that belong to the player's level.
 * The level and its last page are fixed in setup, which builds page 0 at once; updateStep then
 * moves on page by page, and after the last one stores the level as seen and removes the bubble.
 * Each change of page goes through _setContentForStep, which clears the old page, resets the label
 * and takes the new page from the table or from a method of its level. Taps count only while
 * _closable is set, and delayed building runs under scheduler keys that _clearPage cancels. The
 * lobby reaches the bubble through the hooks set at the end.
 */
#include "lobby/TeaserBubble.h"

#include <algorithm>
#include <array>

#include "engine/actions/Actions.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Scale9Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/ExpBar.h"
#include "foundation/FeedbackEffect.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/AvatarBubble.h"
#include "lobby/Lobby.h"
#include "platform/SoundEngine.h"

using engine::Size;
using engine::Vec2;

namespace {
const Size kBubbleShare{0.9f, 0.25f};

// Continue sign.
constexpr const char* kNextPicture = "icons/continue_icon.png";
constexpr float kNextHeightShare = 0.2f;
constexpr float kNextPulseTime = 0.5f;
constexpr float kNextPulseScale = 0.75f;
constexpr int kNextZ = 15;
constexpr float kNextCornerShare = 0.55f;  // of the sign's size, its centre in from the corner
constexpr float kTextAboveIcons = 0.02f;   // of the bubble's height, between a text and pictures below it
constexpr float kTextRoomTop = 0.95f;      // of the bubble's height, the highest a text may reach

// Trial-look panel.
constexpr const char* kPanelPicture = "ui/BG_Dialog.png";
const engine::Rect kPanelInsets{50.f, 50.f, 2.f, 2.f};
constexpr float kPanelDelay = 0.1f;
constexpr float kPanelGrowTime = 0.25f;
constexpr int kPanelZ = 10;

// Pictures.
constexpr const char* kNutPicture = "icons/Nut.png";
constexpr const char* kArrowPicture = "shop/arrow.png";
constexpr const char* kClothBonusPicture = "icons/cloth_bonus.png";
constexpr const char* kNewShopPicture = "levelup/newshop.png";
constexpr const char* kShopHomePicture = "icons/shop_home.png";
constexpr const char* kDuelPicture = "mp/multiplayer_button.png";
constexpr const char* kSharePicture = "mp/btn_share.png";

// Duel button pulse of the level-4 teaser.
constexpr const char* kDuelWobbleKey = "mpButtonWobble";
// Looked up among the lobby's direct children, so it has to match the name the duel button was
// added under; without a match the button does not pulse.
constexpr const char* kDuelButtonName = "MPButton";
constexpr float kDuelWobbleDelay = 0.5f;
constexpr float kDuelPulseTime = 0.6f;
constexpr float kDuelPulseScale = 1.1f;
constexpr float kSharePulseTime = 0.75f;

// Scheduler keys.
constexpr const char* kLaterKey = "teaserLater";
constexpr const char* kCloseKey = "teaserClose";
constexpr const char* kHideNewKey = "hideNewBatch";
constexpr const char* kBurstKey = "teaserBurst";
// Page 0 is built while the bubble has no parent, so the icon can only be hidden a little later,
// once the lobby can be found.
constexpr float kHideNewDelay = 0.1f;
constexpr float kBurstInterval = 0.7f;

// Level 14.
constexpr float kCatHeightFactor = 1.3f;
constexpr const char* kTilePicture = "game/BG_Answer.png";
constexpr const char* kRightTilePicture = "game/BG_Answer_Right.png";
const engine::Rect kTileInsets{20.f, 20.f, 2.f, 2.f};
constexpr float kTileIconShare = 0.85f;
constexpr float kTilePressTime = 0.2f;
constexpr float kTilePressScale = 0.9f;
constexpr float kFaderOutTime = 0.35f;

// How many pages each level's teaser has (levels not listed have none).
struct TeaserPages {
    int level;
    int lastStep;
};
// The second number is the index of the last page, counted from 0: {25, 3} means four pages, {4,
// 0} a single one. Each index up to it needs a row in kPlainPages or a branch in
// _setContentForStep, or the player gets a page without content.
constexpr std::array<TeaserPages, 17> kTeaserPages = {{
    {2, 1}, {3, 2}, {4, 0}, {5, 1}, {6, 2}, {7, 2}, {8, 1}, {9, 0}, {10, 0},
    {11, 1}, {14, 1}, {18, 0}, {23, 1}, {25, 3}, {32, 1}, {36, 2}, {42, 2},
}};

// The pages that are only words and pictures: the text (and its scale), the
// continue sign, the label's height and pictures that wait a frame for the
// label's size. Positions and heights are shares of the bubble.
struct PagePicture {
    // Null marks an unused slot. The first slot decides whether the page has pictures, so slots
    // have to be filled from the front.
    const char* file = nullptr;
    float heightShare = 0.f;
    float x = 0.f;
    float y = 0.f;
};
struct PlainPage {
    int level;
    int step;
    const char* text;
    float textScale = 1.f;
    bool next = false;
    float labelY = 0.5f;
    std::array<PagePicture, 4> pictures{};
};
// Lifts the text so that the pictures, whose centres lie between 0.25 and 0.315 of the height, fit
// below it.
constexpr float kRaisedLabel = 0.7f;
// A row here wins over the level's own method. Levels may be split between the two: level 6 has
// page 1 here, while pages 0 and 2 come from _pageLevel6.
const PlainPage kPlainPages[] = {
    {2, 1, "Spiel weiter und erreiche\nStufe 3!"},
    {6, 1, "Jedes Kleidungsstück gibt dir einen Bonus oder schaltet neue Fragengebiete frei!", 0.85f, true},
    {7, 2, "Spiel weiter und knacke die Rätselnüsse mit Bravour!"},
    {8, 1, "Rätsel weiter und erweitere das Spiel um viele Fragen und Antworten!"},
    {11, 1, "Das Fernglas liegt für dich im Shop bereit!", 1.f, false, kRaisedLabel,
     {{{"items/item_20.png", 0.3f, 0.35f, 0.3f}, {kArrowPicture, 0.3f, 0.5f, 0.3f},
       {kClothBonusPicture, 0.3f, 0.65f, 0.3f}}}},
    {18, 0, "Erreiche Stufe 19 und\nschalte die Lupe frei!", 1.f, false, kRaisedLabel,
     {{{"items/item_21.png", 0.35f, 0.5f, 0.315f}}}},
    {23, 0, "Wohlig eingekuschelt rätselt es sich viel entspannter!", 0.75f, true, kRaisedLabel,
     {{{"items/item_14.png", 0.35f, 0.5f, 0.315f}}}},
    {23, 1, "Zeit-Bonus für jede richtige Antwort!", 1.f, false, kRaisedLabel,
     {{{"items/item_14.png", 0.275f, 0.325f, 0.275f}, {kArrowPicture, 0.275f, 0.5f, 0.275f},
       {"icons/plus.png", 0.1925f, 0.6f, 0.275f}, {"icons/time_booster.png", 0.275f, 0.675f, 0.275f}}}},
    {25, 0, "\"Like a Sir!\"\nBald rätselt es sich noch stilvoller!", 1.f, true},
    {25, 1, "Kurze Anprobe gefällig?!", 1.f, true},
    {25, 3, "Ladies und Gentlemen,\nweiter gehts!\nEine neue Rätsel-Ära steht vor der Tür."},
    {32, 0, "Trete dem legendären Club rund um Katzen-Hai, Granny Smith und Löwenzahn bei!", 0.85f, true},
    {32, 1, "Professorales Haupthaar sichert dir ab Stufe 33 den Zugang!", 0.8f, false, kRaisedLabel,
     {{{"items/item_4.png", 0.2f, 0.325f, 0.25f}, {kArrowPicture, 0.275f, 0.52f, 0.25f},
       {"categorys/5.png", 0.3125f, 0.675f, 0.25f}}}},
    {36, 0, "Nusstastisch!\nDu hast es ganz schön weit gebracht!", 1.f, true},
    {36, 1, "Ab Stufe 37 winkt dieser schicke Abschlusshut!", 0.85f, true, kRaisedLabel,
     {{{"items/item_5.png", 0.3f, 0.5f, 0.3f}}}},
    {36, 2, "Wie es danach wohl weitergeht?\nSpiel weiter und finde es heraus!"},
    {42, 0, "Es ist Zeit für ein Abenteuer!\n\n\"Nimm die Fackel!\"", 1.f, true},
    {42, 1, "Oder vielleicht doch lieber den Abenteuerhut!", 0.85f, true, kRaisedLabel,
     {{{"items/item_3.png", 0.3f, 0.5f, 0.3f}}}},
    {42, 2, "Erreiche dafür Stufe 43!"},
};

// The result points into the static table, so a delayed build may keep it after this call. Null
// means that the page has to be built by code.
const PlainPage* findPlainPage(int level, int step) {
    for (const PlainPage& page : kPlainPages) {
        if (page.level == level && page.step == step) return &page;
    }
    return nullptr;
}

// The way out and the way back take the same time: pulse(0.5, 0.75) shrinks to three quarters in
// half a second and returns in another half. A scale above 1 grows the node instead.
Utils::Pulse pulse(float time, float scale) { return {.swell = time, .peak = scale, .settle = time}; }
}  // namespace

// The first page is already built when this returns, but the bubble has no parent yet. Whatever
// page 0 needs from the lobby therefore has to wait for a scheduled call.
TeaserBubble* TeaserBubble::createBubble() {
    TeaserBubble* bubble = engine::createAutoreleased<TeaserBubble>();
    if (bubble) bubble->setup();
    return bubble;
}

// Gives -1 for a level without a teaser, which isDue relies on to tell it from a level with one
// page, whose last index is 0.
int TeaserBubble::lastStepForLevel(int level) {
    for (const TeaserPages& pages : kTeaserPages) {
        if (pages.level == level) return pages.lastStep;
    }
    return -1;
}

void TeaserBubble::setup() {
    _lastStep = -1;
    _closable = false;
    _baseSize = Size(kBubbleShare.width * DISPLAY_WIDTH, kBubbleShare.height * DISPLAY_HEIGHT);
    setBubbleSize(_baseSize);
    _content = engine::Node::create();
    _content->setContentSize(_baseSize);
    // One layer above the label, so that pictures cover the text and not the other way round;
    // without a label, layer 2.
    addChild(_content, getLabel() ? getLabel()->getLocalZOrder() + 1 : 2, kContentName);
    _step = 0;
    // Read once and kept: the pages, the stored key and the level 3 ending in updateStep go by
    // this copy, so a level gained while the bubble is open does not switch its pages.
    _level = User::getLevel();
    _setMaxSteps();
    _setContentForStep();
    _closeAfter(kFirstCloseDelay);
}

void TeaserBubble::_setMaxSteps() { _lastStep = static_cast<signed char>(lastStepForLevel(_level)); }

// Shuts out taps for the given time, so that a page cannot be skipped by a quick second tap. Until
// enableClose runs, updateStep returns without doing anything.
void TeaserBubble::_closeAfter(float delay) {
    _closable = false;
    scheduleOnce([this](float) { enableClose(); }, delay, kCloseKey);
}

// Due means that the level has pages and its key has not been stored as true; a key that was not
// written yet counts as unseen.
bool TeaserBubble::isDue(int level) {
    return lastStepForLevel(level) >= 0 && !Storage::read(keyForLevel(level), false);
}

// Called after the page is built, so a caller has to drop the bubble when this gives false. In
// that case the storage stays untouched; otherwise the key shared with AvatarBubble is set to
// false.
bool TeaserBubble::checkActionNeeded() {
    if (!isDue(_level)) return false;
    Storage::write(AvatarBubble::kGoodGameKey, false);
    return true;
}

// Null until the bubble has been added to a lobby, and also under a parent of another type, so
// callers have to check it.
Lobby* TeaserBubble::_lobby() const { return dynamic_cast<Lobby*>(getParent()); }

// Gives back the bubble while it goes on, also when the tap came too early, and null once the last
// page is left. On level 2 the last index is 1: the first accepted tap shows page 1, the second
// raises _step to 2 and ends the teaser.
TeaserBubble* TeaserBubble::updateStep() {
    if (!_closable) return this;
    vn::SoundEngine::play(kStepSound, false, 1.f);
    ++_step;
    if (_step > _lastStep) {
        // The removal runs as an action and comes after this call, so further taps must be blocked
        // until then, or they would raise _step and end the teaser a second time.
        _closable = false;
        unschedule(kLaterKey);
        unschedule(kBurstKey);
        runAction(engine::RemoveSelf::create());
        // Written only after the last page: a teaser broken off halfway stays due and starts again
        // from page 0.
        Storage::write(keyForLevel(_level), true);
        // Page 0 of level 3 hid the shop's new icon; here it comes back.
        if (_level == 3) {
            if (Lobby* lobby = _lobby(); lobby && lobby->getNavi()) {
                if (engine::Node* icon = lobby->getNavi()->getShopNewIcon()) icon->setVisible(true);
            }
        }
        return nullptr;
    }
    _setContentForStep();
    _closeAfter(kStepCloseDelay);
    return this;
}

// --- page parts ---------------------------------------------------------------------

void TeaserBubble::_clearPage() {
    // Cancelled first, or a waiting build or the next burst would add its nodes to the page that
    // follows.
    unschedule(kLaterKey);
    unschedule(kBurstKey);
    _content->removeAllChildren();
    // _addNextIcon cut the text box to stay clear of the sign. The next page may have no sign, so
    // the full box comes back.
    if (_textBoxShortened) {
        if (engine::Label* label = getLabel()) label->setDimensions(_textBoxBeforeSign);
        _textBoxShortened = false;
    }
    // Has to come before the loop below: the panel carries kPageTag too, and once it is removed
    // its name could no longer tell that label, background and corner buttons need restoring.
    if (getChildByName(kPreviewName)) {
        // The trial-look panel goes: the bubble and the corner buttons come back.
        if (getLabel()) getLabel()->setVisible(true);
        if (getBackground()) getBackground()->setVisible(true);
        if (Lobby* lobby = _lobby()) lobby->toggleSocial(false);
    }
    while (engine::Node* node = getChildByTag(kPageTag)) node->removeFromParent();
}

void TeaserBubble::_text(const std::string& text, float scale) {
    if (engine::Label* label = getLabel()) {
        label->setString(text);
        label->setScale(scale);
    }
}

void TeaserBubble::_labelAt(float xShare, float yShare) {
    const Size size = getContentSize();
    if (engine::Label* label = getLabel()) label->setPosition(Vec2(xShare * size.width, yShare * size.height));
}

// Without a parent the picture goes into _content and leaves with it. With one it gets kPageTag,
// and _clearPage finds that tag only among the bubble's own children, so the parent has to be the
// bubble itself.
engine::Node* TeaserBubble::_picture(const std::string& file, float heightShare, const Vec2& position, int z,
                                     engine::Node* parent) {
    engine::Node* picture =
        Utils::createNodeWithSprite(file, Size(0.f, heightShare * getContentSize().height), Vec2::ANCHOR_MIDDLE);
    picture->setPosition(position);
    if (parent) {
        picture->setTag(kPageTag);
        parent->addChild(picture, z);
    } else {
        _content->addChild(picture, z);
    }
    return picture;
}

// The caller places and adds the label. Scale and colour are copied from the bubble's own label at
// this moment, so _text has to run first; on level 8 the extra lines therefore take over the scale
// of 0.625.
engine::Label* TeaserBubble::_extraLabel(const std::string& text, float fontSize, float boxShare) {
    const Size box = getContentSize() * boxShare;
    engine::Label* label = engine::Label::createWithTTF(text, GAME_FONT, fontSize, box, engine::TextHAlignment::CENTER,
                                                        engine::TextVAlignment::CENTER);
    if (engine::Label* own = getLabel()) {
        label->setScale(own->getScale());
        label->setColor(own->getColor());
    }
    return label;
}

// Measures from where the label stands now, so the label needs a sensible position beforehand;
// _setContentForStep centres it before a page is built.
void TeaserBubble::_addNextIcon() {
    const Size size = getContentSize();
    engine::Node* sign = Utils::createNodeWithSprite(kNextPicture, Size(0.f, kNextHeightShare * size.height),
                                                     Vec2::ANCHOR_MIDDLE);
    const Size own = sign->getContentSize();
    // In the bubble's lower right corner, below the text's last line (a width
    // and a height in from the corner it sat on the last word).
    sign->setPosition(Vec2(size.width - kNextCornerShare * own.width, kNextCornerShare * own.height));
    Utils::startPulse(sign, pulse(kNextPulseTime, kNextPulseScale));
    _content->addChild(sign, kNextZ, kNextIconName);
    // The text's box ends above the sign (centred where the text is), so that a long
    // text on a wide bubble shrinks rather than running under it.
    if (engine::Label* label = getLabel()) {
        const Size box = label->getDimensions();
        // The box is centred on the label, so its lower half may reach down to the sign's top, and
        // twice that distance is the allowed height. With a bubble 200 high, a sign 40 high sits
        // at 22 and ends at 42; a label at 100 gets 2 * (100 - 42) = 116.
        const float room = 2.f * (label->getPositionY() - (sign->getPositionY() + own.height / 2.f));
        if (room > 0.f && room < box.height) {
            // Only the first cut on a page saves the box. A second one would otherwise store the
            // shortened size as the one to restore.
            if (!_textBoxShortened) _textBoxBeforeSign = box;
            _textBoxShortened = true;
            label->setDimensions(box.width, room);
        }
    }
}

void TeaserBubble::_later(const std::function<void()>& build) {
    // One frame on, once the label has its size; a page changed meanwhile
    // keeps its own pictures.
    const int step = _step;
    scheduleOnce(
        [this, step, build](float) {
            if (_step == step) build();
        },
        0.f, kLaterKey);
}

// Shows the user's squirrel in trial clothes on a panel that fills the screen between the top and
// bottom bars. With setOther false the avatar keeps its own value for other. avatarDrop is a share
// of the panel's height below its middle: 0.3 puts the squirrel at 0.2 of the height.
void TeaserBubble::_showPreview(int body, int hat, int face, int other, bool setOther, float avatarDrop) {
    Lobby* lobby = _lobby();
    if (lobby) lobby->toggleSocial(true);
    const Navi* navi = lobby ? lobby->getNavi() : nullptr;
    const float top = navi ? navi->getTopHeight() : 0.f;
    const float bottom = navi ? navi->getBotHeight() : 0.f;
    const Size panelSize(DISPLAY_WIDTH, DISPLAY_HEIGHT - top - bottom);

    auto* panel = engine::Node::create();
    panel->setContentSize(panelSize);
    panel->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    panel->addChild(Utils::createNodeWithScale9(kPanelPicture, panelSize, kPanelInsets, Vec2::ANCHOR_BOTTOM_LEFT), 0,
                    "background");
    if (Avatar* avatar = Avatar::createUserAvatar()) {
        // The trial clothes go on this squirrel only.
        avatar->body = body;
        avatar->hat = hat;
        avatar->face = face;
        if (setOther) avatar->other = other;
        // Comes after the fields are set, so that the look is rebuilt from the trial values.
        avatar->reloadAvatar();
        avatar->setDefaultState();
        avatar->setPosition(Vec2(0.5f * panelSize.width, (0.5f - avatarDrop) * panelSize.height));
        panel->addChild(avatar, 1, "avatar");
    }
    // Centre on the screen between the bars, in the bubble's own space.
    const Vec2 centre = convertToNodeSpace(Vec2(0.5f * DISPLAY_WIDTH, bottom + 0.5f * panelSize.height));
    // Only the height is taken from the screen position; sideways the panel follows the bubble's
    // own middle.
    panel->setPosition(Vec2(0.5f * getContentSize().width, centre.y));
    panel->setScale(0.f);
    panel->runAction(engine::Sequence::create(engine::DelayTime::create(kPanelDelay),
                                              engine::ScaleTo::create(kPanelGrowTime, 1.f)));
    // The tag lets _clearPage remove the panel, while the name tells it that label, background and
    // corner buttons have to come back.
    panel->setTag(kPageTag);
    addChild(panel, kPanelZ, kPreviewName);
    if (getLabel()) getLabel()->setVisible(false);
    if (getBackground()) getBackground()->setVisible(false);
}

// --- pages -----------------------------------------------------------------------------

void TeaserBubble::_setContentForStep() {
    // Clears before anything is reset or built, because restoring the text box and removing old
    // nodes would otherwise hit the new page.
    _clearPage();
    if (engine::Label* label = getLabel()) {
        label->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
        label->setHorizontalAlignment(engine::TextHAlignment::CENTER);
        label->setScale(1.f);
        label->setVisible(true);
    }
    // Undoes a shift left by the page before, and gives _addNextIcon the position it measures
    // from.
    _labelAt(0.5f, 0.5f);
    const Size size = getContentSize();
    const float w = size.width;
    const float h = size.height;
    if (const PlainPage* page = findPlainPage(_level, _step)) {
        // The sign comes before _labelAt, so the box is cut for a centred label. On a raised page
        // it turns out lower than the space would allow, but stays clear of the sign.
        if (page->next) _addNextIcon();
        _text(page->text, page->textScale);
        _labelAt(0.5f, page->labelY);
        if (page->pictures.front().file) {
            _later([this, page, w, h] {
                for (const PagePicture& picture : page->pictures) {
                    if (picture.file) _picture(picture.file, picture.heightShare, Vec2(picture.x * w, picture.y * h));
                }
            });
        }
        return;
    }
    switch (_level) {
        case 2: _pageLevel2(); break;
        case 3: _pageLevel3(); break;
        case 4:
            _text("Fordere andere Hörnchen im Pfoten-Duell heraus!", 0.9f);
            _labelAt(0.5f, 0.7f);
            {
                // Created at zero and moved afterwards, as the place depends on the picture's own
                // size: a centre at 0.75 of its height leaves a quarter of that height free below
                // it.
                engine::Node* duel = _picture(kDuelPicture, 0.4f, Vec2::ZERO);
                duel->setPosition(Vec2(0.5f * w, 0.75f * duel->getContentSize().height));
            }
            // The first page is built before the lobby adopts the bubble: the
            // lobby is looked up when the pulse starts.
            scheduleOnce(
                [this](float) {
                    Lobby* lobby = _lobby();
                    if (!lobby) return;
                    lobby->setButtonWobble(false);
                    if (engine::Node* button = lobby->getChildByName(kDuelButtonName)) {
                        Utils::startPulse(button, pulse(kDuelPulseTime, kDuelPulseScale));
                    }
                },
                kDuelWobbleDelay, kDuelWobbleKey);
            break;
        case 5: _pageLevel5(); break;
        case 6: _pageLevel6(); break;
        case 7: _pageLevel7(); break;
        case 8: _pageLevel8(); break;
        case 9: _pageLevel9(); break;
        case 10: {
            _text("Wissen ist Macht!\nOb deine Freunde auch so weit kommen?");
            engine::Node* share = _picture(kSharePicture, 0.33f, Vec2::ZERO, kNextZ);
            const Size own = share->getContentSize();
            // The centre lies 0.8 of the picture's width in from the right edge, which leaves 0.3
            // of its width free beside it.
            share->setPosition(Vec2(w - 0.8f * own.width, 0.75f * own.height));
            share->setName(kNextIconName);
            Utils::startPulse(share, pulse(kSharePulseTime, kDuelPulseScale));
            break;
        }
        case 11: _pageLevel11(); break;
        case 14: _pageLevel14(); break;
        case 25:
            // Stands for page 2 without checking the step, since pages 0, 1 and 3 of this level
            // come from the table.
            _showPreview(Avatar::kNoItem, 6, 10, Avatar::kNoItem, true, 0.3f);
            break;
        default: break;
    }
}

void TeaserBubble::_pageLevel2() {
    const Size size = getContentSize();
    if (_step == 0) {
        ExpBar* bar = ExpBar::create();
        if (!bar) return;
        // Hidden rather than removed: the bar lays its background out on every scale.
        if (engine::Node* background = bar->getChildByName("_backgroundSprite")) background->setVisible(false);
        // The bar shows progress within the level, so the points of the levels before are taken
        // off both numbers. If the thresholds were 100 and 250 and the player had 130, it would
        // show 30 of 150.
        const int below = User::getXPForLevel(_level - 1);
        bar->setXp(static_cast<float>(User::getXP() - below), static_cast<float>(User::getXPForLevel(_level) - below),
                   _level);
        const float width = bar->getContentSize().width;
        // Brings the bar to nine tenths of the content's width; a bar without a width keeps its
        // scale, as the division would fail.
        if (width > 0.f) bar->setScale(0.9f * _content->getContentSize().width / width);
        const Size barSize = bar->getContentSize();
        const Vec2 at(0.5f * size.width - 0.5f * barSize.width, 0.25f * size.height - 0.5f * barSize.height);
        bar->setPosition(at);
        _content->addChild(bar, 1, "teaserBar");
        _text("Die Nuss-Leiste verrät dir, was das nächste Level bringt!", 0.8f);
        if (engine::Label* label = getLabel()) {
            const float own = label->getContentSize().height * label->getScaleY();
            label->setPositionY(at.y + 0.55f * barSize.height + 0.4f * own);
        }
    }
}

void TeaserBubble::_pageLevel3() {
    const Size size = getContentSize();
    switch (_step) {
        case 0:
            scheduleOnce(
                [this](float) {
                    Lobby* lobby = _lobby();
                    if (engine::Node* icon = lobby && lobby->getNavi() ? lobby->getNavi()->getShopNewIcon() : nullptr)
                        icon->setVisible(false);
                },
                kHideNewDelay, kHideNewKey);
            _addNextIcon();
            _text("Lass uns das neue Outfit aus dem Shop doch gleich mal ausprobieren.");
            break;
        // other stays as the player has it, since setOther is false; the Avatar::kNoItem passed
        // for it is not used.
        case 1: _showPreview(11, 0, 7, Avatar::kNoItem, false, 0.25f); break;
        default: {
            _text("So eine Brille wäre toll.\nDie wünsch ich mir!");
            engine::Node* shop = _picture(kNewShopPicture, 0.4f, Vec2::ZERO);
            const Size own = shop->getContentSize();
            shop->setPosition(Vec2(size.width - 0.5f * own.width, 0.5f * own.height));
            break;
        }
    }
}

void TeaserBubble::_pageLevel5() {
    const Size size = getContentSize();
    const float w = size.width;
    const float h = size.height;
    if (_step == 0) {
        _addNextIcon();
        _text("Du willst Extra - \nfür richtige Antworten?!");
        // The nut fills the gap the text leaves after "Extra -". Its offset counts in font sizes,
        // so at size 20 it sits 170 right of the middle; a changed text or line break needs a new
        // factor.
        _picture(kNutPicture, 0.3f, Vec2(0.5f * w + 8.5f * getFontSize(), 0.625f * h));
        return;
    }
    if (getLabel()) getLabel()->setVisible(false);
    const float c = 0.5f * h;
    // c is half the height, so this comes to 0.5: item and bonus take half the bubble's height,
    // the arrow 0.375.
    const float share = c / h;
    _picture("items/item_19.png", share, Vec2(0.3f * w, c));
    _picture(kArrowPicture, 0.75f * share, Vec2(0.5f * w, c));
    engine::Node* bonus = _picture(kClothBonusPicture, share, Vec2(0.7f * w, c));
    const Size own = bonus->getContentSize();
    // Centred on the bonus picture's upper right corner, and on layer 2 so that it lies over it.
    _picture(kNewShopPicture, share, bonus->getPosition() + Vec2(0.5f * own.width, 0.5f * own.height), 2);
}

void TeaserBubble::_pageLevel6() {
    const Size size = getContentSize();
    const float w = size.width;
    const float h = size.height;
    // Moves the label after the text is set and leaves the right side to the shop picture at 0.85
    // of the width. Both changes are undone by the reset in _setContentForStep.
    const auto leftText = [this, w](const std::string& text) {
        _text(text);
        if (engine::Label* label = getLabel()) {
            label->setHorizontalAlignment(engine::TextHAlignment::LEFT);
            label->setPositionX(0.55f * w);
        }
    };
    switch (_step) {
        case 0:
            _addNextIcon();
            leftText("Vodirov Odurizer \ntragen schlaue \nKleidung!");
            _later([this, w, h] { _picture(kShopHomePicture, 0.7f, Vec2(0.85f * w, 0.65f * h)); });
            break;
        // Reached for page 2; page 1 is found in the table before this method is called.
        default:
            leftText("Schau doch mal\nim Shop vorbei!");
            _later([this, w, h] { _picture(kShopHomePicture, 0.7f, Vec2(0.85f * w, 0.5f * h)); });
            break;
    }
}

void TeaserBubble::_pageLevel7() {
    const Size size = getContentSize();
    const float w = size.width;
    const float h = size.height;
    switch (_step) {
        case 0: {
            _addNextIcon();
            _text("Es gibt 3 Arten von Patches:");
            _labelAt(0.5f, 0.7f);
            engine::Node* combo = _picture("icons/combo_bonus.png", 0.325f, Vec2(0.5f * w, 0.25f * h));
            // The middle picture's width sets the distance for both neighbours. At 100 wide they
            // sit 110 to the left and right, which leaves a gap of 10 between pictures of equal
            // width.
            const float step = 1.1f * combo->getContentSize().width;
            _picture(kClothBonusPicture, 0.325f, combo->getPosition() - Vec2(step, 0.f));
            _picture("icons/berry_bonus.png", 0.325f, combo->getPosition() + Vec2(step, 0.f));
            break;
        }
        case 1:
            _addNextIcon();
            _text("Kleidung,\nHagebutten-Glück und\n richtige Antworten geben\ndir Extra -");
            _picture(kNutPicture, 0.275f, Vec2(0.5f * w + 5.75f * getFontSize(), 0.2f * h));
            break;
        default: break;
    }
}

void TeaserBubble::_pageLevel8() {
    const Size size = getContentSize();
    const float w = size.width;
    const float h = size.height;
    _addNextIcon();
    _text("Psst, soll ich dir ein Geheimnis verraten?!", 0.625f);
    _labelAt(0.5f, 0.85f);
    _later([this, w, h] {
        // The font size follows the bubble's width and is then scaled like the main text: at a
        // width of 550 it is 50, drawn at 0.625 of that.
        engine::Label* hat = _extraLabel("Ab Stufe 9 ist diese\nhippe Mütze verfügbar!", w / 11.f, 0.8f);
        hat->setPosition(Vec2(0.35f * w, 0.575f * h));
        _content->addChild(hat, 1);
        _picture("items/item_1.png", 0.325f, Vec2(0.775f * w, 0.575f * h));
        engine::Label* sport = _extraLabel("Sie schaltet die Kategorie\n'Sport' frei.", w / 11.f, 0.9f);
        sport->setPosition(Vec2(0.575f * w, 0.225f * h));
        _content->addChild(sport, 1);
        _picture("categorys/1.png", 0.325f, Vec2(0.175f * w, 0.225f * h));
    });
}

void TeaserBubble::_pageLevel9() {
    const float w = getContentSize().width;
    _text("Spiel weiter und schalte spannende Kategorien frei!", 0.7f);
    float iconsTop = 0.f;
    for (int i = 0; i < 8; ++i) {
        // These icons hang on the bubble itself, tagged for _clearPage. The falling layer puts an
        // earlier icon over a later one where they overlap.
        engine::Node* category = _picture("categorys/" + std::to_string(i) + ".png", 0.45f, Vec2::ZERO, 20 - i, this);
        const Size own = category->getContentSize();
        // Whole division groups the icons in pairs, the even one going right and the odd one left:
        // 4 and 5 stand 1.1 icon widths to either side of the middle.
        const float offset = static_cast<float>(i / 2) * 0.55f * own.width;
        category->setPosition(Vec2(0.5f * w + (i % 2 == 0 ? offset : -offset), 0.7f * own.height));
        iconsTop = std::max(iconsTop, category->getPositionY() + 0.5f * own.height);
    }
    // At 0.75 of the bubble, or higher when the text's lower line would reach
    // the fan of icons; on a low bubble (a squarer screen) the text gets
    // smaller to fit between the icons and the bubble's top.
    const float h = getContentSize().height;
    float labelY = 0.75f * h;
    if (engine::Label* label = getLabel()) {
        // Example with a bubble 200 high and icons that end at 110: the text may reach 190 and
        // keeps 4 off the icons, so 76 remain. A text 95 high is then scaled by 0.8.
        const float room = kTextRoomTop * h - iconsTop - kTextAboveIcons * h;
        const float textHeight = label->getTextBlockRect().size.height * label->getScaleY();
        if (textHeight > room && room > 0.f) label->setScale(label->getScaleX() * room / textHeight);
        // Measured anew, because the line above may have changed the scale. In the example half
        // the text is 38, so the label moves from 150 to 110 + 38 + 4 = 152 and its top meets the
        // limit of 190.
        const float textHalf = 0.5f * label->getTextBlockRect().size.height * label->getScaleY();
        labelY = std::max(labelY, iconsTop + textHalf + kTextAboveIcons * h);
    }
    _labelAt(0.5f, labelY / h);
}

void TeaserBubble::_pageLevel11() {
    const Size size = getContentSize();
    const float w = size.width;
    const float h = size.height;
    if (_step == 0) {
        _addNextIcon();
        _text("Weitblick gibt dir\nab sofort Extra - \npro richtige Antwort\nauf        - Fragen");
        // The gaps in the text shrink with the label, so the offsets below have to use the scaled
        // font size.
        const float font = getFontSize() * (getLabel() ? getLabel()->getScale() : 1.f);
        engine::Node* nut = _picture(kNutPicture, 0.325f, Vec2::ZERO);
        // Half the nut's width is added so that its left edge, not its centre, sits at the gap;
        // the category picture below does the same with its right edge.
        nut->setPosition(Vec2(0.5f * w + 0.5f * nut->getContentSize().width + 6.75f * font, 0.6f * h));
        engine::Node* category = _picture("categorys/1.png", 0.3f, Vec2::ZERO);
        category->setPosition(Vec2(0.5f * w - 0.5f * category->getContentSize().width - 0.5f * font, 0.2f * h));
    }
}

void TeaserBubble::_pageLevel14() {
    if (_step == 0) {
        const Size tall(_baseSize.width, kCatHeightFactor * _baseSize.height);
        // The tiles need more height than other pages. The content has to take the same size, or
        // shares of the bubble and of the content would no longer meet at the same point.
        setBubbleSize(tall);
        _content->setContentSize(tall);
        _labelAt(0.5f, 0.5f);
        _text("");
        const float w = tall.width;
        const float h = tall.height;
        engine::Label* title = _extraLabel("Flauschig, faul und clever?!", 2.f * getFontSize(), 0.9f);
        title->setScale(0.9f);
        title->setPosition(Vec2(0.5f * w, 0.825f * h));
        _content->addChild(title, 5, "title");
        const Size tile(0.45f * w, 0.3f * h);
        // The four tiles meet at this point. At 0.45 by 0.3 of the bubble they cover 0.05 to 0.95
        // of its width and 0.05 to 0.65 of its height, which leaves the top for the title.
        const Vec2 middle(0.5f * w, 0.35f * h);
        for (int i = 1; i <= 4; ++i) {
            engine::Node* look = Utils::createNodeWithScale9(kTilePicture, tile, kTileInsets, Vec2::ANCHOR_MIDDLE);
            engine::Node* icon = Utils::createNodeWithSprite("icons/Cat_000" + std::to_string(i) + ".png",
                                                             Size(0.f, kTileIconShare * tile.height), Vec2::ANCHOR_MIDDLE);
            icon->setPosition(Vec2(0.5f * tile.width, 0.5f * tile.height));
            look->addChild(icon, 1);
            Button::PressBehaviour press;
            press.type = Button::PRESS_SCALE;
            press.duration = kTilePressTime;
            press.pressedScale = kTilePressScale;
            // The choice makes no difference: whichever tile is pressed leads to the next page,
            // and presses before _closable is set are ignored as usual.
            Button* button = Button::create([this] { updateStep(); }, look, press, kTileTouchPriority);
            if (!button) continue;
            // Odd tiles go left and even ones right, 1 and 2 into the lower row and 3 and 4 into
            // the upper one.
            const float dx = (i % 2 == 1 ? -0.5f : 0.5f) * tile.width;
            const float dy = (i <= 2 ? -0.5f : 0.5f) * tile.height;
            button->setPosition(middle + Vec2(dx, dy));
            _content->addChild(button, i, "tile" + std::to_string(i));
        }
        return;
    }
    const Size size = getContentSize();
    const float w = size.width;
    const float h = size.height;
    if (Lobby* lobby = _lobby()) {
        if (engine::Node* fader = lobby->getChildByName(kTeaserFaderName)) {
            fader->runAction(
                engine::Sequence::create(engine::FadeOut::create(kFaderOutTime), engine::RemoveSelf::create()));
        }
    }
    if (getBackground()) getBackground()->setVisible(false);
    engine::Node* frame = Utils::createNodeWithScale9(kRightTilePicture, size, kTileInsets, Vec2::ANCHOR_BOTTOM_LEFT);
    // The frame stands in for the hidden background. It is not part of _content, so it needs the
    // tag to be removed with the page.
    frame->setTag(kPageTag);
    addChild(frame, -1, "rightFrame");
    _text("");
    engine::Label* cats = _extraLabel("KATZEN!", w / 11.f, 0.8f);
    cats->setPosition(Vec2(0.5f * w, 0.825f * h));
    _content->addChild(cats, 4, "cats");
    engine::Label* from = _extraLabel("Verfügbar ab Stufe 15!", w / 11.f, 0.8f);
    from->setScale(0.8f * from->getScale());
    from->setPosition(Vec2(0.5f * w, 0.2f * h));
    _content->addChild(from, 4, "from");
    const Vec2 itemAt(0.5f * w, 0.525f * h);
    _picture("items/item_13.png", 0.45f, itemAt, 3);
    // Repeats until the key is cancelled in updateStep or _clearPage. itemAt is copied, and it
    // fits both the picture in _content and the bursts in the bubble because the content lies at
    // the bubble's origin.
    schedule(
        [this, itemAt](float) {
            FeedbackEffect* burst = FeedbackEffect::create();
            if (!burst) return;
            const float width = burst->getContentSize().width;
            // Spreads the burst over the full display width; the check keeps a burst without a
            // width from dividing by zero.
            if (width > 0.f) burst->setScale(DISPLAY_WIDTH / width);
            burst->setRotation(static_cast<float>(engine::Random::randomInt(0, 359)));
            burst->setPosition(itemAt);
            burst->setTag(kPageTag);
            // One layer below the content, so that the item and the words stay in front of the
            // burst.
            addChild(burst, _content->getLocalZOrder() - 1);
            burst->setType(FeedbackEffect::FeedbackType::CATEGORY_ICONS);
        },
        kBurstInterval, kBurstKey);
}

// --- the lobby's entry bubbles ------------------------------------------------------

void TeaserBubble::installLobbyHooks() {
    // Starts from the hooks already set and replaces six of them, so that others installed before
    // keep working.
    Lobby::Hooks hooks = Lobby::getHooks();
    hooks.teaserDue = [] { return isDue(User::getLevel()); };
    hooks.makeTeaser = []() -> Speechbubble* {
        TeaserBubble* teaser = createBubble();
        // The bubble is built before it is checked. One that is not due is autoreleased and goes
        // away without having been added to the lobby.
        return teaser && teaser->checkActionNeeded() ? teaser : nullptr;
    };
    hooks.teaserStep = [](Speechbubble* bubble) {
        auto* teaser = dynamic_cast<TeaserBubble*>(bubble);
        return teaser ? teaser->getCurrentStep() : 0;
    };
    hooks.advanceTeaser = [](Speechbubble* bubble) {
        auto* teaser = dynamic_cast<TeaserBubble*>(bubble);
        // True as long as the bubble stays, also when the tap was ignored; false when the last
        // page was left or the bubble is not a teaser.
        return teaser && teaser->updateStep() != nullptr;
    };
    hooks.commentDue = [] { return AvatarBubble::isDue(); };
    hooks.makeComment = []() -> Speechbubble* {
        AvatarBubble* comment = AvatarBubble::createBubble();
        if (!comment || !comment->checkActionNeeded()) return nullptr;
        // Filled only after the check, so a comment that is turned down is not set up for nothing.
        comment->setInformations();
        return comment;
    };
    Lobby::setHooks(hooks);
}
