// What the controller needs of the spawned aeroplane and the camera rig, kept apart from its
// rules so that what it asks of the aeroplane package is in one place.
#include "mission/GameManager.h"
#include "platform/aircraft.h"
#include "platform/physics.h"

namespace ondrivel {

namespace {
// Gives null both for an empty reference and for an object without a T, so callers need one check.
// It serves MainCamera as well as the aeroplane.
template <class T>
T* on_plane(const Ref<GameObject>& plane) {
    GameObject* p = plane.get();
    return p ? p->get_component<T>() : nullptr;
}
}  // namespace

// Reads 0 until publish_plane has filled plane_, so 0 can also mean no aeroplane.
float GameManager::plane_altitude() const {
    Aeroplane* a = plane_.get();
    return a ? a->altitude() : 0.0f;
}

float GameManager::plane_speed() const {
    Aeroplane* a = plane_.get();
    return a ? a->forward_speed() : 0.0f;
}

// Climb and sideslip count too: a velocity of (3, 0, 4) gives 5.
float GameManager::plane_body_speed() const {
    auto* body = on_plane<Rigidbody>(CurrentPlane);
    return body ? glm::length(body->velocity()) : 0.0f;
}

void GameManager::immobilise_plane() {
    if (Aeroplane* a = plane_.get()) a->immobilise();
}

void GameManager::reset_plane_input() {
    // An aeroplane without the input script, or none at all, still gets the engine's input reset.
    if (auto* control = on_plane<UserInputScript>(CurrentPlane))
        control->reset_all_input();
    else
        reset_controls(input());
}

void GameManager::set_plane_input_enabled(bool on) {
    if (auto* control = on_plane<UserInputScript>(CurrentPlane)) control->set_enabled(on);
}

void GameManager::set_plane_drag(float drag) {
    if (auto* body = on_plane<Rigidbody>(CurrentPlane)) body->drag = drag;
}

void GameManager::set_follow_camera_enabled(bool on) {
    if (auto* cam = on_plane<FollowCamera>(MainCamera)) cam->set_enabled(on);
}

// Call again whenever CurrentPlane changes: plane_ is cached here, while the body and input
// helpers look CurrentPlane up each time.
void GameManager::publish_plane() {
    plane_ = Ref<Aeroplane>(on_plane<Aeroplane>(CurrentPlane));
    engine().state<CurrentAeroplane>().plane = CurrentPlane;
}

// Searches the engine, so it does not need MainCamera to be set.
GameObject* GameManager::find_follow_camera_object() const {
    auto* cam = engine().find_component<FollowCamera>();
    return cam ? &cam->game_object() : nullptr;
}

}  // namespace ondrivel
