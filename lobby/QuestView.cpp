/*
 * Builds and runs the scrolling quest list, which starts parked left of the screen and slides in
 * and out. The first time the view enters a scene it measures the room between the navigation
 * bars, then makes the scroller, the shared detail dialog and the rows, in that order, because
 * adding a row consults both of the others. Rows are rebuilt from the quest data and never updated
 * in place, apart from the "new" sign, which goes when a quest is opened. A flag for being on
 * screen decides whether new rows start locked and whether closing the dialog may unlock
 * scrolling. In the lobby, each rebuild also schedules showing or hiding the sign on the quest
 * button, depending on whether a quest waits to be claimed.
 */
#include "lobby/QuestView.h"

#include <algorithm>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/ScrollLayer.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Lobby.h"
#include "lobby/QuestDetails.h"
#include "lobby/Quests.h"

using engine::Color4B;
using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

constexpr int kScrollerZ = 10;
constexpr int kDetailsZ = 100;
constexpr const char* kRowPicture = "shop/List_BG.png";
constexpr const char* kNewSign = "shop/newbatch.png";
constexpr const char* kDoneSign = "icons/new_yellow.png";
constexpr const char* kDoneTag = "mp/icon_success.png";
constexpr const char* kLockedPicture = "icons/Locked.png";
constexpr const char* kCheckboxPicture = "icons/checkbox_bg.png";
constexpr const char* kCheckedPicture = "icons/checkbox_checked.png";

// Row layout, in shares of the row's width W and height H.
constexpr float kTitleFontDivisor = 15.f;  // of W
constexpr float kTitleWidthShare = 0.7f;   // of W
constexpr float kTitleXShare = 0.05f;      // of W
constexpr float kTitleYShare = 0.925f;     // of H
constexpr float kFinishedTitleYShare = 0.675f;
constexpr float kTitleTopMarginShare = 0.05f;  // room kept above the title, of H
constexpr float kBoxWidthShare = 0.3f;     // of W
constexpr float kBoxHeightShare = 0.4f;    // of H
// Both offsets use H, so the first box has equal left and bottom margins. With H = 200 it starts
// at (40, 40) and, being 0.4 H high, ends at 120, below the title.
constexpr float kBoxInsetShare = 0.2f;     // of H, both ways
// The gap between the boxes is 0.5 W - 0.3 W = 0.2 W and must hold the first checkbox, which
// reaches 1.3 of its own width past its box. With W = 1000, H = 200 and a checkbox 80 wide, that
// is 104 of the 200 available. A taller row picture or a wider box eats into this reserve.
constexpr float kSecondBoxXShare = 0.5f;   // of W, added to the first box's x
constexpr float kBoxIconShare = 0.95f;     // of the box height
constexpr float kBoxIconXShare = 0.33f;    // back from the box's right end, of its width
constexpr float kAmountXShare = 0.33f;     // of the box width
constexpr float kAmountYShare = 0.45f;     // of the box height
constexpr float kAmountFontDivisor = 5.f;  // of the box width
constexpr float kCheckboxWidthShare = 0.4f;   // of H
constexpr float kCheckboxHeightShare = 0.5f;  // of H
constexpr float kCheckboxXShare = 0.8f;       // right of the box, of its own width
// The corner signs stay small enough to leave the second box's checkbox visible.
constexpr float kSignShare = 0.45f;           // of H
constexpr float kSignInsetShare = 0.6f;       // of its own size
constexpr float kDoneTagShare = 0.77f;        // of H
constexpr float kDoneTagXShare = 0.8f;        // of its own width
constexpr float kLockShare = 0.7f;            // of H
constexpr float kLockLeftShare = 0.1f;        // of W
constexpr float kLockRightShare = 0.9f;
constexpr float kLockYShare = 0.55f;          // of H
// A finished quest's row waits to be claimed.
constexpr Utils::Pulse kClaimPulse{.swell = 0.65f, .peak = 0.95f, .settle = 0.65f};
constexpr float kLockGapShare = 0.3f;         // of the lock's width, between lock and text
// Within a row the order is box, lock, title, icon and amount, checkbox, tick (checkbox + 1),
// sign. A new layer between checkbox and sign would collide with the tick's 19.
constexpr int kBoxZ = 10;
constexpr int kBoxContentZ = 15;
constexpr int kCheckboxZ = 18;
constexpr int kTitleZ = 12;
constexpr int kSignZ = 20;
constexpr int kLockZ = 11;

