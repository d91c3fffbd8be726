#pragma once
// What the ad manager needs of the running scene, reached without knowing the scene's classes:
// the loading-advert panel that covers the screen around an interstitial, and the payout of a
// rewarded coins video. The scene controllers (the menu's Vehicle_selection, the gameplay
// scene's GameManager) register themselves while they live and unregister as they go, so the
// manager, which outlives every scene, never follows a pointer to a controller that is gone.
//
// The register is engine state (one per engine, kept across scene loads). Main thread only.

#include <array>

#include "platform/engine.h"

namespace ondrivel {

class AdSceneHost {
  public:
    // Shows or hides the scene's loading-advert panel (nothing when the scene has none).
    virtual void show_loading_advert(bool shown) = 0;
    // Pays the player a rewarded coins video that has just paid out.
    virtual void grant_reward_coins() = 0;

  protected:
    ~AdSceneHost() = default;
};

// Which scene a host speaks for. The ad sequence picks by "MainMenu" (1 while the menu scene
// runs), as the player's progress records it, not by which controller happens to be alive.
enum class AdScene { Menu, Gameplay };

class AdSceneHosts {
  public:
    // The engine's register.
    static AdSceneHosts& of(Engine& engine) { return engine.state<AdSceneHosts>(); }

    // `host` speaks for `scene` until it unregisters; a later registration replaces it.
    void register_host(AdScene scene, AdSceneHost& host);
    // Forgets `host` if it is the one registered for `scene`; a newer host stays.
    void unregister_host(AdScene scene, const AdSceneHost& host);
    // The registered host, or null.
    AdSceneHost* host(AdScene scene) const;

  private:
    std::array<AdSceneHost*, 2> hosts_{};
};

}  // namespace ondrivel
