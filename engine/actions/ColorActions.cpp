/*
 * Changes a node's opacity, colour or visibility over time. Each running action records the node's
 * state in startWithTarget() and computes every frame from that record, not from the previous
 * frame, so rounding errors don't build up. Fades and tints share blend(), which yields a whole
 * channel value, while Blink switches visibility and puts the recorded one back at the end or when
 * stopped.
 */
#include "engine/actions/ColorActions.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"

namespace engine {

namespace {

constexpr float kChannelMax = 255.f;

// Clamps before the cast, because an overshooting easing can leave the byte range: 270 becomes 255
// instead of wrapping to 14.
uint8_t channel(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.f, kChannelMax))); }

uint8_t blend(uint8_t from, float delta, float t) { return channel(static_cast<float>(from) + delta * t); }

}  // namespace

// --- Fades --------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createAutoreleased<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    _to = opacity;
    return initWithDuration(duration);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target) return;
    // Fading from 255 to 0, t = 0.5 gives 127.5, which lround() takes to 128.
    _target->setOpacity(t == 1.f ? _to : blend(_from, static_cast<float>(_to) - static_cast<float>(_from), t));
}

FadeTo* FadeTo::clone() const { return withTag(create(_duration, _to)); }
// The end opacity alone doesn't tell where the fade began, so this logs and returns a plain copy.
ActionInterval* FadeTo::reverse() const {
    logNoReverse("FadeTo");
    return clone();
}

FadeIn* FadeIn::create(float duration) { return createAutoreleased<FadeIn>(duration); }
FadeIn* FadeIn::clone() const { return withTag(create(_duration)); }
ActionInterval* FadeIn::reverse() const { return FadeOut::create(_duration); }

FadeOut* FadeOut::create(float duration) { return createAutoreleased<FadeOut>(duration); }
FadeOut* FadeOut::clone() const { return withTag(create(_duration)); }
ActionInterval* FadeOut::reverse() const { return FadeIn::create(_duration); }

// --- Tints --------------------------------------------------------------------

TintTo* TintTo::create(float duration, const Color3B& color) { return createAutoreleased<TintTo>(duration, color); }
TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue) {
    return create(duration, Color3B(red, green, blue));
}

bool TintTo::init(float duration, const Color3B& color) {
    _to = color;
    return initWithDuration(duration);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    if (t == 1.f) {
        _target->setColor(_to);
        return;
    }
    auto mix = [t](uint8_t from, uint8_t to) {
        return blend(from, static_cast<float>(to) - static_cast<float>(from), t);
    };
    _target->setColor(Color3B(mix(_from.r, _to.r), mix(_from.g, _to.g), mix(_from.b, _to.b)));
}

TintTo* TintTo::clone() const { return withTag(create(_duration, _to)); }
TintTo* TintTo::reverse() const {
    logNoReverse("TintTo");
    return clone();
}

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    return createAutoreleased<TintBy>(duration, deltaRed, deltaGreen, deltaBlue);
}

bool TintBy::init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue) {
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return initWithDuration(duration);
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getColor();
}

void TintBy::update(float t) {
    if (!_target) return;
    // The deltas are signed and may exceed the range: a channel at 200 with a delta of 100 reaches
    // 250 at t = 0.5 and ends at 255.
    _target->setColor(Color3B(blend(_from.r, _deltaR, t), blend(_from.g, _deltaG, t), blend(_from.b, _deltaB, t)));
}

TintBy* TintBy::clone() const { return withTag(create(_duration, _deltaR, _deltaG, _deltaB)); }
TintBy* TintBy::reverse() const {
    return create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                  static_cast<int16_t>(-_deltaB));
}

// --- Blink --------------------------------------------------------------------

Blink* Blink::create(float duration, unsigned int times) { return createAutoreleased<Blink>(duration, times); }

bool Blink::init(float duration, unsigned int times) {
    _times = times;
    return initWithDuration(duration);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _visibleAtStart = target->isVisible();
}

void Blink::stop() {
    // A blink removed halfway through a hidden phase must not leave the node hidden.
    if (_target) _target->setVisible(_visibleAtStart);
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!_target) return;
    // Zero times would divide by zero below. An eased t past 1 also counts as the end.
    if (t >= 1.f || _times == 0) {
        _target->setVisible(_visibleAtStart);
        return;
    }
    const float slice = 1.f / static_cast<float>(_times);
    const float inSlice = std::fmod(std::max(0.f, t), slice);
    // Each slice hides the node in its first half and shows it in the second. With 2 times a slice
    // is 0.5: t = 0.1 hides, 0.3 shows, and 0.6 leaves 0.1 and hides again.
    _target->setVisible(inSlice > slice * 0.5f);
}

Blink* Blink::clone() const { return withTag(create(_duration, _times)); }
Blink* Blink::reverse() const { return create(_duration, _times); }

}  // namespace engine
