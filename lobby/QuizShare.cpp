/*
 * Runs the share card as a chain of scheduled steps. start() waits for the caller's delay, then
 * _start() picks pose and headline and _capture() renders them, so both picks must come before the
 * drawing. _capture() raises two counters, one per card and one per process, hands the pixels to a
 * detached thread, and starts both a poll for the end of the write and a timer for the preview.
 * When the card's counter is back at zero, the poll stops and the buttons are revealed and
 * unlocked. close() locks them again, and _close() cancels whatever steps are still scheduled.
 */
#include "lobby/QuizShare.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Random.h"
#include "engine/io/FileUtils.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/Image.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Settings.h"
#include "foundation/Storage.h"
#include "foundation/Utils.h"
#include "lobby/Achievements.h"
#include "lobby/Quests.h"
#include "platform/PlatformModule.h"
#include "platform/SoundEngine.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

// What the main thread and the file worker share. The worker holds its own
// reference, so the card may be destroyed while it writes.
struct QuizShare::SaveState {
    // Workers still writing; a card closed and opened again quickly may have two.
    std::atomic<int> pending{0};
    // Held while pending is lowered, although pending is atomic: a waiter that has tested the
    // count but is not yet asleep would otherwise miss the notification.
    std::mutex mutex;
    // Signalled after each finished write; waiters test pending again on every wake-up.
    std::condition_variable done;
};

