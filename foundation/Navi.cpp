/*
 * Builds and runs the bars around a screen: experience bar, coin and energy counters and refill
 * countdown at the top, play, shop and settings buttons at the bottom, and the two dialogs opened
 * from them. A screen calls createTopNavi and createBotNavi, each once, after the screen globals
 * and its type are set, since sizes and icons are fixed while building. The countdown ticks once a
 * second, credits energy through User and refreshes the counters with updateGUI; a return to the
 * foreground sets it again from the wall clock. Slides, locks and dialog sizes work on the parts
 * built so far and skip null ones.
 */
#include "foundation/Navi.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Event.h"
#include "engine/core/EventListenerCustom.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/LayerColor.h"
#include "engine/nodes/Sprite.h"
#include "foundation/Button.h"
#include "foundation/DialogBase.h"
#include "foundation/EventData.h"
#include "foundation/ExpBar.h"
#include "foundation/Globals.h"
#include "foundation/Metrics.h"
#include "foundation/NaviHost.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "platform/SoundEngine.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kApplicationEvent = "application";
constexpr const char* kForegroundEvent = "onEnterForeground";

constexpr uint8_t kFaderOpacity = 150;
// The fader lies over the bottom bar (z -3 and -2) but under the dialogs (30 and 31). The green
// bar (40) and the counters (50) lie higher still, so the top bar draws over a dialog.
constexpr int kFaderZ = 25;
constexpr int kPopupZ = 30;
constexpr int kSettingsZ = 31;
constexpr int kTopZ = 50;
constexpr int kGreenZ = 40;
constexpr int kBottomBackgroundZ = -3;
constexpr int kBottomButtonZ = -2;

// Top bar.
constexpr const char* kGreenPicture = "ui/Bar_Green.png";
constexpr const char* kAmountPicture = "ui/BG_Amount.png";
constexpr const char* kCoinPicture = "ui/QuizCoin.png";
constexpr const char* kEnergyPicture = "ui/Icon_Energy.png";
constexpr const char* kAddPicture = "ui/BtnSmall_Add.png";
constexpr const char* kTimerPicture = "ui/BG_EnergyTimer.png";
constexpr const char* kTimerIconPicture = "icons/time.png";
constexpr float kInitialFontUnits = 1.85f;       // of UI_UNIT
constexpr float kGreenMaxHeightShare = 0.08f;   // of DISPLAY_HEIGHT
constexpr float kGreenOverlapShare = 0.925f;    // of its own height under the experience bar
constexpr float kCounterFontShare = 0.65f;      // of the counter background's height
constexpr float kCounterLabelHeight = 0.47f;
constexpr float kCounterCentreShare = 0.55f;    // of the green bar's height above its bottom
constexpr float kEnergyIconInset = 0.35f;       // of the icon's width
constexpr float kAddButtonX = 0.46f;            // of its own width
constexpr float kAddButtonDrop = 0.05f;         // of its own height
constexpr Utils::Pulse kAddPulse{.swell = 1.2f, .peak = 1.1f, .settle = 1.2f};
constexpr float kTitleFontShare = 0.5f / 10.f;  // of the green bar's width
constexpr int kCounterPriority = -2;
constexpr float kTimerFontShare = 0.8f;         // of the timer's height
constexpr float kTimerLabelHeight = 0.55f;
constexpr float kTimerIconShare = 0.85f;
constexpr float kTimerTextNudge = 0.04f;         // of the timer's width, away from the plate's round end
constexpr float kTickInterval = 1.f;

// Bottom bar.
constexpr const char* kBottomPicture = "game/Bar_Bottom.png";
constexpr const char* kPlayPicture = "ui/Btn_PlayBlank.png";
constexpr const char* kBlankPicture = "ui/Btn_Blank.png";
constexpr const char* kPlayIcon = "icons/play_flat.png";
constexpr const char* kShopPlayIcon = "icons/Squirrel.png";
constexpr const char* kShopIcon = "icons/shop_home.png";
constexpr const char* kShopShopIcon = "icons/shop_cloth.png";
constexpr const char* kSettingsIcon = "icons/settings.png";
constexpr float kBottomHeightShare = 0.135f;    // of DISPLAY_HEIGHT
constexpr float kBottomMarginShare = 0.00125f;  // of DISPLAY_HEIGHT
constexpr float kWidePlayWidth = 0.4f;          // of DISPLAY_WIDTH
constexpr float kWideSideWidth = 0.3f;
constexpr float kSideButtonShare = 0.78f;
constexpr float kIconShare = 0.78f;
const engine::Rect kButtonInsets(80.f, 80.f, 60.f, 60.f);
constexpr int kPlayPriority = -5;
const Button::PressBehaviour kBottomPress{Button::PRESS_SCALE, 0.05f, 0.8f, nullptr};
const Button::PressBehaviour kAddPress{Button::PRESS_SCALE, 0.2f, 0.9f, nullptr};
const Button::PressBehaviour kCounterPress{Button::PRESS_NONE, 0.f, 1.f, nullptr};

// Moves.
constexpr float kSlideDelay = 0.1f;
constexpr float kSlideTime = 0.3f;
constexpr float kSettingsDelayAfterPreview = 0.25f;
constexpr float kSettingsDelay = 0.1f;

