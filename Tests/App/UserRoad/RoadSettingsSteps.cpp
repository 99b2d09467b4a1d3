#include "RoadDriver.h"
#include "RoadSteps.h"

namespace road {

void changeTheSettings(RoadDriver&) {}

void settingsAreStillThere(RoadDriver&) {}

}  // namespace road
