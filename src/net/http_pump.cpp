/*
 * Polls the Http service each frame through a component, and creates the object carrying that
 * component only when a visit to the engine's objects finds none.
 */
#include "net/http_pump.h"

#include "platform/engine.h"
#include "platform/http.h"
#include "platform/object.h"

namespace ondrivel {

void HttpPump::update() {
    if (Http* http = engine().service<Http>()) http->poll();
}

void ensure_http_pump(Engine& engine) {
    bool found = false;
    engine.visit_all([&](GameObject& o) {
        if (!found && o.get_component<HttpPump>()) found = true;
    });
    if (found) return;
    GameObject& host = engine.create_object("HttpPump");
    host.add_component<HttpPump>();
    engine.keep_across_loads(host);
}

}  // namespace ondrivel