constexpr const char* kNewBadgeName = "newBatch";
constexpr const char* kPositiveSound = "positive_sound";
constexpr const char* kSettingsSound = "button_positive";

// What the avatar's comment bubble forgets once the energy is full again, so
// that its energy remarks can come once more.
constexpr const char* kEnergyCommentKeys[] = {"comm_energy_low", "comm_energy_medium_high", "comm_energy_medium_low"};

// A function-local static is made on first use, so hooks can be set from any start-up code without
// depending on the order in which globals are initialised.
Navi::Hooks& hooks() {
    static Navi::Hooks instance;
    return instance;
}

// Pads to two digits and never cuts: 5 gives "05", 120 gives "120". Sixteen bytes hold any 32-bit
// int with its sign and end mark.
std::string twoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof(text), "%02d", value);
    return text;
}

// Null covers three cases at once: no counter yet, no child of that name, or a child that is not a
// label. Callers only test the result.
engine::Label* labelIn(const Node* counter, const char* name) {
    return counter ? dynamic_cast<engine::Label*>(counter->getChildByName(name)) : nullptr;
}

}  // namespace

// Replaces the whole set. Hooks are tested before each call, so an empty one turns its feature
// off: no title, no dialog. A dialog that was already made stays in use after a change.
void Navi::setHooks(const Hooks& newHooks) { hooks() = newHooks; }
const Navi::Hooks& Navi::getHooks() { return hooks(); }

Navi* Navi::create() { return engine::createAutoreleased<Navi>(); }

Navi::~Navi() = default;

bool Navi::init() {
    if (!Node::init()) return false;
    _type = kTypeDefault;
    setContentSize(Size(DISPLAY_WIDTH, DISPLAY_HEIGHT));
    // Taken once here; createTopNavi writes this number into the coin counter, and updateGUI
    // replaces it later.
    _coinsShown = User::getCoins();
    _counterFontSize = static_cast<float>(UI_UNIT) * kInitialFontUnits;
    _bottomMargin = kBottomMarginShare * DISPLAY_HEIGHT;
    return true;
}

// --- top bar ------------------------------------------------------------------

void Navi::createTopNavi() {
    // A second build would add every part again and leave the first set in the tree with no
    // pointer to move or lock it.
    VQ_FAIL_COND_MSG(_expBar != nullptr, "Navi::createTopNavi: the top bar is built already.");
    const float W = DISPLAY_WIDTH;
    const float H = DISPLAY_HEIGHT;

    _fader = engine::LayerColor::create(engine::Color4B(0, 0, 0, kFaderOpacity), W, H);
    _fader->setVisible(false);
    addChild(_fader, kFaderZ, "fader");

    _expBar = ExpBar::create();
    // The bar keeps node scale 1 and its content size becomes its size on screen. The height must
    // therefore be read after this call, as the next line does to put the bar's top edge at H.
    _expBar->setScale(W / _expBar->getContentSize().width);
    _expBar->setPosition(0.f, H - _expBar->getContentSize().height);
    addChild(_expBar, kTopZ, "_xpContainer");
    const int level = User::getLevel();
    // The bar shows progress inside the level, so the total reached at the level's start is taken
    // off both numbers. With thresholds 100 and 250 and 180 points gained, it shows 80 of 150.
    const int levelStart = User::getXPForLevel(level - 1);
    _expBar->setXp(static_cast<float>(User::getXP() - levelStart),
                   static_cast<float>(User::getXPForLevel(level) - levelStart), level);
    if (_type == kTypeDefault && level >= 2)
        scheduleOnce([this](float) { _expBar->setPreviewEnabled(true); }, 0.f, kEnablePreviewKey);

    engine::Sprite* green = engine::Sprite::create(kGreenPicture);
    const Size greenPicture = green->getContentSize();
    const float greenScaleX = greenPicture.width > 0.f ? W / greenPicture.width : 1.f;
    float greenScaleY = greenScaleX;
    // The width always fills the screen; only the height is capped, which flattens the picture.
    // For a 1440 by 220 picture on 720 by 1280, the scale 0.5 gives 110 px, over the cap of 102.4,
    // so the vertical scale becomes about 0.465.
    if (greenPicture.height * greenScaleY > kGreenMaxHeightShare * H && greenPicture.height > 0.f)
        greenScaleY = kGreenMaxHeightShare * H / greenPicture.height;
    green->setScale(greenScaleX, greenScaleY);
    // An unscaled node wraps the stretched sprite. Its content size is the size on screen, and the
    // title added to it later is not distorted with the picture.
    _greenBackground = Node::create();
    _greenBackground->setContentSize(Size(greenPicture.width * greenScaleX, greenPicture.height * greenScaleY));
    green->setPosition(_greenBackground->getContentSize().width / 2.f, _greenBackground->getContentSize().height / 2.f);
    _greenBackground->addChild(green, 0, "sprite");
    const float greenHeight = _greenBackground->getContentSize().height;
    // The bar's lower edge goes 92.5% of its height below the experience bar, so the top 7.5% is
    // tucked under it. At 100 px, 7.5 px are hidden and no gap shows between the two.
    _greenBackground->setPosition(_expBar->getPositionX(), _expBar->getPositionY() - kGreenOverlapShare * greenHeight);
    addChild(_greenBackground, kGreenZ, "_coinsEnergyBG");

    // The smaller factor is used in both directions, so the counters keep their proportions and
    // also shrink when the green bar's height was capped.
    const float counterScale = std::min(greenScaleX, greenScaleY);
    // The counters are children of this node and not of the green bar, so the height is worked out
    // in this node's coordinates and _topParts has to list them separately for the slides.
    const float counterCentreY = _greenBackground->getPositionY() + kCounterCentreShare * greenHeight;
    const float margin = Metrics::endMargin();

    // Coins: display only. A Button that neither clicks nor shows a press, so
    // the counter has the same tree as the energy counter.
    Node* coins = _buildCounter("coins", Utils::intToString(_coinsShown), kCoinPicture, true, counterScale);
    Button* coinsButton = Button::create(nullptr, coins, kCounterPress, kCounterPriority);
    coinsButton->setPosition(W - margin - coins->getContentSize().width / 2.f, counterCentreY);
    addChild(coinsButton, kTopZ, "_coinsContainer");
    _coinsNode = coinsButton;

    Node* energy = _buildCounter("energy", Utils::intToString(User::getEnergy()), kEnergyPicture, false, counterScale);
    _energyButton = Button::create([this] { addEnergy(); }, energy, kCounterPress, kCounterPriority);
    _energyButton->setPosition(margin + energy->getContentSize().width / 2.f, counterCentreY);
    addChild(_energyButton, kTopZ, "_energyContainer");

    if (Utils::isWidescreen()) {
        const std::string title = hooks().avatarTitle ? hooks().avatarTitle() : std::string();
        if (engine::Label* label =
                Utils::createLabel(title, _greenBackground->getContentSize().width * kTitleFontShare)) {
            label->setColor(engine::Color3B::WHITE);
            label->setPosition(_greenBackground->getContentSize().width / 2.f, greenHeight / 2.f);
            // A long title keeps to the room between the two counters' icons.
            const float room = _titleRoom(energy, coins, margin);
            // The title is only ever shrunk: 400 px in a room of 300 gives scale 0.75, while a
            // shorter title keeps its size.
            const float width = label->getContentSize().width;
            if (width > room && width > 0.f) label->setScale(room / width);
            // Inside the green bar, so the title leaves with it when the top slides out.
            _greenBackground->addChild(label, 1, "naviAchTitle");
            _achievementTitle = label;
        }
    }

    _buildEnergyTimer();
}