const Color4B kBoxColor(242, 231, 226, 255);
const Button::PressBehaviour kLobbyRowPress{Button::PRESS_SCALE, 0.1f, 0.9f, nullptr};
const Button::PressBehaviour kShopRowPress{Button::PRESS_NONE, 0.1f, 0.9f, nullptr};

// The position is the picture's centre. If the picture can't be made, nothing is added and null is
// returned; the row is then simply shown without it.
Node* addPicture(Node* parent, const std::string& file, const Size& box, const Vec2& position, int z,
                 const std::string& name) {
    Node* picture = Utils::createNodeWithSprite(file, box, Vec2::ANCHOR_MIDDLE);
    if (!picture) return nullptr;
    picture->setPosition(position);
    parent->addChild(picture, z, name);
    return picture;
}

}  // namespace

QuestView* QuestView::create() { return engine::createAutoreleased<QuestView>(); }

bool QuestView::init() {
    if (!Node::init()) return false;
    _isActive = false;
    return true;
}

// Prefers the bar in the node's own scene and falls back to the global one, also when the node is
// null or not in a scene yet. The caller still checks the result for null.
Navi* QuestView::findNavi(const Node* inside) {
    engine::Scene* scene = inside ? inside->getScene() : nullptr;
    if (scene) {
        if (Navi* navi = scene->getChildByName<Navi>(Navi::kNaviName)) return navi;
    }
    return Navi::getNavi();
}

// The list is built here and not in init because it needs the scene, both to find the navigation
// bars and to tell whether it is the lobby. Entering again keeps the existing scroller and rows.
void QuestView::onEnter() {
    Node::onEnter();
    if (!_scroller) _initScroller();
}

void QuestView::_initScroller() {
    Navi* navi = findNavi(this);
    const float top = navi ? navi->getTopHeight() : 0.f;
    const float bottom = navi ? navi->getBotHeight() : 0.f;
    // Clamped so that bars taller than the display give an empty view instead of a negative
    // height. With a display height of 1000 and bars of 100 and 80 the view is 820 high and its
    // centre lies at 80 + 410 = 490.
    const Size size(DISPLAY_WIDTH, std::max(0.f, DISPLAY_HEIGHT - top - bottom));
    setContentSize(size);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // The anchor is the middle, so this x puts the whole view just left of x = 0. slideIn adds one
    // display width, which brings the centre to half the width.
    setPosition(-0.5f * DISPLAY_WIDTH, bottom + size.height / 2.f);

    _scroller = ScrollLayer::create(kScrollerTouchPriority);
    if (!_scroller) return;
    _scroller->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    _scroller->setInitialPosition(0.f, 0.f);
    // Matches _isActive being false at the start; slideIn releases it.
    _scroller->lock();
    _scroller->setOnStartScrollCallback([this] {
        // A drag is no tap: the row under the finger must not open its quest.
        Utils::traverseNodeDescendants(
            _scroller,
            [](Node* node) {
                if (auto* button = dynamic_cast<Button*>(node)) button->forceRelease();
            },
            false, true);
    });

    _details = QuestDetails::create();
    if (_details) {
        _details->setDialogSize(size);
        _details->setPosition(size.width / 2.f, size.height / 2.f);
        _details->setVisible(false);
        addChild(_details, kDetailsZ, kDetailsName);
    }
    addChild(_scroller, kScrollerZ, kScrollerName);
    _createQuestList();
}

