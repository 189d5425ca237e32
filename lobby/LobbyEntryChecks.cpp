// The lobby's entry checks: on each entry at most one bubble shows above the
// squirrel (a tutorial step, the level's teaser, the squirrel's comment, a
// duel-shirt hint, a quest or badge hint, or a new title), each made one-off
// by a stored key; and the taps on these bubbles.
//
// Which bubble is due is EntryChecks::choose's (a pure choice over the
// profile); here the chosen one is built. Order: _checkDialogs (shop bubble,
// grade tutorial, teaser, comment), then _checkAchievementTutorials (duel
// shirt), then _checkQuestTutorials (badges, first quest, finished quests),
// then _checkAchievementUpdate (title); each builds the choice when it is one
// of its own.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "engine/core/Touch.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/ExpBar.h"
#include "foundation/Globals.h"
#include "foundation/Metrics.h"
#include "foundation/Navi.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "lobby/Achievements.h"
#include "lobby/EntryChecks.h"
#include "lobby/Lobby.h"
#include "lobby/QuestView.h"
#include "lobby/Quests.h"
#include "platform/SoundEngine.h"

using engine::Size;
using engine::Vec2;

using EntryChecks::Bubble;

namespace {
// Store keys the taps and the wobble read and write.
using EntryChecks::kBackFirstKey;
using EntryChecks::kFirstRewardKey;
using EntryChecks::kIgnoreTutorialKey;
using EntryChecks::kShirtKey;
using EntryChecks::kShirtTeaserKey;
using EntryChecks::kTeaserTwoKey;

// Texts.
constexpr const char* kShopBubbleText = "Yeah!\n Lass uns Kleidung kaufen!";
constexpr const char* kShopFirstText = "Geh zuerst in \nden Shop!";
constexpr const char* kGradeText = "Finde heraus wie gut du bist!";
constexpr const char* kGradeClickText = "Klick mich an!";
constexpr const char* kShirtText = "Nusstastisch!\nHole dein erstes Pfoten-Shirt im Shop ab!";
constexpr const char* kShirtTeaserText = "Spiel noch 1 Pfoten-Duell und erhalte dein erstes Pfoten-Shirt!";
constexpr const char* kShirtShopText = "\nGehe zuerst in den Shop!";
constexpr const char* kNoticeText = "Sammle noch 1 Abzeichen erhalte eine exklusive Belohnung!";
constexpr const char* kEnoughText = "Du hast genügend Abzeichen!\n\nGehe in den Shop und hole deine Belohnung ab!";
constexpr const char* kQuestDoneText = "Aufgabe geschafft!\nHol deinen Gewinn im Aufgaben-Menü ab.";
// Put before kQuestDoneText when the first reward is due, so the bubble opens with "Erste Aufgabe
// geschafft!". The trailing space belongs to the join.
constexpr const char* kFirstPrefix = "Erste ";
constexpr const char* kQuestMenuFirstText = "Gehe erst ins Aufgaben-Menü!";
constexpr const char* kShopRewardFirstText = "Gehe erst in den Shop und hole deine Belohnung ab!";
constexpr const char* kMoreBadgesText = "Sammle weitere Abzeichen und erhalte exklusive Belohnungen!";
constexpr const char* kTapBarText = "Tippe jetzt auf die Nussleiste!";

// Pictures and sounds.
constexpr const char* kShirtPicture = "items/item_27.png";
constexpr const char* kBadgePicture = "mp/icon_success.png";
constexpr const char* kBlankButtonPicture = "ui/Btn_Blank.png";
constexpr const char* kShopClothPicture = "ui/shop_cloth.png";
constexpr const char* kCoinsPicture = "payment/coins0.png";
constexpr const char* kArrowPicture = "shop/arrow.png";
constexpr const char* kLockedTipPicture = "game/tipp_locked.png";
constexpr const char* kNegativeSound = "button_negative";
constexpr const char* kShopIconName = "shopIcon";
constexpr const char* kShopSpriteName = "shopSprite";
// Badges, arrows and extra lines over a bubble's label; the shop sign (its
// frame, the shirt on it) above those.
constexpr int kOverLabelZ = 15;
constexpr int kShopIconZ = 20;
constexpr int kShopClothZ = 21;
constexpr const char* kQuestIconName = "questIcon";
constexpr const char* kTeaserFaderName = "teaserFader";

// Bubble placement above the squirrel: feet + skeleton height × 1.05, less
// this share of the bubble's height.
constexpr float kAboveAvatarFactor = 1.05f;
// With 0.5 half of the bubble hangs below the line over the squirrel's head, with 0.2 a fifth of
// it. A larger share moves the bubble down.
constexpr float kTutorialDrop = 0.5f;
constexpr float kQuestDrop = 0.2f;

// Sizes, as shares of the screen.
const Size kShopBubbleShare{0.7f, 0.2f};
const Size kWideBubbleShare{0.8f, 0.3f};
constexpr float kQuestBubbleWidthShare = 0.8f;
constexpr float kQuestBubbleHeightShare = 0.25f;
// The achievements corner button: a square of this share of the screen
// height, 0.7 of its size below the top bar.
constexpr float kCornerButtonShare = Metrics::kCornerButtonShare;
constexpr float kCornerButtonDrop = Metrics::kCornerButtonDrop;
// Room kept free beside a quest bubble, counted in corner-button sizes and taken off the full
// screen width.
constexpr float kQuestBubbleButtonRoom = 1.85f;

// Grade tutorial.
struct GradeSample {
    const char* picture;
    const char* word;
    engine::Color3B colour;
};
// Drawn left to right in this order, from the best grade to the weakest. The loop in _checkDialogs
// runs to 4 and centres the row for four bars, so a fifth sample needs changes there too.
const GradeSample kGradeSamples[4] = {
    {"categoryprogress/Progress_green.png", "nusstastisch", {37, 158, 51}},
    {"categoryprogress/Progress_blue.png", "nussig", {73, 186, 217}},
    {"categoryprogress/Progress_yellow.png", "muffig", {218, 159, 21}},
    {"categoryprogress/Progress_red.png", "schwach", {152, 11, 43}},
};
constexpr const char* kGradeCategoryPicture = "categorys/0.png";
// Despite its name this is a share of the bubble's width: a bubble 800 wide gets bars 160 high.
constexpr float kGradeBarHeightShare = 0.2f;
constexpr float kGradeIconShare = 0.7f;
// The gap between two bars as a share of one bar's width, so the row keeps its look when the bars
// change size.
constexpr float kGradeGapShare = 0.175f;
constexpr float kGradeBarY = 0.55f;
constexpr float kGradeWordY = 0.275f;
constexpr float kGradeWordFontDivisor = 20.f;
constexpr float kGradeLabelY = 0.85f;
constexpr float kGradeClickFontDivisor = 11.f;
constexpr float kGradeClickY = 0.8f;

// Pictures inside bubbles.
const Size kShirtPictureShare{0.33f, 0.4f};
constexpr float kShirtLabelY = 0.7f;
constexpr float kShirtPictureY = 0.7f;
constexpr float kNoticeBadgeShare = 0.4f;
constexpr float kEnoughBadgeShare = 0.33f;
constexpr float kShopIconShare = 0.4f;
constexpr float kShopIconTapShare = 0.6f;
constexpr float kRewardIconShare = 0.35f;
// Distance between the centres of neighbouring reward icons, as a share of the bubble's width. Two
// icons stand at 0.31 and 0.62, three at 0.1975, 0.5075 and 0.8175.
constexpr float kRewardStep = 0.31f;
constexpr float kRewardStartTwo = 0.31f;
constexpr float kRewardStart = 0.1975f;
constexpr float kIconRise = 0.7f;

// Tutorial timing, seconds.
constexpr float kLockTutorialDelay = 0.3f;
constexpr float kLockTeaserDelay = 0.31f;
constexpr float kCategoryTeaserDelay = 0.3f;
constexpr float kQuestWobbleDelay = 0.4f;
constexpr float kOverwriteQuestDoneDelay = 0.1f;
// Shorter than the delay below on purpose of order: resetQuestTutorial frees the bars and triggers
// the play button at 0.17 s, and the rebuilt bubble comes back at 0.45 s.
constexpr float kResetQuestTutorialPreDelay = 0.17f;
constexpr float kResetQuestTutorialDelay = 0.45f;

// The level-2 teaser's experience bar.
constexpr int kBarTeaserLevel = 2;
constexpr int kCategoryTeaserLevel = 14;
constexpr int kDuelTeaserLevel = 4;
constexpr float kBarRestoreTime = 0.2f;
constexpr float kBarPulseScale = 1.02f;
constexpr float kBarPulseUpTime = 0.6f;
constexpr float kBarPulseDownTime = 0.5f;
constexpr float kTeaserTopGap = 1.05f;
constexpr float kCategoryTeaserDrop = 0.05f;
constexpr uint8_t kTeaserFaderOpacity = 120;
constexpr float kTeaserFadeTime = 0.35f;

// The title that floats up.
constexpr float kTitleFontDivisor = 7.f;
constexpr float kTitleStartScale = 0.2f;

using EntryChecks::kShirtDuels;

// Does nothing for a null bubble or one without a label, so callers need not check first.
void setText(Speechbubble* bubble, const std::string& text) {
    if (bubble && bubble->getLabel()) bubble->getLabel()->setString(text);
}

// The share counts from the bubble's bottom edge: 0.75 puts the label at three quarters of its
// height. A missing bubble or label is skipped.
void setLabelHeight(Speechbubble* bubble, float share) {
    if (bubble && bubble->getLabel()) bubble->getLabel()->setPositionY(share * bubble->getContentSize().height);
}

// Height on the screen of the achievements corner button, worked out from the same shares as the
// button itself. The floating title uses it as its first stop. Without bars the top height counts
// as 0.
float achievementsButtonY(const Navi* navi) {
    const float size = kCornerButtonShare * DISPLAY_HEIGHT;
    return DISPLAY_HEIGHT - (navi ? navi->getTopHeight() : 0.f) - kCornerButtonDrop * size;
}
}  // namespace

