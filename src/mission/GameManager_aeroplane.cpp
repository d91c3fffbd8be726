// What the controller needs of the spawned aeroplane and the camera rig, kept apart from its
// rules so the package it talks to is in one place.
#include "aircraft/aeroplane_user_control.h"
#include "aircraft/current_plane_hook.h"
#include "aircraft/flight_model.h"
#include "aircraft/follow_camera.h"
#include "mission/ControlMapping.h"
#include "mission/GameManager.h"
#include "platform/physics.h"

namespace ondrivel {

namespace {
template <class T>
T* on_plane(const Ref<GameObject>& plane) {
    GameObject* p = plane.get();
    return p ? p->get_component<T>() : nullptr;
}
}  // namespace

float GameManager::plane_altitude() const {
    auto* fm = on_plane<FlightModel>(CurrentPlane);
    return fm ? fm->altitude() : 0.0f;
}

float GameManager::plane_speed() const {
    auto* fm = on_plane<FlightModel>(CurrentPlane);
    return fm ? fm->forward_speed() : 0.0f;
}

void GameManager::immobilise_plane() {
    if (auto* fm = on_plane<FlightModel>(CurrentPlane)) fm->immobilise();
}

void GameManager::reset_plane_input() {
    if (auto* control = on_plane<AeroplaneUserControl>(CurrentPlane))
        control->reset_all_input();
    else
        ControlMapping::reset_all_input(input());
}

void GameManager::set_plane_input_enabled(bool on) {
    if (auto* control = on_plane<AeroplaneUserControl>(CurrentPlane)) control->set_enabled(on);
}

void GameManager::set_plane_drag(float drag) {
    if (auto* body = on_plane<Rigidbody>(CurrentPlane)) body->drag = drag;
}

void GameManager::set_follow_camera_enabled(bool on) {
    if (auto* cam = on_plane<FollowCamera>(MainCamera)) cam->set_enabled(on);
}

void GameManager::install_plane_hook() {
    set_current_plane_hook([]() -> GameObject* {
        return GameManager::Instance ? GameManager::Instance->CurrentPlane.get() : nullptr;
    });
}

GameObject* GameManager::find_follow_camera_object() const {
    auto* cam = engine().find_component<FollowCamera>();
    return cam ? &cam->game_object() : nullptr;
}

}  // namespace ondrivel