// Places a row by multiplying its own height by its index, so all rows must have the same height.
// In a view 800 high with rows of 100, index 0 is centred at 750 and index 2 at 550; rows further
// down get a negative y and are reached by scrolling.
void QuestView::_addRow(Button* row, int index) {
    if (!row) return;
    const Size& viewSize = getContentSize();
    const float rowHeight = row->getContentSize().height;
    row->setPosition(viewSize.width / 2.f,
                     viewSize.height - 0.5f * rowHeight - static_cast<float>(index) * rowHeight);
    // Rows made while the list is parked or the dialog is open must not take
    // touches the old rows would have refused.
    if (!_isActive) row->lock(kScreenLockId);
    if (_details && _details->isOpen()) row->lock(_details->getLockId());
    // The tag is passed on because getRow finds a row by it. The index as z order draws each row
    // over the one above it.
    _scroller->addChild(row, index, row->getTag());
}

// Orders the rows as new quests, other unfinished quests, the preview, then finished ones; within
// a group the order of the player's list is kept. Expects an empty scroller, since it only adds
// rows.
void QuestView::_createQuestList() {
    if (!_scroller) return;
    const std::vector<int> ids = Quests::getPlayerQuestList();
    std::vector<int> order;
    for (int id : ids) {
        if (Quests::isNew(id) && !Quests::isFinished(id)) order.push_back(id);
    }
    for (int id : ids) {
        if (!Quests::isNew(id) && !Quests::isFinished(id)) order.push_back(id);
    }
    const Lobby* lobby = dynamic_cast<const Lobby*>(getScene());
    const bool tutorial = lobby && lobby->isQuestTutActive();
    // The preview promises the quest of the next level: only while there is one.
    const bool preview = !tutorial && User::getLevel() < Quests::kQuestCount;
    // Taken before the finished quests are appended, so it marks the border between the two
    // groups.
    const size_t previewIndex = order.size();
    for (int id : ids) {
        if (Quests::isFinished(id)) order.push_back(id);
    }

    int index = 0;
    float rowHeight = 0.f;
    // Runs one step past the last quest so that the preview also appears when no quest is
    // finished. With two open quests and none finished, previewIndex is 2, and the step i = 2 adds
    // the preview before the break.
    for (size_t i = 0; i <= order.size(); ++i) {
        if (i == previewIndex && preview) {
            Button* row = _createPreview();
            if (row) {
                rowHeight = std::max(rowHeight, row->getContentSize().height);
                _addRow(row, index++);
            }
        }
        if (i == order.size()) break;
        Button* row = _createEntryForQuest(order[i]);
        // index counts only rows that were really made, so a failed row leaves no gap in the list.
        if (!row) continue;
        rowHeight = std::max(rowHeight, row->getContentSize().height);
        _addRow(row, index++);
    }
    const float listHeight = static_cast<float>(index) * rowHeight;
    // Only the part that doesn't fit can be scrolled: 12 rows of 100 in a view of 800 give 400. A
    // list that fits gives 0.
    _scroller->setScrollableHeight(std::max(0.f, listHeight - getContentSize().height));

    // Must come after the loop: a complete, unclaimed quest schedules the showing under
    // kLobbyMarkerKey while its row is made. If that key isn't pending now, no such row exists and
    // the sign is cleared.
    if (!isScheduled(kLobbyMarkerKey)) {
        scheduleOnce([this](float) { _showLobbyMarker(false); }, kMarkerDelay, kClearMarkerKey);
    }
}