// --- helpers ---------------------------------------------------------------------------------

Speechbubble* Lobby::_createTutorialBubble(const std::string& text, const Size& size) {
    return Utils::createSpeechBubble(text, size, 0.f);
}

// Sets the bubble's lower left corner so that it is centred across the screen and overlaps the
// line above the squirrel's head by the given share. Feet at 200, a skeleton of 400 and scale 1
// give a line at 200 + 420 = 620; a bubble 300 high with share 0.5 then starts at 470. Call it
// once the bubble has its final size, as the size is read here.
void Lobby::_placeAboveAvatar(engine::Node* bubble, float share) {
    const Size size = bubble->getContentSize();
    float top = 0.425f * DISPLAY_HEIGHT;
    if (_avatar) top = _avatar->getPositionY() + _avatar->getSkeletonHeight() * _avatar->getScaleY() * kAboveAvatarFactor;
    float y = top - share * size.height;
    // Below the top bar and its refill countdown, however tall the squirrel stands on this frame.
    if (_navi && _navi->getTopHeight() > 0.f) y = std::min(y, DISPLAY_HEIGHT - _navi->getTopHeight() - size.height);
    bubble->setPosition(Vec2(0.5f * DISPLAY_WIDTH - 0.5f * size.width, y));
}

// Moves the label up to 0.7 of the bubble's height first, to clear the lower part for the shirt.
// Both duel-shirt bubbles use it.
void Lobby::_addShirtPicture(Speechbubble* bubble) {
    const Size size = bubble->getContentSize();
    setLabelHeight(bubble, kShirtLabelY);
    engine::Node* shirt = Utils::createNodeWithSprite(
        kShirtPicture, Size(kShirtPictureShare.width * size.width, kShirtPictureShare.height * size.height),
        Vec2::ANCHOR_MIDDLE);
    shirt->setPosition(Vec2(0.5f * size.width, kShirtPictureY * shirt->getContentSize().height));
    bubble->addChild(shirt, 20, "shirt");
}

