#pragma once
// The object that carries the cross-promotion manager. Made by the menu scene's first load and
// kept across scene loads, so the menu and the gameplay scene reach the same manager through
// IAS_Manager::Instance; later menu loads find it there and make no second one.

#include <string>

namespace ondrivel {

class Engine;
class IAS_Manager;

// The game's configuration of the manager (both sets from `feed_url`, rotation stored for
// screens 1 to 5).
void configure_promo(IAS_Manager& manager, const std::string& feed_url);
void ensure_promo_host(Engine& engine, const std::string& feed_url);

}  // namespace ondrivel
