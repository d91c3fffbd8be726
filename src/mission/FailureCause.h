#pragma once
// Why a mission was lost, as the failure panel tells the player. The first cause given wins:
// whatever happens after the mission is lost does not rename it.

namespace ondrivel {

enum class FailureCause {
    None,
    Crashed,        // a collision with anything but a runway
    Water,          // touched a lake or the sea
    OutOfFuel,      // engine cut and at rest outside a bay
    TooFar,         // strayed beyond the leash from the escorted or chased aeroplane
    RivalFirst,     // the rival reached its end point first
    TargetEscaped,  // the chased aeroplane reached its end point
};

// The failure panel's line for a cause; empty for None.
inline const char* failure_cause_text(FailureCause cause) {
    switch (cause) {
        case FailureCause::Crashed:
            return "You crashed into the ground.";
        case FailureCause::Water:
            return "You landed in the water.";
        case FailureCause::OutOfFuel:
            return "Out of fuel";
        case FailureCause::TooFar:
            return "You were too far from the aeroplane.";
        case FailureCause::RivalFirst:
            return "The rival reached the end first.";
        case FailureCause::TargetEscaped:
            return "The target escaped.";
        case FailureCause::None:
            break;
    }
    return "";
}

}  // namespace ondrivel
