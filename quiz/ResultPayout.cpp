/*
 * Works out what a round pays, records it, and stages the flights that show it. play turns the
 * round into delayed actions on the stage's nodes: containers and bonus slots send nuts through
 * _flyNuts, and the containers then hand their coins to _flyCoins. save books the amounts at once
 * and notes the old coin balance in _coinsShown, which landing coins count up afterwards. Both
 * must therefore run in the same step, before the first delayed coin lands, and the stage must be
 * set before play.
 */
#include "quiz/ResultPayout.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/core/Node.h"
#include "foundation/ExpBar.h"
#include "foundation/Globals.h"
#include "foundation/Navi.h"
#include "foundation/Storage.h"
#include "foundation/User.h"
#include "foundation/Utils.h"
#include "platform/SoundEngine.h"

using engine::Node;
using engine::Size;
using engine::Vec2;

namespace {
// Timing, seconds.
constexpr float kPayStart = 0.2f;
constexpr float kNutPayStep = 0.6f;
constexpr float kPayGap = 0.2f;
constexpr float kContainerShrink = 0.35f;
constexpr float kMultiSoundDelay = 1.1f;
constexpr float kCoinStep = 0.1f;
constexpr float kCoinStart = 0.15f;
constexpr float kCoinGrow = 0.15f;
constexpr float kCoinPause = 0.1f;
constexpr float kCoinFlight = 0.65f;
constexpr float kComboDelay = 0.5f;
constexpr float kClothDelay = 0.6f;
constexpr float kBerryDelay = 0.5f;
constexpr float kSlotPayPause = 0.25f;
constexpr float kSlotShrink = 0.3f;
constexpr float kRowOutBase = 0.15f + 0.2f;
// Four and five nuts still have a coin in flight when the plain fold would begin. With five, the
// last container starts at 3.2 s, is gone at 3.55 and its second coin lands at 4.7; the fold would
// start at 4.55, and this moves it to 4.95.
constexpr float kRowOutGoodRound = 0.4f;
constexpr float kRowOutGrow = 0.175f;
constexpr float kRowOutShrink = 0.0875f;
constexpr float kRowOutOvershoot = 1.3f;
constexpr float kBonusRowOutExtra = 0.2625f;
constexpr float kBarStep = 0.2f;
constexpr float kBarRest = 0.1f;

/// The cloth bonus sends at most this many nuts; the rest of its experience joins the bar at once.
constexpr int kClothFlightMax = 9;
constexpr int kCoinsFourthNut = 1;
constexpr int kCoinsFifthNut = 2;
/// Rounds with this many nuts fold their rows a little later.
constexpr int kGoodRoundNuts = 4;
/// From this many nuts of one flight the many-nuts sound plays.
constexpr int kMultiSoundNuts = 3;
constexpr int kFlightZ = 100;

constexpr const char* kNutPicture = "game/Icon_Nut.png";

void playSound(const char* sound) { vn::SoundEngine::play(sound, false, 1.f); }

void setPictureGlobalZ(Node* node, float z) {
    if (!node) return;
    if (Node* picture = node->getChildByName(Utils::kPictureName)) picture->setGlobalZOrder(z);
}
}  // namespace

// The nuts pay the same sum that play sends to the bar, since container i sends i + 1 of them.
// Five nuts with all three bonuses give 15 + 10 + 5 + 7 = 37. Clamping first keeps a count outside
// the range from paying too much or going negative.
int ResultPayout::experienceFor(int nuts, bool combo, bool cloth, bool berry) {
    nuts = std::clamp(nuts, 0, kNutCount);
    int xp = nuts * (nuts + 1) / 2;
    if (cloth) xp += kClothXPPerNut * nuts;
    if (berry) xp += kBerryXP;
    if (combo) xp += kComboXP;
    return xp;
}

// Both steps add up, so four nuts pay 1 coin and five pay 1 + 2 = 3. ResultScreen hangs the same
// number of coin pictures behind the fourth and fifth container; the two must agree, or the shown
// balance ends beside the saved one.
int ResultPayout::coinsFor(int nuts) {
    return (nuts >= 4 ? kCoinsFourthNut : 0) + (nuts >= 5 ? kCoinsFifthNut : 0);
}

Vec2 ResultPayout::coinCounterCentre(const Navi* navi) {
    Node* icon = navi ? navi->getCoinsNode() : nullptr;
    if (!icon) return Vec2(DISPLAY_WIDTH, DISPLAY_HEIGHT);
    const Size size = icon->getContentSize();
    return icon->convertToWorldSpace(Vec2(size.width / 2.f, size.height / 2.f));
}

