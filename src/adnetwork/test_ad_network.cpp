/*
 * Plays the part of an ad network inside the engine, with test ads drawn by the game's own UI. A
 * shared Core holds the settings, the queue of delayed answers and the full-screen ads on display,
 * while the ad objects hold it weakly and do nothing once it is gone. A request is logged and its
 * outcome drawn at once, but the answer waits in the queue. A driver component calls tick() on
 * update, which runs the answers that are due and then updates or closes the ads on display. Input
 * and game time are held from the first full-screen ad until the last one closes.
 */
#include "adnetwork/test_ad_network.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <random>

#include "engine/append_file.h"
#include "platform/actions.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "ui/theme.h"
#include "ui/ui_system.h"

namespace ondrivel {

namespace {

// Stays empty when there is no UI, so users of these references must test get() first. The ad's
// timing and events work the same without widgets.
struct Overlay {
    Ref<GameObject> root;
    Ref<Text> status;
    Ref<GameObject> close;
};

// Anchors run from 0 at the left to 1 at the right, and from 0 at the bottom to 1 at the top. A
// value outside the enumerators falls through to bottom centre.
Vec2 anchor_of(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return {0.5f, 1.0f};
        case AdPosition::Bottom:
            return {0.5f, 0.0f};
        case AdPosition::TopLeft:
            return {0.0f, 1.0f};
        case AdPosition::TopRight:
            return {1.0f, 1.0f};
        case AdPosition::BottomLeft:
            return {0.0f, 0.0f};
        case AdPosition::BottomRight:
            return {1.0f, 0.0f};
        case AdPosition::Center:
            return {0.5f, 0.5f};
    }
    return {0.5f, 0.0f};
}

// Decides two things for a full-screen ad: whether a countdown leads to a reward, and whether it
// can be closed from the start.
bool is_rewarded(AdFormat f) {
    return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial;
}

}  // namespace

// Held by shared_ptr so that ads, buttons and queued calls can keep weak pointers to it and find
// out that the network has gone, rather than hold a bare pointer to it.
struct TestAdNetwork::Core : std::enable_shared_from_this<TestAdNetwork::Core> {
    struct Pending {
        double due;
        // Numbers the calls in the order they were posted; tick() uses it to tell older calls from
        // those posted after it began.
        std::uint64_t seq;
        std::function<void()> fn;
    };
    // A full-screen ad on screen.
    struct Session {
        AdFormat format;
        // Weak, because ownership is in keep: the ads pass themselves as both. If the game drops
        // its own pointer during the show, keep still lets the events arrive.
        std::weak_ptr<FullScreenEvents> events;
        std::shared_ptr<void> keep;  // the SDK holds a shown ad until it closes
        std::function<void(const Reward&)> reward;
        double started = 0.0;
        bool paid = false;
        // tick() walks a copy of the session list, so a session can still be met there after
        // close() has erased it. This flag marks it.
        bool closed = false;
        Overlay overlay;
    };

    Engine* engine = nullptr;
    TestAdNetworkSettings settings;
    // Seeded once from the settings, so the same requests in the same order get the same fills and
    // failures.
    std::mt19937 rng;
    std::unique_ptr<AppendFile> log_file;  // null: no ad log
    bool log_failed = false;
    std::vector<AdLogEntry> history;
    std::vector<Pending> queue;
    std::uint64_t next_seq = 0;
    // In the order they were shown; the last one is the ad on top, which the back key and
    // close_top() act on.
    std::vector<std::shared_ptr<Session>> sessions;
    Ref<GameObject> canvas;
    // Changed only together with a banner's counted_ flag, which keeps a banner from being counted
    // twice.
    int banners_visible = 0;

    // Real time, because the game's time is held while a full-screen ad is up and the countdowns
    // have to go on.
    double now() const { return engine->time().real_time(); }

    // Never runs fn itself, even with no delay: the call waits for a tick. A negative delay counts
    // as zero.
    void post(double delay, std::function<void()> fn) {
        queue.push_back({now() + std::max(0.0, delay), next_seq++, std::move(fn)});
    }