namespace {

constexpr const char* kBackgroundKey = "background";
constexpr const char* kShareBackgroundPrefix = "lobby/bg_share_";
constexpr const char* kRoomPrefix = "lobby/BG_";
constexpr const char* kBusySkeletonJson = "ui/loading/skeleton.json";
constexpr const char* kBusySkeletonAtlas = "ui/loading/skeleton.atlas";
constexpr const char* kBusyAnimationName = "animation";
constexpr const char* kShareButtonPicture = "game/Btn_Green.png";
constexpr const char* kShareIconPicture = "icons/share.png";
constexpr const char* kClosePicture = "ui/Btn_CloseDialog.png";
constexpr const char* kFlowerPicture = "icons/Font/font_flower.png";
constexpr const char* kHeartPicture = "icons/Font/font_heart.png";
constexpr const char* kCrownPicture = "mp/icon_highscore.png";
constexpr const char* kNoteBigPicture = "icons/Font/font_note3.png";
constexpr const char* kNoteSmallPicture = "icons/Font/font_note2.png";
constexpr const char* kStarPicture = "rating/Star_Big.png";
constexpr const char* kPositiveSound = "button_positive";
constexpr const char* kNegativeSound = "button_negative";

// Rotation of the card; the room picture inside it is turned by the negative value, so the two
// cancel out.
constexpr float kCardTilt = 11.f;
constexpr float kHeadlineFontDivisor = 11.f;
// Distance from the background's upper or lower edge to a label's position, in heights of that
// label.
constexpr float kLabelEdgeShare = 1.15f;
constexpr float kAvatarHeightShare = 0.5f;
constexpr float kAvatarDropShare = 0.25f;
constexpr float kBusyWidthShare = 0.25f;
constexpr float kShareButtonWidthShare = 0.6f;
constexpr float kShareButtonFontDivisor = 9.f;
constexpr float kShareButtonYShare = 0.2f;
constexpr float kShareIconHeightShare = 0.5f;
constexpr float kShareIconGapShare = 0.75f;
constexpr float kShareIconYShare = 0.55f;
constexpr float kCloseWidthShare = 0.1f;
constexpr float kPreviewWidthShare = 1.1f;
// Distance between the centres of neighbouring pictures in a row, in picture widths: 1.1 leaves a
// gap of a tenth of a width.
constexpr float kDecorationStep = 1.1f;
// Offsets of the small note from the big note's centre, in widths of the big note.
constexpr float kSmallNoteLeftShare = -0.5f;
constexpr float kSmallNoteRightShare = 1.5f;
constexpr int kHeartRow = 3;
constexpr int kStarRow = 5;
constexpr int kPreviewZ = 40;
constexpr int kButtonZ = 50;
constexpr int kPictureZ = 10;
constexpr int kButtonLabelZ = 10;
constexpr int kButtonIconZ = 11;
constexpr int kRoomZ = 1;
constexpr int kShareBackgroundZ = 2;
constexpr int kHeadlineZ = 4;
constexpr int kTitleZ = 5;
// The title's plate: a pill like the headline's band of the card picture.
constexpr const char* kTitlePlatePicture = "ui/BG_Amount.png";
const engine::Rect kTitlePlateInsets{32.f, 0.f, 156.f, 64.f};
constexpr const char* kTitlePlateName = "titlePlate";
constexpr float kTitlePlateWidth = 0.84f;   // of the share background
constexpr float kTitlePlateHeight = 0.11f;
constexpr int kTitlePlateZ = 3;
constexpr int kAvatarZ = 6;
constexpr int kBusyZ = 60;
const Button::PressBehaviour kPress{Button::PRESS_SCALE, 0.1f, 1.15f, nullptr};

// Rows of the headline table; row 4 is the campaign hashtag (a setting).
const char* const kHeadlines[QuizShare::kHeadlineCount] = {
    "Nussigst!", "Nusstastisch!", "Du bist toll!", " Pfoten-Power ", "",
    "Sooo schlau!", "Pfotenfreunde!", "Hoch die Pfoten!", "1-2-3 Pfoten-Duell!", "Yeah!",
    "Pa-Pa-Pfotenpower!", "Schlaues Hörnchen!", "Schick und schlau!", "Clever und chic!", "#VarnokQuiz",
    "Rätsel-Profi!", "Einen nussigen Tag!", "Pfoten-Party!", " Pfoten-Liebe ", " Rätsel-König ",
    " P.S.: ", " La la laaaa ", "", "Heute ist Nuss-Tag!", "Hokus-Pokus-Nuss!",
};
// The table entry of this row is an empty placeholder, so getHeadline() has to test for the row
// before it reads the table.
constexpr int kHashtagRow = 4;

// A title and the lowest number of right answers that earns it.
struct TitleStep {
    int answers;
    const char* title;
};
// Must stay sorted from the highest threshold down, because getTitleForAnswers() takes the first
// step that is reached.
constexpr TitleStep kTitles[] = {
    {5000, "Prof. mulitplex Nuss"}, {4000, "Prof. Dr. Nuss"},     {3000, "Prof. Nuss"},
    {2000, "Dr. habil. Nuss"},      {1500, "Dr. Nuss"},           {1000, "Nuss-Ehrendoktor"},
    {500, "Doctorandus Nuss"},      {400, "Nuss-Master"},         {300, "Nuss-Bachelor"},
    {200, "Nuss-Student"},          {150, "Nuss-Praktikant"},     {100, "Nuss-Schüler"},
    {50, "Aufsteigender Rätsler"},  {10, "Rätsel-Anfänger"},
};

// The picture fitted to a square of the given side. Callers read the resulting content size back
// instead of counting on a square.
Node* fitted(const std::string& file, float size) {
    return Utils::createNodeWithSprite(file, Size(size, size), Vec2(0.5f, 0.5f));
}

// A row of count copies of file, step widths apart, in a node sized to the row.
Node* pictureRow(const std::string& file, int count, float size) {
    Node* row = Node::create();
    float width = 0.f;
    float height = 0.f;
    for (int i = 0; i < count; ++i) {
        Node* picture = fitted(file, size);
        const Size s = picture->getContentSize();
        // The copies share one file and one size, so the first one's width serves for the whole
        // row.
        if (i == 0) width = s.width;
        height = s.height;
        picture->setPosition(0.5f * s.width + i * kDecorationStep * s.width, 0.5f * s.height);
        row->addChild(picture);
    }
    // Adds the steps after the first picture. Three pictures 40 wide give 40 + 2 * 1.1 * 40 = 128:
    // their centres lie at 20, 64 and 108, and the last one ends at 108 + 20 = 128.
    if (count > 0) width += (count - 1) * kDecorationStep * width;
    row->setAnchorPoint(Vec2(0.5f, 0.5f));
    row->setContentSize(Size(width, height));
    return row;
}

// The big note with the small one beside it at smallShare of its width.
Node* notePair(float size, float smallShare) {
    Node* pair = Node::create();
    Node* big = fitted(kNoteBigPicture, size);
    Node* small = fitted(kNoteSmallPicture, size);
    const Size s = big->getContentSize();
    pair->setAnchorPoint(Vec2(0.5f, 0.5f));
    // The pair reports the big note's size alone, so _pickHeadline() centres the line without
    // counting the small note.
    pair->setContentSize(s);
    big->setPosition(0.5f * s.width, 0.5f * s.height);
    // The share counts from the big note's centre: -0.5 puts the small note's centre on the left
    // edge of the pair, 1.5 puts it one full width beyond the right edge.
    small->setPosition(0.5f * s.width + smallShare * s.width, 0.5f * s.height);
    pair->addChild(big);
    pair->addChild(small);
    return pair;
}

void playSound(const char* name) { vn::SoundEngine::play(name, false, 1.f); }

}  // namespace