// The bar's position counts as its lower left corner here, so half its size is added before the
// parent converts the point to world space. Without a bar in the tree the nuts fly to the top left
// corner.
Vec2 ResultPayout::_experienceBarCentre() const {
    Navi* navi = _stage.navi ? _stage.navi() : nullptr;
    ExpBar* bar = navi ? navi->getExpBar() : nullptr;
    if (!bar || !bar->getParent()) return Vec2(0.f, DISPLAY_HEIGHT);
    const Size size = bar->getContentSize();
    return bar->getParent()->convertToWorldSpace(bar->getPosition() + Vec2(size.width / 2.f, size.height / 2.f));
}

int ResultPayout::save(const Round& round) {
    // Experience, the level rise it makes and the coins are one save: a kill
    // can leave the round unpaid, never paid without its level-up.
    Storage::Batch payout;
    const int paid = experienceFor(round.nuts, round.combo, round.cloth, round.berry);
    // Read before setXP, which can raise the level: the comparison below needs the old value.
    const int level = User::getLevel();
    User::setXP(User::getXP() + paid);
    if (User::getLevel() > level) Storage::write("levelUp", true);
    if (round.nuts == kNutCount) Storage::write("comm_good_game", true);
    // The coins are the player's from here on; the flights only count the
    // shown balance up to them.
    _coinsShown = User::getCoins();
    const int coins = coinsFor(round.nuts);
    if (coins > 0) User::setCoins(_coinsShown + coins);
    return paid;
}

// Each landing nut adds 1 to the bar's shown value, and extraXP follows in one step once the
// flight is done. The bar is looked up once, at the start, and both callbacks keep that pointer,
// so it has to outlive the flight.
void ResultPayout::_flyNuts(Node* slot, const Vec2& from, int count, int extraXP) {
    using namespace engine;
    Navi* navi = _stage.navi ? _stage.navi() : nullptr;
    ExpBar* bar = navi ? navi->getExpBar() : nullptr;
    if (count >= kMultiSoundNuts && _stage.screen) {
        _stage.screen->runAction(
            Sequence::create(DelayTime::create(kMultiSoundDelay), CallFunc::create([] { playSound("nuss_multi"); })));
    }
    setPictureGlobalZ(slot, 1.f);
    CallFunc* perItem = CallFunc::create([bar] {
        if (bar) bar->updateXP(static_cast<int>(bar->getXp()) + 1, kBarStep, 0.f);
        playSound("levelup_energy");
    });
    CallFunc* done = CallFunc::create([slot, bar, extraXP] {
        setPictureGlobalZ(slot, 0.f);
        if (bar && extraXP > 0) bar->updateXP(static_cast<int>(bar->getXp()) + extraXP, kBarRest, kBarRest);
    });
    Utils::getBezierMoney(_stage.screen, from, _experienceBarCentre(), count, perItem, done, kNutPicture,
                          Size(0.f, _stage.nutRow->getContentSize().height), kFlightZ, 0.f);
}

void ResultPayout::_flyCoins(const std::vector<Node*>& coins, const Vec2& target) {
    using namespace engine;
    for (size_t k = 0; k < coins.size(); ++k) {
        Node* coin = coins[k];
        coin->setScale(0.f);
        coin->setVisible(true);
        setPictureGlobalZ(coin, 1.f);
        // The target is a world point, while MoveTo works in the coin's parent, the nut row. This
        // has to happen before the row folds: a row squashed to zero height cannot convert a point
        // back into its space.
        const Vec2 to = _stage.nutRow->convertToNodeSpace(target);
        // Coin k lands 1.05 + 0.1 × k seconds after this call. It then leaves the tree, so a built
        // stage can fly its coins just once.
        coin->runAction(Sequence::create(DelayTime::create(kCoinStep * static_cast<float>(k) + kCoinStart),
                                         ScaleTo::create(kCoinGrow, 1.f), DelayTime::create(kCoinPause),
                                         MoveTo::create(kCoinFlight, to), CallFunc::create([this] {
                                             playSound("levelup_coins");
                                             ++_coinsShown;
                                             Navi* navi = _stage.navi ? _stage.navi() : nullptr;
                                             if (navi) navi->updateGUI(User::getEnergy(), _coinsShown);
                                         }),
                                         RemoveSelf::create()));
    }
}

