/*
 * Fills the avatar's speech bubble with a joke, a tip, praise or a picture hint about jokers, and
 * closes it on a touch. createBubble starts a delay during which touches do not close the bubble.
 * isDue tells whether there is something to say, and setInformations then picks the content and
 * records in Storage what was shown. The energy flags there stay set until resetKeys clears them,
 * so a comment is not repeated for the same energy level before that. Once the bubble enters a
 * scene, its touch listener handles closing.
 */
#include "lobby/AvatarBubble.h"

#include <cmath>
#include <cstddef>

#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/core/Random.h"
#include "engine/nodes/Label.h"
#include "foundation/Globals.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "platform/SoundEngine.h"

using engine::Size;
using engine::Vec2;

namespace {
// The random draw and the clamp in getJoke both take their range from the size of this table, so a
// joke can be added without touching other code. kPraise works the same way.
const char* const kJokes[] = {
    "Wenn nicht jetzt, wann dann?! Be-Beeee-Beerenenergie.",
    "Energiegeladen rätselt es sich doch viel einfacher?!",
    "Beeren sind Rudel-Früchte! So allein ist sie ziemlich traurig!",
    "Wo sind deine Freunde kleine Beere?",
    "Sagt eine Beere zur anderen.....ohhh.",
    "Kommt eine Beere in die Bar: \"Hallo ist da wer?!\"",
};

const char* const kPraise[] = {
    "Nusstastisch!", "Famos!", "Heldenhaft!", "Brilliant!", "Fabulös!", "Legendär!", "Fantastisch!",
};

// The array size is tied to kLastTipIndex, so the constant must change with the list: one entry
// too many does not compile, and one too few leaves a null pointer that getTip would turn into a
// std::string.
const char* const kTips[AvatarBubble::kLastTipIndex + 1] = {
    "Ab 4 richtigen Antworten erhältst du zusätzlich Münzen!",
    "Du bist toll!",
    "Brillen geben Extra-Beerenenergie!",
    "Oberteile geben dir einen Zeit-Bonus",
    "Heute ist ein schöner Tag!",
    "Hüte und Frisuren schalten Kategorien frei!",
    "Ich esse gerne Beeren und du?",
    "Geht ein Kaninchen zum Arzt. Sagt der Arzt: Hatschi!",
    "Zubehör gibt dir einen Kleider-Bonus und Extra-Nüsse!",
    "Hagebutten enthalten überraschende Gewinne!",
    "Jemand denkt an dich!",
    "8 spannende Kategorien warten auf dich!",
    "Katzen mögen Katzengras!",
    "Egal was du trägst. Du erhältst jeden Bonus.",
    "Hörnchen sind Nagetiere, Kaninchen aber nicht.",
    "Ich kenne 5 Kaninchen-Witze und du?",
    "Beeren enthalten 14 Vitamine und Mineralstoffe!",
    "Wiederhole und verbessere deine Ergebnisse!",
    "Krokodile sind farbenblind!",
    "Trafen sich ein Kanichen und ein Igel...",
    " Roborowskis, Rooibos und Roboter sind wohl verwandt?!",
    "Hüte und Frisuren schalten Kategorien frei!",
    "90% aller Menschen haben braune Augen!",
    "Seidenspinnerraupen haben 11 Gehirne!",
    "Willkommen im Vodirov Odurizer Club!",
    "Zubehör gibt dir Extra-Nüsse!",
    "Eine Henne legt ca. 300 Eier pro Jahr",
    "Haie gab es schon vor den Dinosauriern!",
    "Oberteile geben dir einen Zeit-Bonus!",
    "Kraken haben einen Lieblingsarm!",
    "8 spannende Kategorien warten auf dich!",
    "Die Mona Lisa hatte ursprünglich Augenbrauen!",
    "Brillen geben Extra-Beerenenergie!",
    "Fische können seekrank werden!",
    "Hüte und Frisuren schalten Kategorien frei",
    "Wiederhole und verbessere deine Ergebnisse!",
    "Wusstest du, dass Kakteen Sukkulenten sind? ",
    "Hagebutten enthalten überraschende Gewinne!",
    "90% aller Lebewesen leben im Meer!",
    "Vodirov Odurizer braucht die Welt!",
};
// Positions in kTips whose bubble gets extra height. They refer to the order of the table, so
// inserting or moving a tip before them means adjusting these numbers.
constexpr int kTallTips[] = {0, 20};
constexpr const char* kDefaultTip = "Default";

// Text bubble: the widest it gets, one estimated text line, and the bubble
// picture's borders (twice its bottom and top cap insets).
constexpr float kMaxWidthShare = 0.85f;
constexpr float kLineShare = 0.08f;
constexpr float kManyLinesFactor = 1.4f;
constexpr float kTallExtra = 0.4f;
// Adds up to 176 units. Unlike the line height it does not scale with the display.
constexpr float kPictureBorders = 2.f * 29.f + 2.f * 59.f;

// The joker hint.
constexpr const char* kJokerText = "Verbessere dein Ergebnis!\nNutze Joker!";
const Size kJokerShare{0.75f, 0.2f};
constexpr float kJokerLabelScale = 0.75f;
constexpr float kJokerLabelY = 0.75f;
constexpr float kIconShare = 0.4f;
constexpr float kIconInset = 0.55f;
constexpr float kIconDrop = 0.6f;
constexpr int kJokerZ = 10;
constexpr const char* kTimeJoker = "game/Joker_Time.png";
constexpr const char* kHalfJoker = "game/Joker_5050.png";
const char* const kRatingPictures[] = {
    "categoryprogress/Progress_red.png",
    "categoryprogress/Progress_yellow.png",
    "categoryprogress/Progress_blue.png",
    "categoryprogress/Progress_green.png",
};
constexpr const char* kRatingCategory = "categorys/0.png";
constexpr float kRatingIconShare = 0.8f;
constexpr float kRatingStartShare = 0.225f;
constexpr float kRatingStepShare = 0.4f;
constexpr float kRatingY = 0.275f;
// Counted in the same steps as the other samples, which sit at 0, 1 and 2. The arrow's 4.75 is the
// middle between 2 and 7.5, so it points across the gap to the green sample.
constexpr float kGreenSteps = 7.5f;
constexpr int kSampleZStep = 20;
constexpr int kSampleIconZStep = 21;
constexpr const char* kArrowPicture = "shop/arrow.png";
constexpr float kArrowShare = 0.7f;
constexpr float kArrowSteps = 4.75f;
constexpr int kArrowZ = 100;
}  // namespace