namespace {

// Every worker of the process, so that shutdown and tests can wait for the
// files of cards that are gone already. Never destroyed: a worker may still
// hold it while static objects are torn down.
std::shared_ptr<QuizShare::SaveState>& allSaves() {
    static auto* state = new std::shared_ptr<QuizShare::SaveState>(std::make_shared<QuizShare::SaveState>());
    return *state;
}

// Reports one finished write. The notification is sent after the mutex is released, which is fine
// because the caller's own reference keeps the state alive even if the woken waiter drops its own.
// Each call must match one earlier increment of pending.
void finishSave(QuizShare::SaveState& state) {
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.pending.fetch_sub(1);
    }
    state.done.notify_all();
}

// Blocks the calling thread until the count is down to zero. The condition is tested before the
// first sleep, so it returns at once when nothing is pending, and spurious wake-ups just lead to
// another test.
void waitFor(QuizShare::SaveState& state) {
    std::unique_lock<std::mutex> lock(state.mutex);
    state.done.wait(lock, [&state] { return state.pending.load() <= 0; });
}

}  // namespace

QuizShare* QuizShare::create() { return engine::createAutoreleased<QuizShare>(); }

// Defined here, where RenderTexture is a complete type; the header only declares it. It does not
// wait for a running worker, which keeps the save state through its own reference.
QuizShare::~QuizShare() = default;

bool QuizShare::init() {
    if (!Node::init()) return false;
    // Has to exist before the first opening, since _capture() uses it without a null test.
    _save = std::make_shared<SaveState>();
    _isActive = false;
    _isClosing = false;
    _renderTexture = nullptr;
    _startCallback = nullptr;
    _removeCallback = nullptr;
    _startDelay = 0.f;
    _removeDelay = 0.f;
    setVisible(false);
    setCascadeOpacityEnabled(true);
    initView();
    return true;
}

void QuizShare::setStartCallback(const Callback& callback, float delay) {
    _startCallback = callback;
    _startDelay = delay;
}

void QuizShare::setRemoveCallback(const Callback& callback, float delay) {
    _removeCallback = callback;
    _removeDelay = delay;
}

// Looks at this card's own counter, not the one of the process, so the write of another card does
// not hold back this card's buttons. After a quick close and reopening it stays true until both
// workers are done.
bool QuizShare::isSaving() const { return _save && _save->pending.load() > 0; }

void QuizShare::waitForSaving() const {
    if (_save) waitFor(*_save);
}

// Waits on the process-wide counter, which _capture() raises together with the card's own.
void QuizShare::waitForAllSaves() { waitFor(*allSaves()); }

// An index outside the table gives an empty string rather than reading past its end.
std::string QuizShare::getHeadline(int index) {
    if (index < 0 || index >= kHeadlineCount) return "";
    if (index == kHashtagRow) return Settings::getCampaignHashtag();
    return kHeadlines[index];
}

// Walks the steps downwards and returns the first one reached: 450 answers fail 500 and stop at
// 400, "Nuss-Master"; exactly 400 gives the same title. Below 10 the result is a single space,
// which initView() recognises as "no title" and then leaves out the plate.
std::string QuizShare::getTitleForAnswers(int answers) {
    for (const TitleStep& step : kTitles) {
        if (answers >= step.answers) return step.title;
    }
    return " ";
}

std::string QuizShare::getShareText() {
    return std::string("Hallo!\nSei ein schlaues Hörnchen! Spiel VarnokQuiz #VarnokQuiz ") +
           Settings::getCampaignHashtag() + " " + Settings::getAppsPageUrl();
}

// --- building --------------------------------------------------------------------