// The width a title centred on the screen may take. Both buttons must be placed already, because
// the icons' inner edges are worked out from button position, half the counter's width and the
// icon's place inside the counter. Without an icon the full screen width is returned.
float Navi::_titleRoom(const Node* energy, const Node* coins, float margin) const {
    const Node* energyIcon = energy->getChildByName("energyIcon");
    const Node* coinsIcon = coins->getChildByName("coinsIcon");
    if (!energyIcon || !coinsIcon) return DISPLAY_WIDTH;
    const float left = _energyButton->getPositionX() - energy->getContentSize().width / 2.f + energyIcon->getPositionX() +
                       energyIcon->getContentSize().width / 2.f;
    Node* coinsButton = _coinsNode;
    const float right = coinsButton->getPositionX() - coins->getContentSize().width / 2.f + coinsIcon->getPositionX() -
                        coinsIcon->getContentSize().width / 2.f;
    const float centre = DISPLAY_WIDTH / 2.f;
    // A centred title grows equally to both sides, so the tighter side decides. On 720 px with
    // inner edges at 210 and 540, the halves are 150 and 180; with a margin of 16 the room is 2 ×
    // (150 - 16) = 268.
    return std::max(0.f, 2.f * (std::min(centre - left, right - centre) - margin));
}

// Builds one counter as background, label and icon, named from the prefix. updateGUI, _titleRoom,
// _buildEnergyTimer and getCoinsNode find the children by these names, so a changed suffix must be
// changed there too.
Node* Navi::_buildCounter(const std::string& prefix, const std::string& amount, const std::string& iconFile,
                          bool iconLeft, float scale) {
    Node* counter = Node::create();
    counter->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    engine::Sprite* background = engine::Sprite::create(kAmountPicture);
    background->setScale(scale);
    const Size size(background->getContentSize().width * scale, background->getContentSize().height * scale);
    counter->setContentSize(size);
    background->setPosition(size.width / 2.f, size.height / 2.f);
    counter->addChild(background, 0, prefix + "Background");

    // Both counters are built with the same scale and picture, so the second call stores the same
    // font size again.
    _counterFontSize = kCounterFontShare * size.height;
    engine::Label* label = Utils::createLabel(amount, _counterFontSize);
    label->setColor(kCounterTextColor);
    label->setPosition(size.width / 2.f, kCounterLabelHeight * size.height);
    counter->addChild(label, 1, prefix + "Label");

    Node* icon = Utils::createNodeWithSprite(iconFile, Size(0.f, size.height), Vec2::ANCHOR_MIDDLE);
    // The coin's centre sits on the left edge, so half of it sticks out. The energy icon's centre
    // lies 0.35 of its width inside the right edge: with a 200 px counter and a 60 px icon that is
    // x = 179, and 9 px stick out.
    const float iconX = iconLeft ? 0.f : size.width - kEnergyIconInset * icon->getContentSize().width;
    icon->setPosition(iconX, label->getPositionY());
    counter->addChild(icon, 2, prefix + "Icon");
    return counter;
}