    // Decided at the request, so the outcome does not depend on frame timing.
    bool fills(AdFormat f, std::string& error) {
        // Returns before a random number is drawn, so requests made offline do not shift the
        // outcomes of later ones.
        if (settings.no_network) {
            error = "Network error: the device is offline.";
            return false;
        }
        const double rate = settings.fill_rate[static_cast<int>(f)];
        // The draw lies from 0 up to but not including 1 and the comparison is strict, so a rate
        // of 1 always fills and a rate of 0 never does.
        const bool filled = std::uniform_real_distribution<double>(0.0, 1.0)(rng) < rate;
        if (!filled) error = "No fill.";
        return filled;
    }

    void record(const char* op, AdFormat f, const std::string& unit, const AdRequest& request) {
        AdLogEntry e{now(), op, f, unit, request.extras};
        // The history in memory is kept even when there is no log file or writing to it has
        // failed.
        history.push_back(e);
        if (!log_file || log_failed) return;
        nlohmann::ordered_json line;
        line["t"] = std::round(e.t * 1000.0) / 1000.0;
        line["op"] = e.op;
        line["format"] = ad_format_name(f);
        line["unit"] = unit;
        line["extras"] = nlohmann::ordered_json::object();
        for (const auto& [k, v] : request.extras) line["extras"][k] = v;
        if (!log_file->append_line(line.dump())) {
            // Once: the ad log must never get in the way of the game.
            log_failed = true;
            engine->log().error("cannot append to the ad log " + log_file->file().string() + " (" +
                                log_file->problem() + ")");
        }
    }

    GameObject* overlay_canvas() {
        // Without a UI system the callers skip their widgets and carry on.
        if (!engine->service<UiSystem>()) return nullptr;
        // Made on first use and shared by banners and full-screen ads. It is kept across scene
        // loads because an ad may still be up when the scene changes.
        if (!canvas) {
            GameObject& c = ui::canvas(*engine, "AdOverlay", 1000);
            engine->keep_across_loads(c);
            canvas = Ref<GameObject>(c);
        }
        return canvas.get();
    }

    Overlay full_screen_overlay(const std::shared_ptr<Session>& s, const std::string& unit) {
        Overlay o;
        GameObject* c = overlay_canvas();
        if (!c) return o;
        GameObject& root = ui::panel(*c, "AdFullScreen", theme::kAdBackdrop);
        ui::label(root, "AdTitle", std::string("Test ad: ") + ad_format_name(s->format),
                  Vec2(0.5f, 0.5f), Vec2(0.0f, 90.0f), Vec2(900.0f, 80.0f), 52.0f);
        ui::label(root, "AdUnit", unit, Vec2(0.5f, 0.5f), Vec2(0.0f, 20.0f), Vec2(900.0f, 40.0f),
                  26.0f, theme::kAdDetail);
        GameObject& status = ui::label(root, "AdStatus", "", Vec2(0.5f, 0.5f), Vec2(0.0f, -60.0f),
                                       Vec2(900.0f, 50.0f), 34.0f);
        // The button's handler must not own the session: the session owns the ad through keep, so
        // a strong pointer here would keep both alive for as long as the button exists.
        std::weak_ptr<Session> weak = s;
        std::weak_ptr<Core> self = weak_from_this();
        GameObject& close = ui::button(
            root, "AdClose", "X", Vec2(1.0f, 1.0f), Vec2(-60.0f, -60.0f), Vec2(80.0f, 80.0f),
            [self, weak] {
                auto core = self.lock();
                auto session = weak.lock();
                if (core && session) core->close(session);
            },
            theme::kDanger);
        o.root = Ref<GameObject>(root);
        o.status = Ref<Text>(status.get_component<Text>());
        o.close = Ref<GameObject>(close);
        return o;
    }