void QuizShare::initView() {
    // A rebuild (the shop's new background) keeps the callbacks and their
    // delays: the card must still wait for the shop's rows to slide away.
    removeAllChildren();
    // These raw pointers do not own the nodes just removed. They are cleared because some of the
    // nodes may not be created again below, and later steps test the pointers for null before
    // using them.
    _busyAnimation = nullptr;
    _avatar = nullptr;
    _headline = nullptr;
    _shareButton = nullptr;
    _closeButton = nullptr;

    // One stored number selects both pictures, the share background and the room.
    const int background = Storage::read(kBackgroundKey, 0);
    _card = Node::create();
    _card->setName(kCardName);
    _card->setAnchorPoint(Vec2(0.5f, 0.5f));
    // Display heights above the cap change nothing: 1136 gives 1032, while 960 stays 960.
    const float bgHeight = std::min(DISPLAY_HEIGHT, kMaxBackgroundHeight);
    _shareBackground = Utils::createNodeWithSprite(kShareBackgroundPrefix + Utils::intToString(background) + ".png",
                                                   Size(0.f, bgHeight), Vec2(0.5f, 0.5f));
    const Size bgSize = _shareBackground->getContentSize();
    // The extra 40 percent leaves a margin around the background for the tilted drawing. Rounding
    // down to whole numbers keeps the size equal to the integer size of the render target, which
    // _prepareRenderTexture() compares with it. A background height of 1032 gives 1444.
    const Size cardSize(std::floor(kCardShare * bgSize.width), std::floor(kCardShare * bgSize.height));
    _card->setContentSize(cardSize);
    const Vec2 centre(0.5f * cardSize.width, 0.5f * cardSize.height);
    _shareBackground->setPosition(centre);
    _card->addChild(_shareBackground, kShareBackgroundZ, kShareBackgroundName);

    Node* room = Utils::createNodeWithSprite(kRoomPrefix + Utils::intToString(background) + ".png",
                                            Size(cardSize.width, 0.f), Vec2(0.5f, 0.5f));
    room->setPosition(centre);
    room->setVisible(false);
    // Cancels the card's own tilt: 11 - 11 = 0.
    room->setRotation(-kCardTilt);
    _card->addChild(room, kRoomZ, kBackgroundName);

    _preview = Node::create();
    _preview->setName(kPreviewName);
    _preview->setAnchorPoint(Vec2(0.5f, 0.5f));
    _preview->setContentSize(cardSize);
    // Lets the fades run on the preview node reach the picture that _showPreview() puts into it.
    _preview->setCascadeOpacityEnabled(true);
    // Starts transparent and hidden, so that the first FadeIn begins from nothing.
    _preview->setOpacity(0);
    _preview->setVisible(false);
    _preview->setPosition(0.5f * DISPLAY_WIDTH, 0.5f * DISPLAY_HEIGHT);
    addChild(_preview, kPreviewZ);

    // Kept in a member because _pickHeadline() sizes the decorations by it as well. A background
    // 660 wide gives 60.
    _headlineFontSize = bgSize.width / kHeadlineFontDivisor;
    const float f = _headlineFontSize;
    // The first row is just a starting text. Its height settles the vertical position, which
    // _pickHeadline() keeps for every later headline.
    _headline = Utils::createLabel(getHeadline(0), f);
    _headline->setPosition(centre.x,
                           centre.y + 0.5f * bgSize.height - kLabelEdgeShare * _headline->getContentSize().height);
    _card->addChild(_headline, kHeadlineZ, kHeadlineName);

    engine::Label* title = Utils::createLabel(getTitleForAnswers(Achievements::get(Achievements::ANSWERS)), f);
    title->setColor(engine::Color3B(0, 0, 0));
    title->setPosition(centre.x, centre.y - 0.5f * bgSize.height + kLabelEdgeShare * title->getContentSize().height);
    _card->addChild(title, kTitleZ, kTitleName);
    // The title's plate, only when there is a title (a player with fewer than
    // ten right answers has none, and an empty plate looks broken).
    if (title->getString().find_first_not_of(' ') != std::string::npos) {
        engine::Scale9Sprite* plate = engine::Scale9Sprite::create(kTitlePlatePicture, kTitlePlateInsets);
        const Size plateSize(kTitlePlateWidth * bgSize.width, kTitlePlateHeight * bgSize.height);
        // The scale brings the plate to its height, and the width is divided by that scale so that
        // it comes out right once scaled. With an original height of 64 and a wanted size of 540 x
        // 96, the scale is 1.5 and the content width 360, drawn as 360 * 1.5 = 540.
        plate->setScale(plateSize.height / plate->getOriginalSize().height);
        plate->setContentSize(Size(plateSize.width / plate->getScale(), plate->getOriginalSize().height));
        plate->setPosition(title->getPosition());
        _card->addChild(plate, kTitlePlateZ, kTitlePlateName);
    }

    _avatar = Avatar::createUserAvatar();
    if (_avatar) {
        // The skeleton is measured at scale 1 and then scaled to half the background's height. A
        // height of zero keeps scale 1 and avoids the division.
        _avatar->setScale(1.f);
        const float height = _avatar->getSkeletonHeight();
        if (height > 0.f) _avatar->setScale(kAvatarHeightShare * bgSize.height / height);
        _avatar->setPosition(centre.x, centre.y - kAvatarDropShare * bgSize.height);
        _avatar->setPositiveState();
        // Freezes the animation, so the pose set by _pickPose() is the same in the saved picture
        // and in the later drawing for the preview.
        _avatar->setTimeScale(0.f);
        _card->addChild(_avatar, kAvatarZ, kAvatarName);
    }

    // Positions on animation track 0, one of which _pickPose() chooses at each opening.
    _poseTimes = {0.f, 0.65f, 0.55f, 1.4f};
    _card->setRotation(kCardTilt);
    _card->setPosition(centre);
    // Stays hidden on screen; _drawCard() makes it visible just for the moment of drawing.
    _card->setVisible(false);

    // Comes before the lock and the busy animation below: the lock needs the buttons, and the
    // animation takes over the share button's position.
    _buildButtons();
    addChild(_card);
    // The buttons stay locked until _saveCallback() reveals them.
    _lockButtons(true);

    _busyAnimation = engine::SkeletonAnimation::createWithFiles(kBusySkeletonJson, kBusySkeletonAtlas);
    if (_busyAnimation) {
        _busyAnimation->setAnimation(0, kBusyAnimationName, true);
        const float width = _busyAnimation->getSkeletonSize().width;
        if (width > 0.f) _busyAnimation->setScale(kBusyWidthShare * DISPLAY_WIDTH / width);
        if (_shareButton) _busyAnimation->setPosition(_shareButton->getPosition());
        _busyAnimation->setVisible(false);
        addChild(_busyAnimation, kBusyZ);
    }
}