// The badge is a square whose side is a share of the bubble's height. It is returned so that the
// caller can name or tag it; the tap handlers find it again that way.
engine::Node* Lobby::_addBadge(Speechbubble* bubble, float sizeShare, const Vec2& position, int z) {
    const float side = sizeShare * bubble->getContentSize().height;
    engine::Node* badge = Utils::createNodeWithSprite(kBadgePicture, Size(side, side), Vec2::ANCHOR_MIDDLE);
    badge->setPosition(position);
    bubble->addChild(badge, z);
    return badge;
}

// Lines up one icon for each reward of the quest with a value above 0; rewards of 0 take no place
// in the row. Each icon's tag is its place in the row, counted from 0, and the tap and reset code
// looks the icons up by these tags.
void Lobby::_addRewardIcons(Speechbubble* bubble, int quest) {
    const Size size = bubble->getContentSize();
    std::vector<std::pair<Quests::Rewards, int>> shown;
    for (const auto& [type, value] : Quests::getRewardsForQuest(quest))
        if (value > 0) shown.emplace_back(type, value);
    // Two icons get their own start so that the pair sits near the middle. Any other number begins
    // at the left place, so a single icon stands at 0.1975 of the width.
    const float start = shown.size() == 2 ? kRewardStartTwo : kRewardStart;
    const float side = kRewardIconShare * size.height;
    for (size_t i = 0; i < shown.size(); ++i) {
        // Coins are shown with the payment picture; the other reward types name their own icon
        // through Quests.
        const std::string picture =
            shown[i].first == Quests::REWARD_COINS ? std::string(kCoinsPicture) : Quests::getIconIdent(shown[i].first);
        engine::Node* icon = Utils::createNodeWithSprite(picture, Size(side, side), Vec2::ANCHOR_MIDDLE);
        icon->setPosition(Vec2(start * size.width + kRewardStep * size.width * static_cast<float>(i),
                               kIconRise * icon->getContentSize().height));
        icon->setTag(static_cast<int>(i));
        bubble->addChild(icon, static_cast<int>(i));
    }
}

// --- the choice ------------------------------------------------------------------------------

bool Lobby::_runEntryChecks() {
    // Fills the profile in two steps: the stored values first, then what only the lobby knows,
    // namely its hooks and whether a squirrel stands there. Both must be complete before choose()
    // runs, since the bubble is picked from the profile alone.
    EntryChecks::Profile profile = EntryChecks::readProfile();
    const Hooks& hooks = _hooks();
    // A teaser counts as due only if it can also be made. The tests run left to right, so an unset
    // hook is found before teaserDue is called; calling an empty function would throw. The comment
    // below follows the same rule.
    profile.teaserDue = hooks.teaserDue && hooks.makeTeaser && hooks.teaserDue();
    profile.commentDue = hooks.commentDue && hooks.makeComment && hooks.commentDue();
    profile.hasAvatar = _avatar != nullptr;
    const EntryChecks::Choice entry = EntryChecks::choose(profile);
    // The choice's keys are stored before any bubble is built, so the checks that follow already
    // read the new values.
    for (const EntryChecks::Write& write : entry.writes) Storage::write(write.key, write.value);

    bool questBubble = false;
    // The short circuit keeps the order: a check that has shown its bubble stops the ones after
    // it, so two bubbles cannot come from one entry.
    if (!_checkDialogs(entry) && !_checkAchievementTutorials(entry)) {
        questBubble = _checkQuestTutorials(entry);
        if (!questBubble) _checkAchievementUpdate(entry);
    }
    // True for quest bubbles alone. The others start their own pulses and locks, while a quest
    // bubble still needs the wobble that _afterEntryChecks schedules.
    return questBubble;
}

// --- _checkDialogs -----------------------------------------------------------------------------