    // Puts a full-screen ad up. The start time is set before the overlay is made and the first
    // update runs, since the countdown and the close delay are measured from it.
    void begin_show(AdFormat f, const std::string& unit, std::shared_ptr<FullScreenEvents> events,
                    std::shared_ptr<void> keep, std::function<void(const Reward&)> reward) {
        record("show", f, unit, AdRequest{});
        auto s = std::make_shared<Session>();
        s->format = f;
        s->events = events;
        s->keep = std::move(keep);
        s->reward = std::move(reward);
        s->started = now();
        s->overlay = full_screen_overlay(s, unit);
        // A rewarded ad may be skipped at once (forfeiting the reward); the others get their
        // close button after a moment.
        if (GameObject* close = s->overlay.close.get()) close->set_active(is_rewarded(f));
        sessions.push_back(s);
        engine->input().take_for_overlay(true);
        engine->time().set_held(true);
        std::weak_ptr<FullScreenEvents> weak = events;
        // Posted so that the game's handlers run from a later tick and not inside its own call to
        // show().
        post(0.0, [weak] {
            auto e = weak.lock();
            if (!e) return;
            // The callback is copied before the call, so a handler that replaces or clears it does
            // not destroy the function being run. The other callbacks here are called the same
            // way.
            if (auto cb = e->on_ad_opening) cb();
            if (auto cb = e->on_ad_impression) cb();
            if (auto cb = e->on_paid_event) cb(AdValue{"USD", 1000});
        });
        // Fills in the countdown text now, so the label is not blank until the next tick.
        update_session(*s);
    }

    // Takes its pointer by value: callers pass sessions.back(), and a reference to that element
    // would not survive the erase below. A second call for the same session does nothing, so the
    // button, the back key and auto-close can all end up here.
    void close(std::shared_ptr<Session> s) {
        if (s->closed) return;
        s->closed = true;
        if (GameObject* o = s->overlay.root.get()) engine->destroy(*o);
        sessions.erase(std::remove(sessions.begin(), sessions.end(), s), sessions.end());
        // Ads can be stacked, so input and time go back to the game only when the last one has
        // closed.
        if (sessions.empty()) {
            engine->input().take_for_overlay(false);
            engine->time().set_held(false);
        }
        std::weak_ptr<FullScreenEvents> weak = s->events;
        // Carried into the posted call to keep the ad alive until on_ad_closed has run. The
        // session may be gone by then, and the game may have let go of the ad.
        auto keep = s->keep;
        post(0.0, [weak, keep] {
            if (auto e = weak.lock())
                if (auto cb = e->on_ad_closed) cb();
        });
    }

    // Whether the ad offers its close button yet: a rewarded one at once (closing forfeits the
    // reward), the others after a moment.
    bool closable(const Session& s) const {
        return is_rewarded(s.format) || now() - s.started >= settings.interstitial_close_delay;
    }

    void update_session(Session& s) {
        const double age = now() - s.started;
        if (is_rewarded(s.format)) {
            if (!s.paid && age >= settings.rewarded_countdown) {
                // Set before the callback so that a handler leading back here cannot be paid a
                // second time.
                s.paid = true;
                if (auto cb = s.reward) cb(Reward{"coins", 1.0});
            }
            if (Text* t = s.overlay.status.get()) {
                // Rounded up, so the label reads 1 until the countdown is over: with a countdown
                // of 5 and an age of 1.2, 3.8 s are left and it shows 4.
                const int left =
                    static_cast<int>(std::ceil(std::max(0.0, settings.rewarded_countdown - age)));
                t->text = s.paid ? "Reward earned" : "Reward in " + std::to_string(left) + " s";
            }
        } else if (GameObject* close = s.overlay.close.get()) {
            if (!close->active_self() && closable(s)) close->set_active(true);
        }
    }

