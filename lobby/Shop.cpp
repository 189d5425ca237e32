/*
 * Runs the shop scene: a scrolling list of item rows between two bars, with a buy dialog, a quest
 * view, a share view and the duel hub around it. init() makes only what must exist early; the
 * first onEnter() calls _initShop(), which builds the rest in an order where later steps measure
 * or fill earlier ones. getShopList() decides which items get rows, and the shared SHOP table is
 * read through its current selection, so selectItem() comes before its fields are used. Input is
 * held back by locks that carry an id: kScreenLockId for slides and opening, kTutorialLockId for
 * the reward tutorial. Timed steps run through scheduleOnce().
 */
#include "lobby/Shop.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/DialogBase.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/ScrollLayer.h"
#include "foundation/ShopConfig.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Achievements.h"
#include "lobby/Lobby.h"
#include "lobby/QuestView.h"
#include "lobby/QuizShare.h"
#include "lobby/ShopDialog.h"
#include "lobby/ShopItem.h"
#include "multiplayer/MPPopup.h"
#include "platform/SoundEngine.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kPositiveSound = "button_positive";
constexpr float kBackDelay = 0.1f;
constexpr float kShareSlideShare = 1.1f;
constexpr float kShareSlideTime = 0.4f;
constexpr float kShareStartDelay = 0.5f;
constexpr float kShareRemoveDelay = 0.1f;
constexpr float kShareShowDelay = 0.2f;
// The play button (back to the lobby) pulses while the shop is open, and a
// little stronger once the first visit's guide has gone.
constexpr Utils::Pulse kPlayPulse{.swell = 0.8f, .peak = 1.05f, .settle = 0.8f};
constexpr Utils::Pulse kPlayAfterGuidePulse{.swell = 0.6f, .peak = 1.1f, .settle = 0.6f};
constexpr float kRowPulseDelay = 0.15f;
constexpr float kRowPulseScale = 1.15f;
constexpr float kRowPulseUp = 0.09f;
constexpr float kRowPulseDown = 0.03f;
constexpr float kRowStagger = 0.12f;
constexpr float kFirstRowOffset = 1.3f;
constexpr float kListTopCoinsShare = 0.7f;
constexpr float kDialogBottomShare = 0.95f;
constexpr float kGuideAvatarShare = 1.3f;
constexpr float kGuideAvatarY = -0.26f;
constexpr float kGuideBubbleWidth = 0.7f;
constexpr float kGuideBubbleHeight = 0.2f;
constexpr float kGuideBubbleY = 1.2f;
constexpr float kGuideLeaveDelay = 2.f;
constexpr float kGuideWait = 0.5f;
constexpr float kGuideWalk = 0.7f;
constexpr float kPlayReturnWait = 0.8f;
constexpr float kPlayReturnTime = 0.35f;
constexpr float kPlayPulseStart = 1.16f;
constexpr float kQuestSlide = 0.4f;
constexpr float kTutorialFaderDelay = 0.1f;
constexpr uint8_t kTutorialFaderOpacity = 135;

/// Appends the reward items of one kind reached at progress, then the first one
/// still out of reach, in id order; returns how many were appended.
int appendRewards(std::vector<int>& list, int bonusType, int progress) {
    int added = 0;
    for (int id = 0; SHOP && id < SHOP->count; ++id) {
        if (!SHOP->selectItem(id) || SHOP->bonusType != bonusType) continue;
        list.push_back(id);
        ++added;
        // The test follows the push, so the first reward out of reach is still listed. With
        // thresholds 5, 10 and 20 in id order and a progress of 7, the items for 5 and 10 are
        // added and the scan stops. It relies on thresholds rising with the ids within one kind.
        if (SHOP->unlockThreshold > progress) break;
    }
    return added;
}

}  // namespace

Shop* Shop::create() { return engine::createAutoreleased<Shop>(); }

bool Shop::init() {
    if (!engine::Scene::init()) return false;
    setName(kSceneName);
    _firstVisit = false;
    _questView = nullptr;
    // Tells onEnter() that init() has run and the screen is still to be built.
    _needsBuild = true;
    // Made at once: host events may look for the duel hub before the shop is on stage.
    _mpPopup = MPPopup::create();
    if (_mpPopup) {
        _mpPopup->setVisible(false);
        addChild(_mpPopup, kDuelHubZ, kDuelHubName);
    }
    _blockscreen = MPBlockscreen::create();
    if (_blockscreen) addChild(_blockscreen, kBlockscreenZ, kBlockscreenName);
    return true;
}

