/*
 * Makes the object that carries the promotion manager, configures it and has the engine keep it
 * across scene loads; a repeated call for the same engine leaves the existing one alone.
 */
#include "scenes/promo_host.h"

#include "net/http_pump.h"
#include "platform/engine.h"
#include "promo/IAS_Manager.h"

namespace ondrivel {

void configure_promo(IAS_Manager& m, const std::string& feed_url) {
    m.IAS_AdURL = feed_url;
    m.IAS_AdURL_Backscreen = feed_url;
    m.isAd1 = m.isAd2 = m.isAd3 = m.isAd4 = m.isAd5 = true;
}

void ensure_promo_host(Engine& engine, const std::string& feed_url) {
    ensure_http_pump(engine);
    // An Instance made for a different engine does not count, so this engine still gets its own
    // host.
    if (IAS_Manager::Instance && &IAS_Manager::Instance->engine() == &engine) return;
    GameObject& host = engine.create_object("IAS_Manager");
    configure_promo(host.add_component<IAS_Manager>(), feed_url);
    engine.keep_across_loads(host);
}

}  // namespace ondrivel