// Builds both buttons hidden. Either pointer may be null afterwards if its button could not be
// created, so users of them test first.
void QuizShare::_buildButtons() {
    Node* shareContent = Utils::createNodeWithSprite(kShareButtonPicture, Size(kShareButtonWidthShare * DISPLAY_WIDTH, 0.f),
                                                     Vec2(0.5f, 0.5f));
    const Size s = shareContent->getContentSize();
    engine::Label* label = Utils::createLabel(kShareButtonText, s.width / kShareButtonFontDivisor);
    // White reads on the green button; the brown of other texts does not.
    label->setColor(engine::Color3B::WHITE);
    label->setPosition(0.5f * s.width, 0.5f * s.height);
    shareContent->addChild(label, kButtonLabelZ, kButtonLabelName);
    Node* icon = Utils::createNodeWithSprite(kShareIconPicture, Size(0.f, kShareIconHeightShare * s.height),
                                             Vec2(0.5f, 0.5f));
    const float iconWidth = icon->getContentSize().width;
    // The label stays centred on the button and the icon is hung on its right end. The icon's
    // centre lies 0.75 icon widths past the text, which leaves a quarter of an icon width between
    // them.
    icon->setPosition(0.5f * s.width + 0.5f * label->getContentSize().width + kShareIconGapShare * iconWidth,
                      kShareIconYShare * s.height);
    shareContent->addChild(icon, kButtonIconZ, kButtonIconName);
    _shareButton = Button::create([this] { _acceptShare(); }, shareContent, kPress, kTouchPriority);
    if (_shareButton) {
        _shareButton->setPosition(0.5f * DISPLAY_WIDTH, kShareButtonYShare * DISPLAY_HEIGHT - s.height);
        _shareButton->setVisible(false);
        addChild(_shareButton, kButtonZ, kShareButtonName);
    }

    Node* closeContent =
        Utils::createNodeWithSprite(kClosePicture, Size(kCloseWidthShare * DISPLAY_WIDTH, 0.f), Vec2(0.5f, 0.5f));
    const Size c = closeContent->getContentSize();
    _closeButton = Button::create([this] { _cancelShare(); }, closeContent, kPress, kTouchPriority);
    if (_closeButton) {
        // One button width and one button height in from the upper right corner.
        _closeButton->setPosition(DISPLAY_WIDTH - c.width, DISPLAY_HEIGHT - c.height);
        _closeButton->setVisible(false);
        addChild(_closeButton, kButtonZ, kCloseButtonName);
    }
}

