#include "RoadDriver.h"
#include "RoadSteps.h"

namespace road {

void startATask(RoadDriver&) {}

void makeAndEditATutor(RoadDriver&) {}

void tutorsAreStillThere(RoadDriver&) {}

}  // namespace road