void Shop::onEnter() {
    engine::Scene::onEnter();
    // A test scene that skipped Shop::init has no screen and takes no keys.
    if (!_built && !_needsBuild) return;
    // The listener is made once and kept, so entering the stage again adds no second one that
    // would handle the same key twice.
    if (!_keyListener) {
        _keyListener = engine::EventListenerKeyboard::create();
        _keyListener->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) { _onKeyReleased(key, event); };
        addEventListener(_keyListener.get());
    }
    // On later entries the screen already stands; building again would double its children.
    if (!_needsBuild) return;
    _needsBuild = false;
    _built = true;
    _initShop();
}

float Shop::scrollRange(int rows, float rowHeight, float visible) {
    // Up to half a row of spare room is asked for before the list counts as fitting. With rows 100
    // high and 800 visible, 7 rows need 750 and don't scroll, while 10 rows need 1050 and scroll
    // by 1040 - 800 = 240. As the range uses 0.4 instead of 0.5, the difference can fall just
    // below zero, which max() catches.
    if (rowHeight * (rows + 0.5f) <= visible) return 0.f;
    return std::max(0.f, rowHeight * (rows + 0.4f) - visible);
}

float Shop::tutorialScrollY(int index, int rows, float rowHeight, float range) {
    // Rows from the bottom of the list to the target: the target comes to sit
    // about one row above the list's bottom edge.
    const int fromEnd = rows - index;
    // With 10 rows of 100 and a range of 240, index 7 has fromEnd 3 and gives 240 - 200 + 100 =
    // 140. Index 9 would give 340 and is held at 240; index 5 would give -60 and is held at 0. The
    // clamp needs a range that isn't negative, which scrollRange() ensures.
    const float y = range - static_cast<float>(fromEnd - 1) * rowHeight + rowHeight;
    return std::clamp(y, 0.f, range);
}

std::vector<int> Shop::getShopList() {
    std::vector<int> list;
    // Reset before the early return, so the count never stays over from an earlier call.
    _questRewardsListed = 0;
    if (!SHOP) return list;
    const int level = User::getLevel();
    constexpr int kTeaserCap = 50;
    int teaser = -1, teaserThreshold = 0;
    for (int id = 0; id < SHOP->count; ++id) {
        if (!SHOP->selectItem(id)) continue;
        if (SHOP->bonusType == ShopConfig::BONUS_DUEL || SHOP->bonusType == ShopConfig::BONUS_QUEST) continue;
        const int t = SHOP->unlockThreshold;
        // Looks for the nearest item above the player's level as a teaser. At level 5 with
        // thresholds 3, 8, 6 and 60, the item with 6 wins: 3 is already reached and 60 is past the
        // cap. On equal thresholds the lower id stays, because the comparison is strict.
        if (t > level && t < kTeaserCap && (teaser < 0 || t < teaserThreshold)) {
            teaser = id;
            teaserThreshold = t;
        }
    }
    for (int id = 0; id < SHOP->count; ++id) {
        if (!SHOP->selectItem(id)) continue;
        const int bonus = SHOP->bonusType;
        if (bonus == ShopConfig::BONUS_DUEL || bonus == ShopConfig::BONUS_QUEST) continue;
        if (bonus == ShopConfig::BONUS_PREMIUM) {
            // Premium items go by ownership alone; their level threshold plays no part here.
            if (Storage::read(User::shopItemKey(id), 0) == 1) list.push_back(id);
        } else if (SHOP->unlockThreshold <= level || id == teaser) {
            list.push_back(id);
        }
    }
    constexpr int kSecondGlassesLevel = 2;
    constexpr int kFirstGlasses = 7;
    // Appended whether or not the loop has listed the item already, so its id can stand twice in
    // the list. getRowForItem() then finds the upper row.
    if (level == kSecondGlassesLevel) list.push_back(kFirstGlasses);
    // On the first visit the duel and quest rewards are left out and _questRewardsListed stays 0.
    if (!_firstVisit) {
        if (level >= kDuelRewardsLevel) appendRewards(list, ShopConfig::BONUS_DUEL, Achievements::get(Achievements::MPGAMES));
        _questRewardsListed = appendRewards(list, ShopConfig::BONUS_QUEST, User::getQuestPoints());
    }
    return list;
}