// Copies the stored items into the avatar's fields first, because its own reload follows them. A
// picture already drawn does not change; the new clothes show at the next drawing of the card.
void QuizShare::reloadAvatar() {
    if (!_avatar) return;
    _avatar->body = Storage::read(Avatar::kBodyKey, Avatar::kNoItem);
    _avatar->other = Storage::read(Avatar::kOtherKey, Avatar::kNoItem);
    _avatar->face = Storage::read(Avatar::kFaceKey, Avatar::kNoItem);
    _avatar->hat = Storage::read(Avatar::kHatKey, Avatar::kNoItem);
    _avatar->companion = Storage::read(Avatar::kCompanionKey, false);
    _avatar->reloadAvatar();
}

// --- opening and closing --------------------------------------------------------------

void QuizShare::start() {
    if (_startCallback) _startCallback();
    _isActive = true;
    if (_preview) _preview->removeAllChildren();
    playSound(kPositiveSound);
    scheduleOnce([this](float) { _start(); }, _startDelay, kStartKey);
}

// Capturing comes last because it draws the card as it stands, with the pose and headline just
// chosen.
void QuizShare::_start() {
    setVisible(true);
    _pickPose();
    _pickHeadline(engine::Random::randomInt(0, kHeadlineCount - 1));
    _capture();
}

void QuizShare::_pickPose() {
    if (!_avatar || _poseTimes.empty()) return;
    const int index = engine::Random::randomInt(0, static_cast<int>(_poseTimes.size()) - 1);
    _avatar->setTrackTime(0, _poseTimes[static_cast<size_t>(index)]);
}

// Sets the text and centres the whole line of front decoration, text and back decoration on the
// card; a missing side counts as width 0. On a card 1000 wide with a front of 200, a text of 100
// and no back, the line starts at 500 - 150 = 350, the front sits at 450 and the text at 350 + 200
// + 50 = 600.
void QuizShare::_pickHeadline(int index) {
    if (!_headline || !_card) return;
    const Size card = _card->getContentSize();
    const float f = _headlineFontSize;
    // The decorations of the previous headline are found by name, as no pointer to them is kept.
    // Without this they would pile up from one opening to the next.
    _card->removeChildByName(kFrontName);
    _card->removeChildByName(kBackName);
    _headline->setString(getHeadline(index));
    // Read before the move and used for all parts of the line, so the headline changes its place
    // only sideways.
    const float y = _headline->getPositionY();
    _headline->setPosition(0.5f * card.width, y);
    Node* front = _decoration(index, true, f);
    Node* back = _decoration(index, false, f);
    if (!front && !back) return;
    const float frontWidth = front ? front->getContentSize().width : 0.f;
    const float backWidth = back ? back->getContentSize().width : 0.f;
    const float textWidth = _headline->getContentSize().width;
    const float left = 0.5f * card.width - 0.5f * (frontWidth + textWidth + backWidth);
    const float textX = left + frontWidth + 0.5f * textWidth;
    _headline->setPosition(textX, y);
    if (front) {
        front->setPosition(left + 0.5f * frontWidth, y);
        _card->addChild(front, _headline->getLocalZOrder(), kFrontName);
    }
    if (back) {
        back->setPosition(textX + 0.5f * textWidth + 0.5f * backWidth, y);
        _card->addChild(back, _headline->getLocalZOrder(), kBackName);
    }
}

// The cases are row numbers of kHeadlines, so moving or inserting a headline means adapting them
// too. Rows 20 and 22 have a front picture row and nothing behind; row 22 has no text at all, so
// its five stars stand alone in the middle of the card.
Node* QuizShare::_decoration(int index, bool front, float size) const {
    switch (index) {
        case 3: return fitted(kFlowerPicture, size);
        case 18: return fitted(kHeartPicture, size);
        case 19: return fitted(kCrownPicture, size);
        case 20: return front ? pictureRow(kHeartPicture, kHeartRow, size) : nullptr;
        case 21: return notePair(size, front ? kSmallNoteLeftShare : kSmallNoteRightShare);
        case 22: return front ? pictureRow(kStarPicture, kStarRow, size) : nullptr;
        default: return nullptr;
    }
}

