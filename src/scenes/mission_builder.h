#pragma once
// Turns a mission file into the template the gameplay controller spawns: the spawn point
// ("PTCP"), the checkpoint chain (gates and rings tagged "ring", with the CheckPoint component
// on the root), parking bays ("1park"), end points ("EndPoint"), extra water ("WATER") and
// vanishing rings.

#include "mission/MissionTemplate.h"
#include "platform/object.h"

namespace ondrivel {

Template build_mission_template(Engine& engine, const MissionTemplateData& data);

}  // namespace ondrivel
