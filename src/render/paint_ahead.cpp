/*
 * Collects the active scene's undrawn pictures and paints them on one background thread. The list
 * must be gathered before that thread starts, since both look at the same images, and wait() must
 * return before others use them.
 */
#include "render/paint_ahead.h"

#include <system_error>
#include <unordered_set>

#include "platform/engine.h"
#include "platform/ui.h"

namespace ondrivel {

std::vector<ImagePtr> unpainted_pictures(const Engine& engine) {
    std::vector<ImagePtr> out;
    std::unordered_set<const Image*> seen;
    auto add = [&](const ImagePtr& image) {
        // The set drops repeats by address while the vector keeps the order; null and already
        // drawn pictures never enter either.
        if (image && !image->drawn() && seen.insert(image.get()).second) out.push_back(image);
    };
    engine.visit_active([&](GameObject& o) {
        for (const auto& c : o.components()) {
            if (!c->enabled() || c->being_destroyed()) continue;
            if (const auto* r = c->as<MeshRenderer>()) {
                if (!r->material) continue;
                add(r->material->main_texture);
                for (const auto& [property, image] : r->material->textures) add(image);
            } else if (const auto* image = c->as<UiImage>()) {
                add(image->sprite);
            } else if (const auto* raw = c->as<RawImage>()) {
                add(raw->texture);
            }
        }
    });
    return out;
}

PaintAhead::PaintAhead(std::vector<ImagePtr> pictures) : pictures_(std::move(pictures)) {
    if (pictures_.empty()) return;
    try {
        // The thread reads pictures_ through `this`, so the object must stay in place until the
        // join; the shared pointers keep the images alive meanwhile.
        thread_ = std::thread([this] {
            // One core is enough: the window opening beside it keeps the other one busy.
            share_out_on_this_thread_only();
            for (const ImagePtr& p : pictures_) p->ready();
        });
    } catch (const std::system_error&) {
        // Painted on first need instead, on the thread that shows them.
    }
}

PaintAhead::~PaintAhead() {
    wait();
}

void PaintAhead::wait() {
    // Not joinable when no thread was started or an earlier wait() joined it, so calling again is
    // harmless.
    if (thread_.joinable()) thread_.join();
}

}  // namespace ondrivel
