/*
 * Builds the whole scene up front, with the speech bubble and the play button hidden, and then
 * lets keyed one-shot timers play it out: sounds, animation speed, bubble, button. Pictures,
 * bubble, button and skeleton may each fail to build; their pointers then stay null and the later
 * steps test them before use. A press on the button leads to moveToNextStep, which stores the
 * tutorial flag, builds the first game and replaces this scene. The touch listener is added when
 * the scene is entered, not when it is built.
 */
#include "quiz/TutorialStart.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/EventListenerTouch.h"
#include "engine/nodes/Sprite.h"
#include "engine/skeleton/SkeletonAnimation.h"
#include "foundation/Avatar.h"
#include "foundation/Button.h"
#include "foundation/Globals.h"
#include "foundation/Speechbubble.h"
#include "foundation/Storage.h"
#include "foundation/Utils.h"
#include "platform/SoundEngine.h"
#include "quiz/GameBase.h"

using engine::Vec2;

namespace {
constexpr int kBackgroundZ = 0;
constexpr int kButtonZ = 2;
constexpr int kBubbleZ = 20;
constexpr int kSkeletonZ = 50;

constexpr float kBubbleWidth = 0.9f;
constexpr float kBubbleHeight = 0.25f;
constexpr float kBubbleY = 0.35f;
constexpr float kButtonHeight = 0.15f;
constexpr float kButtonPressDuration = 0.1f;
constexpr float kButtonPressedScale = 1.15f;
constexpr int kButtonPriority = -1;
constexpr Utils::Pulse kButtonPulse{.swell = 0.75f, .peak = 1.1f, .settle = 0.75f};
constexpr float kSkeletonWidth = 0.8f;
// Share of the skeleton's scaled width, not of the screen height. As the scaled width is 0.8 of
// the screen width, the drop is 0.75 × 0.8 = 0.6 screen widths, 600 on a screen 1000 wide.
constexpr float kSkeletonDrop = 0.75f;
constexpr float kDropTime = 2.f;
constexpr float kDropTimeScale = 10.f / 7.f;

constexpr float kSleepVolume = 0.6f;
constexpr float kSleepFadeAt = 3.85f;
constexpr float kSleepFade = 0.25f;
constexpr float kWakeSoundAt = 5.4833336f;
constexpr float kSwingAt = 6.183334f;
constexpr float kSwingTimeScale = 0.5f;
// Seconds between two reversals, about 1.57. At half speed each direction covers about 0.79 s of
// the animation.
constexpr float kSwingPeriod = 11.f / 7.f;
// Counted from the bubble, because the button's timer is started there: 11.3 - 7.8 = 3.5 s.
constexpr float kButtonAfterBubble = TutorialStart::kButtonTime - TutorialStart::kBubbleTime;

constexpr const char* kAnimation = "animation";
constexpr const char* kPlayPicture = "ui/btn_play.png";
constexpr const char* kSleepSoundName = "tutorial_sleep";
constexpr const char* kWakeSoundName = "avatar_normal_2";
constexpr const char* kFadeKey = "tutorialSleepFade";
constexpr const char* kWakeSoundKey = "tutorialWakeSound";
constexpr const char* kSwingKey = "tutorialSwing";
constexpr const char* kSwingFlipKey = "tutorialSwingFlip";
constexpr const char* kWakeKey = "tutorialWake";
constexpr const char* kButtonKey = "tutorialButton";
}  // namespace

TutorialStart* TutorialStart::create() {
    return engine::createAutoreleased<TutorialStart>();
}

TutorialStart::~TutorialStart() = default;

bool TutorialStart::init() {
    if (!engine::Scene::init()) return false;
    _initTutorialStart();
    return true;
}