bool Lobby::_checkDialogs(const EntryChecks::Choice& entry) {
    const int level = User::getLevel();

    if (entry.bubble == Bubble::ShopTutorial) {
        const Size size(kShopBubbleShare.width * DISPLAY_WIDTH, kShopBubbleShare.height * DISPLAY_HEIGHT);
        Speechbubble* bubble = _createTutorialBubble(kShopBubbleText, size);
        _placeAboveAvatar(bubble, kTutorialDrop);
        // The name matters: _handleTutorialTap finds this bubble by kTutorialBubbleName, as no
        // member points to it.
        addChild(bubble, kAvatarZ + 1, kTutorialBubbleName);
        // Play is locked at once, so it cannot be pressed in the 0.3 s before _lockTutorialStuff
        // locks the corner buttons and the settings as well.
        if (Button* play = _playButton()) play->lock(kLockId);
        startButtonPulse(_shopButton());
        scheduleOnce([this](float) { _lockTutorialStuff(); }, kLockTutorialDelay, kLockTutorialKey);
        // Cleared whenever a bubble other than a quest one, or a title, takes the entry. The
        // finished-quest bubble is the one that sets it to true, in _checkQuestTutorials.
        _questDoneBadgeViable = false;
        return true;
    }

    if (entry.bubble == Bubble::GradeTutorial) {
        const Size size(kWideBubbleShare.width * DISPLAY_WIDTH, kWideBubbleShare.height * DISPLAY_HEIGHT);
        Speechbubble* bubble = _createTutorialBubble(kGradeText, size);
        const float barHeight = kGradeBarHeightShare * size.width;
        for (int i = 0; i < 4; ++i) {
            // The width goes in as 0 and is read back from the node below, because the icon's size
            // and the spacing depend on the width the bar really got.
            engine::Node* bar = Utils::createNodeWithSprite(kGradeSamples[i].picture, Size(0.f, barHeight),
                                                            Vec2::ANCHOR_MIDDLE);
            const Size barSize = bar->getContentSize();
            engine::Node* icon = Utils::createNodeWithSprite(kGradeCategoryPicture, barSize * kGradeIconShare,
                                                             Vec2::ANCHOR_MIDDLE);
            icon->setPosition(Vec2(0.5f * barSize.width, 0.5f * barSize.height));
            bar->addChild(icon, 10);
            const float step = barSize.width * (1.f + kGradeGapShare);
            // Centres four bars around the bubble's middle, at -1.5, -0.5, 0.5 and 1.5 steps. Bars
            // 100 wide give a step of 117.5, so the outer centres lie 176.25 from the middle. The
            // word underneath shares this x.
            const float x = 0.5f * size.width - 1.5f * step + static_cast<float>(i) * step;
            bar->setPosition(Vec2(x, kGradeBarY * size.height));
            bubble->addChild(bar, 10 + i);
            engine::Label* word = Utils::createLabel(kGradeSamples[i].word, size.width / kGradeWordFontDivisor);
            word->setColor(kGradeSamples[i].colour);
            word->setPosition(Vec2(x, kGradeWordY * size.height));
            bubble->addChild(word, 10 + i);
        }
        setLabelHeight(bubble, kGradeLabelY);
        engine::Label* click = Utils::createLabel(kGradeClickText, size.width / kGradeClickFontDivisor);
        click->setPosition(Vec2(0.5f * size.width, kGradeClickY * click->getContentSize().height));
        bubble->addChild(click, kOverLabelZ);
        _placeAboveAvatar(bubble, kTutorialDrop);
        addChild(bubble, kAvatarZ + 1, kTutorialBubbleName);
        _questDoneBadgeViable = false;
        return true;
    }

    // Reached when neither of the two tutorials above is due, also when this method goes on to
    // return false. The buttons are therefore up to date before a teaser locks them or a later
    // check pulses one.
    _updateButtonStates();
    _avatarBubble = nullptr;
    // A null teaser leads to no substitute: the choice still says Teaser, so the comment below and
    // the later checks all decline and the entry passes without a bubble.
    _teaserBubble = entry.bubble == Bubble::Teaser ? _hooks().makeTeaser() : nullptr;
    if (entry.bubble == Bubble::Teaser && !_teaserBubble) VQ_WARN("Lobby: the level's teaser could not be made.");
    if (_teaserBubble) {
        // The pulses stop before the locks go on, so no button invites a tap that it would not
        // take.
        for (Button* button : {_playButton(), _shopButton()}) Utils::stopPulse(button);
        setLocks(true);
        const Size size = _teaserBubble->getContentSize();
        const float top = _navi ? _navi->getTopHeight() : 0.f;
        // Measured down from the top bar: a teaser 400 high starts 420 below the bar, which leaves
        // a gap of 20 between them.
        _teaserBubble->setPosition(
            Vec2(0.5f * DISPLAY_WIDTH - 0.5f * size.width, DISPLAY_HEIGHT - top - kTeaserTopGap * size.height));
        addChild(_teaserBubble, kAvatarZ + 1);
        if (level == kBarTeaserLevel) {
            scheduleOnce([this](float) { setLocks(true); }, kLockTeaserDelay, kLockTeaserKey);
        } else if (level == kCategoryTeaserLevel) {
            scheduleOnce(
                [this](float) {
                    if (_navi && _navi->getExpBar()) _navi->getExpBar()->setPreviewEnabled(false);
                    setLocks(true);
                    // The teaser may have been tapped away during the 0.3 s delay. Without this
                    // test the lines below would use a null pointer.
                    if (!_teaserBubble) return;
                    // Layers for this teaser, from back to front: the dark fader at kNaviZ - 1,
                    // the bars, the teaser at kNaviZ + 2 and the squirrel at kNaviZ + 3. The bars
                    // therefore stay bright. A change to z moves all three nodes together.
                    const int z = kNaviZ + 2;
                    _teaserBubble->setLocalZOrder(z);
                    _teaserBubble->setPositionY(_teaserBubble->getPositionY() -
                                                kCategoryTeaserDrop * _teaserBubble->getContentSize().height);
                    // Starts fully clear and fades to an opacity of 120 out of 255, so the lobby
                    // dims softly and stays visible behind the teaser.
                    auto* fader = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
                    fader->setContentSize(Size(DISPLAY_WIDTH, DISPLAY_HEIGHT));
                    fader->runAction(engine::FadeTo::create(kTeaserFadeTime, kTeaserFaderOpacity));
                    addChild(fader, z - 3, kTeaserFaderName);
                    if (_avatar) {
                        _avatar->setDefaultState();
                        // Lifts the squirrel over the fader and the teaser. _handleTeaserTap puts
                        // it back to kAvatarZ when the teaser is at step 1.
                        _avatar->setLocalZOrder(z + 1);
                    }
                },
                kCategoryTeaserDelay, kCategoryTeaserKey);
        }
        _questDoneBadgeViable = false;
        return true;
    }

    _avatarBubble = entry.bubble == Bubble::Comment ? _hooks().makeComment() : nullptr;
    if (entry.bubble == Bubble::Comment && !_avatarBubble) VQ_WARN("Lobby: the squirrel's comment could not be made.");
    if (_avatarBubble) {
        _placeAboveAvatar(_avatarBubble, kTutorialDrop);
        // Added without a name and kept in _avatarBubble, so the lookup by kTutorialBubbleName in
        // _handleTutorialTap does not take it for a tutorial.
        addChild(_avatarBubble, kAvatarZ + 1);
        _questDoneBadgeViable = false;
        return true;
    }
    return false;
}