void Shop::_initShop() {
    // Read before anything is built, because getShopList() and the guide depend on it. The order
    // below matters, too: updateBackground() refreshes the share view, the dialog, rows and hub
    // measure the bars, and the reward tutorial searches the finished rows.
    _firstVisit = !Storage::read(kFirstVisitDoneKey, false);
    _initShare();
    updateBackground();
    _initBars();
    _initDialog();
    _initRows();
    if (_firstVisit) _initGuide();
    Storage::write(User::kShopBuyableFlagKey, false);
    _initDuelHub();
    // Holds the rows for kRowUnlockDelay. The reward tutorial locks them under kTutorialLockId
    // instead, so this timed unlock doesn't name the tutorial's lock.
    _lockRows(kScreenLockId, true);
    scheduleOnce([this](float) { _lockRows(kScreenLockId, false); }, kRowUnlockDelay, "unlockShopItems");
    _initRewardTutorial();
    _questView = QuestView::create();
    if (_questView) addChild(_questView, kNaviZ - 1);
}

void Shop::_initShare() {
    _share = QuizShare::create();
    if (!_share) return;
    // A little more than the display's width, so the rows clear the edge: 1100 on a display 1000
    // wide. The remove callback moves them by the exact negative, which brings them back to where
    // they were.
    const Vec2 slide(kShareSlideShare * DISPLAY_WIDTH, 0.f);
    _share->setStartCallback(
        [this, slide] {
            if (_scroller) _scroller->lock();
            for (ShopItem* row : getRows()) {
                // Hidden only after the slide; on the way back Show comes first, or the return
                // would not be seen.
                row->runAction(engine::Sequence::create(engine::MoveBy::create(kShareSlideTime, slide), engine::Hide::create()));
            }
            if (_navi) {
                _navi->lockNavi();
                _navi->slideInBottom(true);
                _navi->slideInTop(true);
            }
        },
        kShareStartDelay);
    _share->setRemoveCallback(
        [this, slide] {
            if (_scroller) _scroller->unlock();
            for (ShopItem* row : getRows()) {
                row->runAction(engine::Sequence::create(engine::Show::create(), engine::MoveBy::create(kShareSlideTime, -slide)));
            }
            if (_navi) {
                _navi->unlockNavi();
                _navi->setTopBotDefaultPosition();
                _navi->slideInBottom(false);
                _navi->slideInTop(false);
            }
        },
        kShareRemoveDelay);
    addChild(_share, kShareZ);
}

void Shop::_initBars() {
    _navi = Navi::create();
    if (!_navi) return;
    _navi->setType(Navi::kTypeShop);
    _navi->createBotNavi();
    _navi->createTopNavi();
    // Both bottom buttons lead to the lobby for now. showQuests() and hideQuests() exchange this
    // click while the quest view comes and goes.
    _setBottomClicks([this] { backToLobby(); });
    Utils::startPulse(_navi->getGameButton(), kPlayPulse);
    addChild(_navi, kNaviZ, Navi::kNaviName);
}

void Shop::_setBottomClicks(const std::function<void()>& click) {
    if (!_navi) return;
    if (Button* play = _navi->getGameButton()) play->setOnClick(click);
    if (Button* shop = _navi->getShopButton()) shop->setOnClick(click);
}

void Shop::_initDialog() {
    _dialog = ShopDialog::create();
    if (!_dialog) return;
    const float top = _navi ? _navi->getTopHeight() : 0.f;
    const float bottom = _navi ? _navi->getBotHeight() : 0.f;
    const Size size(DISPLAY_WIDTH, DISPLAY_HEIGHT - top - bottom);
    _dialog->setDialogSize(size);
    // The dialog fills the space between the bars but sits slightly into the lower one. With a
    // display 2000 high, a top bar of 200 and a bottom bar of 300, it is 1500 high and its
    // position is at y 285 + 750 = 1035.
    _dialog->setPosition(0.5f * DISPLAY_WIDTH, kDialogBottomShare * bottom + 0.5f * size.height);
    _dialog->setVisible(false);
    addChild(_dialog, kDialogZ, kDialogName);
    _dialog->setItemId(0, nullptr);
}