// Schedules the whole show up front, with d as the running time. A won nut adds 0.6 + 0.2 s and a
// missed one 0.2 s, so three nuts end at 0.2 + 5 × 0.2 + 3 × 0.6 = 3.0 s. Without a screen or one
// of the rows nothing starts and 0 comes back.
float ResultPayout::play(const Round& round) {
    using namespace engine;
    Node* screen = _stage.screen;
    Node* nutRow = _stage.nutRow;
    Node* bonusRow = _stage.bonusRow;
    if (!screen || !nutRow || !bonusRow) return 0.f;
    const Vec2 coinTarget = coinCounterCentre(_stage.navi ? _stage.navi() : nullptr);
    float d = kPayStart;
    float bonusDelay = 0.f;
    for (int i = 0; i < kNutCount; ++i) {
        const size_t index = static_cast<size_t>(i);
        if (i < round.nuts) {
            d += kNutPayStep;
            Node* container = _stage.nutContainers[index];
            // Left edge of the row plus the container's x, at the row's own height: a row 1000
            // wide centred on 500 with a container at 300 gives x 300 on the screen.
            const Vec2 from = screen->convertToWorldSpace(
                Vec2(nutRow->getPosition().x - nutRow->getContentSize().width / 2.f + container->getPosition().x,
                     nutRow->getPosition().y));
            std::vector<Node*> coins = _stage.coinsPerNut[index];
            // Taking 0.2 × i off again makes the won nuts start 0.6 s apart: at 0.8, 1.4, 2.0 s
            // and so on.
            container->runAction(Sequence::create(
                DelayTime::create(d - kPayGap * static_cast<float>(i)),
                CallFunc::create([this, container, from, i] { _flyNuts(container, from, i + 1, 0); }),
                EaseBackIn::create(ScaleTo::create(kContainerShrink, 0.f)),
                CallFunc::create([this, coins, coinTarget] { _flyCoins(coins, coinTarget); })));

            // Bonuses queue behind the last won nut, so a round without nuts sends none.
            if (i == round.nuts - 1) {
                auto payBonus = [&](int slotIndex, float pause, int count, int extra) {
                    Node* slot = _stage.bonusSlots[static_cast<size_t>(slotIndex)];
                    const Vec2 slotFrom = screen->convertToWorldSpace(Vec2(
                        bonusRow->getPosition().x - nutRow->getContentSize().width / 2.f + slot->getPosition().x,
                        bonusRow->getPosition().y));
                    slot->runAction(Sequence::create(
                        DelayTime::create(pause),
                        CallFunc::create([this, slot, slotFrom, count, extra] { _flyNuts(slot, slotFrom, count, extra); }),
                        DelayTime::create(kSlotPayPause), ScaleTo::create(kSlotShrink, 0.f)));
                };
                if (round.combo) {
                    bonusDelay += kComboDelay;
                    payBonus(kComboSlot, d + kNutPayStep, kComboXP, 0);
                }
                // bonusDelay grows for shown slots alone, so a hidden one leaves no gap. With five
                // nuts d is 4.0 here: combo goes at 4.6 s, cloth at 5.7 and berry at 6.2.
                if (round.cloth && round.clothShown) {
                    bonusDelay += kClothDelay;
                    // Five nuts earn 10 here: 9 fly and the remaining 1 goes along as extra.
                    const int all = kClothXPPerNut * round.nuts;
                    payBonus(kClothSlot, d + kNutPayStep + bonusDelay, std::min(all, kClothFlightMax),
                             std::max(all - kClothFlightMax, 0));
                }
                if (round.berry && round.berryShown) {
                    bonusDelay += kBerryDelay;
                    payBonus(kBerrySlot, d + kNutPayStep + bonusDelay, kBerryXP, 0);
                }
            }
        } else {
            _stage.nutOutlines[index]->runAction(
                Sequence::create(DelayTime::create(d), EaseBackIn::create(ScaleTo::create(kContainerShrink, 0.f))));
        }
        d += kPayGap;
    }

    const float t = d + kRowOutBase + (round.nuts >= kGoodRoundNuts ? kRowOutGoodRound : 0.f);
    auto rowOut = [](float delay) {
        return Sequence::create(DelayTime::create(delay), ScaleTo::create(kRowOutGrow, 1.f, kRowOutOvershoot),
                                ScaleTo::create(kRowOutShrink, 1.f, 0.f));
    };
    nutRow->runAction(rowOut(t));
    // The bonus row also waits out the bonus flights: five nuts with three shown bonuses fold the
    // nut row at 4.95 s and this one at about 6.81 s.
    bonusRow->runAction(rowOut(t + bonusDelay + kBonusRowOutExtra));
    return d + bonusDelay;
}