// Returns null if the background or the button can't be made; a missing label or picture only
// leaves its place empty. All positions derive from W and H, which are read back from the
// background because only its width is requested.
Button* QuestView::_createEntryForQuest(int id) {
    Node* content = Utils::createNodeWithSprite(kRowPicture, Size(DISPLAY_WIDTH, 0.f), Vec2::ANCHOR_MIDDLE);
    if (!content) return nullptr;
    const float W = content->getContentSize().width;
    const float H = content->getContentSize().height;
    const bool finished = Quests::isFinished(id);
    const bool complete = Quests::isComplete(id);
    const Quests::Requirements requirements = Quests::getRequirements(id);

    engine::Label* title = Utils::createLabel(Quests::getQuestTitle(id), W / kTitleFontDivisor);
    if (title) {
        title->setAnchorPoint(Vec2::ANCHOR_MIDDLE_LEFT);
        const float width = title->getContentSize().width;
        // Shrinks long titles only. With W = 1000 the limit is 700, so a title 875 wide gets scale
        // 0.8. This has to happen before halfHeight is computed, which uses the scale.
        if (width > kTitleWidthShare * W) title->setScale(kTitleWidthShare * W / width);
        // On flat rows the title would poke out over the row's top edge.
        const float halfHeight = 0.5f * title->getContentSize().height * title->getScaleY();
        // The y is the title's centre. With H = 200 and a half height of 25 the usual 185 would
        // end at 210, above the row; the limit of 190 - 25 = 165 wins. Finished rows have no
        // visible boxes, so their title sits lower.
        const float y = finished ? kFinishedTitleYShare * H
                                 : std::min(kTitleYShare * H, (1.f - kTitleTopMarginShare) * H - halfHeight);
        title->setPosition(kTitleXShare * W, y);
        content->addChild(title, kTitleZ, "title");
    }

    const Size boxSize(kBoxWidthShare * W, kBoxHeightShare * H);
    const float boxY = kBoxInsetShare * H;
    const float boxX[2] = {kBoxInsetShare * H, kBoxInsetShare * H + kSecondBoxXShare * W};
    for (int k = 0; k < 2; ++k) {
        engine::LayerColor* box = engine::LayerColor::create(kBoxColor, boxSize.width, boxSize.height);
        if (!box) continue;
        box->setPosition(boxX[k], boxY);
        // Both boxes are always made; one without a requirement, or in a finished row, is just
        // hidden.
        box->setVisible(!finished && static_cast<int>(requirements.size()) > k);
        content->addChild(box, kBoxZ, "box" + std::to_string(k));
    }

    if (!finished) {
        int k = 0;
        for (const auto& [counter, amount] : requirements) {
            // The row has room for two requirements; further ones are not shown.
            if (k > 1) break;
            const float left = boxX[k];
            const float iconSide = kBoxIconShare * boxSize.height;
            addPicture(content, Quests::getRequirementIcon(counter, amount), Size(iconSide, iconSide),
                       Vec2(left + boxSize.width - kBoxIconXShare * boxSize.width, boxY + 0.5f * boxSize.height),
                       kBoxContentZ, "icon" + std::to_string(k));
            // For the two item counters the amount is no count to display: the label reads "1x",
            // while the amount still goes to the icon lookup above.
            const bool item = counter == Quests::ITEM || counter == Quests::ITEM_2;
            const float amountY = boxY + kAmountYShare * boxSize.height;
            if (engine::Label* label = Utils::createLabel((item ? "1" : std::to_string(amount)) + "x",
                                                          boxSize.width / kAmountFontDivisor)) {
                label->setPosition(left + kAmountXShare * boxSize.width, amountY);
                content->addChild(label, kBoxContentZ, "amount" + std::to_string(k));
            }
            const Size checkSize(kCheckboxWidthShare * H, kCheckboxHeightShare * H);
            Node* checkbox = Utils::createNodeWithSprite(kCheckboxPicture, checkSize, Vec2::ANCHOR_MIDDLE);
            if (checkbox) {
                // Uses the checkbox's real width, not the requested one. The centre lies 0.8 of
                // that width right of the box, which leaves a gap of 0.3: for a width of 80, the
                // centre is 64 away and the left edge 24.
                const Vec2 at(left + boxSize.width + kCheckboxXShare * checkbox->getContentSize().width, amountY);
                checkbox->setPosition(at);
                content->addChild(checkbox, kCheckboxZ, "checkbox" + std::to_string(k));
                if (Quests::isRequirementMet(id, counter)) {
                    addPicture(content, kCheckedPicture, checkSize, at, kCheckboxZ + 1, "checked" + std::to_string(k));
                }
            }
            ++k;
        }
    }

    const float signSide = kSignShare * H;
    auto addSign = [&](const char* file, const char* name) {
        Node* sign = Utils::createNodeWithSprite(file, Size(signSide, signSide), Vec2::ANCHOR_MIDDLE);
        if (!sign) return;
        const Size& s = sign->getContentSize();
        // The centre is 0.6 of the sign's size from the top right corner, leaving a margin of a
        // tenth. The new sign and the done sign share this spot, so their conditions below must
        // exclude each other.
        sign->setPosition(W - kSignInsetShare * s.width, H - kSignInsetShare * s.height);
        content->addChild(sign, kSignZ, name);
    };
    if (!finished && !complete && Quests::isNew(id)) addSign(kNewSign, "newBatch");
    if (!finished && complete) {
        addSign(kDoneSign, kDoneSignName);
        // Several complete quests need only one pending callback. _createQuestList also reads this
        // key to decide against clearing the sign.
        if (!isScheduled(kLobbyMarkerKey)) {
            scheduleOnce([this](float) { _showLobbyMarker(true); }, kMarkerDelay, kLobbyMarkerKey);
        }
    }
    if (finished) {
        const float side = kDoneTagShare * H;
        if (Node* tag = Utils::createNodeWithSprite(kDoneTag, Size(side, side), Vec2::ANCHOR_MIDDLE)) {
            tag->setPosition(W - kDoneTagXShare * tag->getContentSize().width, 0.5f * H);
            content->addChild(tag, kSignZ, "doneTag");
        }
    }

    // Outside the lobby a quest row is for display only: it gets no action and no press effect.
    const bool inLobby = dynamic_cast<Lobby*>(getScene()) != nullptr;
    Button* row = inLobby ? Button::create([this, id] { showQuestDetail(id); }, content, kLobbyRowPress,
                                           kRowTouchPriority)
                          : Button::create(nullptr, content, kShopRowPress, kRowTouchPriority);
    if (!row) return nullptr;
    // The tag ties the row to its quest; getRow and the removal of the "new" sign depend on it.
    row->setTag(id);
    if (!finished && complete) {
        Utils::startPulse(row, kClaimPulse);
    }
    return row;
}