// Run by timer for the shop tutorial and the due shirt, the two bubbles that send the player to
// the shop with a pulsing shop button. The locks carry kLockId, and unlocking must use the same
// id. Missing bars or buttons are skipped.
void Lobby::_lockTutorialStuff() {
    _lockCornerButtons(true);
    if (_navi && _navi->getExpBar()) _navi->getExpBar()->setPreviewEnabled(false);
    if (Button* play = _playButton()) play->lock(kLockId);
    if (_navi && _navi->getSettingsButton()) _navi->getSettingsButton()->lock(kLockId);
}

// --- _checkAchievementTutorials ------------------------------------------------------------------

bool Lobby::_checkAchievementTutorials(const EntryChecks::Choice& entry) {
    // The two shirt bubbles share size, picture and place. They differ in text and in what
    // follows: the due shirt locks the lobby and pulses the shop, the hint before it locks nothing
    // and pulses the duel button.
    const bool shirtDue = entry.bubble == Bubble::DuelShirt;
    if (!shirtDue && entry.bubble != Bubble::OneDuelLeft) return false;

    const Size size(kWideBubbleShare.width * DISPLAY_WIDTH, kWideBubbleShare.height * DISPLAY_HEIGHT);
    Speechbubble* bubble = _createTutorialBubble(shirtDue ? kShirtText : kShirtTeaserText, size);
    _addShirtPicture(bubble);
    _placeAboveAvatar(bubble, kTutorialDrop);
    addChild(bubble, kAvatarZ + 1, kTutorialBubbleName);
    if (shirtDue) {
        if (Button* play = _playButton()) play->lock(kLockId);
        // Ends the running wobble before the shop button starts to pulse, so that one button alone
        // draws the eye.
        setButtonWobble(false);
        startButtonPulse(_shopButton());
        scheduleOnce([this](float) { _lockTutorialStuff(); }, kLockTutorialDelay, kLockTutorialKey);
    } else {
        startButtonPulse(_mpButton);
    }
    _questDoneBadgeViable = false;
    return true;
}

// --- _checkQuestTutorials --------------------------------------------------------------------------

bool Lobby::_checkQuestTutorials(const EntryChecks::Choice& entry) {
    if (!EntryChecks::isQuestBubble(entry.bubble)) return false;
    // Takes the smaller of 0.8 of the screen and the screen less the room for a corner button. On
    // a screen 1000 wide, a button of 100 leaves 815, so 800 counts; a button of 150 leaves 722.5,
    // and that counts.
    const float width = std::min(kQuestBubbleWidthShare * DISPLAY_WIDTH,
                                 DISPLAY_WIDTH - kQuestBubbleButtonRoom * kCornerButtonShare * DISPLAY_HEIGHT);
    const Size size(width, kQuestBubbleHeightShare * DISPLAY_HEIGHT);

    Speechbubble* bubble = nullptr;
    if (entry.bubble == Bubble::BadgeNotice) {
        bubble = _createTutorialBubble(kNoticeText, size);
        setLabelHeight(bubble, 0.75f);
        const float side = kNoticeBadgeShare * size.height;
        _addBadge(bubble, kNoticeBadgeShare, Vec2(0.5f * size.width, kIconRise * side), kOverLabelZ);
    } else if (entry.bubble == Bubble::FirstQuest) {
        bubble = _createTutorialBubble(
            "Beantworte noch " + std::to_string(entry.answersLeft) + " Frage(n) richtig und erhalte:", size);
        setLabelHeight(bubble, 0.75f);
        // Quest 0 is the first quest, so the icons show what the promised answers will earn.
        _addRewardIcons(bubble, 0);
    } else if (entry.bubble == Bubble::EnoughBadges) {
        bubble = _createTutorialBubble(kEnoughText, size);
        const float iconHeight = kShopIconShare * size.height;
        engine::Node* shopIcon = Utils::createNodeWithSprite(kBlankButtonPicture, Size(0.f, iconHeight), Vec2::ANCHOR_MIDDLE);
        shopIcon->setPosition(Vec2(0.75f * size.width, 0.5f * size.height));
        // The shop sign and its shirt are built now but stay hidden under the text. A tap that
        // does not lead to the shop makes _handleQuestBubbleTap move them to the middle and show
        // them.
        shopIcon->setVisible(false);
        bubble->addChild(shopIcon, kShopIconZ, kShopIconName);
        auto* cloth = engine::Sprite::create(kShopClothPicture);
        // Takes over the scale of the picture inside the sign, so that the shirt fits its frame at
        // this size. Without that picture the shirt keeps its own scale.
        if (engine::Node* inner = shopIcon->getChildByName(Utils::kPictureName)) cloth->setScale(inner->getScale());
        cloth->setPosition(shopIcon->getPosition());
        cloth->setVisible(false);
        bubble->addChild(cloth, kShopClothZ, kShopSpriteName);
        const float side = kEnoughBadgeShare * size.height;
        // Sits in the lower right corner: the centre is 0.7 of a side from the right edge and 0.6
        // from the bottom, which leaves margins of 0.2 and 0.1 of a side.
        engine::Node* badge = _addBadge(bubble, kEnoughBadgeShare, Vec2(size.width - 0.7f * side, 0.6f * side), kOverLabelZ);
        badge->setName(kQuestIconName);
        _shopRewardTutorialActive = entry.shopRewardTutorial;
    } else {
        std::string text = kQuestDoneText;
        // The first reward turns the bubble into a tutorial: the flag makes _questWobble lock the
        // lobby down to the quests button, and it holds until resetQuestTutorial clears it.
        if (entry.firstReward) {
            _questTutorialActive = true;
            text = kFirstPrefix + text;
        }
        bubble = _createTutorialBubble(text, size);
        setLabelHeight(bubble, 0.7f);
        _addRewardIcons(bubble, entry.quest);
        Quests::setNewlyFinishedFlag(entry.quest, true);
        // Set by a timer and not at once, so that this value replaces whatever is written to the
        // flag during the first 0.1 s of the entry.
        scheduleOnce([this](float) { _questDoneBadgeViable = true; }, kOverwriteQuestDoneDelay, kOverwriteQuestDoneKey);
    }

    // From here on taps go to _handleQuestBubbleTap. The member stays set after the bubble is
    // hidden, which is why that handler also tests for visibility.
    _questBubble = bubble;
    _placeAboveAvatar(_questBubble, kQuestDrop);
    addChild(_questBubble, kAvatarZ + 1, "questBubble");
    return true;
}