    // One step of the network: the answers that are due, then the back key, then the ads on
    // display. An ad put up by an answer is therefore already in the list for the later steps.
    void tick() {
        const double t = now();
        const std::uint64_t before = next_seq;
        // Only what was posted before this tick: a handler that requests again hears back in a
        // later frame, so no answer ever runs inside the call that asked.
        auto split = std::stable_partition(queue.begin(), queue.end(), [&](const Pending& p) {
            return !(p.due <= t && p.seq < before);
        });
        // The due calls are moved out and erased from the queue before any of them runs, because a
        // handler may post again and so change the queue.
        std::vector<Pending> due(std::make_move_iterator(split),
                                 std::make_move_iterator(queue.end()));
        queue.erase(split, queue.end());
        // Stable, so calls due at the same time run in the order they were posted: due times 2.0,
        // 1.5, 2.0 run as second, first, third.
        std::stable_sort(due.begin(), due.end(),
                         [](const Pending& a, const Pending& b) { return a.due < b.due; });
        for (auto& p : due) p.fn();

        // The back key belongs to the ad on top, as its close button would; before that button
        // is offered the key does nothing (the game does not see it either).
        if (!sessions.empty() && engine->input().raw_pressed(Action::Back) &&
            closable(*sessions.back()))
            close(sessions.back());

        // A copy, since closing an ad erases from sessions and a reward handler may show another
        // ad during the loop.
        auto live = sessions;
        for (auto& s : live) {
            if (s->closed) continue;
            update_session(*s);
            if (!settings.auto_close) continue;
            double at = s->started + settings.auto_close_after;
            // Auto-close waits for the reward: started at 10 with auto_close_after 1 and a
            // countdown of 5, the ad closes at 15 and not at 11.
            if (is_rewarded(s->format)) at = std::max(at, s->started + settings.rewarded_countdown);
            if (t >= at) close(s);
        }
    }
};

namespace {

using Core = TestAdNetwork::Core;

// A banner is on screen when it is loaded, not hidden and not destroyed. The public methods only
// change those flags, and refresh() brings the strip into line with them.
class TestBanner : public BannerView, public std::enable_shared_from_this<TestBanner> {
  public:
    TestBanner(std::weak_ptr<Core> core, std::string unit, AdSize size, Vec2 anchor, Vec2 position)
        : core_(std::move(core)),
          unit_(std::move(unit)),
          size_(size),
          anchor_(anchor),
          position_(position) {}
    // Calls drop_strip() directly because refresh() may need shared_from_this(), which no longer
    // works during destruction.
    ~TestBanner() override { drop_strip(); }

    void load_ad(const AdRequest& request) override {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        core->record("request", AdFormat::Banner, unit_, request);
        std::string error;
        const bool filled = core->fills(AdFormat::Banner, error);
        // Makes older answers stale. If a second load follows before the first is answered, the
        // first answer carries 1 while the member is 2, and it is dropped without a callback.
        const std::uint64_t generation = ++generation_;
        std::weak_ptr<TestBanner> weak = shared_from_this();
        core->post(core->settings.latency, [weak, filled, error, generation] {
            auto self = weak.lock();
            if (!self || self->destroyed_ || generation != self->generation_) return;
            if (filled) {
                // loaded_ is not cleared when a request starts, so a banner already on screen
                // stays there while a new one is fetched, and also if that request fails.
                self->loaded_ = true;
                self->refresh();
                if (auto cb = self->on_ad_loaded) cb();
            } else if (auto cb = self->on_ad_failed_to_load) {
                cb(AdError{error});
            }
        });
    }
    // Only needed after hide(): a banner starts out not hidden, so it appears by itself once
    // loaded.
    void show() override {
        if (destroyed_) return;
        hidden_ = false;
        refresh();
    }
    void hide() override {
        if (destroyed_) return;
        // loaded_ is left alone, so show() can bring the banner back without a new request.
        hidden_ = true;
        refresh();
    }
    void destroy() override {
        // Final: nothing resets it, so later loads, shows and pending answers are ignored.
        destroyed_ = true;
        loaded_ = false;
        refresh();
    }