void TutorialStart::_initTutorialStart() {
    using namespace engine;
    const float w = DISPLAY_WIDTH;
    const float h = DISPLAY_HEIGHT;

    // The number chosen for the lobby picks the picture; with nothing stored it is
    // "lobby/BG_0.png".
    const std::string backgroundFile = "lobby/BG_" + std::to_string(Storage::read("background", 0)) + ".png";
    _background = Sprite::create(backgroundFile);
    if (_background) {
        const Size size = _background->getContentSize();
        // An empty picture would mean a division by zero below. Width and height are scaled
        // separately, so the picture fills the screen exactly but may be distorted.
        if (size.width > 0.f && size.height > 0.f) {
            _background->setScaleX(w / size.width);
            _background->setScaleY(h / size.height);
        }
        _background->setPosition(Vec2(w / 2.f, h / 2.f));
        addChild(_background, kBackgroundZ, kBackgroundName);
    }

    _speechBubble = Utils::createSpeechBubble(kBubbleText, Size(w * kBubbleWidth, h * kBubbleHeight), 0.f);
    if (_speechBubble) {
        const Size size = _speechBubble->getContentSize();
        // Half the bubble's size is taken off both coordinates, so its middle lies at half the
        // screen width and 35 % of the height.
        _speechBubble->setPosition(Vec2(w / 2.f - size.width / 2.f, h * kBubbleY - size.height / 2.f));
        _speechBubble->setVisible(false);
        addChild(_speechBubble, kBubbleZ, kBubbleName);
    }

    Node* content = Utils::createNodeWithSprite(kPlayPicture, Size(h * kButtonHeight, 0.f), Vec2::ANCHOR_MIDDLE);
    Button::PressBehaviour press;
    press.type = Button::PRESS_SCALE;
    press.duration = kButtonPressDuration;
    press.pressedScale = kButtonPressedScale;
    // Without the picture there is no button, and _playButton stays null for the checks in
    // _showButton.
    _playButton = content ? Button::create([this] { moveToNextStep(); }, content, press, kButtonPriority) : nullptr;
    if (_playButton) {
        _playButton->setPosition(Vec2(w / 2.f, content->getContentSize().height));
        _playButton->setVisible(false);
        Utils::startPulse(_playButton, kButtonPulse);
        addChild(_playButton, kButtonZ, kButtonName);
    }

    _skeleton = SkeletonAnimation::createWithFiles(kSkeletonJson, kSkeletonAtlas);
    if (_skeleton) {
        const float dataWidth = _skeleton->getSkeletonSize().width;
        // Brings the skeleton to 80 % of the screen width whatever its own units are: data 500
        // wide on a screen 1000 wide gives scale 1.6.
        const float scale = w * kSkeletonWidth / dataWidth;
        // Starts at the top edge; the MoveBy below is relative, so it lowers the skeleton from
        // here.
        _skeleton->setPosition(Vec2(w / 2.f, h));
        _skeleton->setScale(scale);
        _skeleton->setAnimation(0, kAnimation, true);
        addChild(_skeleton, kSkeletonZ, kSkeletonName);
        _skeleton->runAction(MoveBy::create(kDropTime, Vec2(0.f, -kSkeletonDrop * dataWidth * scale)));
        _skeleton->setTimeScale(kDropTimeScale);
    }

    // The id is kept because the fade at 3.85 s has to address this very playback.
    _sleepSound = vn::SoundEngine::play(kSleepSoundName, false, kSleepVolume);
    scheduleOnce([this](float) { vn::SoundEngine::fadeVolumeTo(_sleepSound, 0.f, kSleepFade, true); }, kSleepFadeAt,
                 kFadeKey);
    scheduleOnce([](float) { vn::SoundEngine::play(kWakeSoundName, false, 1.f); }, kWakeSoundAt, kWakeSoundKey);
    scheduleOnce(
        [this](float) {
            // This check also covers the repeating flip below, which is only scheduled when there
            // is a skeleton.
            if (!_skeleton) return;
            // Replaces the faster drop speed. Each flip then negates the current value, so it runs
            // 0.5, -0.5, 0.5 and so on; a speed set elsewhere would be negated in the same way.
            _skeleton->setTimeScale(kSwingTimeScale);
            // Forward and backward at half speed, for as long as the scene lives.
            schedule([this](float) { _skeleton->setTimeScale(-_skeleton->getTimeScale()); }, kSwingPeriod,
                     kSwingFlipKey);
        },
        kSwingAt, kSwingKey);
    _startInitAnimation();
}

void TutorialStart::_startInitAnimation() {
    scheduleOnce([this](float) { _wakeUpAvatar(); }, kBubbleTime, kWakeKey);
}

void TutorialStart::_wakeUpAvatar() {
    if (_speechBubble) _speechBubble->setVisible(true);
    // Started only now, so the button cannot appear before the bubble, even when the bubble's
    // timer fires late.
    scheduleOnce([this](float) { _showButton(); }, kButtonAfterBubble, kButtonKey);
}

void TutorialStart::_showButton() {
    if (_playButton) _playButton->setVisible(true);
}

void TutorialStart::onEnter() {
    engine::Scene::onEnter();
    // A scene can be entered more than once; the kept listener marks that it was already added, so
    // there is never a second one.
    if (_touchListener) return;
    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(true);
    _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return onTouchBegan(touch, event);
    };
    addEventListener(_touchListener.get());
}

bool TutorialStart::onTouchBegan(engine::Touch*, engine::Event*) {
    // Claiming the touch is what makes the listener's swallowing take effect; with false it would
    // pass on to whatever listens below.
    return true;
}

void TutorialStart::moveToNextStep() {
    // The scene change is deferred to the next frame; a second press before it must not start a second game.
    if (_leaving) return;
    _leaving = true;
    vn::SoundEngine::play("button_positive", false, 1.f);
    // Written before the game exists, so leaving the first game early still skips this scene next time.
    Storage::write("tutorial", 1);
    Avatar* avatar = Avatar::createUserAvatar();
    if (avatar) avatar->retain();
    GameBase* game = GameBase::create(avatar);
    if (!game) {
        VQ_ERROR("The first game could not be built; the tutorial stays.");
        // Lets the button be pressed again after a failed start; the stored "tutorial" value stays
        // 1.
        _leaving = false;
        return;
    }
    engine::Director::getInstance()->replaceScene(game);
}
