/*
 * Writes the texture offset, and optionally the alpha, of one material each frame from the game
 * time alone. All instances in an engine check a shared switch first, which start() turns off when
 * an instance has no material.
 */
#include "ambience/MovingWaterSingleton.h"

#include <cmath>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/time.h"

namespace ondrivel {

namespace {
struct WaterSwitch {
    bool playing = true;
};
}  // namespace

// Held in the engine's state rather than in a static variable, so two engines do not share the
// switch.
bool& MovingWaterSingleton::playing(Engine& engine) {
    return engine.state<WaterSwitch>().playing;
}

void MovingWaterSingleton::start() {
    if (!m_SelfMaterial) {
        log().error(kNoMaterialError);
        playing(engine()) = false;
        return;
    }
    // Keeps the colour's red, green and blue for update(), which replaces just the alpha before
    // writing it back.
    cachedColor = m_SelfMaterial->colour;
}

// Sine drives u and cosine drives v. With the defaults at t = 0, u is 0 and v is 0.06 - 0.07 =
// -0.01.
Vec2 MovingWaterSingleton::offset_at(double t) const {
    const auto wave = [t](float period, float amplitude, float offset, bool cosine) {
        const double a = t * static_cast<double>(period);
        return static_cast<float>((cosine ? std::cos(a) : std::sin(a)) * amplitude) + offset;
    };
    Vec2 uv(wave(m_sinePeriodXY.x, m_sineAmplitudeXY.x, m_sineOffsetXY.x, false),
            wave(m_sinePeriodXY.y, m_sineAmplitudeXY.y, m_sineOffsetXY.y, true));
    if (m_useSecondSineWave) {
        uv.x += wave(m_sinePeriodXY2.x, m_sineAmplitudeXY2.x, m_sineOffsetXY2.x, false);
        uv.y += wave(m_sinePeriodXY2.y, m_sineAmplitudeXY2.y, m_sineOffsetXY2.y, true);
    }
    return uv;
}

// Swings between offset minus and plus amplitude: 0.526 to 0.674 with the defaults.
float MovingWaterSingleton::alpha_at(double t) const {
    return static_cast<float>(std::sin(t * static_cast<double>(m_TransparencyPeriod)) *
                              m_TransparencyAmplitude) +
           m_TransparencyOffset;
}

void MovingWaterSingleton::update() {
    if (!playing(engine()) || !m_SelfMaterial) return;
    const double t = time().time();
    m_SelfMaterial->texture_offset = offset_at(t);
    if (m_ChangeTransparency) {
        cachedColor.w = alpha_at(t);
        m_SelfMaterial->colour = cachedColor;
    }
}

}  // namespace ondrivel