// Needs the energy button. The "+" and the countdown become children of its counter, so they move
// with it in the slides without being listed in _topParts.
void Navi::_buildEnergyTimer() {
    Node* counter = _energyButton->getContent();
    const Size counterSize = counter->getContentSize();

    // The "+" sits at the counter's left end and pulses while energy can be refilled.
    engine::Sprite* probe = engine::Sprite::create(kAddPicture);
    Node* counterBackground = counter->getChildByName("energyBackground");
    // The counter node itself is not scaled, only its background sprite is, so the factor for the
    // "+" and the timer plate is read from that sprite.
    const float scale = counterBackground ? counterBackground->getScaleX() : 1.f;
    Node* plus = Utils::createNodeWithSprite(
        kAddPicture, Size(probe->getContentSize().width * scale, probe->getContentSize().height * scale),
        Vec2::ANCHOR_MIDDLE);
    _energyAddButton = Button::create([this] { addEnergy(); }, plus, kAddPress, kCounterPriority);
    const Size plusSize = plus->getContentSize();
    _energyAddButton->setPosition(kAddButtonX * plusSize.width, counterSize.height / 2.f - kAddButtonDrop * plusSize.height);
    counter->addChild(_energyAddButton, 3, "energyAddButton");
    if (User::getEnergy() < User::getMaxEnergy()) _setAddPulse(true);

    _energyTimer = Node::create();
    engine::Sprite* plate = engine::Sprite::create(kTimerPicture);
    plate->setScale(scale);
    const Size size(plate->getContentSize().width * scale, plate->getContentSize().height * scale);
    _energyTimer->setContentSize(size);
    // Anchored at the middle of its top edge and placed at the counter's lower edge (y 0), the
    // plate hangs below the counter; z -1 draws it behind. getTopHeight relies on this when it
    // takes the plate's full height off the counter's bottom.
    _energyTimer->setAnchorPoint(Vec2::ANCHOR_MIDDLE_TOP);
    plate->setPosition(size.width / 2.f, size.height / 2.f);
    _energyTimer->addChild(plate, 0, "sprite");
    Node* icon = Utils::createNodeWithSprite(kTimerIconPicture, Size(0.f, kTimerIconShare * size.height),
                                            Vec2::ANCHOR_MIDDLE);
    const float iconWidth = icon->getContentSize().width;
    icon->setPosition(size.width - iconWidth, kTimerLabelHeight * size.height);
    _energyTimer->addChild(icon, 2, "icon");
    // The time is centred in the room left of the clock, which would otherwise cover its last digit.
    engine::Label* label = Utils::createLabel("??:??", kTimerFontShare * size.height);
    label->setColor(kCounterTextColor);
    // Centres the time between the plate's left end and the clock's left edge. With a 200 px plate
    // and a 40 px icon centred at 160, that edge is at 140; the middle is 70 and the nudge of 8
    // makes it 78.
    label->setPosition((size.width - 1.5f * iconWidth) / 2.f + kTimerTextNudge * size.width,
                       kTimerLabelHeight * size.height);
    _energyTimer->addChild(label, 1, "label");
    _energyTimer->setPosition(counterSize.width / 2.f, 0.f);
    counter->addChild(_energyTimer, -1, "_energyTimer");

    // Above the cap too: a bought extra point must not start a refill.
    if (User::getEnergy() >= User::getMaxEnergy()) {
        // Leaving here means no ticks are scheduled. A visible timer stands for a running
        // countdown: updateGUI and the foreground handler both test the visibility, so the two
        // must change together.
        _energyTimer->setVisible(false);
        return;
    }
    _startTimerTicks();
}

// Does nothing when the pulse is already in the wanted state. updateGUI may call this once per
// coin, and startEnergyTimer may find the pulse running.
void Navi::_setAddPulse(bool on) {
    if (!_energyAddButton) return;
    if (on == Utils::isPulsing(_energyAddButton)) return;
    if (on)
        Utils::startPulse(_energyAddButton, kAddPulse);
    else
        Utils::stopPulse(_energyAddButton);
}

// Starts or restarts the countdown from the stored time. It does not look at the energy itself, so
// call it when there is room for a refill; the next updateGUI at full energy hides the timer
// again.
void Navi::startEnergyTimer() {
    if (!_energyTimer) return;
    // Drops a tick that is still running, so that a restart does not depend on what a second
    // schedule under the same key does.
    unschedule(kTimerKey);
    _energyTimer->setVisible(true);
    _setAddPulse(true);
    _startTimerTicks();
}

void Navi::_startTimerTicks() {
    const auto now = static_cast<int>(engine::Clock::wallTimeSeconds());
    // Time left is the last refill plus one interval minus now: a refill 600 s ago with an
    // interval of 1800 leaves 1200, shown as "20:00". An overdue refill gives zero or less, which
    // shows as "00:00" until the first tick credits it.
    _secondsLeft = User::getLastEnergyTime() + GAME_TIME_PER_ENERGY - now;
    // A "last_energy" in the future (the clock was set back) never means a
    // longer wait than one interval.
    _secondsLeft = std::min(_secondsLeft, GAME_TIME_PER_ENERGY);
    schedule([this](float dt) { _updateTimer(dt); }, kTickInterval, kTimerKey);
    // The first look shows the time left as it is; the ticks count from there.
    _showTimerText();
}