AvatarBubble* AvatarBubble::createBubble() {
    AvatarBubble* bubble = engine::createAutoreleased<AvatarBubble>();
    if (bubble) bubble->setup();
    return bubble;
}

void AvatarBubble::setup() {
    _closable = false;
    _jokerHint = false;
    // _closable stays false until this delay has passed, so a touch that arrives earlier leaves
    // the bubble open.
    runAction(engine::Sequence::create(engine::DelayTime::create(kCloseDelay),
                                       engine::CallFunc::create([this] { enableClose(); })));
}

std::string AvatarBubble::getTip(int index) {
    // An index out of range gives a placeholder text here, while getJoke and getPraise clamp to
    // the nearest entry: getJoke(-3) answers the first joke and getJoke(9) the last.
    if (index < 0 || index > kLastTipIndex) return kDefaultTip;
    return kTips[index];
}

bool AvatarBubble::isTallTip(int index) {
    for (int tall : kTallTips)
        if (tall == index) return true;
    return false;
}

std::string AvatarBubble::getJoke(int index) {
    constexpr int count = static_cast<int>(std::size(kJokes));
    return kJokes[index < 0 ? 0 : (index >= count ? count - 1 : index)];
}

std::string AvatarBubble::getPraise(int index) {
    constexpr int count = static_cast<int>(std::size(kPraise));
    return kPraise[index < 0 ? 0 : (index >= count ? count - 1 : index)];
}