// Makes the row for the quest of the next level, so at level 4 it names level 5. It carries
// kPreviewTag in place of a quest id, and showQuestDetail treats that value as having no stored
// "new" flag.
Button* QuestView::_createPreview() {
    Node* content = Utils::createNodeWithSprite(kRowPicture, Size(DISPLAY_WIDTH, 0.f), Vec2::ANCHOR_MIDDLE);
    if (!content) return nullptr;
    const float W = content->getContentSize().width;
    const float H = content->getContentSize().height;
    const std::string text = "Ab Level " + std::to_string(User::getLevel() + 1) + " verfügbar!";
    const Size lockSize(kLockShare * H, kLockShare * H);
    if (engine::Label* label = Utils::createLabel(text, W / kTitleFontDivisor)) {
        // Between the two locks, however long the level's number.
        Utils::fitLabelWidth(label, (kLockRightShare - kLockLeftShare) * W - (1.f + kLockGapShare) * lockSize.width);
        label->setPosition(W / 2.f, H / 2.f);
        content->addChild(label, kTitleZ, "previewLabel");
    }
    addPicture(content, kLockedPicture, lockSize, Vec2(kLockLeftShare * W, kLockYShare * H), kLockZ, "lockLeft");
    addPicture(content, kLockedPicture, lockSize, Vec2(kLockRightShare * W, kLockYShare * H), kLockZ, "lockRight");
    Button* row = Button::create([this] { showQuestDetail(kPreviewTag); }, content, kLobbyRowPress,
                                 kRowTouchPriority);
    if (row) row->setTag(kPreviewTag);
    return row;
}