// --- _checkAchievementUpdate -------------------------------------------------------------------------

void Lobby::_checkAchievementUpdate(const EntryChecks::Choice& entry) {
    // The title rises from the squirrel and needs it for its start, its path and its pose, so
    // without one nothing is shown.
    if (entry.bubble != Bubble::Title || !_avatar) return;
    _questDoneBadgeViable = false;
    engine::Label* label = Utils::createLabel(entry.title, 0.5f * DISPLAY_WIDTH / kTitleFontDivisor);
    label->setColor(engine::Color3B::WHITE);
    label->setPosition(_avatar->getDefaultPosition());
    label->setScale(kTitleStartScale);
    addChild(label, kAvatarZ - 1, "avatarTitle");
    _avatar->setPositiveState();
    // The moves are relative, so this is the way from the squirrel's feet up to the achievements
    // button, not a height on the screen.
    const float rise = achievementsButtonY(_navi) - _avatar->getPositionY();
    const float height = _avatar->getAvatarSize().height;
    // Waits 0.6 s, rises to the button in 1.5 s while growing to full size, rests 0.5 s, then
    // flies on for 1.5 s, doubling in size. The fade ends after 0.9 s of that last flight. If a
    // Spawn lasts as long as its longest part, the whole takes 4.1 s. RemoveSelf must stay last,
    // as it takes the label away.
    label->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.6f),
        engine::Spawn::create(engine::EaseExponentialOut::create(engine::MoveBy::create(1.5f, Vec2(0.f, rise))),
                              engine::ScaleTo::create(1.1f, 1.f)),
        engine::DelayTime::create(0.5f),
        engine::Spawn::create(engine::EaseExponentialIn::create(engine::MoveBy::create(1.5f, Vec2(0.f, 1.2f * height))),
                              engine::ScaleTo::create(1.1f, 2.f), engine::FadeOut::create(0.9f)),
        engine::RemoveSelf::create()));
}

// --- after the checks ----------------------------------------------------------------------------------

void Lobby::_afterEntryChecks(bool questBubbleShown) {
    if (!questBubbleShown) return;
    // The stored flag skips one wobble and is used up by it: it is written back to false here, so
    // the next quest bubble wobbles again.
    if (Storage::read(kIgnoreTutorialKey, false)) {
        Storage::write(kIgnoreTutorialKey, false);
        return;
    }
    scheduleOnce([this](float) { _questWobble(); }, kQuestWobbleDelay, kQuestWobbleKey);
}

void Lobby::_questWobble() {
    setButtonWobble(false);
    // The shop reward sends the player to the shop; any other quest bubble points to the quests
    // button.
    engine::Node* target = _shopRewardTutorialActive ? static_cast<engine::Node*>(_shopButton()) : _questButton;
    startButtonPulse(target);
    // Only lock the lobby down to one button when that button is there: a
    // quest tutorial without a quests button would leave nothing to press.
    Button* keepFree = nullptr;
    // With both tutorials active the shop wins, because it is assigned last. With neither,
    // keepFree stays null and the button merely pulses, with no locks set.
    if (_questTutorialActive) keepFree = _questButton;
    if (_shopRewardTutorialActive) keepFree = _shopButton();
    if (!keepFree) return;
    setLocks(true);
    if (_navi) {
        _navi->lockNavi();
        if (_navi->getExpBar()) _navi->getExpBar()->setPreviewEnabled(false);
    }
    // Must come after setLocks(true), which would otherwise lock this button again. It is the one
    // way on for the player.
    keepFree->unlock(kLockId);
}

