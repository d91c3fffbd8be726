#pragma once
// Moves the engine's Http service on once per frame, in the per-frame step, so that routines
// waiting for a request see it finished in the same frame's routine pass. It lives on an object
// that survives scene loads; ensure_http_pump adds that object once.

#include "platform/component.h"

namespace ondrivel {

class HttpPump : public Behaviour<HttpPump> {
  public:
    HttpPump() : Behaviour(kUpdate) {}
    void update() override;
};

// The object "HttpPump" in the persistent set (made on the first call).
void ensure_http_pump(Engine& engine);

}  // namespace ondrivel