// Counts calls and ignores the elapsed time passed in, so it relies on the one-second interval.
// Time without ticks is made up by _onApplicationEvent.
void Navi::_updateTimer(float) {
    _secondsLeft -= 1;
    if (_secondsLeft <= 0) {
        // Adding the interval keeps the overdue part: -100 becomes 1700, not 1800. Each tick
        // credits one point at most, so a longer delay is worked off over the following ticks:
        // -3001 becomes -1201, and the next tick credits another point.
        _secondsLeft += GAME_TIME_PER_ENERGY;
        User::setEnergy(User::getEnergy() + 1);
        const auto now = static_cast<int>(engine::Clock::wallTimeSeconds());
        // Moves the stored time back by what has already run of the new interval. With 1700 s left
        // it becomes now - 100, from which _startTimerTicks would work out 1700 again.
        User::setLastEnergyTime(now + _secondsLeft - GAME_TIME_PER_ENERGY);
        if (auto* host = dynamic_cast<NaviHost*>(getParent())) host->wakeUpAvatar();
        updateGUI();
        // updateGUI stops the ticks when this point filled the energy up. The timer is hidden
        // then, so there is no time to write.
        if (!isScheduled(kTimerKey)) return;
    }
    _showTimerText();
}

void Navi::_showTimerText() {
    engine::Label* label = labelIn(_energyTimer, "label");
    if (!label) return;
    const int left = std::max(_secondsLeft, 0);
    // Minutes are not split into hours: 1800 gives "30:00" and 6000 gives "100:00".
    label->setString(twoDigits(left / 60) + ":" + twoDigits(left % 60));
}

void Navi::updateGUI() { updateGUI(User::getEnergy(), User::getCoins()); }

// The labels show the numbers passed in, which lets a count-up display values between the old and
// new amounts. Whether the energy is full is decided by the stored value, not by the argument.
// Before the top bar is built the labels are skipped.
void Navi::updateGUI(int energy, int coins) {
    if (engine::Label* label = labelIn(_energyButton ? _energyButton->getContent() : nullptr, "energyLabel"))
        label->setString(Utils::intToString(energy));
    if (engine::Label* label = labelIn(getCoinsContainerContent(), "coinsLabel"))
        label->setString(Utils::intToString(coins));
    _coinsShown = coins;
    if (User::getEnergy() >= User::getMaxEnergy()) {
        // One save at most, and none when nothing changed: a coin count-up
        // calls this once a coin.
        Storage::Batch fullEnergy;
        User::setLastEnergyTime();
        for (const char* key : kEnergyCommentKeys) Storage::write(key, false);
        if (_energyTimer && _energyTimer->isVisible()) {
            _energyTimer->setVisible(false);
            unschedule(kTimerKey);
        }
        // The "+" only asks for attention while there is room for more energy.
        _setAddPulse(false);
    }
}

// The coin counter is held as a plain node, hence the cast. Before createTopNavi the result is
// null, which updateGUI and getCoinsNode accept.
Node* Navi::getCoinsContainerContent() const {
    const Button* button = dynamic_cast<const Button*>(_coinsNode);
    return button ? button->getContent() : nullptr;
}

Node* Navi::getCoinsNode() const {
    Node* content = getCoinsContainerContent();
    return content ? content->getChildByName("coinsIcon") : nullptr;
}

Node* Navi::getShopNewIcon() const { return _shopButton ? _shopButton->getChildByName(kNewBadgeName) : nullptr; }

// Room the top bar takes, 0 before it is built. Slides, dialog sizes and dialog positions all use
// it, so a change here moves all of them.
float Navi::getTopHeight() const {
    if (!_expBar || !_greenBackground) return 0.f;
    const float bars = Utils::getScaledSizeOfNode(_expBar).height + Utils::getScaledSizeOfNode(_greenBackground).height;
    if (!_energyTimer || !_energyButton) return bars;
    // The refill countdown hangs below the green bar: what sizes itself to the
    // space between the bars starts below it, so it never covers a title, a
    // row or a dialog's corner (shown or not, the space stays the same).
    // Measured from the experience bar, which slides with it, so the height
    // is the same while the bars are out of sight.
    const float timerBottom = _energyButton->getPositionY() - _energyButton->getContentSize().height / 2.f -
                              _energyTimer->getContentSize().height;
    // The first two terms give the experience bar's top edge. With a 100 px bar at y 1180 and the
    // timer ending at y 1050, the result is 1280 - 1050 = 230, larger than 200 for two 100 px
    // bars. A slide shifts all the positions alike and cancels out.
    return std::max(bars, Utils::getScaledSizeOfNode(_expBar).height + _expBar->getPositionY() - timerBottom);
}

// Height of the play button's upper edge above the screen's bottom. The button is the tallest one
// and rests on the margin, so moving by this distance takes the whole bottom bar out of sight.
float Navi::getBotHeight() const {
    if (!_playButton) return 0.f;
    return Utils::getScaledSizeOfNode(_playButton).height + _bottomMargin;
}