// Toggles the sign on the lobby's quest button, not the one in a row. Does nothing in other scenes
// or when the button or its sign is missing. The lobby can refuse showing the sign, but hiding it
// is never refused.
void QuestView::_showLobbyMarker(bool show) {
    Lobby* lobby = dynamic_cast<Lobby*>(getScene());
    if (!lobby) return;
    if (show && !lobby->questDoneMarkerViable()) return;
    Node* button = lobby->getChildByName(kQuestButtonName);
    if (!button) return;
    // The sign sits somewhere in the button's look.
    Node* sign = nullptr;
    Utils::traverseNodeDescendants(
        button,
        [&sign](Node* node) {
            // The traversal goes on after a hit, so the check keeps the first match.
            if (!sign && node->getName() == kDoneSignName) sign = node;
        },
        false, true);
    if (sign) sign->setVisible(show);
}

// Null if no row has this id, for example before the list is built. The pointer is good only until
// the next rebuild, which removes every row.
Button* QuestView::getRow(int id) const {
    if (!_scroller) return nullptr;
    // By hand: the preview's tag -1 is the engine's "no tag".
    for (Node* child : _scroller->getChildren()) {
        if (child->getTag() == id) return dynamic_cast<Button*>(child);
    }
    return nullptr;
}

// The move is relative, so slideIn and slideOut must alternate; two in a row would shift the view
// by two widths. Scrolling and rows are unlocked as the slide starts, not when it ends.
void QuestView::slideIn() {
    runAction(engine::EaseIn::create(engine::MoveBy::create(kSlideDuration, Vec2(DISPLAY_WIDTH, 0.f)),
                                     kSlideEaseRate));
    _isActive = true;
    if (!_scroller) return;
    _scroller->unlock();
    for (Node* child : _scroller->getChildren()) {
        // Only the screen's lock is lifted. A row that was also locked under the dialog's id keeps
        // that lock.
        if (auto* row = dynamic_cast<Button*>(child)) row->unlock(kScreenLockId);
    }
}

void QuestView::slideOut() {
    runAction(engine::EaseIn::create(engine::MoveBy::create(kSlideDuration, Vec2(-DISPLAY_WIDTH, 0.f)),
                                     kSlideEaseRate));
    // Set at once, so rows made during or after the slide are locked by _addRow, and a dialog
    // closing later leaves the scroller locked.
    _isActive = false;
    if (!_scroller) return;
    _scroller->lock();
    for (Node* child : _scroller->getChildren()) {
        if (auto* row = dynamic_cast<Button*>(child)) row->lock(kScreenLockId);
    }
}

// Asks for visibility only, so it still holds while the dialog is closing, when isOpen is already
// false.
bool QuestView::isPopupActive() const { return _details && _details->isVisible(); }

void QuestView::closePopup() {
    if (_details) _details->close();
}

// The rebuild waits for kReloadDelay, so the old rows still exist while the caller runs. It
// empties the scroller completely; nothing but rows should be put there.
void QuestView::reloadList() {
    scheduleOnce(
        [this](float) {
            if (!_scroller) return;
            _scroller->removeAllChildren();
            _createQuestList();
        },
        kReloadDelay, kReloadKey);
}

// The id isn't needed: a finished quest moves below the preview, which shifts other rows too, so
// the whole list is rebuilt.
void QuestView::setToFinished(int) { reloadList(); }

void QuestView::showQuestDetail(int id) {
    if (!_details) return;
    // The preview's negative id has no "new" flag to clear. For a real quest the flag is stored as
    // false and the sign removed right away, but the row keeps its place until the next rebuild.
    if (id >= 0) {
        Storage::write(Quests::newKey(id), false);
        if (Button* row = getRow(id)) row->getContent()->removeChildByName("newBatch");
    }
    if (_scroller) _scroller->lock();
    _details->setQuestId(id);
    _details->start();
    _details->setCloseCallback([this] {
        // If the view slid out while the dialog was open, the scroller must stay locked; the next
        // slideIn unlocks it.
        if (_scroller && _isActive) _scroller->unlock();
    });
}