// Makes sure there is a target of the card's size, reusing the present one if it fits. Sides are
// at least 1, so an empty card does not ask for a target of size zero. False means that there is
// nothing to draw into.
bool QuizShare::_prepareRenderTexture() {
    if (!_card) return false;
    const Size size = _card->getContentSize();
    const int width = std::max(1, static_cast<int>(size.width));
    const int height = std::max(1, static_cast<int>(size.height));
    // A new room picture may change the card's size: the target follows it.
    const bool fits = _renderTexture && _renderTexture->getContentSize().width == static_cast<float>(width) &&
                      _renderTexture->getContentSize().height == static_cast<float>(height);
    if (!fits) _renderTexture = engine::RenderTexture::create(width, height);
    return _renderTexture != nullptr;
}

// Renders the card into the target and puts its position back afterwards. The card and the target
// must exist; the function does not test them.
void QuizShare::_drawCard(bool clear) {
    // The card is drawn at its world position; put its lower-left corner on
    // the target's origin whatever the share node's own placement.
    Node* parent = _card->getParent();
    const Size size = _card->getContentSize();
    const Vec2 old = _card->getPosition();
    // The anchor is the card's middle, so a card of 1000 x 1400 is moved to the world point (500,
    // 700) and covers 0 to 1000 and 0 to 1400. The conversion expresses that point in the parent's
    // coordinates.
    if (parent) _card->setPosition(parent->convertToNodeSpace(Vec2(0.5f * size.width, 0.5f * size.height)));
    if (clear) {
        _renderTexture->beginWithClear(0.f, 0.f, 0.f, 0.f);
    } else {
        _renderTexture->begin();
    }
    // Visible just between begin and end, so the card itself does not turn up in the normal scene.
    _card->setVisible(true);
    _renderTexture->visit(_card);
    _card->setVisible(false);
    _renderTexture->end();
    _card->setPosition(old);
}

void QuizShare::_capture() {
    if (!_prepareRenderTexture()) {
        VQ_WARN("QuizShare: no render target for the share picture");
        // Without a target there is neither file nor preview, but the buttons must still appear or
        // the player could not close the card. The poll key is reused, so _close() cancels this
        // step as well.
        scheduleOnce([this](float) { _saveCallback(); }, kPollInterval, kPollKey);
        return;
    }
    // Cleared first: a target reused from the last opening would otherwise
    // keep the old picture under the card's transparent corners.
    _drawCard(true);
    engine::Image* image = _renderTexture->newImage();

    // Shared so that the thread gets the pixels without a second copy, and so that they are still
    // at hand in the catch block if the thread cannot start. Without an image the sizes stay 0 and
    // nothing is written.
    auto pixels = std::make_shared<std::vector<uint8_t>>();
    int width = 0;
    int height = 0;
    if (image) {
        *pixels = image->getPixels();
        width = image->getWidth();
        height = image->getHeight();
    }
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + kImageFile;
    std::shared_ptr<SaveState> state = _save;
    std::shared_ptr<SaveState> all = allSaves();
    // Raised before the thread starts; otherwise the poll or a waiter could see zero while the
    // file is still unwritten.
    state->pending.fetch_add(1);
    all->pending.fetch_add(1);
    try {
        // Captures values and shared references, not this, because the card may be destroyed
        // before the thread ends.
        std::thread([state, all, pixels, width, height, path] {
            if (width > 0 && height > 0 && !pixels->empty()) {
                engine::Image::savePNG(pixels->data(), width, height, path);
            }
            // Gives the pixel memory back before the write is reported as finished.
            pixels->clear();
            pixels->shrink_to_fit();
            finishSave(*state);
            finishSave(*all);
        }).detach();
    } catch (const std::system_error& error) {
        VQ_WARN("QuizShare: could not start the file worker (%s); writing the picture now", error.what());
        // Writes on the main thread, which stands still for that time. The counters are lowered
        // afterwards just as the worker would do it; otherwise isSaving() would stay true and the
        // buttons would not appear.
        if (width > 0 && height > 0 && !pixels->empty()) engine::Image::savePNG(pixels->data(), width, height, path);
        finishSave(*state);
        finishSave(*all);
    }

    schedule([this](float) { _saveCallback(); }, kPollInterval, kPollKey);
    scheduleOnce([this](float) { _showPreview(); }, kPreviewDelay, kPreviewKey);
}

