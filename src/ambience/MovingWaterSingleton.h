#pragma once
// Makes a water surface look flowing: its material's texture offset follows one or two sine
// waves of the game clock (an absolute function of time, so it never drifts) and its colour's
// alpha may pulse. The waves' vertex displacement is the water package's, not this. Main
// thread; game clock.
//
// `playing` is the master switch of every water scroller of an engine: a surface without a
// material turns it off for good, which stops them all.

#include "platform/component.h"
#include "platform/render.h"

namespace ondrivel {

class MovingWaterSingleton : public Behaviour<MovingWaterSingleton> {
  public:
    MovingWaterSingleton() : Behaviour(kUpdate) {}

    static constexpr const char* kNoMaterialError =
        "MovingWaterSingleton: Error, please supply a material";

    // Class-wide, kept by the engine: starts true, and only a missing material turns it off.
    static bool& playing(Engine& engine);

    // The time factors multiply game seconds inside sin and cos (radians): larger is faster.
    Vec2 m_sineAmplitudeXY{0.07f, 0.06f};
    Vec2 m_sinePeriodXY{0.2f, 0.28f};
    Vec2 m_sineOffsetXY{0.0f, 0.0f};
    bool m_useSecondSineWave = true;
    Vec2 m_sineAmplitudeXY2{-0.1f, -0.07f};
    Vec2 m_sinePeriodXY2{0.22f, 0.24f};
    Vec2 m_sineOffsetXY2{0.0f, 0.0f};
    bool m_ChangeTransparency = false;
    float m_TransparencyAmplitude = 0.074f;
    float m_TransparencyPeriod = 1.0f;
    float m_TransparencyOffset = 0.6f;
    MaterialPtr m_SelfMaterial;
    Vec4 cachedColor{1.0f};

    void start() override;
    void update() override;

    // The main texture offset at game time `t` seconds.
    Vec2 offset_at(double t) const;
    float alpha_at(double t) const;
};

}  // namespace ondrivel