void Shop::_initRows() {
    _scroller = ScrollLayer::create(kScrollerTouchPriority);
    if (!_scroller) return;
    float listTop = DISPLAY_HEIGHT, listBottom = 0.f;
    if (_navi) {
        if (Node* xp = _navi->getChildByName("_xpContainer")) listTop -= Utils::getScaledSizeOfNode(xp).height;
        if (Node* coins = _navi->getCoinsContainer()) listTop -= kListTopCoinsShare * Utils::getScaledSizeOfNode(coins).height;
        // Below the energy countdown that hangs under the top bar, too.
        listTop = std::min(listTop, DISPLAY_HEIGHT - _navi->getTopHeight());
        if (Button* shop = _navi->getShopButton()) listBottom = Utils::getScaledSizeOfNode(shop).height;
    }
    _scroller->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    _scroller->setInitialPosition(0.f, 0.f);

    const std::vector<int> ids = getShopList();
    const int questPoints = User::getQuestPoints();
    int index = 0;
    for (int id : ids) {
        // SHOP needs no null check here: without the table getShopList() returns an empty list and
        // the loop doesn't run.
        if (!SHOP->selectItem(id)) continue;
        const bool lockedQuest = SHOP->bonusType == ShopConfig::BONUS_QUEST && SHOP->unlockThreshold > questPoints;
        engine::Sprite* picture = engine::Sprite::create(lockedQuest ? ShopItem::kLockedQuestPicture
                                                                     : "items/item_" + Utils::intToString(id) + ".png");
        ShopItem* row = ShopItem::create(nullptr, Button::PressBehaviour{Button::PRESS_SCALE, 0.2f, 0.85f, nullptr},
                                         kRowTouchPriority);
        if (!row) continue;
        row->initItem(picture, Storage::read(User::shopItemKey(id), false), id);
        _rowHeight = row->getRowSize().height;
        const float s = _rowHeight;
        // With listTop 1800 and rows 200 high, the first row goes to y 1800 - 260 + 100 = 1640 and
        // the next one to 1440.
        row->setPosition(0.5f * DISPLAY_WIDTH, listTop - s * (static_cast<float>(index) + kFirstRowOffset) + 0.5f * s);
        using namespace engine;
        // The two factors are inverses, so the row ends at the scale it began with. The stagger
        // makes the pulse run down the list: index 0 starts after 0.15 s, index 2 after 0.24 +
        // 0.15 = 0.39 s.
        ScaleBy* grow = ScaleBy::create(kRowPulseUp, kRowPulseScale);
        ScaleBy* back = ScaleBy::create(kRowPulseDown, 1.f / kRowPulseScale);
        row->runAction(Sequence::create(DelayTime::create(kRowStagger * index), DelayTime::create(kRowPulseDelay), grow, back));
        // The index is also the tag, by which getRows() restores the display order. It advances
        // only for rows that were really made, so there are no gaps and it ends as the row count
        // for scrollRange().
        _scroller->addChild(row, index, index);
        ++index;
    }
    _scrollableHeight = scrollRange(index, _rowHeight, listTop - listBottom);
    _scroller->setScrollableHeight(_scrollableHeight);
    // Once a touch turns into scrolling, buttons in the list are let go, so the drag doesn't end
    // as a click on the row under the finger.
    _scroller->setOnStartScrollCallback([this] {
        Utils::traverseNodeDescendants(
            _scroller,
            [](Node* node) {
                if (auto* button = dynamic_cast<Button*>(node)) button->forceRelease();
            },
            false, false);
    });
    _scroller->setContentSize(Size::ZERO);
    addChild(_scroller, kScrollLayerZ, kScrollLayerName);
}

void Shop::_initGuide() {
    Button* play = _navi ? _navi->getGameButton() : nullptr;
    Avatar* avatar = Avatar::createUserAvatar();
    if (avatar) {
        const float skeleton = avatar->getSkeletonHeight();
        const float playHeight = play ? Utils::getScaledSizeOfNode(play).height : 0.1f * DISPLAY_HEIGHT;
        // Sizes the avatar against the play button whose place it takes: a button 200 high and a
        // skeleton of 520 give 1.3 * 200 / 520 = 0.5. Without the button, a tenth of the display's
        // height stands in. The check keeps a skeleton height of 0 out of the division.
        if (skeleton > 0.f) avatar->setScale(kGuideAvatarShare * playHeight / skeleton);
        avatar->setPosition(0.5f * DISPLAY_WIDTH, kGuideAvatarY * avatar->getAvatarSize().height);
        addChild(avatar, kNaviZ + 1, kGuideAvatarName);
    }
    const Size bubbleSize(kGuideBubbleWidth * DISPLAY_WIDTH, kGuideBubbleHeight * DISPLAY_HEIGHT);
    Speechbubble* bubble = Utils::createSpeechBubble(kGuideText, bubbleSize, 0.f);
    if (bubble && avatar) {
        bubble->setPosition(avatar->getPositionX() - 0.5f * bubbleSize.width,
                            avatar->getPositionY() + kGuideBubbleY * avatar->getAvatarSize().height);
    }
    if (bubble) addChild(bubble, kDialogZ - 1, kGuideBubbleName);
    if (play) {
        // Stays hidden and locked until leaveTutorial() releases it under the same id. The lock
        // also stops the back key, which asks this button before it leaves the shop.
        play->lock(kScreenLockId);
        play->setVisible(false);
    }
}

