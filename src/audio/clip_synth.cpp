#include "audio/clip_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace ondrivel {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A fixed sequence, so the sounds are the same on every run.
class Noise {
  public:
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
    }

  private:
    std::uint32_t state_ = 0x2545F491u;
};

// The samples are made when the clip is first played aloud; each wave owns its state, so it
// makes the same sound whenever that is.
AudioClipPtr make(const char* name, int rate, double seconds, float peak,
                  std::function<float(double t, int i)> wave) {
    const int n = static_cast<int>(seconds * rate);
    return AudioClip::deferred(name, rate, static_cast<std::size_t>(std::max(n, 0)),
                               [rate, peak, wave = std::move(wave)](std::vector<float>& samples) {
                                   float top = 0.0f;
                                   for (std::size_t i = 0; i < samples.size(); ++i) {
                                       const float v =
                                           wave(static_cast<double>(i) / rate, static_cast<int>(i));
                                       samples[i] = v;
                                       top = std::max(top, std::abs(v));
                                   }
                                   if (top > 0.0f)
                                       for (auto& s : samples) s *= peak / top;
                               });
}

}  // namespace

std::vector<AudioClipPtr> synthesise_clips(int rate) {
    std::vector<AudioClipPtr> clips;
    clips.push_back(make("click", rate, 0.05, 0.6f, [noise = Noise()](double t, int) mutable {
        return static_cast<float>(std::sin(kTwoPi * 1800.0 * t) * std::exp(-t * 90.0)) +
               0.3f * noise.next() * static_cast<float>(std::exp(-t * 400.0));
    }));
    clips.push_back(make("pickup", rate, 0.5, 0.5f, [](double t, int) {
        // Two bell notes a fifth apart.
        auto bell = [](double f, double t0, double t) {
            if (t < t0) return 0.0;
            const double u = t - t0;
            const double env = std::min(1.0, u / 0.004) * std::exp(-u * 9.0);
            return env * (std::sin(kTwoPi * f * u) + 0.3 * std::sin(kTwoPi * 2.0 * f * u));
        };
        return static_cast<float>(bell(880.0, 0.0, t) + bell(1318.5, 0.09, t));
    }));
    clips.push_back(make("failure", rate, 0.8, 0.45f, [](double t, int) {
        // A falling buzz: phase of an exponential sweep from 440 Hz to 110 Hz.
        const double T = 0.8, k = std::log(110.0 / 440.0) / T;
        const double phase = 440.0 * (std::exp(k * t) - 1.0) / k;
        double v = 0.0;
        for (int h = 1; h <= 4; ++h) v += std::sin(kTwoPi * h * phase) / h;
        return static_cast<float>(v * std::pow(1.0 - t / T, 1.5));
    }));
    clips.push_back(make("browse", rate, 0.14, 0.35f, [](double t, int) {
        const double T = 0.14;
        const double phase = 600.0 * t + 0.5 * (400.0 / T) * t * t;  // 600 to 1000 Hz
        return static_cast<float>(std::sin(kTwoPi * phase) * std::sin(3.14159265 * t / T));
    }));
    clips.push_back(
        make("splash", rate, 0.9, 0.5f, [noise = Noise(), low = 0.0f](double t, int) mutable {
            // Noise through a low-pass that closes as the spray falls back.
            const float cutoff = static_cast<float>(0.5 * std::exp(-t * 3.0) + 0.03);
            low += cutoff * (noise.next() - low);
            const double env = std::min(1.0, t / 0.01) * std::exp(-t * 4.0);
            return static_cast<float>(low * env);
        }));
    clips.push_back(
        make("crash", rate, 1.0, 0.6f, [noise = Noise(), low = 0.0f](double t, int) mutable {
            // A thump under a roar of low noise that dies away.
            low += 0.08f * (noise.next() - low);
            const double roar = std::min(1.0, t / 0.005) * std::exp(-t * 4.0);
            const double thump = std::sin(kTwoPi * 48.0 * t) * std::exp(-t * 9.0);
            return static_cast<float>(3.0 * low * roar + 0.8 * thump);
        }));
    {
        // Whole cycles of every partial in exactly one second, so the loop has no seam.
        struct Partial {
            double freq, amp, phase;
        };
        std::vector<Partial> partials = {
            {55, 1.0, 0}, {110, 0.6, 0.5}, {165, 0.4, 1.1}, {220, 0.25, 2.0}, {330, 0.12, 0.3}};
        Noise noise;
        for (int k = 0; k < 30; ++k) {
            const double f = 150.0 + std::floor((noise.next() * 0.5 + 0.5) * 750.0);
            partials.push_back({f, 0.04, (noise.next() + 1.0) * 3.14159});
        }
        clips.push_back(make("engine", rate, 1.0, 0.5f, [partials](double t, int) {
            double v = 0.0;
            for (auto& p : partials) v += p.amp * std::sin(kTwoPi * p.freq * t + p.phase);
            // The cylinders' throb.
            return static_cast<float>(v * (0.8 + 0.2 * std::sin(kTwoPi * 11.0 * t)));
        }));
    }
    return clips;
}

}  // namespace ondrivel
