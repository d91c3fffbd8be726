#pragma once
// Scene 0's controller: counts launches in "review" and, on the second launch, asks for a one
// to five star rating before moving on to scene 1. Four or five stars open the store page;
// one to three thank the player and re-arm the prompt for a later launch.
//
// Lives with scene 0. Main thread; every delayed step is a named call on the game clock and is
// never cancelled, so a second tap schedules a second step and both run. Fields marked
// "scene" are filled by the scene builder and are not checked (starImage holds five entries).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/object.h"

namespace ondrivel {

class StartScene : public Behaviour<StartScene> {
  public:
    // Scene data.
    Ref<GameObject> LoadingPanel;  // hidden when the move to scene 1 is scheduled
    Ref<GameObject> starPanel;
    Ref<GameObject> thankyouPanel;
    std::vector<Ref<GameObject>> starImage;  // lit star n at index n-1
    std::string store_url;                   // the app's store page (a setting)

    std::int32_t startcOUNT = 0;  // stars of the latest tap

    static constexpr int kMenuScene = 1;

    void start() override;
    void visit_refs(RefVisitor& v) override;

    // Star buttons, with 1 to 5.
    void Stars(int star);
    void CancelRate();
    void OkThanks();
    void callForReview();
    void OffStar_Panel();
    void RatePanel();
    void OffThanks();
    void RateUs();
    void LoadNextScene();

  private:
    static void set_active(const Ref<GameObject>& object, bool active);
    void schedule_menu(double seconds);
};

}  // namespace ondrivel