void Shop::_initDuelHub() {
    if (!_mpPopup) return;
    const float top = _navi ? _navi->getTopHeight() : 0.f;
    const float bottom = _navi ? _navi->getBotHeight() : 0.f;
    const Size size(DISPLAY_WIDTH, DISPLAY_HEIGHT - bottom - top);
    // The hub was made in init(), before there were bars to measure, so it gets its size and place
    // only now.
    _mpPopup->setDialogSize(size);
    _mpPopup->setPosition(0.5f * DISPLAY_WIDTH, bottom + 0.5f * size.height);
    _mpPopup->setVisible(false);
}

void Shop::_initRewardTutorial() {
    _tutorialTargetId = -1;
    const bool questTutorial = Storage::read(kQuestTutorialKey, false);
    const bool shirtTutorial =
        !Storage::read(kDuelShirtFetchedKey, false) && Achievements::get(Achievements::MPGAMES) >= kShirtTutorialDuels;
    if (!questTutorial && !shirtTutorial) return;

    // The row to point at is found by its item: the first reward of the kind
    // that is reached and not yet owned.
    const int kind = questTutorial ? ShopConfig::BONUS_QUEST : ShopConfig::BONUS_DUEL;
    ShopItem* target = nullptr;
    int targetIndex = 0;
    const std::vector<ShopItem*> rows = getRows();
    for (size_t i = 0; i < rows.size() && !target; ++i) {
        ShopItem* row = rows[i];
        if (!SHOP->selectItem(row->getId()) || SHOP->bonusType != kind) continue;
        // A locked reward can't be fetched yet and an owned one no longer needs pointing at, so
        // the search goes on to the next row.
        if (row->isItemLocked() || row->isOwned()) continue;
        target = row;
        targetIndex = static_cast<int>(i);
    }
    if (!target) {
        VQ_LOG("Shop: no reward row to point at, the reward tutorial is skipped");
        return;
    }
    _tutorialTargetId = target->getId();
    if (_scroller) {
        _scroller->scrollTo(0.f, tutorialScrollY(targetIndex, static_cast<int>(rows.size()), _rowHeight, _scrollableHeight));
        _scroller->lock();
    }
    _lockRows(kTutorialLockId, true);
    // The faders are placed by the row's position on the display at the moment they are made, so
    // they wait until after the scroll call.
    scheduleOnce([this](float) { _showTutorialFaders(); }, kTutorialFaderDelay, "shop_ach_tut");
}

void Shop::_showTutorialFaders() {
    ShopItem* target = getRowForItem(_tutorialTargetId);
    if (!target) return;
    // Lifts the tutorial's lock from this one row; the others keep it until unlockItems().
    target->unlock(kTutorialLockId);
    const Vec2 centre = target->convertToWorldSpace(Vec2::ZERO);
    const float half = 0.5f * target->getRowSize().height;
    const engine::Color4B black(0, 0, 0, kTutorialFaderOpacity);
    engine::LayerColor* top = engine::LayerColor::create(black, DISPLAY_WIDTH, DISPLAY_HEIGHT);
    engine::LayerColor* bot = engine::LayerColor::create(black, DISPLAY_WIDTH, DISPLAY_HEIGHT);
    top->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    bot->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    // The two layers leave a gap exactly as high as the row. With centre.y 900, a row 200 high and
    // a display 2000 high, the upper one starts at y 1000 and the lower one reaches from -1200 to
    // 800.
    top->setPosition(0.f, centre.y + half);
    bot->setPosition(0.f, centre.y - half - DISPLAY_HEIGHT);
    addChild(top, kDialogZ - 1, kFaderTopName);
    addChild(bot, kDialogZ - 1, kFaderBotName);
}