// Ends the first-reward tutorial in three steps: the locks go at once, the bars open and play is
// triggered after 0.17 s, and the bubble returns after 0.45 s with its new text. Outside that
// tutorial the call does nothing.
void Lobby::resetQuestTutorial() {
    if (!_questTutorialActive) return;
    Storage::write(kFirstRewardKey, true);
    scheduleOnce(
        [this](float) {
            if (_navi) _navi->unlockNavi();
            if (Button* play = _playButton()) play->trigger();
        },
        kResetQuestTutorialPreDelay, kResetQuestTutorialPreKey);
    setLocks(false);
    if (_questBubble) {
        // Hidden while its contents change, so the player sees the finished bubble and not the
        // rebuilding.
        _questBubble->setVisible(false);
        const Size size = _questBubble->getContentSize();
        setText(_questBubble, kMoreBadgesText);
        setLabelHeight(_questBubble, 0.75f);
        // Tag 0 is either the first reward icon or, after a tap on the bubble, the badge that
        // _handleQuestBubbleTap put in its place. Either one becomes the left picture of the row:
        // it at 0.1975, the arrow at 0.5 and the locked picture at 0.8175.
        if (engine::Node* first = _questBubble->getChildByTag(0)) {
            first->setVisible(true);
            first->setPositionX(kRewardStart * size.width);
        }
        const float side = 0.4f * size.height;
        engine::Node* arrow = Utils::createNodeWithSprite(kArrowPicture, Size(side, side), Vec2::ANCHOR_MIDDLE);
        arrow->setPosition(Vec2(0.5f * size.width, 0.28f * size.height));
        _questBubble->addChild(arrow, kOverLabelZ);
        engine::Node* locked = Utils::createNodeWithSprite(kLockedTipPicture, Size(side, side), Vec2::ANCHOR_MIDDLE);
        locked->setPosition(Vec2(0.8175f * size.width, 0.28f * size.height));
        _questBubble->addChild(locked, kOverLabelZ);
    }
    scheduleOnce(
        [this](float) {
            // Cleared together with the bubble's return. From then on, unless the shop reward is
            // active, a tap simply hides it.
            _questTutorialActive = false;
            if (!_questBubble) return;
            _placeAboveAvatar(_questBubble, kQuestDrop);
            _questBubble->setVisible(true);
        },
        kResetQuestTutorialDelay, kResetQuestTutorialKey);
}

// --- taps on the bubbles -----------------------------------------------------------------------------------

Lobby::TapResult Lobby::_handleTutorialTap(engine::Touch* touch) {
    // The order decides who gets the tap: a teaser first, then a quest bubble, then a tutorial
    // found by its name. Only the teaser needs to know where the touch was.
    if (_teaserBubble) return _handleTeaserTap(touch);
    if (_questBubble) return _handleQuestBubbleTap();
    if (engine::Node* bubble = getChildByName(kTutorialBubbleName)) return _handleTutorialBubbleTap(bubble);
    return TapResult::Passed;
}

Lobby::TapResult Lobby::_handleTeaserTap(engine::Touch* touch) {
    const Hooks& hooks = _hooks();
    const int step = hooks.teaserStep ? hooks.teaserStep(_teaserBubble) : 0;
    // Turns the teaser's page and tells whether it is still there. After a false result
    // _teaserBubble is null, so anything that still needs the bubble has to come before this call.
    const auto advance = [this, &hooks] {
        const bool goesOn = hooks.advanceTeaser && hooks.advanceTeaser(_teaserBubble);
        // Past its last page the teaser removed itself: forget it.
        if (!goesOn) _teaserBubble = nullptr;
        return goesOn;
    };
    const int level = User::getLevel();
    ExpBar* bar = _navi ? _navi->getExpBar() : nullptr;

    // The first page of the level-2 teaser waits for a tap on the experience bar and refuses other
    // taps. Without a bar this would never end, so the tap then falls through to the plain page
    // turn at the bottom.
    if (level == kBarTeaserLevel && step == 0 && bar) {
        if (Utils::pointInNode(touch->getLocation(), bar)) {
            // The pulse has to stop first, or it would go on changing scale and position against
            // the two lines below. The pulse also shifts the bar, hence the reset to its place at
            // the top left.
            bar->stopAllActions();
            bar->runAction(engine::ScaleTo::create(kBarRestoreTime, 1.f));
            bar->setPosition(Vec2(0.f, DISPLAY_HEIGHT - bar->getContentSize().height));
            bar->openPreview();
            _teaserBubble->setVisible(false);
            advance();
        } else {
            vn::SoundEngine::play(kNegativeSound, false, 1.f);
            // Starts the pulse once: further wrong taps find it running and just play the sound,
            // instead of stacking a second pulse on the first.
            if (bar->getNumberOfRunningActions() == 0) {
                setText(_teaserBubble, kTapBarText);
                const Size s = bar->getContentSize();
                // Half of the growth, taken left and down, so that the bar seems to grow from its
                // middle although it is placed by its lower left corner. A bar of 1000 by 100
                // grows by 20 by 2 and moves by -10 and -1. Scale and move share the same times,
                // 0.6 s out and 0.5 s back, so each round ends where it began.
                const Vec2 shift(-0.5f * (kBarPulseScale - 1.f) * s.width, -0.5f * (kBarPulseScale - 1.f) * s.height);
                bar->runAction(engine::RepeatForever::create(engine::Spawn::create(
                    engine::Sequence::create(engine::ScaleTo::create(kBarPulseUpTime, kBarPulseScale),
                                             engine::ScaleTo::create(kBarPulseDownTime, 1.f)),
                    engine::Sequence::create(engine::MoveBy::create(kBarPulseUpTime, shift),
                                             engine::MoveBy::create(kBarPulseDownTime, shift * -1.f)))));
            }
        }
        return TapResult::Consumed;
    }
    if (level == kBarTeaserLevel && step == 1) {
        // With the preview open the tap closes it, unless it is still moving, and brings the
        // teaser back for its second page. The next tap, with the preview closed, takes the other
        // branch, turns the page and frees the lobby.
        if (bar && bar->isActive()) {
            if (!bar->previewActionRunning()) bar->closePreview();
            _teaserBubble->setVisible(true);
            Storage::write(kTeaserTwoKey, true);
        } else {
            advance();
            Storage::write(kTeaserTwoKey, true);
            setLocks(false);
            _updateButtonStates();
        }
        return TapResult::Consumed;
    }
    if (level == kCategoryTeaserLevel) {
        // At any step but the second the tap changes nothing. At the second the squirrel returns
        // to its usual layer, and the locks fall only if the page turn ended the teaser.
        if (step != 1) return TapResult::Ended;
        if (_avatar) _avatar->setLocalZOrder(kAvatarZ);
        if (!advance()) setLocks(false);
        return TapResult::Consumed;
    }
    // Plain teasers turn a page with each tap and keep the lobby locked until the last one. At
    // level 4 the button states are left as they are; the locks fall all the same.
    if (!advance()) {
        if (level != kDuelTeaserLevel) _updateButtonStates();
        setLocks(false);
    }
    return TapResult::Consumed;
}

