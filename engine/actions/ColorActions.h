#pragma once
// Actions on opacity (0 transparent .. 255 opaque), colour and visibility.
// Values are rounded to the nearest step and clamped to 0..255 when applied,
// so an overshooting easing never wraps around.

#include <cstdint>

#include "engine/actions/ActionInterval.h"
#include "engine/base/Types.h"

namespace engine {

/// Fades from the opacity at start to opacity. No reverse.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;
    ActionInterval* reverse() const override;

protected:
    VQ_CREATABLE;
    FadeTo() = default;
    bool init(float duration, uint8_t opacity);

    uint8_t _to = 255;
    uint8_t _from = 255;
};

/// Fades to 255. Reverse: FadeOut.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    ActionInterval* reverse() const override;

protected:
    VQ_CREATABLE;
    FadeIn() = default;
    bool init(float duration) { return FadeTo::init(duration, 255); }
};

/// Fades to 0. Reverse: FadeIn.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    ActionInterval* reverse() const override;

protected:
    VQ_CREATABLE;
    FadeOut() = default;
    bool init(float duration) { return FadeTo::init(duration, 0); }
};

/// Tints from the colour at start to color. No reverse.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;
    TintTo* reverse() const override;

protected:
    VQ_CREATABLE;
    TintTo() = default;
    bool init(float duration, const Color3B& color);

private:
    Color3B _to;
    Color3B _from;
};

/// Adds signed deltas to the colour at start (each channel clamped to 0..255
/// when applied). Reverse: TintBy of the negated deltas.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintBy* clone() const override;
    TintBy* reverse() const override;

protected:
    VQ_CREATABLE;
    TintBy() = default;
    bool init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

private:
    int16_t _deltaR = 0, _deltaG = 0, _deltaB = 0;
    Color3B _from;
};

/// Blinks times times over duration: each of the times slices shows the
/// target in its second half and hides it in its first. The visibility at
/// start comes back when it ends or is stopped. Its own reverse.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned int times);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Blink* clone() const override;
    Blink* reverse() const override;

protected:
    VQ_CREATABLE;
    Blink() = default;
    bool init(float duration, unsigned int times);

private:
    unsigned int _times = 1;
    bool _visibleAtStart = true;
};

}  // namespace engine