void QuizShare::_showPreview() {
    if (!_renderTexture || !_preview) return;
    _drawCard(true);
    _preview->removeAllChildren();
    engine::Sprite* sprite = _renderTexture->getSprite();
    if (sprite) {
        // The sprite comes from the render target, so it is taken off any parent it has before the
        // preview receives it.
        sprite->removeFromParent();
        sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
        const float width = sprite->getContentSize().width;
        // Slightly wider than the screen: on a display 640 wide the picture becomes 704 and
        // overhangs by 32 on each side.
        if (width > 0.f) sprite->setScale(kPreviewWidthShare * DISPLAY_WIDTH / width);
        const Size p = _preview->getContentSize();
        sprite->setPosition(0.5f * p.width, 0.5f * p.height);
        _preview->addChild(sprite, kPictureZ);
    }
    _preview->setVisible(true);
    _preview->runAction(engine::FadeIn::create(kFadeTime));
    if (_busyAnimation) _busyAnimation->setVisible(true);
}

// Polled every kPollInterval while the worker runs. Once the write is done it ends its own poll,
// as each further call would schedule the reveal again.
void QuizShare::_saveCallback() {
    if (isSaving()) return;
    unschedule(kPollKey);
    scheduleOnce(
        [this](float) {
            if (_busyAnimation) _busyAnimation->setVisible(false);
            if (_closeButton) {
                _closeButton->setVisible(true);
                _closeButton->unlock(kLockId);
            }
            if (_shareButton) {
                // Starts from zero so that the button grows into view; _close() shrinks it to zero
                // again.
                _shareButton->setScale(0.f);
                _shareButton->setVisible(true);
                _shareButton->unlock(kLockId);
                _shareButton->runAction(engine::ScaleTo::create(kShareButtonGrowTime, 1.f));
            }
        },
        kShowShareDelay, kShowShareKey);
}

// The share is counted when the button is pressed, whatever the player then does in the host's
// dialog. The lock of 0.6 seconds keeps a double tap from sharing and counting twice.
void QuizShare::_acceptShare() {
    Quests::updateCounter(Quests::SHARES);
    vn::PlatformModule::share(getShareText());
    _lockButtons(true);
    scheduleOnce([this](float) { _lockButtons(false); }, kUnlockDelay, kUnlockKey);
}

void QuizShare::_cancelShare() {
    _lockButtons(true);
    close();
}

// isActive() turns false at once, while isClosing() stays true until _close() runs after the
// delay. The buttons are locked right away, so a tap during the delay is ignored.
void QuizShare::close() {
    if (_removeCallback) _removeCallback();
    _isActive = false;
    playSound(kNegativeSound);
    _isClosing = true;
    _lockButtons(true);
    scheduleOnce([this](float) { _close(); }, _removeDelay, kCloseKey);
}

void QuizShare::_close() {
    // A close during the opening ends the opening's steps too.
    unschedule(kStartKey);
    unschedule(kPreviewKey);
    unschedule(kShowShareKey);
    unschedule(kUnlockKey);
    // Ends the waiting, not the writing: a worker still busy completes its file and lowers the
    // counters itself.
    unschedule(kPollKey);
    if (_preview) {
        _preview->stopAllActions();
        // Ends transparent and hidden, the state from which the next opening fades in.
        _preview->runAction(engine::Sequence::create(engine::FadeOut::create(kFadeTime), engine::Hide::create()));
    }
    if (_closeButton) _closeButton->setVisible(false);
    if (_shareButton) _shareButton->runAction(engine::ScaleTo::create(kShareButtonShrinkTime, 0.f));
    if (_busyAnimation) _busyAnimation->setVisible(false);
    setVisible(false);
    scheduleOnce([this](float) { setVisible(false); }, kHideAgainDelay, kHideKey);
    _isClosing = false;
}

// Locks and unlocks with the same id, so that each unlock matches the lock set here. A button that
// was not created is skipped.
void QuizShare::_lockButtons(bool lock) {
    for (Button* button : {_shareButton, _closeButton}) {
        if (!button) continue;
        if (lock) {
            button->lock(kLockId);
        } else {
            button->unlock(kLockId);
        }
    }
}