bool AvatarBubble::_energyAction() {
    // Compares with three exact energy values; at others there is no energy comment. A flag that
    // was never written reads as false, which makes the comment due.
    switch (User::getEnergy()) {
        case kEnergyLow: return !Storage::read(kEnergyLowKey, false);
        case kEnergyMediumLow: return !Storage::read(kEnergyMediumLowKey, false);
        case kEnergyMediumHigh: return !Storage::read(kEnergyMediumHighKey, false);
        default: return false;
    }
}

bool AvatarBubble::isDue() {
    // Players on level 1 get no bubble. setInformations does not repeat this test, so the level
    // rule holds only if isDue is asked first.
    if (User::getLevel() <= 1) return false;
    return _energyAction() || Storage::read(kGoodGameKey, false);
}

// Makes the energy comments due again. The tip index, the joker hint counter and the good-game
// flag are kept, so the tips go on where they stopped.
void AvatarBubble::resetKeys() {
    Storage::write(kEnergyLowKey, false);
    Storage::write(kEnergyMediumHighKey, false);
    Storage::write(kEnergyMediumLowKey, false);
}

Size AvatarBubble::bubbleSizeForText(const std::string& text, bool tall) {
    const float maxWidth = kMaxWidthShare * DISPLAY_WIDTH;
    const float line = kLineShare * DISPLAY_WIDTH;
    // size() counts bytes, so an umlaut weighs as two characters. From 11 bytes on the estimate
    // reaches 1 and the fixed factor applies: with a display width of 1000 the line is 80, and the
    // height is 1.4 * 80 + 176 = 288, or 1.8 * 80 + 176 = 320 for a tall tip.
    const float lines = line * static_cast<float>(text.size()) / maxWidth;
    float factor = lines < 1.f ? std::ceil(lines) + 1.f : kManyLinesFactor;
    if (tall) factor += kTallExtra;
    return Size(maxWidth, factor * line + kPictureBorders);
}

void AvatarBubble::_showText(const std::string& text, bool tall) {
    const Size size = bubbleSizeForText(text, tall);
    setBubbleSize(size);
    if (getLabel()) getLabel()->setString(text);
    setBubbleSize(size);
}

void AvatarBubble::setInformations() {
    if (_energyAction()) {
        const int counter = Storage::read(kCategoryKey, 1);
        // For kCategoryEvery = N above 1, the counter restarts at 0 after a hint, so N - 1 energy
        // comments follow before the next one. A fresh save starts at 1 and reaches its first hint
        // one comment earlier.
        if ((counter + 1) % kCategoryEvery == 0) {
            // The energy flag stays: the energy comment comes on a later entry.
            Storage::write(kCategoryKey, 0);
            _initCategoryBubble();
            return;
        }
        Storage::write(kCategoryKey, counter + 1);
        const int energy = User::getEnergy();
        // Low energy draws a random joke and returns before the tip index is touched, so jokes do
        // not use up tips.
        if (energy == kEnergyLow) {
            _showText(getJoke(engine::Random::randomInt(0, static_cast<int>(std::size(kJokes)) - 1)), false);
            Storage::write(kEnergyLowKey, true);
            return;
        }
        const int index = Storage::read(kEnergyIndexKey, 0);
        _showText(getTip(index), isTallTip(index));
        // A damaged index restarts the tips rather than staying out of range.
        const int next = (index >= 0 && index < kLastTipIndex) ? index + 1 : 0;
        Storage::write(kEnergyIndexKey, next);
        // _energyAction lets only three energy values through and the low one has returned above,
        // so the other case here is the medium-high one.
        Storage::write(energy == kEnergyMediumLow ? kEnergyMediumLowKey : kEnergyMediumHighKey, true);
        return;
    }
    // Reached only when no energy comment was due. Praise held back by one keeps its flag and
    // appears on a later call. If neither applies, the bubble's text and size stay as they are.
    if (Storage::read(kGoodGameKey, false)) {
        _showText(getPraise(engine::Random::randomInt(0, static_cast<int>(std::size(kPraise)) - 1)), false);
        Storage::write(kGoodGameKey, false);
    }
}