  private:
    void drop_strip() {
        auto core = core_.lock();
        // Tied to counted_, so calling this again does not lower the count twice.
        if (core && counted_) --core->banners_visible;
        counted_ = false;
        if (GameObject* s = strip_.get())
            if (core) core->engine->destroy(*s);
        strip_ = nullptr;
    }
    void refresh() {
        auto core = core_.lock();
        if (!core) return;
        if (!(loaded_ && !hidden_ && !destroyed_)) {
            drop_strip();
            return;
        }
        // Already on screen: a reload keeps the existing strip instead of adding another on top.
        if (counted_) return;
        // Without a UI a shown banner has no strip; it still counts as on screen.
        counted_ = true;
        ++core->banners_visible;
        GameObject* c = core->overlay_canvas();
        if (!c) return;
        // A smart banner gets a fixed strip of 1280 by 50 canvas units; other sizes use their own
        // width and height.
        const float w = size_.smart ? 1280.0f : static_cast<float>(size_.width);
        const float h = size_.smart ? 50.0f : static_cast<float>(size_.height);
        GameObject& strip =
            ui::image(*c, "AdBanner", anchor_, position_, Vec2(w, h), theme::kAdBanner);
        ui::label(strip, "AdBannerText", "Test ad  " + unit_, Vec2(0.5f, 0.5f), Vec2(0.0f),
                  Vec2(w, h), 20.0f, theme::kDarkText);
        std::weak_ptr<TestBanner> weak = shared_from_this();
        auto& button = strip.add_component<Button>();
        button.on_click = [weak] {
            auto self = weak.lock();
            auto core = self ? self->core_.lock() : nullptr;
            if (!core) return;
            // A click opens the advertiser's page; coming back closes it.
            if (auto cb = self->on_ad_opening) cb();
            // The return from the page is played half a second later through the queue, and is
            // dropped if the banner has gone by then.
            core->post(0.5, [weak] {
                if (auto s = weak.lock())
                    if (auto cb = s->on_ad_closed) cb();
            });
        };
        strip_ = Ref<GameObject>(strip);
    }

    std::weak_ptr<Core> core_;
    std::string unit_;
    AdSize size_;
    Vec2 anchor_, position_;
    bool loaded_ = false, hidden_ = false, destroyed_ = false, counted_ = false;
    std::uint64_t generation_ = 0;
    Ref<GameObject> strip_;
};

// Interstitials and rewarded videos: made empty, then loaded with a request.
template <class Base, AdFormat F>
class TestLoadable : public Base, public std::enable_shared_from_this<TestLoadable<Base, F>> {
  public:
    TestLoadable(std::weak_ptr<Core> core, std::string unit)
        : core_(std::move(core)), unit_(std::move(unit)) {}

    void load_ad(const AdRequest& request) override {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        core->record("request", F, unit_, request);
        // Unlike a banner, a loaded ad is given up as soon as a new request starts, even if that
        // request then fails.
        loaded_ = false;
        std::string error;
        const bool filled = core->fills(F, error);
        const std::uint64_t generation = ++generation_;
        std::weak_ptr<TestLoadable> weak = this->shared_from_this();
        core->post(core->settings.latency, [weak, filled, error, generation] {
            auto self = weak.lock();
            if (!self || self->destroyed_ || generation != self->generation_) return;
            if (filled) {
                self->loaded_ = true;
                if (auto cb = self->on_ad_loaded) cb();
            } else if (auto cb = self->on_ad_failed_to_load) {
                cb(AdError{error});
            }
        });
    }
    bool is_loaded() const override { return loaded_ && !destroyed_; }
    void show() override {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        auto self = this->shared_from_this();
        if (!loaded_) {
            std::weak_ptr<TestLoadable> weak = self;
            core->post(0.0, [weak] {
                if (auto s = weak.lock())
                    if (auto cb = s->on_ad_failed_to_show) cb(AdError{"The ad is not ready."});
            });
            return;
        }
        // One load allows one showing; another show() without a new load is answered with "not
        // ready".
        loaded_ = false;
        std::function<void(const Reward&)> reward;
        // Compiled only for the rewarded format, so an interstitial's interface does not need an
        // on_user_earned_reward member.
        if constexpr (F == AdFormat::Rewarded) {
            std::weak_ptr<TestLoadable> weak = self;
            reward = [weak](const Reward& r) {
                if (auto s = weak.lock())
                    if (!s->destroyed_)
                        if (auto cb = s->on_user_earned_reward) cb(r);
            };
        }
        // The ad is passed twice: once as the events, which the session holds weakly, and once as
        // the owner that keeps it alive until it closes.
        core->begin_show(F, unit_, std::static_pointer_cast<FullScreenEvents>(self), self,
                         std::move(reward));
    }
    void destroy() override {
        // Stops a pending load answer and any reward still to come, but does not close an ad that
        // is already on screen.
        destroyed_ = true;
        loaded_ = false;
    }