// --- bottom bar ---------------------------------------------------------------

Button* Navi::_buildBottomButton(const std::string& picture, const std::string& iconFile, const Size& size) {
    Node* content = Utils::createNodeWithScale9(picture, size, kButtonInsets, Vec2::ANCHOR_MIDDLE);
    engine::Sprite* icon = engine::Sprite::create(iconFile);
    // The factor comes from the play picture's height and must be set before the first button is
    // built. It is the same for all three buttons, so the icons keep one scale although the side
    // buttons are smaller.
    icon->setScale(kIconShare * _bottomIconScale);
    icon->setPosition(size.width / 2.f, size.height / 2.f);
    content->addChild(icon, 1, "_icon");
    // Made without a click callback. createBotNavi sets the one of the settings button; play and
    // shop get none here.
    Button* button = Button::create(nullptr, content, kBottomPress, kPlayPriority);
    return button;
}

void Navi::createBotNavi() {
    VQ_FAIL_COND_MSG(_playButton != nullptr, "Navi::createBotNavi: the bottom bar is built already.");
    const float W = DISPLAY_WIDTH;
    const float h = kBottomHeightShare * DISPLAY_HEIGHT;
    const bool wide = Utils::isWidescreen();
    const float margin = Metrics::endMargin();

    {
        engine::Sprite* probe = engine::Sprite::create(kPlayPicture);
        const float pictureHeight = probe->getContentSize().height;
        // Ratio of the bar's height to the play picture's height: a 200 px picture in a bar of
        // 172.8 px gives 0.864. A picture without height falls back to 1 to avoid a division by
        // zero.
        _bottomIconScale = pictureHeight > 0.f ? h / pictureHeight : 1.f;
    }

    _bottomBackground = Node::create();
    _bottomBackground->setContentSize(Size(W, h));
    engine::Sprite* bar = engine::Sprite::create(kBottomPicture);
    const Size barPicture = bar->getContentSize();
    if (barPicture.width > 0.f && barPicture.height > 0.f) bar->setScale(W / barPicture.width, h / barPicture.height);
    bar->setPosition(W / 2.f, h / 2.f);
    _bottomBackground->addChild(bar, 0, "sprite");
    _bottomBackground->setPosition(0.f, 0.f);
    addChild(_bottomBackground, kBottomBackgroundZ, "_bottomBG");

    const bool shopType = _type == kTypeShop;
    // Wide screens get a play button 0.4 of the width and side buttons of 0.78 × 0.3 = 0.234 of
    // it; otherwise all three are squares based on the bar's height.
    const Size playSize = wide ? Size(kWidePlayWidth * W, h) : Size(h, h);
    _playButton = _buildBottomButton(kPlayPicture, shopType ? kShopPlayIcon : kPlayIcon, playSize);
    _playButton->setPosition(W / 2.f, _bottomMargin + playSize.height / 2.f);
    addChild(_playButton, kBottomButtonZ, "_gameNode");

    const Size sideSize = wide ? Size(kSideButtonShare * kWideSideWidth * W, kSideButtonShare * h)
                               : Size(kSideButtonShare * h, kSideButtonShare * h);
    _shopButton = _buildBottomButton(kBlankPicture, shopType ? kShopShopIcon : kShopIcon, sideSize);
    // Half of its own height is added to the shared margin, so the smaller side buttons stand on
    // the same lower line as the play button.
    _shopButton->setPosition(margin + sideSize.width / 2.f, _bottomMargin + sideSize.height / 2.f);
    addChild(_shopButton, kBottomButtonZ, "_shopNode");

    // Other types leave the settings button null; locks, slides and resets skip it for that
    // reason.
    if (_type == kTypeDefault) {
        _settingsButton = _buildBottomButton(kBlankPicture, kSettingsIcon, sideSize);
        _settingsButton->setOnClick([this] { _toggleSettings(); });
        _settingsButton->setPosition(W - margin - sideSize.width / 2.f, _bottomMargin + sideSize.height / 2.f);
        addChild(_settingsButton, kBottomButtonZ, "_settingsButton");
    }

    // A one-time request to slide the bar in. It is cleared before use so that the next bar built
    // does not slide again, and it is handled last because the slide only moves parts that exist
    // by now.
    if (Storage::read(kNaviBackKey, false)) {
        Storage::write(kNaviBackKey, false);
        slideInBottom(false);
    }
}

// Swaps the picture on the play button. The new icon takes over the old one's scale and name, so
// it fits the button and the next swap can find it. It must not have a parent yet; a null icon or
// a missing bar changes nothing.
void Navi::changePlayIcon(engine::Sprite* icon) {
    if (!_playButton || !icon) return;
    Node* content = _playButton->getContent();
    Node* old = content->getChildByName("_icon");
    if (old) {
        icon->setScale(old->getScaleX(), old->getScaleY());
        content->removeChild(old);
    }
    icon->setPosition(content->getContentSize().width / 2.f, content->getContentSize().height / 2.f);
    content->addChild(icon, 1, "_icon");
}

// --- moves ---------------------------------------------------------------------