void AvatarBubble::_initCategoryBubble() {
    _jokerHint = true;
    const Size size(kJokerShare.width * DISPLAY_WIDTH, kJokerShare.height * DISPLAY_HEIGHT);
    setBubbleSize(size);
    if (engine::Label* label = getLabel()) {
        label->setString(kJokerText);
        label->setScale(kJokerLabelScale);
        label->setPositionY(kJokerLabelY * size.height);
    }
    const float side = kIconShare * size.height;
    const Size icon(side, side);
    engine::Node* time = Utils::createNodeWithSprite(kTimeJoker, icon, Vec2::ANCHOR_MIDDLE);
    time->setPosition(Vec2(kIconInset * side, size.height - kIconDrop * side));
    addChild(time, kJokerZ, "jokerTime");
    engine::Node* half = Utils::createNodeWithSprite(kHalfJoker, icon, Vec2::ANCHOR_MIDDLE);
    half->setPosition(Vec2(size.width - kIconInset * side, size.height - kIconDrop * side));
    addChild(half, kJokerZ, "joker5050");

    // Lengths derive from the bubble height: at a height of 200 an icon side is 80 and a step 32,
    // which puts the samples 0, 32, 64 and 240 to the right of x0. The first three therefore
    // overlap.
    const float x0 = kRatingStartShare * size.width;
    const float step = kRatingStepShare * side;
    const float y = kRatingY * size.height;
    for (int i = 0; i < 4; ++i) {
        engine::Node* sample = Utils::createNodeWithSprite(kRatingPictures[i], icon, Vec2::ANCHOR_MIDDLE);
        const float steps = i == 3 ? kGreenSteps : static_cast<float>(i);
        sample->setPosition(Vec2(x0 + step * steps, y));
        addChild(sample, kSampleZStep * i, "rating" + std::to_string(i));
        engine::Node* category = Utils::createNodeWithSprite(kRatingCategory, icon * kRatingIconShare, Vec2::ANCHOR_MIDDLE);
        category->setPosition(sample->getPosition());
        // The z values keep each category picture between its own sample and the next one: samples
        // have 0, 20, 40 and 60, the pictures 0, 21, 42 and 63. At i = 0 both are 0, so there only
        // the order of adding tells them apart.
        addChild(category, kSampleIconZStep * i);
    }
    engine::Node* arrow = Utils::createNodeWithSprite(kArrowPicture, icon * kArrowShare, Vec2::ANCHOR_MIDDLE);
    arrow->setPosition(Vec2(x0 + kArrowSteps * step, y));
    addChild(arrow, kArrowZ, "arrow");
}

void AvatarBubble::onEnter() {
    Speechbubble::onEnter();
    // The listener is made once. Without this test, entering a scene again would register a second
    // one, and a single touch would run the handler twice.
    if (_touchListener) return;
    _touchListener = engine::EventListenerTouchOneByOne::create();
    _touchListener->setSwallowTouches(false);
    _touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) {
        return _onTouchBegan(touch, event);
    };
    addEventListener(_touchListener.get(), kTouchPriority);
}

bool AvatarBubble::_onTouchBegan(engine::Touch*, engine::Event*) {
    // Out of sight (hidden by the lobby, or under a hidden parent) the
    // bubble neither closes nor plays its sound.
    if (!Utils::isNodeVisibleInSceneGraph(this)) return false;
    if (_closable) {
        // Cleared before anything else, so another touch cannot play the sound or remove the
        // bubble a second time.
        _closable = false;
        // Leaving the scene drops the listener whose handler runs right now.
        const engine::RefPtr<engine::EventListenerTouchOneByOne> keep = _touchListener;
        // Removing the bubble from its parent may drop the last reference to it; this one keeps
        // the object alive until the handler has returned.
        const engine::RefPtr<AvatarBubble> self(this);
        vn::SoundEngine::play(kCloseSound, false, 1.f);
        removeFromParent();
    }
    return true;
}