std::vector<ShopItem*> Shop::getRows() const {
    std::vector<ShopItem*> rows;
    if (!_scroller) return rows;
    for (Node* child : _scroller->getChildren()) {
        if (auto* row = dynamic_cast<ShopItem*>(child)) rows.push_back(row);
    }
    // Sorted by tag because the order of the child list isn't relied on; _initRewardTutorial()
    // uses a row's position in this result as its index in the list.
    std::sort(rows.begin(), rows.end(), [](ShopItem* a, ShopItem* b) { return a->getTag() < b->getTag(); });
    return rows;
}

ShopItem* Shop::getRowForItem(int id) const {
    for (ShopItem* row : getRows()) {
        if (row->getId() == id) return row;
    }
    return nullptr;
}

void Shop::_lockRows(int id, bool lock) {
    for (ShopItem* row : getRows()) {
        if (lock) row->lock(id);
        else row->unlock(id);
    }
}

void Shop::openBuyDialog(int id, const std::function<void()>& onClose, bool preview) {
    // A dialog that is already open keeps its item and its onClose; the second request is dropped.
    if (!_dialog || _dialog->isVisible()) return;
    if (_scroller) _scroller->lock();
    // The item is set before the start, so the dialog has its content when it appears.
    _dialog->setItemId(id, onClose);
    if (_navi) _navi->setFaderVisible(true);
    if (preview) _dialog->startAsPreview();
    else _dialog->start();
}

void Shop::backToLobby() {
    // The bars are locked at once, so that the short wait before the scene change takes no further
    // clicks there.
    if (_navi) _navi->lockNavi();
    scheduleOnce(
        [](float) {
            vn::SoundEngine::play(kPositiveSound, false, 1.f);
            if (Lobby* lobby = Lobby::create()) engine::Director::getInstance()->replaceScene(lobby);
        },
        kBackDelay, "backToLobby");
}

void Shop::showQuests() {
    // The list leaves by one display width, and only when it is gone after 0.4 s does the quest
    // view slide in. The bottom buttons are locked for that time, though their click is already
    // the new one, so hideQuests() can't start in the middle of the slide.
    if (_scroller) _scroller->runAction(engine::MoveBy::create(kQuestSlide, Vec2(DISPLAY_WIDTH, 0.f)));
    scheduleOnce(
        [this](float) {
            if (_questView) _questView->slideIn();
            if (!_navi) return;
            if (Button* play = _navi->getGameButton()) play->unlock(kScreenLockId);
            if (Button* shop = _navi->getShopButton()) shop->unlock(kScreenLockId);
        },
        kQuestSlide, "showQuests");
    // The rows stay locked for as long as the quests are shown; hideQuests() releases them at its
    // end.
    _lockRows(kScreenLockId, true);
    _setBottomClicks([this] { hideQuests(); });
    if (_navi) {
        if (Button* play = _navi->getGameButton()) play->lock(kScreenLockId);
        if (Button* shop = _navi->getShopButton()) shop->lock(kScreenLockId);
    }
}

void Shop::hideQuests() {
    if (_questView) _questView->slideOut();
    if (_navi) {
        if (Button* play = _navi->getGameButton()) play->lock(kScreenLockId);
        if (Button* shop = _navi->getShopButton()) shop->lock(kScreenLockId);
    }
    // Runs showQuests() backwards: the quest view leaves at once, the list starts back after 0.4
    // s, and rows and buttons are released after 0.8 s, when it has arrived. MoveBy is relative,
    // so each slide out needs exactly one slide back, or the list ends up off its place.
    scheduleOnce(
        [this](float) {
            if (_scroller) _scroller->runAction(engine::MoveBy::create(kQuestSlide, Vec2(-DISPLAY_WIDTH, 0.f)));
        },
        kQuestSlide, "hideQuests");
    scheduleOnce(
        [this](float) {
            if (_navi) {
                if (Button* play = _navi->getGameButton()) play->unlock(kScreenLockId);
                if (Button* shop = _navi->getShopButton()) shop->unlock(kScreenLockId);
            }
            _lockRows(kScreenLockId, false);
        },
        2.f * kQuestSlide, "unlockButtons");
    _setBottomClicks([this] { backToLobby(); });
}

