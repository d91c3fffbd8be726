/*
 * Keeps one non-owning host pointer per scene, where registering overwrites the entry and
 * unregistering clears it only if it still points to that same host.
 */
#include "ads/AdSceneHost.h"

namespace ondrivel {

namespace {
std::size_t slot(AdScene scene) {
    return scene == AdScene::Menu ? 0 : 1;
}
}  // namespace

void AdSceneHosts::register_host(AdScene scene, AdSceneHost& host) {
    hosts_[slot(scene)] = &host;
}

void AdSceneHosts::unregister_host(AdScene scene, const AdSceneHost& host) {
    AdSceneHost*& registered = hosts_[slot(scene)];
    if (registered == &host) registered = nullptr;
}

AdSceneHost* AdSceneHosts::host(AdScene scene) const {
    return hosts_[slot(scene)];
}

}  // namespace ondrivel