std::vector<Node*> Navi::_topParts() const {
    // The title and the countdown are left out because they are children of listed parts and would
    // otherwise move twice. The fader stays in place.
    std::vector<Node*> parts;
    for (Node* part : {static_cast<Node*>(_coinsNode), static_cast<Node*>(_energyButton), _greenBackground,
                       static_cast<Node*>(_expBar)})
        if (part) parts.push_back(part);
    return parts;
}

std::vector<Node*> Navi::_bottomParts() const {
    std::vector<Node*> parts;
    for (Node* part : {getChildByName(kNewBadgeName), _bottomBackground, static_cast<Node*>(_playButton),
                       static_cast<Node*>(_shopButton), static_cast<Node*>(_settingsButton)})
        if (part) parts.push_back(part);
    return parts;
}

// To slide in, each part first jumps up by the distance and then moves down by it, so it ends
// where it was. The parts must be at rest in their normal places: starting during another slide
// would shift the end position. A slide takes 0.4 s with its delay.
void Navi::slideInTop(bool out) {
    // One pixel more than the height, so no edge of the bar is left at the screen's border.
    const float d = getTopHeight() + 1.f;
    for (Node* part : _topParts()) {
        if (!out) part->setPositionY(part->getPositionY() + d);
        part->runAction(engine::Sequence::create(engine::DelayTime::create(kSlideDelay),
                                                 engine::MoveBy::create(kSlideTime, Vec2(0.f, out ? d : -d))));
    }
}

void Navi::slideInBottom(bool out) {
    const float d = getBotHeight();
    for (Node* part : _bottomParts()) {
        if (!out) part->setPositionY(part->getPositionY() - d);
        part->runAction(engine::Sequence::create(engine::DelayTime::create(kSlideDelay),
                                                 engine::MoveBy::create(kSlideTime, Vec2(0.f, out ? -d : d))));
    }
}

// Puts the bottom parts at fixed heights, wherever a slide has left them. Running actions are
// stopped first, since a slide still under way would move them on; any other action on these parts
// ends too.
void Navi::setBotDefaultPosition() {
    for (Node* part : _bottomParts()) {
        part->stopAllActions();
        const bool isButton = part == _playButton || part == _shopButton || part == _settingsButton;
        // Buttons are placed by their centre, the background by its lower edge, hence two resting
        // heights.
        part->setPositionY(isButton ? _bottomMargin + part->getContentSize().height / 2.f : 0.f);
    }
}

// The two bars are treated differently: the bottom gets fixed positions, while the top is moved
// down by one slide distance. The top must therefore be fully slid out and at rest, and a second
// call would move it down once more.
void Navi::setTopBotDefaultPosition() {
    setBotDefaultPosition();
    const float d = getTopHeight() + 1.f;
    for (Node* part : _topParts()) part->setPositionY(part->getPositionY() - d);
}

void Navi::setBottomVisible(bool visible) {
    for (Node* part : _bottomParts()) part->setVisible(visible);
}

void Navi::setFaderVisible(bool visible) {
    if (_fader) _fader->setVisible(visible);
}

// --- locks ---------------------------------------------------------------------

void Navi::_lockWith(int id, bool lock) {
    // The coin counter is missing here because it has no click action. Ids are independent:
    // unlockNavi during the entry delay frees the screen's id, but the buttons stay locked until
    // the entry id is freed too.
    for (Button* button : {_playButton, _shopButton, _settingsButton, _energyButton, _energyAddButton}) {
        if (!button) continue;
        if (lock)
            button->lock(id);
        else
            button->unlock(id);
    }
}

// Reaches only the buttons built by now; one built later starts without this lock.
void Navi::lockNavi() { _lockWith(kScreenLockId, true); }
void Navi::unlockNavi() { _lockWith(kScreenLockId, false); }

// --- dialogs -------------------------------------------------------------------

Size Navi::_dialogSize() const { return Size(DISPLAY_WIDTH, DISPLAY_HEIGHT - getTopHeight() - getBotHeight()); }

// Centre of the space between the bars. With a height of 1280, a top of 230 and a bottom of 174,
// the dialog is 876 high and its centre lies at 174 + 438 = 612.
Vec2 Navi::_dialogPosition() const {
    return Vec2(DISPLAY_WIDTH / 2.f, getBotHeight() + _dialogSize().height / 2.f);
}

// A dialog stays in its member once made, so its existence alone does not mean it is open; the
// visibility decides.
bool Navi::isEnergyPopupActive() const { return _paymentPopup && _paymentPopup->isVisible(); }
bool Navi::isSettingsActive() const { return _settingsDialog && _settingsDialog->isVisible(); }

void Navi::_checkMPGame() {
    if (const NaviHost* host = NaviHost::running()) host->setAvatarsBehindPopups(true);
}