Lobby::TapResult Lobby::_handleQuestBubbleTap() {
    const bool hidden = !_questBubble->isVisible();
    if (_questTutorialActive || _shopRewardTutorialActive || hidden) {
        const Size size = _questBubble->getContentSize();
        const bool listOpen = _questView && _questView->isActive();
        if (_questTutorialActive && !listOpen) {
            // Clears up to three reward icons by tag, which makes room for the single badge. That
            // badge is given tag 0 in turn, so a further tap removes and replaces it and badges do
            // not pile up.
            for (int tag = 0; tag < 3; ++tag)
                if (engine::Node* icon = _questBubble->getChildByTag(tag)) icon->removeFromParent();
            const float side = kNoticeBadgeShare * size.height;
            engine::Node* badge = _addBadge(_questBubble, kNoticeBadgeShare, Vec2(0.51f * size.width, kIconRise * side), 0);
            badge->setTag(0);
            setText(_questBubble, kQuestMenuFirstText);
        } else if (_shopRewardTutorialActive) {
            setText(_questBubble, kShopRewardFirstText);
            setLabelHeight(_questBubble, 0.775f);
            // The sign and its shirt move to the same point, so the shirt stays on its sign; their
            // z orders keep it in front.
            for (const char* name : {kShopIconName, kShopSpriteName}) {
                if (engine::Node* node = _questBubble->getChildByName(name)) {
                    node->setPosition(Vec2(0.5f * size.width, 0.325f * size.height));
                    node->setVisible(true);
                }
            }
            if (engine::Node* questIcon = _questBubble->getChildByName(kQuestIconName)) questIcon->setVisible(false);
        }
        // An active tutorial keeps its bubble on the screen, and a bubble already hidden has
        // nothing left to close, so the tap is passed on.
        return TapResult::Passed;
    }
    _questBubble->setVisible(false);
    return TapResult::Ended;
}

Lobby::TapResult Lobby::_handleTutorialBubbleTap(engine::Node* node) {
    auto* bubble = dynamic_cast<Speechbubble*>(node);
    if (!bubble) return TapResult::Passed;
    const int duels = Achievements::get(Achievements::MPGAMES);
    if (!Storage::read(kBackFirstKey, false)) {
        // Lets the shop sign be added once: the sign and the shirt raise the count from 2 to 4, so
        // later taps only play the sound. The grade tutorial, with its bars, words and extra line,
        // has more children from the start and keeps its look.
        if (bubble->getChildrenCount() == 2) {
            const Size size = bubble->getContentSize();
            setText(bubble, kShopFirstText);
            // Moves the text into the left part, since the sign takes the right one at 0.75 of the
            // width.
            if (bubble->getLabel()) bubble->getLabel()->setPositionX(0.33f * size.width);
            engine::Node* shopIcon = Utils::createNodeWithSprite(
                kBlankButtonPicture, Size(0.f, kShopIconTapShare * size.height), Vec2::ANCHOR_MIDDLE);
            shopIcon->setPosition(Vec2(0.75f * size.width, 0.5f * size.height));
            bubble->addChild(shopIcon, kShopIconZ, kShopIconName);
            auto* cloth = engine::Sprite::create(kShopClothPicture);
            if (engine::Node* inner = shopIcon->getChildByName(Utils::kPictureName)) cloth->setScale(inner->getScale());
            cloth->setPosition(shopIcon->getPosition());
            bubble->addChild(cloth, kShopClothZ, kShopSpriteName);
        }
        vn::SoundEngine::play(kNegativeSound, false, 1.f);
        return TapResult::Ended;
    }
    // At exactly kShirtDuels duels the bubble is the hint that one more is needed: the tap stores
    // it as seen and hides it. Above that number, with the shirt not yet fetched, the bubble stays
    // and its text sends the player to the shop.
    if (duels == kShirtDuels && !Storage::read(kShirtTeaserKey, false)) {
        Storage::write(kShirtTeaserKey, true);
        bubble->setVisible(false);
        return TapResult::Ended;
    }
    if (duels > kShirtDuels && !Storage::read(kShirtKey, false)) {
        setText(bubble, kShirtShopText);
        return TapResult::Ended;
    }
    return TapResult::Passed;
}