  private:
    std::weak_ptr<Core> core_;
    std::string unit_;
    bool loaded_ = false, destroyed_ = false;
    std::uint64_t generation_ = 0;
};

// Rewarded interstitials and app-open ads arrive loaded and show once.
template <class Base, AdFormat F>
class TestPreloaded : public Base, public std::enable_shared_from_this<TestPreloaded<Base, F>> {
  public:
    TestPreloaded(std::weak_ptr<Core> core, std::string unit)
        : core_(std::move(core)), unit_(std::move(unit)) {}

    void show_with(std::function<void(const Reward&)> reward) {
        auto core = core_.lock();
        if (!core || destroyed_) return;
        auto self = this->shared_from_this();
        if (shown_) {
            std::weak_ptr<TestPreloaded> weak = self;
            core->post(0.0, [weak] {
                if (auto s = weak.lock())
                    if (auto cb = s->on_ad_failed_to_show)
                        cb(AdError{"The ad has already been shown."});
            });
            return;
        }
        // Never reset: a new showing needs a new ad from the network.
        shown_ = true;
        std::weak_ptr<TestPreloaded> weak = self;
        // Wraps the game's callback so that no reward arrives after destroy(), and so that an
        // empty callback does no harm.
        auto guarded = [weak, reward](const Reward& r) {
            if (auto s = weak.lock())
                if (!s->destroyed_ && reward) reward(r);
        };
        core->begin_show(F, unit_, std::static_pointer_cast<FullScreenEvents>(self), self, guarded);
    }
    void destroy() override { destroyed_ = true; }

  private:
    std::weak_ptr<Core> core_;
    std::string unit_;
    bool shown_ = false, destroyed_ = false;
};

class TestRewardedInterstitial
    : public TestPreloaded<RewardedInterstitialAd, AdFormat::RewardedInterstitial> {
  public:
    using TestPreloaded::TestPreloaded;
    void show(std::function<void(const Reward&)> reward) override { show_with(std::move(reward)); }
};

class TestAppOpen : public TestPreloaded<AppOpenAd, AdFormat::AppOpen> {
  public:
    using TestPreloaded::TestPreloaded;
    // An app-open ad pays no reward, so it passes an empty callback.
    void show() override { show_with(nullptr); }
};

// Connects the engine's updates to tick(). The pointer is cleared by the network's destructor, so
// an update that still comes after it does nothing.
class Driver : public Behaviour<Driver> {
  public:
    Driver() : Behaviour(kUpdate) {}
    TestAdNetwork* network = nullptr;
    void update() override {
        if (network) network->tick();
    }
};

// Requests an ad that arrives ready to show. The ad object is made only when the answer is due,
// and done gets either the ad or an error, never both.
template <class Ad>
void post_loaded(
    const std::shared_ptr<Core>& core, AdFormat f, const std::string& unit,
    const AdRequest& request,
    std::function<void(std::shared_ptr<typename Ad::Interface>, const AdError*)> done) {
    core->record("request", f, unit, request);
    std::string error;
    const bool filled = core->fills(f, error);
    std::weak_ptr<Core> weak = core;
    core->post(core->settings.latency, [weak, unit, filled, error, done] {
        // The lock only tests whether the network still exists; if not, done is not called.
        if (!weak.lock() || !done) return;
        if (!filled) {
            // The error lives only for the duration of the call, so the handler must copy what it
            // wants to keep.
            const AdError e{error};
            done(nullptr, &e);
            return;
        }
        done(std::make_shared<Ad>(weak, unit), nullptr);
    });
}

// Adds the Interface name that post_loaded uses to spell the type of the callback's first
// argument.
struct RewardedInterstitialKind : TestRewardedInterstitial {
    using Interface = RewardedInterstitialAd;
    using TestRewardedInterstitial::TestRewardedInterstitial;
};
struct AppOpenKind : TestAppOpen {
    using Interface = AppOpenAd;
    using TestAppOpen::TestAppOpen;
};

}  // namespace