// Runs for a touch on the energy counter and on its "+". The popup is made at the first use and
// kept, so its size and position come from the bar heights at that moment.
void Navi::addEnergy() {
    _checkMPGame();
    if (_type == kTypeLevelUp) return;
    // Only a preview that is fully open is closed; one still moving is left to finish.
    if (_expBar && _expBar->isActive() && !_expBar->previewActionRunning()) _expBar->closePreview();
    // The popup is a child of this node and cannot rise above a sibling drawn later. The result
    // screen is therefore put one step below the bars while the popup is open, and
    // paymentPopupCloseCallback puts it one step above them again.
    if (_type == kTypeGame && getParent()) {
        // Duel screens have no result screen of this name.
        if (Node* done = getParent()->getChildByName(kGameDoneScreenName)) done->setLocalZOrder(getLocalZOrder() - 1);
    }
    vn::SoundEngine::play(kPositiveSound, false, 1.f);
    if (!_paymentPopup) {
        if (!hooks().makeEnergyPopup) {
            VQ_LOG("Navi: no energy popup in this build; the energy button only plays its sound");
            return;
        }
        _paymentPopup = hooks().makeEnergyPopup();
        if (!_paymentPopup) {
            VQ_WARN("Navi: the energy popup could not be made");
            return;
        }
        _paymentPopup->setDialogSize(_dialogSize());
        _paymentPopup->setPosition(_dialogPosition());
        addChild(_paymentPopup, kPopupZ, "_paymentPopup");
    }
    // The dialog forgets its close callback after each closing: set it for every opening.
    _paymentPopup->setCloseCallback([this] { paymentPopupCloseCallback(); });
    if (hooks().openEnergyPopup)
        hooks().openEnergyPopup(_paymentPopup, kEnergyPage);
    else
        _paymentPopup->start();
}

// Undoes what addEnergy changed in the scene: the order of the result screen and the avatars'
// place behind popups.
void Navi::paymentPopupCloseCallback() {
    if (_type == kTypeGame && getParent()) {
        if (Node* done = getParent()->getChildByName(kGameDoneScreenName)) done->setLocalZOrder(getLocalZOrder() + 1);
    }
    if (const NaviHost* host = NaviHost::running()) host->setAvatarsBehindPopups(false);
}

// Opens the settings after a short delay. The dialog is made on the first touch; if the hook gives
// none, the sound still plays and the next touch tries again.
void Navi::_toggleSettings() {
    if (!_settingsDialog) {
        if (hooks().makeSettingsDialog) _settingsDialog = hooks().makeSettingsDialog();
        if (_settingsDialog) {
            // Hidden until start, so it does not flash up during the delay and isSettingsActive
            // stays false.
            _settingsDialog->setVisible(false);
            _settingsDialog->setDialogSize(_dialogSize());
            _settingsDialog->setPosition(_dialogPosition());
            addChild(_settingsDialog, kSettingsZ, "_settingsDialog");
        }
    }
    vn::SoundEngine::play(kSettingsSound, false, 1.f);
    if (!_settingsDialog) {
        VQ_LOG("Navi: no settings dialog in this build");
        return;
    }
    float delay = kSettingsDelay;
    if (_expBar && _expBar->isActive()) {
        if (!_expBar->previewActionRunning()) _expBar->closePreview();
        // Closing the preview takes 0.6 s, so the dialog starts while the preview is still sliding
        // away. The longer delay also applies when the preview was already moving.
        delay = kSettingsDelayAfterPreview;
    }
    scheduleOnce([this](float) { _settingsDialog->start(); }, delay, kSettingsShowKey);
}

// --- scene ---------------------------------------------------------------------

Navi* Navi::getNavi() {
    // Null when the running scene hosts no bars, so callers have to test the result.
    const NaviHost* host = NaviHost::running();
    return host ? host->getHostedNavi() : nullptr;
}

// Can run again when the node re-enters a scene. The entry lock is renewed each time and freed
// after the delay; it covers only buttons that exist at this point.
void Navi::onEnter() {
    Node::onEnter();
    _lockWith(kEntryLockId, true);
    scheduleOnce([this](float) { _lockWith(kEntryLockId, false); }, kEntryUnlockDelay, kUnlockKey);
    // The listener is kept from the first entry. A second one would handle each return to the
    // foreground twice.
    if (_applicationListener) return;
    _applicationListener = engine::EventListenerCustom::create(
        kApplicationEvent, [this](engine::EventCustom* event) { _onApplicationEvent(event); });
    if (_applicationListener) addEventListener(_applicationListener.get());
}

void Navi::_onApplicationEvent(engine::EventCustom* event) {
    // The cast is unchecked: whoever sends the "application" event must attach an EventData or
    // nothing at all.
    const auto* data = event ? static_cast<const EventData*>(event->getUserData()) : nullptr;
    if (!data || data->getEvent() != kForegroundEvent) return;
    // A hidden timer means that no refill is running, so there is nothing to catch up.
    if (!_energyTimer || !_energyTimer->isVisible()) return;
    const int before = User::getEnergy();
    User::checkEnergyTime();
    const auto now = static_cast<int>(engine::Clock::wallTimeSeconds());
    // Read after checkEnergyTime, which may have moved the stored time. The value replaces the
    // counted one, because ticks do not cover the time in the background.
    _secondsLeft = std::min(User::getLastEnergyTime() + GAME_TIME_PER_ENERGY - now, GAME_TIME_PER_ENERGY);
    updateGUI();
    // The label would otherwise show the time from before the break until the next tick.
    if (_energyTimer->isVisible()) _showTimerText();
    // The avatar wakes only when the energy rises from nothing: 0 to 3 wakes it, 2 to 5 does not.
    // A refill by the running countdown wakes it at every point.
    if (before == 0 && User::getEnergy() >= 1) {
        if (NaviHost* host = NaviHost::running()) host->wakeUpAvatar();
    }
}