// Looked up by name, and null when there is no such child or it isn't a HubTarget.
vn::HubTarget* Shop::getDuelHub() const { return dynamic_cast<vn::HubTarget*>(getChildByName(kDuelHubName)); }

void Shop::openMPPopup() {
    if (_mpPopup && !_mpPopup->isVisible()) _mpPopup->reset();
}

void Shop::unlockItems() {
    _lockRows(kTutorialLockId, false);
    removeChildByName(kFaderBotName);
    removeChildByName(kFaderTopName);
    if (_scroller) _scroller->unlock();
    _tutorialTargetId = -1;
    // Clears the request for the quest tutorial, so it isn't shown again on the next visit. The
    // flag for the duel shirt isn't touched here.
    if (Storage::read(kQuestTutorialKey, false)) Storage::write(kQuestTutorialKey, false);
}

void Shop::leaveTutorial() {
    _firstVisit = false;
    // Stored before the delay, so the first visit counts as done even if the player leaves before
    // the guide has walked off.
    Storage::write(kFirstVisitDoneKey, true);
    scheduleOnce(
        [this](float) {
            using namespace engine;
            if (Node* bubble = getChildByName(kGuideBubbleName)) bubble->setVisible(false);
            if (auto* guide = getChildByName<Avatar>(kGuideAvatarName)) {
                guide->runAction(Sequence::create(DelayTime::create(kGuideWait),
                                                  MoveBy::create(kGuideWalk, Vec2(0.f, -2.f * guide->getSkeletonHeight()))));
            }
            Button* play = _navi ? _navi->getGameButton() : nullptr;
            if (!play) return;
            // The pulse has to stop before the scale is read and set to 0, as it changes the same
            // scale. A scale of 0 or less falls back to 1, or the button would never grow back.
            Utils::stopPulse(play);
            const float scale = play->getScale() > 0.f ? play->getScale() : 1.f;
            play->setScale(0.f);
            play->setVisible(true);
            play->unlock(kScreenLockId);
            play->runAction(Sequence::create(DelayTime::create(kPlayReturnWait),
                                             EaseBounceOut::create(ScaleTo::create(kPlayReturnTime, scale))));
            // The button waits 0.8 s and grows for 0.35 s, which ends at 1.15 s. The pulse begins
            // at 1.16 s, so the two don't work on the scale at the same time.
            play->runAction(Sequence::create(
                DelayTime::create(kPlayPulseStart),
                CallFunc::create([play] { Utils::startPulse(play, kPlayAfterGuidePulse); })));
        },
        kGuideLeaveDelay, "leaveTutorial");
}

void Shop::updateBackground() {
    // Taking the old picture away first lets this be called again whenever the stored background
    // changes.
    removeChildByName(kBackgroundName);
    const int background = Storage::read(kBackgroundKey, 0);
    engine::Sprite* bg = engine::Sprite::create(Lobby::kBackgroundPrefix + Utils::intToString(background) + ".png");
    if (bg) {
        const Size& s = bg->getContentSize();
        if (s.width > 0.f && s.height > 0.f) {
            // Each axis is stretched on its own to fill the display, so the picture's proportions
            // may change.
            bg->setScaleX(DISPLAY_WIDTH / s.width);
            bg->setScaleY(DISPLAY_HEIGHT / s.height);
        }
        bg->setPosition(0.5f * DISPLAY_WIDTH, 0.5f * DISPLAY_HEIGHT);
        addChild(bg, kBackgroundZ, kBackgroundName);
    }
    if (_share) _share->initView();
}

void Shop::startShare() {
    if (!_share) return;
    // Reloaded before the start is scheduled, so the share view opens with the current avatar.
    _share->reloadAvatar();
    scheduleOnce(
        [this](float) {
            if (_share) _share->start();
        },
        kShareShowDelay, "showShare");
}

void Shop::_onKeyReleased(engine::KeyCode key, engine::Event*) {
    if (key != engine::KeyCode::KEY_BACK) return;
    if (_dialog && _dialog->isVisible()) {
        Button* close = _dialog->getCloseButton();
        if (close && !close->isLocked()) _dialog->close();
        // An open dialog uses up the key even when its close button is locked, so the same press
        // can't leave the shop behind it.
        return;
    }
    Button* play = _navi ? _navi->getGameButton() : nullptr;
    if (play && !play->isLocked()) backToLobby();
}