TestAdNetwork::TestAdNetwork(Engine& engine, TestAdNetworkSettings settings,
                             std::filesystem::path ad_log)
    : core_(std::make_shared<Core>()) {
    core_->engine = &engine;
    core_->settings = settings;
    core_->rng.seed(settings.seed);
    // An empty path means no log file; the history is still kept.
    if (!ad_log.empty()) core_->log_file = std::make_unique<AppendFile>(std::move(ad_log));
    GameObject& d = engine.create_object("AdNetwork");
    // The driver has to outlive scene changes, or answers and countdowns would stop at the next
    // load.
    engine.keep_across_loads(d);
    d.add_component<Driver>().network = this;
    driver_ = Ref<GameObject>(d);
    engine.set_service<AdNetwork>(this);
}

TestAdNetwork::~TestAdNetwork() {
    if (core_->engine->service<AdNetwork>() == this) core_->engine->set_service<AdNetwork>(nullptr);
    // Ads still up at this point will not be closed by a tick, so input and time are handed back
    // here; otherwise the game would stay held.
    if (!core_->sessions.empty()) {
        core_->engine->input().take_for_overlay(false);
        core_->engine->time().set_held(false);
    }
    if (GameObject* d = driver_.get()) {
        // Cleared before the object is destroyed, so the driver cannot call into a network that is
        // going away.
        if (auto* drv = d->get_component<Driver>()) drv->network = nullptr;
        core_->engine->destroy(*d);
    }
}

void TestAdNetwork::initialize(std::function<void()> done) {
    // Answered through the queue, so done runs from a tick after the latency and never inside this
    // call.
    core_->post(core_->settings.latency, [done] {
        if (done) done();
    });
}

std::string TestAdNetwork::test_unit(AdFormat format) const {
    return std::string("test/") + ad_format_name(format);
}

std::shared_ptr<BannerView> TestAdNetwork::create_banner(const std::string& unit, AdSize size,
                                                         AdPosition position) {
    return std::make_shared<TestBanner>(core_, unit, size, anchor_of(position), Vec2(0.0f));
}

std::shared_ptr<BannerView> TestAdNetwork::create_banner(const std::string& unit, AdSize size,
                                                         int x, int y) {
    // From the top left of the screen, in canvas units.
    return std::make_shared<TestBanner>(core_, unit, size, Vec2(0.0f, 1.0f),
                                        Vec2(static_cast<float>(x), -static_cast<float>(y)));
}

std::shared_ptr<InterstitialAd> TestAdNetwork::create_interstitial(const std::string& unit) {
    return std::make_shared<TestLoadable<InterstitialAd, AdFormat::Interstitial>>(core_, unit);
}

std::shared_ptr<RewardedAd> TestAdNetwork::create_rewarded(const std::string& unit) {
    return std::make_shared<TestLoadable<RewardedAd, AdFormat::Rewarded>>(core_, unit);
}

void TestAdNetwork::load_rewarded_interstitial(const std::string& unit, const AdRequest& request,
                                               RewardedInterstitialLoaded done) {
    post_loaded<RewardedInterstitialKind>(core_, AdFormat::RewardedInterstitial, unit, request,
                                          std::move(done));
}

// The orientation is ignored, as the overlay is the same for both.
void TestAdNetwork::load_app_open(const std::string& unit, ScreenOrientation /*orientation*/,
                                  const AdRequest& request, AppOpenLoaded done) {
    post_loaded<AppOpenKind>(core_, AdFormat::AppOpen, unit, request, std::move(done));
}

// Changes act on the running network: fill rates and latency from the next request, countdowns and
// auto-close from the next tick. The seed is read only in the constructor.
TestAdNetworkSettings& TestAdNetwork::settings() {
    return core_->settings;
}

// Refers to the live list, which grows with each request and show, so iterators into it do not
// outlast the next one.
const std::vector<AdLogEntry>& TestAdNetwork::history() const {
    return core_->history;
}

int TestAdNetwork::showing() const {
    return static_cast<int>(core_->sessions.size());
}

// Closes the top ad without asking whether its close button is offered yet. A rewarded ad closed
// before its countdown ends pays nothing.
bool TestAdNetwork::close_top() {
    if (core_->sessions.empty()) return false;
    core_->close(core_->sessions.back());
    return true;
}

// Includes banners that count as shown but have no strip because there is no UI.
int TestAdNetwork::visible_banners() const {
    return core_->banners_visible;
}

void TestAdNetwork::tick() {
    core_->tick();
}

}  // namespace ondrivel
